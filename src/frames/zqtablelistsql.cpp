/*
 * Puts together the text of a catalogue query from its flags; nothing is run here.
 */
#include "frames/zqtablelistsql.h"

QString TableListSQL(bool tables, bool views, bool synonyms, int dbVer, bool dba)
{
    QString kinds;
    if (tables)
        kinds += QStringLiteral(",'TABLE'");
    if (views)
        kinds += QStringLiteral(",'VIEW'");
    if (synonyms)
        kinds += QStringLiteral(",'SYNONYM'");
    // Each kind brings a leading comma, so the first is cut: tables with synonyms give
    // ,'TABLE','SYNONYM' and then 'TABLE','SYNONYM'.
    kinds.remove(0, 1);
    QString sql = QStringLiteral("SELECT OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_TYPE IN (") + kinds +
                  QStringLiteral(") AND OWNER = :OWNER");
    if (dbVer > 99999)
        sql += dba ? QStringLiteral("\nAND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN)")
                   : QStringLiteral("\nAND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)");
    return sql;
}
