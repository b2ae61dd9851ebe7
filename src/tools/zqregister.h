#pragma once
// Registers the tool windows (script runner, templates, samples, object comparison, the options dialogs) with the openers and the main window's actions.

void RegisterToolWindows();
