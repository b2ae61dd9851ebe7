CREATE OR REPLACE PROCEDURE procedure_name (
    p_param1 IN  VARCHAR2,
    p_param2 OUT NUMBER
) IS
    v_local NUMBER;
BEGIN
    NULL;
EXCEPTION
    WHEN OTHERS THEN
        RAISE;
END procedure_name;
