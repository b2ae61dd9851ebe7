/*
 * Builds the text a link editor runs or shows, with nothing executed here. DBLinkCreateSQL appends
 * a script closed by "/", while the drop, test and query functions return one bare statement. The
 * password passes through unchanged, so DBLinkPasswordWritable has to be asked before a create.
 */
#include "schema/zqdblinksql.h"

#include "schema/zqsynonymsql.h"

QString DBLinkQuerySQL(bool dba)
{
    return QStringLiteral("SELECT USERNAME, HOST FROM %1 WHERE OWNER = :OWNER AND DB_LINK = :NAME")
        .arg(dba ? QStringLiteral("DBA_DB_LINKS") : QStringLiteral("ALL_DB_LINKS"));
}

QString DBLinkDomainSQL()
{
    return QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_domain'");
}

void DBLinkCreateSQL(const TDBLinkSpec& spec, QStringList& lines)
{
    lines << (spec.Public ? QStringLiteral("CREATE PUBLIC DATABASE LINK ") : QStringLiteral("CREATE DATABASE LINK ")) +
                 QuoteLinkName(spec.Name);
    if (!IsBlankText(spec.User)) {
        QString connect = QStringLiteral("CONNECT TO ") + QuoteName(spec.User.trimmed());
        if (spec.User.trimmed() != u"CURRENT_USER") {
            connect += QStringLiteral("\r\nIDENTIFIED BY ");
            // The "--" comment runs to the end of its line, so nothing may follow it in this
            // element; USING starts a new one.
            connect += IsBlankText(spec.Password) ? kDBLinkPasswordPlaceholder + QLatin1Char(' ') + kDBLinkPasswordComment
                                                  : QLatin1Char('"') + spec.Password + QLatin1Char('"');
        }
        lines << connect;
    }
    if (!IsBlankText(spec.Using))
        lines << QStringLiteral("USING ") + QuoteSingle(spec.Using);
    lines << QStringLiteral("/");
}

QString DBLinkDropStatement(const QString& schema, const QString& name)
{
    return (schema != u"PUBLIC" ? QStringLiteral("DROP DATABASE LINK ") : QStringLiteral("DROP PUBLIC DATABASE LINK ")) +
           QuoteLinkName(name);
}

QString DBLinkTestSQL(const QString& name)
{
    // Reading DUAL across the link makes the server open the remote connection.
    return QStringLiteral("SELECT COUNT(*) FROM DUAL@") + QuoteLinkName(name);
}

bool DBLinkPasswordWritable(const QString& password)
{
    return !password.contains(QLatin1Char('"'));
}

bool DBLinkOwnedBy(const QString& schema, const QString& user)
{
    const QString s = schema.trimmed();
    return s == user || s == u"PUBLIC";
}

bool DBLinkScriptLacksPassword(const QStringList& lines)
{
    const QString key = QStringLiteral("IDENTIFIED BY");
    for (const QString& line : lines) {
        if (!line.contains(key))
            continue;
        // What precedes the key stays in rest, so the key must open its line. "IDENTIFIED BY"
        // alone leaves an empty rest and gives true; IDENTIFIED BY "x" leaves "x" in its quotes
        // and does not.
        const QString rest = QString(line).remove(key).trimmed();
        if (rest.isEmpty() || rest.startsWith(kDBLinkPasswordPlaceholder))
            return true;
    }
    return false;
}
