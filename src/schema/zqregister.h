#pragma once
// Registers the view, synonym and stored source editors with the dispatch table, and the opener of a new synonym.

void RegisterSchemaWindows();
