#pragma once
// The list query of the table picker, without a window.

#include <QString>

// The tables, views and synonyms (as asked) of the owner bound to :OWNER. From server version 10
// (dbVer above 99999) objects in the recycle bin are left out, read from DBA_RECYCLEBIN for a
// DBA and from USER_RECYCLEBIN otherwise. At least one kind must be asked for.
QString TableListSQL(bool tables, bool views, bool synonyms, int dbVer, bool dba);
