/*
 * Supplies the session and lock windows with their SQL texts, the names of command codes and the
 * colours of list cells. InstanceName is the one function here that runs a query; the others only
 * compute from their arguments. The release number picks the form of a statement: LooksUpRowByRow
 * decides between a join and a plain select of keys, whose names and texts can then be fetched
 * with kStatNameSQL, kSQLTextSQL and kAccessObjectIdSQL. The two forms return different columns,
 * so code that reads the rows must make the same choice.
 */
#include "monitor/zqsessionsql.h"

#include "app/zqsession.h"
#include "controls/zqlistrows.h"
#include "core/zqsub.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace {

// The names of codes 1 to 99; empty where a code has no name.
const std::array<const char*, 100>& CommandNames()
{
    static const std::array<const char*, 100> names = [] {
        std::array<const char*, 100> n{};
        // The gaps need an empty text, not a null pointer, because SessionCommandName looks at the
        // first character of the entry.
        n.fill("");
        const char* first[] = {
            "CREATE TABLE", "INSERT", "SELECT", "CREATE CLUSTER", "ALTER CLUSTER", "UPDATE", "DELETE",
            "DROP CLUSTER", "CREATE INDEX", "DROP INDEX", "ALTER INDEX", "DROP TABLE", "CREATE SEQUENCE",
            "ALTER SEQUENCE", "ALTER TABLE", "DROP SEQUENCE", "GRANT", "REVOKE", "CREATE SYNONYM", "DROP SYNONYM",
            "CREATE VIEW", "DROP VIEW", "VALIDATE INDEX", "CREATE PROCEDURE", "ALTER PROCEDURE", "LOCK TABLE",
            "NO OPERATION", "RENAME", "COMMENT", "AUDIT", "NOAUDIT", "CREATE DATABASE LINK", "DROP DATABASE LINK",
            "CREATE DATABASE", "ALTER DATABASE", "CREATE ROLLBACK SEGMENT", "ALTER ROLLBACK SEGMENT",
            "DROP ROLLBACK SEGMENT", "CREATE TABLESPACE", "ALTER TABLESPACE", "DROP TABLESPACE", "ALTER SESSION",
            "ALTER USER", "COMMIT", "ROLLBACK", "SAVEPOINT", "PL/SQL EXECUTE", "SET TRANSACTION",
            "ALTER SYSTEM SWITCH LOG", "EXPLAIN", "CREATE USER", "CREATE ROLE", "DROP USER", "DROP ROLE",
            "SET ROLE", "CREATE SCHEMA", "CREATE CONTROL FILE", "ALTER TRACING", "CREATE TRIGGER",
            "ALTER TRIGGER", "DROP TRIGGER", "ANALYZE TABLE", "ANALYZE INDEX", "ANALYZE CLUSTER",
            "CREATE PROFILE", "DROP PROFILE", "ALTER PROFILE", "DROP PROCEDURE", "DROP PROCEDURE",
            "ALTER RESOURCE COST", "CREATE SNAPSHOT LOG", "ALTER SNAPSHOT LOG", "DROP MATERIALIZED VIEW LOG",
            "CREATE MATERIALIZED VIEW ", "ALTER MATERIALIZED VIEW", "DROP MATERIALIZED VIEW"};
        // The position in the list is the code: "SELECT" stands third and gets 3, the last name
        // gets 76. Leaving a name out would shift all those after it.
        for (size_t i = 0; i < std::size(first); ++i)
            n[i + 1] = first[i];
        n[79] = "ALTER ROLE";
        n[85] = "TRUNCATE TABLE";
        n[86] = "TRUNCATE CLUSTER";
        n[88] = "ALTER VIEW";
        const char* last[] = {"CREATE FUNCTION",     "ALTER FUNCTION",     "DROP FUNCTION",
                              "CREATE PACKAGE",      "ALTER PACKAGE",      "DROP PACKAGE",
                              "CREATE PACKAGE BODY", "ALTER PACKAGE BODY", "DROP PACKAGE BODY"};
        // Nine names fill 91 to 99, the last place of the array.
        for (size_t i = 0; i < std::size(last); ++i)
            n[91 + i] = last[i];
        return n;
    }();
    return names;
}

// SessionListSQL appends its WHERE directly, so this text must end without one. SessionCellColor
// expects the SID as the item's caption and the STATUS as its first sub-item.
const QString kSessionColumns =
    QStringLiteral("SELECT SID, STATUS, USERNAME, SCHEMANAME, OSUSER, MACHINE, PROGRAM, SERIAL#, COMMAND FROM V$SESSION");

} // namespace

const QString kStatNameSQL = QStringLiteral("SELECT CLASS, NAME FROM V$STATNAME WHERE STATISTIC# = :STATISTIC#");
// V$SQLTEXT stores a statement in pieces; without the order by PIECE they could not be put
// together again.
const QString kSQLTextSQL = QStringLiteral(
    "SELECT SQL_TEXT SQL_TEXT FROM V$SQLTEXT WHERE HASH_VALUE = :HASH_VALUE ORDER BY ADDRESS, HASH_VALUE, COMMAND_TYPE, PIECE");
const QString kAccessObjectIdSQL =
    QStringLiteral("SELECT OBJECT_ID FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME AND OBJECT_TYPE = :TYPE");
// For a TM lock ID1 is the number of the locked table's object; for other lock types it means
// something else, hence the filter.
const QString kTableLockSQL = QStringLiteral("SELECT ID1 FROM V$LOCK WHERE SID = :SID AND TYPE = 'TM'");
QString InstanceName(TzqSession* session)
{
    TADQuery* q = session->OpenSQL(QStringLiteral("SELECT INSTANCE_NAME FROM V$INSTANCE"));
    // No row gives an empty name. The text is taken before Close ends the query.
    const QString instance = q->Eof() ? QString() : q->Fields(0)->AsString();
    q->Close();
    return instance;
}

QString SessionCommandName(int code)
{
    if (code == 0)
        return QString();
    // The range is tested before the array is touched. Codes in a gap, from 100 up or below 0 fall
    // through to their number: 3 gives "SELECT", 77 gives "77".
    if (code > 0 && code < 100 && *CommandNames()[size_t(code)])
        return QString::fromLatin1(CommandNames()[size_t(code)]);
    return QString::number(code);
}

// Both flags set and neither set give the same unfiltered list.
QString SessionListSQL(bool user, bool background)
{
    if (user && !background)
        return kSessionColumns + QStringLiteral(" WHERE TYPE = 'USER'");
    if (background && !user)
        return kSessionColumns + QStringLiteral(" WHERE TYPE = 'BACKGROUND'");
    return kSessionColumns;
}

bool LooksUpRowByRow(int dbVer)
{
    // Both ends belong to the range: 90000 and 109999 look up row by row, 110000 joins again.
    return dbVer >= 90000 && dbVer <= 109999;
}

// The value is the second column of the short form but the fourth of the join.
QString SessionStatisticsSQL(int dbVer)
{
    return LooksUpRowByRow(dbVer) ? QStringLiteral("SELECT STATISTIC#, VALUE FROM V$SESSTAT WHERE SID = :SID")
                                  : QStringLiteral("SELECT A.STATISTIC#, B.CLASS, B.NAME, A.VALUE FROM V$SESSTAT A, "
                                                   "V$STATNAME B WHERE A.SID = :SID AND A.STATISTIC# = B.STATISTIC#");
}

// The join gives one row per piece of SQL text, ordered so that the pieces of a statement follow
// one another; the short form gives one row per open cursor.
QString SessionCursorSQL(int dbVer)
{
    return LooksUpRowByRow(dbVer)
               ? QStringLiteral("SELECT ADDRESS, HASH_VALUE FROM V$OPEN_CURSOR WHERE SID = :SID ORDER BY ADDRESS, HASH_VALUE")
               : QStringLiteral("SELECT A.ADDRESS, A.HASH_VALUE, B.SQL_TEXT FROM V$OPEN_CURSOR A, V$SQLTEXT B WHERE "
                                "A.SID = :SID AND A.ADDRESS = B.ADDRESS AND A.HASH_VALUE = B.HASH_VALUE ORDER BY "
                                "B.ADDRESS, B.HASH_VALUE, B.COMMAND_TYPE, B.PIECE");
}

QString SessionAccessSQL(int dbVer, bool sys, bool publicObjects)
{
    QString sql;
    QString prefix;
    // TYPE is the fourth column here, but the object type is the third in both joins, followed by
    // the OBJECT_ID.
    if (LooksUpRowByRow(dbVer)) {
        sql = QStringLiteral("SELECT OBJECT, OWNER, OBJECT, TYPE FROM V$ACCESS WHERE SID = :SID");
    } else {
        // Both sides of the join have an OWNER column, so the conditions added below need the
        // alias or the name would be ambiguous.
        prefix = QStringLiteral("A.");
        // Below 70200 the type comes from ALL_OBJECTS and is not matched, so a name that exists
        // with several types, such as a package and its body, gives a row for each.
        sql = dbVer >= 70200 ? QStringLiteral("SELECT A.OBJECT, A.OWNER, A.TYPE, B.OBJECT_ID FROM V$ACCESS A, ALL_OBJECTS B "
                                              "WHERE A.OWNER = B.OWNER AND A.OBJECT = B.OBJECT_NAME AND A.TYPE = "
                                              "B.OBJECT_TYPE AND A.SID = :SID")
                             : QStringLiteral("SELECT A.OBJECT, A.OWNER, B.OBJECT_TYPE, B.OBJECT_ID FROM V$ACCESS A, "
                                              "ALL_OBJECTS B WHERE A.OWNER = B.OWNER AND A.OBJECT = B.OBJECT_NAME AND "
                                              "A.SID = :SID");
    }
    // Each form above already has a WHERE, so further conditions can simply start with AND.
    if (!publicObjects)
        sql += QStringLiteral(" AND ") + prefix + QStringLiteral("OWNER <> 'PUBLIC'");
    if (!sys)
        sql += QStringLiteral(" AND ") + prefix + QStringLiteral("OWNER <> 'SYS'");
    return sql;
}

// ALTER SYSTEM takes no bind variables, so the numbers are written into the text: 12 and 345 give
// '12,345', with IMMEDIATE from 80100 on.
QString KillSessionSQL(int dbVer, int sid, int serial)
{
    QString sql = QStringLiteral("ALTER SYSTEM KILL SESSION ") +
                  QuoteSingle(QString::number(sid) + QLatin1Char(',') + QString::number(serial));
    if (dbVer >= 80100)
        sql += QStringLiteral(" IMMEDIATE");
    return sql;
}

// The flag is part of the text while :SID and :SERIAL are bound, so switching on and off are two
// different statements.
QString SessionTraceSQL(bool on)
{
    return QStringLiteral("BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(:SID, :SERIAL, ") +
           (on ? QStringLiteral("TRUE") : QStringLiteral("FALSE")) + QStringLiteral("); END;");
}

QString LockListSQL(bool user, bool background)
{
    // The outer joins keep locks whose ID1 is no object, such as TX. DECODE then shows name and
    // owner for TM only, since another type's ID1 could happen to equal an object number. A
    // request mode of 0 becomes an empty text, which LockCellColor takes as not waiting.
    QString sql = QStringLiteral(
        "SELECT A.SID, C.STATUS, C.USERNAME, C.OSUSER, C.PROGRAM, C.COMMAND, DECODE(A.TYPE, 'TM', B1.NAME, ''), "
        "DECODE(A.TYPE, 'TM', B2.NAME, ''), DECODE(A.TYPE, 'TX', '行ﾛｯｸ', 'TM', '表ﾛｯｸ', A.TYPE), "
        "DECODE(A.LMODE,  1, 'NULL', 2, '行共享', 3, '行排他', 4, '共享', 5, '共享行排他', 6, '排他', ''), "
        "DECODE(A.REQUEST,1, 'NULL', 2, '行共享', 3, '行排他', 4, '共享', 5, '共享行排他', 6, '排他', ''), "
        "A.CTIME, A.BLOCK FROM V$LOCK A, SYS.OBJ$ B1, SYS.USER$ B2, V$SESSION C WHERE A.ID1 = B1.OBJ#(+) AND "
        "B1.OWNER# = B2.USER#(+) AND A.SID = C.SID");
    // The alias matters: C.TYPE is the kind of session, A.TYPE the kind of lock.
    if (user && !background)
        sql += QStringLiteral(" AND C.TYPE = 'USER'");
    else if (background && !user)
        sql += QStringLiteral(" AND C.TYPE = 'BACKGROUND'");
    return sql;
}

namespace {

// The caption may be padded with blanks, so it is trimmed before the comparison as text.
bool OwnSession(const TzqListItem& item, int mySid)
{
    return item.Caption.trimmed() == QString::number(mySid);
}

} // namespace

QColor SessionCellColor(const TzqListItem& item, int column, int mySid)
{
    // Tested first, so the own session's row is blue in each column, even where ACTIVE would be
    // red. An invalid QColor at the end means no special colour.
    if (OwnSession(item, mySid))
        return QColor(Qt::blue);
    if (column == 1 && item.SubItems.value(0) == QLatin1String("ACTIVE"))
        return QColor(Qt::red);
    return QColor();
}

// Here red goes before blue, the reverse of SessionCellColor: a blocking or waiting lock of the
// own session still shows its red cell. value() gives an empty text for a sub-item that isn't
// there, so a short row is not marked red.
QColor LockCellColor(const TzqListItem& item, int column, int mySid)
{
    // Columns: 9 the type, 10 the held mode; sub-items 10 the requested mode, 12 BLOCK.
    if (column == 9 && item.SubItems.value(12) == QLatin1String("1"))
        return QColor(Qt::red);
    if (column == 10 && !item.SubItems.value(10).isEmpty())
        return QColor(Qt::red);
    return OwnSession(item, mySid) ? QColor(Qt::blue) : QColor();
}
