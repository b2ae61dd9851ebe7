#pragma once
// Registers every object editor with the dispatch table; the program and the tests call it once at
// start-up, before the first connection window opens.

void RegisterEditors();
