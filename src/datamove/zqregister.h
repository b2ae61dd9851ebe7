#pragma once
// Registers the data movement windows: the utility front ends with the openers and the main
// window's actions, and the test-data generator behind the table and view editors' "生成(&W)".

void RegisterDataMoveWindows();
