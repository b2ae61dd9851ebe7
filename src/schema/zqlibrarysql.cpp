/*
 * Reads a library's file path and writes its CREATE script, closed by "/", and its bare DROP.
 */
#include "schema/zqlibrarysql.h"

QString LibraryQuerySQL()
{
    return QStringLiteral("SELECT FILE_SPEC FROM ALL_LIBRARIES WHERE OWNER = :OWNER AND LIBRARY_NAME = :NAME");
}

void LibraryCreateSQL(const QString& schema, const QString& name, const QString& file, bool replace,
                      const TPrefixRule& prefix, QStringList& lines)
{
    // Three elements: head, AS with the file, slash. Only the script leaves the schema to the
    // prefix rule; the DROP names it outright.
    lines << (replace ? QStringLiteral("CREATE OR REPLACE LIBRARY ") : QStringLiteral("CREATE LIBRARY ")) +
                 prefix.Of(schema) + QuoteName(name)
          << QStringLiteral("AS ") + QuoteSingle(file) << QStringLiteral("/");
}

QString LibraryDropStatement(const QString& schema, const QString& name)
{
    return QStringLiteral("DROP LIBRARY ") + QuoteName(schema) + QLatin1Char('.') + QuoteName(name);
}
