  REM report
SELECT a /* one
two */, b -- c
 FROM t1 LEFT OUTER JOIN t2 ON t1.id=t2.id GROUP BY a HAVING COUNT(*)>1;