SELECT /* 1 */ COL_1, 'it''s', q'[x]', :B1 FROM SALES_2023 WHERE A = -1.5E+3 -- c
