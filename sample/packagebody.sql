CREATE OR REPLACE PACKAGE BODY package_name IS

    PROCEDURE procedure_name (p_param1 IN VARCHAR2) IS
    BEGIN
        NULL;
    END procedure_name;

    FUNCTION function_name (p_param1 IN VARCHAR2) RETURN NUMBER IS
    BEGIN
        RETURN 0;
    END function_name;

END package_name;
