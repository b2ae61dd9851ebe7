CREATE OR REPLACE FUNCTION function_name (
    p_param1 IN VARCHAR2
) RETURN NUMBER IS
    v_result NUMBER;
BEGIN
    RETURN v_result;
EXCEPTION
    WHEN OTHERS THEN
        RAISE;
END function_name;
