#pragma once
// Registers the data movement windows: the test-data generator behind the table and view
// editors' "生成(&W)".

void RegisterDataMoveWindows();
