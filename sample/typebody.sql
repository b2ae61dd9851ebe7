CREATE OR REPLACE TYPE BODY type_name AS

    MEMBER FUNCTION method_name RETURN VARCHAR2 IS
    BEGIN
        RETURN attribute2;
    END method_name;

    CONSTRUCTOR FUNCTION type_name RETURN SELF AS RESULT IS
    BEGIN
        attribute1 := 0;
        RETURN;
    END type_name;

END;
