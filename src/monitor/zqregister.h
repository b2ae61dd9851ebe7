#pragma once
// Registers the monitoring windows (sessions, locks) with the main window's actions.

void RegisterMonitorWindows();
