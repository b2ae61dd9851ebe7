#pragma once
// Registers the monitoring windows (sessions, locks, performance statistics) with the main window's actions.

void RegisterMonitorWindows();
