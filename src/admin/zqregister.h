#pragma once
// Registers the security and storage administration windows: the user, role and profile editors
// with the dispatch table.

void RegisterAdminWindows();
