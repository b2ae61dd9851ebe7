-- header
REM don't run this twice
SELECT 1 FROM DUAL/* it's a
banner */
REMARK it's
*/ UPDATE T SET A = 1;
/-- only a note
REM x