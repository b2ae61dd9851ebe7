#pragma once
// The monitor folder's windows: its main-window actions and the openers other folders call.

void RegisterMonitorWindows();
