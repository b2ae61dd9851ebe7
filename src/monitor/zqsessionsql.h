#pragma once
// The statements and texts of the session and lock monitors, as functions of plain values.

#include "core/zqprogname.h"

#include <QColor>
#include <QString>

class TzqSession;

struct TzqListItem;

// The name of a V$SESSION.COMMAND code: empty for 0, the code's digits for a code without a name.
QString SessionCommandName(int code);

// The sessions of the database: user sessions, background sessions, or both (both or neither set).
QString SessionListSQL(bool user, bool background);
// The statistics and open cursors of a session (:SID); in 9.x and 10.x without the joined names
// and texts, which the windows look up row by row (kStatNameSQL, kSQLTextSQL).
QString SessionStatisticsSQL(int dbVer);
QString SessionCursorSQL(int dbVer);
bool LooksUpRowByRow(int dbVer);
extern const QString kStatNameSQL;
extern const QString kSQLTextSQL;
// The objects a session (:SID) has in use, PUBLIC and SYS objects left out unless asked for.
QString SessionAccessSQL(int dbVer, bool sys, bool publicObjects);
extern const QString kAccessObjectIdSQL;
extern const QString kTableLockSQL;
// The name of the instance session is connected to; empty when the server gives none.
QString InstanceName(TzqSession* session);

// Ends a session: the SID and serial number as one literal, " IMMEDIATE" from 8.1.
QString KillSessionSQL(int dbVer, int sid, int serial);
// SQL trace on or off in the session bound to :SID and :SERIAL.
QString SessionTraceSQL(bool on);

// The locks of the database with their sessions and objects, filtered as the session list.
QString LockListSQL(bool user, bool background);

// The text colours of the lists (invalid: the normal one). Sessions: the own session blue, else the
// status "ACTIVE" red. Locks: the type red when the lock blocks others (BLOCK "1"), the held mode
// red when the session waits for another mode; else the own session blue.
QColor SessionCellColor(const TzqListItem& item, int column, int mySid);
QColor LockCellColor(const TzqListItem& item, int column, int mySid);
