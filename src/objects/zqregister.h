#pragma once
// Hands the editors the source backups that the connection window keeps before and after each change.

void RegisterObjectWindows();
