/*
 * Writes CREATE scripts that load a Java class or resource from a server-side file, and the
 * matching existence query and DROP. Both scripts share BFileLine and end in "/"; the DROP is a
 * bare statement.
 */
#include "schema/zqjavasql.h"

namespace {

QString BFileLine(const TJavaSpec& spec)
{
    // The directory is a database object and so a name; the file name is a string literal.
    return QStringLiteral("USING BFILE (") + QuoteName(spec.Directory) + QStringLiteral(", ") + QuoteSingle(spec.FileName) +
           QLatin1Char(')');
}

} // namespace

QString JavaQuerySQL()
{
    return QStringLiteral(
        "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME AND OBJECT_TYPE = :TYPE");
}

void JavaClassCreateSQL(const TJavaSpec& spec, QStringList& lines)
{
    QString head = QStringLiteral("CREATE ");
    if (spec.Replace)
        head += QStringLiteral("OR REPLACE ");
    if (spec.Compile)
        head += QStringLiteral("AND COMPILE ");
    // spec.Name is not written: the server takes a class's name from the class file itself.
    head += QStringLiteral("JAVA CLASS ");
    if (!spec.Schema.isEmpty())
        head += QStringLiteral("SCHEMA ") + QuoteName(spec.Schema);
    lines << head << BFileLine(spec) << QStringLiteral("/");
}

void JavaResourceCreateSQL(const TJavaSpec& spec, QStringList& lines)
{
    lines << (spec.Replace ? QStringLiteral("CREATE OR REPLACE JAVA RESOURCE NAMED ")
                           : QStringLiteral("CREATE JAVA RESOURCE NAMED ")) +
                 spec.Prefix.Of(spec.Schema) + QuoteName(spec.Name)
          << BFileLine(spec) << QStringLiteral("/");
}

QString JavaDropStatement(const QString& kind, const QString& schema, const QString& name)
{
    // kind goes in as keywords, unquoted, so pass only the two type constants.
    return QStringLiteral("DROP ") + kind + QLatin1Char(' ') + QuoteName(schema) + QLatin1Char('.') + QuoteName(name);
}
