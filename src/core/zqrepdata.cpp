/*
 * Holds the table that pairs each report kind and item with its caption and its file key, and
 * searches it by either text. The row number is the enum value, so the same table serves to go
 * from a value to its texts by index and back again through FindRepData.
 */
#include "core/zqrepdata.h"

// Rows must stand in the order of TzqRepData: row 4 belongs to rtObjectType, for example. A new
// enum value needs its row at the same place. Too many rows do not compile, but a missing one
// does, leaving the last row with empty texts and the rows after the gap under the wrong values.
const std::array<std::array<QString, 2>, kRepDataCount> RepDataTitles = {{
    {QStringLiteral("对象一览"), QStringLiteral("OBJECT")},
    {QStringLiteral("表的定义"), QStringLiteral("TABLE")},
    {QStringLiteral("视图定义"), QStringLiteral("VIEW")},
    {QStringLiteral("索引名定义"), QStringLiteral("INDEX")},
    {QStringLiteral("对象类型"), QStringLiteral("OBJECTTYPE")},
    {QStringLiteral("连号"), QStringLiteral("SEQ")},
    {QStringLiteral("对象名"), QStringLiteral("OBJECTNAME")},
    {QStringLiteral("SCHEMA"), QStringLiteral("SCHEMA")},
    {QStringLiteral("创建日期"), QStringLiteral("CDATE")},
    {QStringLiteral("更新日期"), QStringLiteral("UDATE")},
    {QStringLiteral("注释"), QStringLiteral("COMMENT")},
    {QStringLiteral("表的名称"), QStringLiteral("TABLENAME")},
    {QStringLiteral("保存类型"), QStringLiteral("STORAGETYPE")},
    {QStringLiteral("表空间名"), QStringLiteral("STORAGE")},
    {QStringLiteral("LOGGING"), QStringLiteral("LOGGING")},
    {QStringLiteral("PCTFREE"), QStringLiteral("PCTFREE")},
    {QStringLiteral("PCTUSED"), QStringLiteral("PCTUSED")},
    {QStringLiteral("INITRANS"), QStringLiteral("INITRANS")},
    {QStringLiteral("MAXTRANS"), QStringLiteral("MAXTRANS")},
    {QStringLiteral("INIT EXTENT"), QStringLiteral("INITEXT")},
    {QStringLiteral("NEXT EXTENT"), QStringLiteral("NEXTEXT")},
    {QStringLiteral("PCT INCREASE"), QStringLiteral("PCTINC")},
    {QStringLiteral("MIN EXTENT"), QStringLiteral("MINEXT")},
    {QStringLiteral("MAX EXTENT"), QStringLiteral("MAXEXT")},
    {QStringLiteral("FREE LIST"), QStringLiteral("FLIST")},
    {QStringLiteral("FREE GROUP"), QStringLiteral("FGROUP")},
    {QStringLiteral("BUFFER POOL"), QStringLiteral("BPOOL")},
    {QStringLiteral("CACHE"), QStringLiteral("CACHE")},
    {QStringLiteral("PARTITION KEY"), QStringLiteral("PARTKEY")},
    {QStringLiteral("参照"), QStringLiteral("CROSS")},
    {QStringLiteral("被参照"), QStringLiteral("COVERCROSS")},
    {QStringLiteral("ROW MOVEMENT"), QStringLiteral("ROWMOVEMENT")},
    {QStringLiteral("视图名"), QStringLiteral("VIEWNAME")},
    {QStringLiteral("DDL语句"), QStringLiteral("DDL")},
    {QStringLiteral("索引名"), QStringLiteral("INDEXNAME")},
    {QStringLiteral("索引类型"), QStringLiteral("INDEXTYPE")},
    {QStringLiteral("column名"), QStringLiteral("COLUMNNAME")},
    {QStringLiteral("数据型"), QStringLiteral("DTYPE")},
    {QStringLiteral("长度"), QStringLiteral("LENGTH")},
    {QStringLiteral("准确度"), QStringLiteral("SCALE")},
    {QStringLiteral("必须"), QStringLiteral("NOTNULL")},
    {QStringLiteral("默认值"), QStringLiteral("DEFAULT")},
    {QStringLiteral("主键"), QStringLiteral("PK")},
    {QStringLiteral("制约索引名"), QStringLiteral("CONSTNAME")},
    {QStringLiteral("制约索引信息"), QStringLiteral("CONSTVALUE")},
    {QStringLiteral("索引监视状态"), QStringLiteral("INDEXSTATUS")},
    {QStringLiteral("索引监视开始日期"), QStringLiteral("INDEXSDATE")},
    {QStringLiteral("索引监视结束日期"), QStringLiteral("INDEXEDATE")},
    {QStringLiteral("有无索引的使用"), QStringLiteral("INDEXUSED")},
}};

// A linear search that respects case: "PK" in column 1 gives rtIsPrimaryKey, while "pk" gives
// rtObject.
TzqRepData FindRepData(const QString& title, int column)
{
    // Checked first because column indexes a two-element array below.
    if (column < 0 || column > 1)
        return rtObject;
    for (int i = 0; i < kRepDataCount; ++i)
        if (RepDataTitles[i][column] == title)
            return TzqRepData(i);
    // The same value as a real match on the first row, so a caller that must tell the two apart
    // has to compare the text itself.
    return rtObject;
}
