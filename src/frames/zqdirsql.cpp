/*
 * Builds the lookup, create and drop statements for Oracle directories; the lookup binds the name,
 * while the DDL, which takes no bind variables, has name and path written in by QuoteName and
 * QuoteSingle.
 */
#include "frames/zqdirsql.h"

#include "core/zqsub.h"

QString DirectoryQuerySQL()
{
    return QStringLiteral("SELECT DIRECTORY_PATH FROM ALL_DIRECTORIES WHERE OWNER = 'SYS' AND DIRECTORY_NAME = :NAME");
}

void DirectoryCreateSQL(const QString& name, const QString& path, bool isNew, QStringList& lines)
{
    lines << (isNew ? QStringLiteral("CREATE DIRECTORY ") : QStringLiteral("CREATE OR REPLACE DIRECTORY ")) + QuoteName(name)
          << QStringLiteral("AS ") + QuoteSingle(path) << QStringLiteral("/");
}

QString DirectoryDropSQL(const QString& name)
{
    return QStringLiteral("DROP DIRECTORY ") + QuoteName(name);
}
