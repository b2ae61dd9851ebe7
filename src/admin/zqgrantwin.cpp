/*
 * Turns a grantee's object privileges into check marks and changed marks back into GRANT and
 * REVOKE statements. One index k runs through it all: the item text, the bit in a mask, the pair
 * of count columns and the mark line. Counts read by GrantCountSQL can be turned into marks by
 * GrantMark; GrantSteps then compares the marks with their saved state, target by target.
 */
#include "admin/zqgrantwin.h"

#include "core/zqsub.h"

namespace {

// The bit positions follow the order of GrantPrivilegeItems: "READ" is item 5 and pRead is 1 << 5.
// A privilege added or moved has to change here, in the items, in shortNames and in
// kGrantPrivileges alike, or marks would act on the wrong privilege.
enum : int {
    pAlter = 1 << 0,
    pDelete = 1 << 1,
    pExecute = 1 << 2,
    pIndex = 1 << 3,
    pInsert = 1 << 4,
    pRead = 1 << 5,
    pReferences = 1 << 6,
    pSelect = 1 << 7,
    pUpdate = 1 << 8,
};

} // namespace

const QStringList& GrantPrivilegeItems()
{
    // The text before "(" goes into SQL as the keyword, so only the part in brackets is free
    // wording.
    static const QStringList items = {"ALTER(定义变更权限)",      "DELETE(数据删除权限)", "EXECUTE(程序执行权限)",
                                      "INDEX(索引创建权限)",      "INSERT(数据追加权限)", "READ(目录参照权限)",
                                      "REFERENCES(制约作成权限)", "SELECT(数据查询权限)", "UPDATE(数据更新权限)"};
    return items;
}

QString GrantKeyword(int k)
{
    // "ALTER(定义变更权限)" has its bracket at 5, which leaves "ALTER". k must be within the list, as
    // at() does not check it in release builds.
    const QString& item = GrantPrivilegeItems().at(k);
    return item.left(item.indexOf(u'(')).trimmed();
}

int GrantPrivilegesOf(int typeCode)
{
    // Each result is a mask over the bits above: 47 gives 2 + 16 + 128 + 256 = 402.
    switch (typeCode) {
    case 45:
        return pAlter | pDelete | pIndex | pInsert | pReferences | pSelect | pUpdate;
    case 47:
        return pDelete | pInsert | pSelect | pUpdate;
    case 51:
    case 52:
    case 53:
    case 54:
    case 55:
    case 56:
    case 65:
        return pExecute;
    case 58:
        return pAlter | pSelect;
    case 60:
        return pAlter | pDelete | pExecute | pIndex | pInsert | pReferences | pSelect | pUpdate;
    case 61:
        return pSelect;
    case 72:
        return pRead;
    default:
        return 0;
    }
}

QString GrantCountSQL(bool dba)
{
    static const char* const shortNames[] = {"ALT", "DEL", "EXE", "IDX", "INS", "RED", "REF", "SEL", "UPD"};
    QString sql = QStringLiteral("SELECT ");
    // For k = 0 this adds SUM(DECODE(PRIVILEGE, 'ALTER', 1, 0)) ALT. Each term keeps its comma
    // because the grant option columns follow; the second loop drops the comma after its last one,
    // ALTG to UPDG being the names there. Without a GROUP BY the query returns one row even when
    // there are no grants, its sums then being NULL.
    for (int k = 0; k < kGrantPrivileges; ++k)
        sql += QStringLiteral("SUM(DECODE(PRIVILEGE, '%1', 1, 0)) %2, ").arg(GrantKeyword(k)).arg(QLatin1String(shortNames[k]));
    for (int k = 0; k < kGrantPrivileges; ++k)
        sql += QStringLiteral("SUM(DECODE(GRANTABLE, 'YES', DECODE(PRIVILEGE, '%1', 1, 0), 0)) %2G")
                   .arg(GrantKeyword(k))
                   .arg(QLatin1String(shortNames[k]))
            + (k + 1 < kGrantPrivileges ? QStringLiteral(", ") : QStringLiteral(" "));
    // The two views name the owner column differently, but the bind names are the same, so a
    // caller binds alike for both.
    return sql
        + (dba ? QStringLiteral("FROM DBA_TAB_PRIVS WHERE GRANTEE = :GRANTNAME AND OWNER = :OWNER AND TABLE_NAME = :TABNAME")
               : QStringLiteral("FROM ALL_TAB_PRIVS WHERE GRANTEE = :GRANTNAME AND TABLE_SCHEMA = :OWNER AND TABLE_NAME = "
                                ":TABNAME"));
}

QString GrantListSQL(bool dba)
{
    // The privilege whole: the list shows it cut to 10 characters, a revoke needs all of it.
    return dba ? QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS WHERE OWNER = :OWNER AND "
                                "TABLE_NAME = :NAME")
               : QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM ALL_TAB_PRIVS WHERE TABLE_SCHEMA = :OWNER AND "
                                "TABLE_NAME = :NAME");
}

QString GrantListText(const QString& privilege)
{
    return privilege.left(10).leftJustified(10);
}

Qt::CheckState GrantMark(int count, int objects)
{
    // The test for no objects comes first, as 0 >= 0 would otherwise show a tick. With 3 objects,
    // a count of 3 is ticked, 2 is grayed and 0 is clear.
    if (objects <= 0 || count <= 0)
        return Qt::Unchecked;
    return count >= objects ? Qt::Checked : Qt::PartiallyChecked;
}

QString TGrantTarget::Text() const
{
    return QuoteName(Owner) + u'.' + QuoteName(Name);
}

QString GrantObjectName(const TGrantTarget& target)
{
    // A directory belongs to no schema in Oracle, so Owner is ignored for it.
    return target.Type == 72 ? QStringLiteral("DIRECTORY ") + QuoteName(target.Name) : target.Text();
}

QList<TGrantStep> GrantSteps(const QList<TGrantTarget>& targets, const QList<TGrantMarks>& lines,
                             const QString& grantee, bool* optionRemoved)
{
    QList<TGrantStep> steps;
    *optionRemoved = false;
    const QString to = QuoteName(grantee);
    for (int i = 0; i < targets.size(); ++i) {
        const TGrantTarget& t = targets[i];
        const int applies = GrantPrivilegesOf(t.Type);
        const QString on = GrantObjectName(t);
        for (int k = 0; k < kGrantPrivileges && k < lines.size(); ++k) {
            // The same line is tested against each target's type: EXECUTE ticked over targets of
            // types 45 and 60 gives a step for the second only.
            const TGrantMarks& line = lines[k];
            if (!(applies & (1 << k)) || !line.Enabled || !line.Changed())
                continue;
            const QString keyword = GrantKeyword(k);
            const QString grant = QStringLiteral("GRANT ") + keyword + QStringLiteral(" ON ") + on + QStringLiteral(" TO ") + to;
            const QString revoke =
                QStringLiteral("REVOKE ") + keyword + QStringLiteral(" ON ") + on + QStringLiteral(" FROM ") + to;
            // Looked up per target, since a grayed right mark means that only some of them hold
            // the option. Clearing it touches just those; on the others, with the left mark
            // unchanged, no step arises.
            const bool hasOption = t.Grantable & (1 << k);
            const bool dropOption = line.Right == Qt::Unchecked && line.SavedRight != Qt::Unchecked && hasOption;
            // The order of the branches matters: a cleared left mark wins over anything on the
            // right, because revoking the privilege takes its option along.
            if (line.Left == Qt::Unchecked) {
                steps << TGrantStep{i, revoke};
            } else if (line.Left == Qt::Checked && line.Right == Qt::Checked) {
                steps << TGrantStep{i, grant + QStringLiteral(" WITH GRANT OPTION")};
            } else if (dropOption) {
                // The REVOKE has to come first; the other way round the grantee would end up
                // without the privilege. Both steps carry the same target index. A grayed left
                // mark can get here too, and the target keeps the privilege it had.
                steps << TGrantStep{i, revoke} << TGrantStep{i, grant};
                *optionRemoved = true;
            } else if (line.Left == Qt::Checked && line.Left != line.SavedLeft) {
                steps << TGrantStep{i, grant};
            }
        }
    }
    return steps;
}

QString GrantRevokeSQL(const QString& privilege, const TGrantTarget& target, const QString& grantee,
                       bool cascadeConstraints, bool force)
{
    // Trimming lets a padded privilege through; one cut by GrantListText would still name the
    // wrong thing.
    QString sql = QStringLiteral("REVOKE ") + privilege.trimmed() + QStringLiteral(" ON ") + GrantObjectName(target)
        + QStringLiteral(" FROM ") + QuoteName(grantee);
    // Oracle refuses to revoke REFERENCES while foreign keys made with it exist, unless this
    // clause drops them.
    if (cascadeConstraints)
        sql += QStringLiteral(" CASCADE CONSTRAINTS");
    if (force)
        sql += QStringLiteral(" FORCE");
    return sql;
}
