CREATE OR REPLACE PACKAGE package_name IS
    c_constant CONSTANT NUMBER := 1;

    PROCEDURE procedure_name (p_param1 IN VARCHAR2);
    FUNCTION function_name (p_param1 IN VARCHAR2) RETURN NUMBER;
END package_name;
