#pragma once
// The program's end without a close: the end of the desktop session or a shutdown (SIGTERM), a
// closed terminal (SIGHUP) and a lost window system. Each saves what a close saves, asks nobody
// and ends the program.

class TfrmMain;

// From the start on: a signal that comes before the main window's event loop runs waits for it.
void CatchEndSignals();
// Shows the main window and runs the main event loop until the window closes or an end above ends
// the program; the loop's result.
int RunMainWindow(TfrmMain& main);
