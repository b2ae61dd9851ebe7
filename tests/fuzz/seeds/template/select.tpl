﻿intro
【 LOOSE 】
%%%Select
【 A 】 main
SELECT * FROM <b> WHERE x < 1
【 B 】
JOIN <a> { cond }
【 no end
%%%
