/*
 * Supplies the queries that find a synonym's target and its kind, and the texts that create and
 * drop the synonym. SynonymCreateSQL puts together name, target and optional link, using
 * QuoteLinkName for the link, and SynonymDropSQL wraps SynonymDropStatement for scripts. Creation
 * goes by the Public flag but dropping by the schema text, so a caller has to keep the two in
 * step.
 */
#include "schema/zqsynonymsql.h"

QString SynonymQuerySQL(bool dba)
{
    return QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM %1 WHERE OWNER = :AOWNER AND SYNONYM_NAME = :ANAME")
        .arg(dba ? QStringLiteral("DBA_SYNONYMS") : QStringLiteral("ALL_SYNONYMS"));
}

QString SynonymTargetKindSQL()
{
    return QStringLiteral("SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = :AOWNER AND OBJECT_NAME = :ANAME");
}

QStringList SynonymTargetKinds(int dbVer)
{
    QStringList kinds{QStringLiteral("TABLE"), QStringLiteral("VIEW"), QStringLiteral("PROCEDURE"),
                      QStringLiteral("FUNCTION"), QStringLiteral("PACKAGE")};
    // Version 8.0.5 arrives as 80005 and gets TYPE, while 7.3.4 arrives as 70304 and does not.
    if (dbVer > 79999)
        kinds << QStringLiteral("TYPE");
    kinds << QStringLiteral("SEQUENCE") << QStringLiteral("SYNONYM");
    return kinds;
}

QString QuoteLinkName(const QString& link)
{
    // A quoted name is taken as it stands.
    if (link.trimmed().startsWith(QLatin1Char('"')))
        return QuoteName(link);
    // Quoting the whole text at once could enclose the dots in a single identifier.
    QStringList parts = link.split(QLatin1Char('.'));
    for (QString& part : parts)
        part = QuoteName(part);
    return parts.join(QLatin1Char('.'));
}

void SynonymCreateSQL(const TSynonymSpec& spec, QStringList& lines)
{
    // Oracle's syntax allows no schema before the name of a public synonym.
    QString head = spec.Public ? QStringLiteral("CREATE PUBLIC SYNONYM ") + QuoteName(spec.Name)
                               : QStringLiteral("CREATE SYNONYM ") + spec.Prefix.Of(spec.Schema) + QuoteName(spec.Name);
    QString target = QStringLiteral(" FOR ") + spec.Prefix.Of(spec.TargetOwner, spec.Schema) + QuoteName(spec.TargetName);
    if (!IsBlankText(spec.DBLink))
        target += QLatin1Char('@') + QuoteLinkName(spec.DBLink);
    lines << head + QStringLiteral("\r\n") + target << QStringLiteral("/");
}

QString SynonymDropStatement(const QString& schema, const QString& name)
{
    // The comparison is case-sensitive: only the exact text PUBLIC selects the public form.
    if (schema != u"PUBLIC")
        return QStringLiteral("DROP SYNONYM ") + QuoteName(schema) + QLatin1Char('.') + QuoteName(name);
    return QStringLiteral("DROP PUBLIC SYNONYM ") + QuoteName(name);
}

void SynonymDropSQL(const QString& schema, const QString& name, QStringList& lines)
{
    lines << SynonymDropStatement(schema, name) << QStringLiteral("/");
}
