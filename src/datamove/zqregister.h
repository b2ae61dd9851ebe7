#pragma once
// Registers the data movement windows (the utility front ends) with the openers and the main
// window's actions.

void RegisterDataMoveWindows();
