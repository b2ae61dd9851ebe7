#pragma once
// Registers the editors of frames/ (the directory editor) with the dispatch table.

void RegisterFrameWindows();
