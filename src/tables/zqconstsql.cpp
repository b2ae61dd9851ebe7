/*
 * Builds SQL text for constraints and turns dictionary values into the editor's codes; nothing
 * here runs a statement. On the way in, the rows of the query texts go through ConstKindOfType and
 * DeleteRuleItem to become a kind and a delete item. On the way out, ConstCreateSQL writes a
 * filled TConstSpec as script lines, appended to the caller's list and closed by "/".
 * UsingIndexLines reads such a list back, so the exact lines "USING INDEX" and "/" are a contract
 * between the two.
 */
#include "tables/zqconstsql.h"

#include <QRegularExpression>

namespace {

QString since(int dbVer, int version, const QString& now, const QString& before)
{
    return dbVer >= version ? now : before;
}

QString quotedList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QuoteName(name);
    return quoted.join(QStringLiteral(", "));
}

} // namespace

// The -1 is no TConstKind, so a caller has to test for it before casting the result.
int ConstKindOfType(const QString& constraintType)
{
    if (constraintType == u"P")
        return ckPrimary;
    if (constraintType == u"U")
        return ckUnique;
    if (constraintType == u"R")
        return ckForeign;
    if (constraintType == u"C")
        return ckCheck;
    return -1;
}

// The numbers are those ConstCreateSQL expects in DeleteAction. An empty rule also gives 2, which
// writes no ON DELETE clause.
int DeleteRuleItem(const QString& deleteRule)
{
    if (deleteRule == u"CASCADE")
        return 0;
    if (deleteRule == u"SET NULL")
        return 1;
    return 2;
}

QString ConstQuerySQL()
{
    return QStringLiteral("SELECT TABLE_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, "
                          "DELETE_RULE, STATUS FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND CONSTRAINT_NAME = :CONST");
}

// A column newer than the server is selected as a blank under the same name, so the result has one
// shape on every server. With dbVer 80050, FREELISTS and BUFFER_POOL are real columns while
// DURATION reads as a blank.
QString ConstIndexSQL(int dbVer, bool dba)
{
    return QStringLiteral("SELECT PCT_FREE, INI_TRANS, MAX_TRANS, TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, "
                          "MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, ") +
           since(dbVer, 70200, QStringLiteral("FREELISTS, FREELIST_GROUPS, "),
                 QStringLiteral("' ' FREELISTS, ' ' FREELIST_GROUPS, ")) +
           since(dbVer, 80000, QStringLiteral("BUFFER_POOL, LOGGING, "), QStringLiteral("' ' BUFFER_POOL, ' ' LOGGING, ")) +
           since(dbVer, 80100, QStringLiteral("DURATION "), QStringLiteral("' ' DURATION ")) +
           (dba ? QStringLiteral("FROM DBA_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME")
                : QStringLiteral("FROM ALL_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME"));
}

QString ReferencedIndexesSQL()
{
    return QStringLiteral("SELECT INDEX_NAME FROM ALL_INDEXES WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME");
}

bool ConstUsingIndex(bool scriptOutput, bool showStorageSource, bool anyStorageScriptOption)
{
    return scriptOutput ? anyStorageScriptOption : showStorageSource;
}

QString CheckCondition(const QString& text)
{
    // "\r\n" has to stand first in the pattern: otherwise its two characters would match one by
    // one and leave two blanks.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return QString(text).replace(lineBreak, QStringLiteral(" "));
}

void ConstCreateSQL(const TConstSpec& spec, QStringList& lines)
{
    lines << QStringLiteral("ALTER TABLE ") + spec.Prefix.Of(spec.Schema) + QuoteName(spec.Table) +
                 QStringLiteral(" ADD CONSTRAINT ") + QuoteName(spec.Name);
    switch (spec.Kind) {
    case ckCheck:
        lines << QStringLiteral("CHECK (") + CheckCondition(spec.Check) + QLatin1Char(')');
        break;
    case ckUnique:
        lines << QStringLiteral("UNIQUE (") + quotedList(spec.Columns) + QLatin1Char(')');
        break;
    case ckPrimary:
        lines << QStringLiteral("PRIMARY KEY (") + quotedList(spec.Columns) + QLatin1Char(')');
        break;
    case ckForeign: {
        QString line = QStringLiteral("FOREIGN KEY (") + quotedList(spec.OwnColumns) + QStringLiteral(") REFERENCES ") +
                       spec.Prefix.Of(spec.RefSchema, spec.Schema) + QuoteName(spec.RefTable) + QLatin1Char('(') +
                       quotedList(spec.RefColumns) + QLatin1Char(')');
        // DeleteAction 2 matches neither branch and adds nothing, as no action is the server's
        // default.
        if (spec.DeleteAction == 0)
            line += QStringLiteral(" ON DELETE CASCADE");
        else if (spec.DeleteAction == 1)
            line += QStringLiteral(" ON DELETE SET NULL");
        lines << line;
        break;
    }
    }
    // UsingIndex is ignored for check and foreign keys, which have no index of their own to
    // describe.
    if ((spec.Kind == ckPrimary || spec.Kind == ckUnique) && spec.UsingIndex) {
        lines << QStringLiteral("USING INDEX");
        lines << spec.StorageCreate;
    }
    lines << (spec.Enabled ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE"));
    lines << QStringLiteral("/");
}

QString ConstDropStatement(const QString& schema, const QString& table, const QString& name)
{
    return QStringLiteral("ALTER TABLE ") + QuoteName(schema) + QLatin1Char('.') + QuoteName(table) +
           QStringLiteral(" DROP CONSTRAINT ") + QuoteName(name);
}

void ConstDropSQL(const QString& schema, const QString& table, const QString& name, QStringList& lines)
{
    lines << ConstDropStatement(schema, table, name) << QStringLiteral("/");
}

// The ENABLE or DISABLE line is copied too, as it stands before the "/". From "USING INDEX",
// "PCTFREE 10", "ENABLE", "/" come the indented lines "PCTFREE 10" and "ENABLE".
QStringList UsingIndexLines(const QStringList& addStatement)
{
    QStringList out;
    bool after = false;
    for (const QString& line : addStatement) {
        if (line == u"/")
            break;
        if (after)
            out << QStringLiteral("        ") + line;
        else if (line == u"USING INDEX")
            after = true;
    }
    return out;
}
