-- header
REM don't run this twice
SELECT 1 FROM DUAL
/
/*
 * it's a banner
 */
REM it's
/* a
REM in it */ COMMIT
/
-- end of script
