#pragma once
// Registers the table, index, constraint and trigger editors with the dispatch table.

void RegisterTableWindows();
