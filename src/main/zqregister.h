#pragma once
// Registers every folder's windows with the dispatch table, the openers and the main window's
// actions; the program and the tests call it once at start-up, before the main window exists.

void RegisterWindows();
