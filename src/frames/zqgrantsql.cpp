/*
 * Turns object privileges into SQL text and back into marks; nothing here runs a statement. The
 * list from GrantPrivileges sets the column order, and AppendGrantStatements relies on that order:
 * index i must mean the same privilege in its privileges list and in each grantee's Shown and
 * Loaded. Clicks change Shown one mark at a time through ApplyGrantBoxes, and only the difference
 * from Loaded becomes statements. AppendCarriedGrants works without marks and writes one GRANT for
 * each entry it is given.
 */
#include "frames/zqgrantsql.h"

#include "core/zqsub.h"

QList<TGrantPrivilege> GrantPrivileges(int objType)
{
    static const TGrantPrivilege alter{QStringLiteral("ALTER"), QStringLiteral("ALTER(定义变更权限)")};
    static const TGrantPrivilege del{QStringLiteral("DELETE"), QStringLiteral("DELETE(数据删除权限)")};
    static const TGrantPrivilege index{QStringLiteral("INDEX"), QStringLiteral("INDEX(索引创建权限)")};
    static const TGrantPrivilege insert{QStringLiteral("INSERT"), QStringLiteral("INSERT(数据追加权限)")};
    static const TGrantPrivilege references{QStringLiteral("REFERENCES"), QStringLiteral("REFERENCES(制约作成权限)")};
    static const TGrantPrivilege select{QStringLiteral("SELECT"), QStringLiteral("SELECT(数据查询权限)")};
    static const TGrantPrivilege update{QStringLiteral("UPDATE"), QStringLiteral("UPDATE(数据更新权限)")};
    static const TGrantPrivilege execute{QStringLiteral("EXECUTE"), QStringLiteral("EXECUTE(程序执行权限)")};
    static const TGrantPrivilege read{QStringLiteral("READ"), QStringLiteral("READ(目录参照权限)")};
    switch (objType) {
    case 45:
        return {alter, del, index, insert, references, select, update};
    case 47:
    case 61:
        return {del, insert, select, update};
    case 58:
        return {alter, select};
    case 72:
        return {read};
    default:
        // Reached only by codes without a case of their own: 48, 56 and 65 give EXECUTE, while 57
        // lies outside the range and gets the empty list.
        if ((objType >= 48 && objType <= 56) || objType == 65)
            return {execute};
        return {};
    }
}

// The two views name the owner column differently (OWNER and TABLE_SCHEMA), but both texts keep
// the same bind names and column order, so a caller can bind and read either one alike.
QString GrantFrameSQL(bool dba)
{
    return dba ? QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS WHERE OWNER = :OWNER AND "
                                "TABLE_NAME = :NAME")
               : QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM ALL_TAB_PRIVS WHERE TABLE_SCHEMA = :OWNER "
                                "AND TABLE_NAME = :NAME");
}

QString GrantObjectText(bool directory, const QString& schema, const QString& name)
{
    return directory ? QStringLiteral("DIRECTORY ") + QuoteName(name)
                     : QuoteName(schema) + QLatin1Char('.') + QuoteName(name);
}

void AppendGrantStatements(const QString& objectText, const QStringList& privileges,
                           const QList<TGranteeMarks>& grantees, QStringList& S)
{
    const QString slash = QStringLiteral("/");
    for (const TGranteeMarks& g : grantees) {
        const QString grantee = QuoteName(g.Grantee);
        for (int i = 0; i < privileges.size(); ++i) {
            // value(i) yields an empty string past the end of a list, so a mark that is missing
            // from Shown or Loaded counts as not held.
            const QString shown = g.Shown.value(i), loaded = g.Loaded.value(i);
            if (shown == loaded)
                continue;
            const QString privilege = privileges[i].trimmed();
            // The arg call with several strings replaces all places in one pass, so a "%1" or "%3"
            // inside a quoted name is not filled in again.
            const QString revoke = QStringLiteral("REVOKE %1 ON %2 FROM %3").arg(privilege, objectText, grantee);
            const QString grant = QStringLiteral("GRANT %1 ON %2 TO %3").arg(privilege, objectText, grantee);
            if (shown.isEmpty()) {
                S << revoke << slash;
            } else if (shown == QLatin1String("G")) {
                // Going from "*" to "G" needs no REVOKE first, because this GRANT adds the option
                // to a privilege already held.
                S << grant + QStringLiteral(" WITH GRANT OPTION") << slash;
            } else {
                // A grant option is taken away only by revoking the privilege.
                if (loaded == QLatin1String("G"))
                    S << revoke << slash;
                S << grant << slash;
            }
        }
    }
}

// The left box is decided first, so an unchecked left box clears even a "G" whatever the right box
// says. With left checked and right grayed, "" becomes "*" and "G" stays "G"; with left grayed and
// right checked, "*" becomes "G" but "" stays "".
QString ApplyGrantBoxes(const QString& mark, Qt::CheckState left, Qt::CheckState right)
{
    QString m = mark;
    if (left == Qt::Unchecked)
        return QString();
    if (left == Qt::Checked && m.isEmpty())
        m = QStringLiteral("*");
    if (m.isEmpty())
        return m; // a grayed left box: a grantee without the privilege stays without it
    if (right == Qt::Checked)
        return QStringLiteral("G");
    if (right == Qt::Unchecked)
        return QStringLiteral("*");
    return m;
}

// Zero is tested before the comparison, so an empty selection (0 of 0) is unchecked rather than
// checked; 2 of 3 is grayed and 3 of 3 checked.
Qt::CheckState GrantBoxState(int holding, int selected)
{
    return holding == 0 ? Qt::Unchecked : holding >= selected ? Qt::Checked : Qt::PartiallyChecked;
}

QString CarriedGrantsSQL(bool dba)
{
    // Whole names, compared exactly: "_" is no wildcard here.
    return dba ? QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS "
                                "WHERE OWNER = :OWNER AND TABLE_NAME = :NAME")
               : QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM ALL_TAB_PRIVS "
                                "WHERE TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME");
}

// Entries are written in list order with no comparison or merging, so a duplicate entry yields a
// duplicate GRANT.
void AppendCarriedGrants(const QString& objectText, const QList<TCarriedGrant>& grants, QStringList& S)
{
    for (const TCarriedGrant& g : grants) {
        QString grant = QStringLiteral("GRANT ") + g.Privilege.trimmed() + QStringLiteral(" ON ") + objectText +
                        QStringLiteral(" TO ") + QuoteName(g.Grantee);
        if (g.Grantable)
            grant += QStringLiteral(" WITH GRANT OPTION");
        S << grant << QStringLiteral("/");
    }
}
