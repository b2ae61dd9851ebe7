#pragma once
// Registers the SQL window and the run window of stored programs with the openers and the main window's actions.

void RegisterSQLWindows();
