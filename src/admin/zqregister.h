#pragma once
// Registers the security and storage administration windows: the user, role, profile, tablespace and
// rollback segment editors with the dispatch table.

void RegisterAdminWindows();
