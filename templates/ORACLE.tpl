%%%查询
【 SELECT 】 基本查询
SELECT column1, column2
  FROM table_name
 WHERE condition
 ORDER BY column1;
【 SELECT_JOIN 】 表的连接
SELECT a.column1, b.column2
  FROM table_a a
  JOIN table_b b ON b.key_column = a.key_column
 WHERE condition;
【 SELECT_GROUP 】 分组统计
SELECT column1, COUNT(*), SUM(column2)
  FROM table_name
 GROUP BY column1
HAVING COUNT(*) > 1;
【 SELECT_TOPN 】 前N行
SELECT *
  FROM table_name
 ORDER BY column1 DESC
 FETCH FIRST 10 ROWS ONLY;
【 WITH 】 WITH子查询
WITH sub AS (
    SELECT column1, column2 FROM table_name WHERE condition
)
SELECT * FROM sub;
【 CONNECT_BY 】 层次查询
SELECT LEVEL, id, parent_id, name
  FROM table_name
 START WITH parent_id IS NULL
CONNECT BY PRIOR id = parent_id
 ORDER SIBLINGS BY name;
【 MERGE 】 合并
MERGE INTO target_table t
USING source_table s
   ON (t.key_column = s.key_column)
 WHEN MATCHED THEN
      UPDATE SET t.column1 = s.column1
 WHEN NOT MATCHED THEN
      INSERT (key_column, column1) VALUES (s.key_column, s.column1);
%%%数据操作
【 INSERT 】 插入
INSERT INTO table_name (column1, column2)
VALUES (value1, value2);
【 INSERT_SELECT 】 从查询插入
INSERT INTO table_name (column1, column2)
SELECT column1, column2 FROM other_table WHERE condition;
【 UPDATE 】 更新
UPDATE table_name
   SET column1 = value1
 WHERE condition;
【 DELETE 】 删除
DELETE FROM table_name
 WHERE condition;
%%%对象定义
【 CREATE_TABLE 】 创建表
CREATE TABLE table_name (
    id          NUMBER(10)     NOT NULL,
    name        VARCHAR2(100),
    created     DATE           DEFAULT SYSDATE,
    CONSTRAINT table_name_pk PRIMARY KEY (id)
);
【 CREATE_INDEX 】 创建索引
CREATE INDEX index_name ON table_name (column1, column2);
【 CREATE_VIEW 】 创建视图
CREATE OR REPLACE VIEW view_name AS
<SELECT>
【 CREATE_SEQUENCE 】 创建序列
CREATE SEQUENCE sequence_name START WITH 1 INCREMENT BY 1 NOCACHE;
【 ALTER_TABLE 】 修改表
ALTER TABLE table_name ADD (column_name VARCHAR2(100));
ALTER TABLE table_name MODIFY (column_name VARCHAR2(200));
ALTER TABLE table_name DROP COLUMN column_name;
【 COMMENT 】 注释
COMMENT ON TABLE table_name IS '表的说明';
COMMENT ON COLUMN table_name.column_name IS '列的说明';
%%%PL/SQL
【 BLOCK 】 无名块
DECLARE
    v_count NUMBER;
BEGIN
    SELECT COUNT(*) INTO v_count FROM table_name;
    DBMS_OUTPUT.PUT_LINE('count = ' || v_count);
<EXCEPTION>
END;
/
【 EXCEPTION 】 异常处理
EXCEPTION
    WHEN NO_DATA_FOUND THEN
        NULL;
    WHEN OTHERS THEN
        RAISE;
【 IF 】 条件分支
IF condition THEN
    NULL;
ELSIF other_condition THEN
    NULL;
ELSE
    NULL;
END IF;
【 CASE 】 CASE语句
CASE expression
    WHEN value1 THEN
        NULL;
    ELSE
        NULL;
END CASE;
【 LOOP_CURSOR 】 游标循环
FOR rec IN (SELECT column1, column2 FROM table_name WHERE condition) LOOP
    DBMS_OUTPUT.PUT_LINE(rec.column1);
END LOOP;
【 LOOP_WHILE 】 WHILE循环
WHILE condition LOOP
    NULL;
END LOOP;
【 BULK_COLLECT 】 批量处理
DECLARE
    TYPE t_ids IS TABLE OF table_name.id%TYPE;
    v_ids t_ids;
BEGIN
    SELECT id BULK COLLECT INTO v_ids FROM table_name WHERE condition;
    FORALL i IN 1 .. v_ids.COUNT
        UPDATE table_name SET column1 = value1 WHERE id = v_ids(i);
END;
/
【 EXECUTE_IMMEDIATE 】 动态SQL
EXECUTE IMMEDIATE 'UPDATE table_name SET column1 = :1 WHERE id = :2'
    USING value1, id_value;
【 PROCEDURE 】 存储过程
CREATE OR REPLACE PROCEDURE procedure_name (
    p_id   IN  NUMBER,
    p_name OUT VARCHAR2
) IS
BEGIN
    SELECT name INTO p_name FROM table_name WHERE id = p_id;
<EXCEPTION>
END procedure_name;
/
【 FUNCTION 】 存储函数
CREATE OR REPLACE FUNCTION function_name (
    p_id IN NUMBER
) RETURN VARCHAR2 IS
    v_name VARCHAR2(100);
BEGIN
    SELECT name INTO v_name FROM table_name WHERE id = p_id;
    RETURN v_name;
<EXCEPTION>
END function_name;
/
【 TRIGGER 】 触发器
CREATE OR REPLACE TRIGGER trigger_name
BEFORE INSERT OR UPDATE ON table_name
FOR EACH ROW
BEGIN
    :NEW.updated := SYSDATE;
END;
/
