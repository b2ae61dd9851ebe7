#include "monitor/zqindexadv.h"

#include "core/zqsub.h"
#include "sqltext/zqparselist.h"

#include <QHash>
#include <QSet>

const QString kAdvTableSQL = QStringLiteral(
    "SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME AND OBJECT_TYPE = 'TABLE'");
const QString kAdvIndexColumnsSQL = QStringLiteral(
    "SELECT COLUMN_NAME FROM ALL_IND_COLUMNS WHERE INDEX_OWNER = :OWNER AND INDEX_NAME = :NAME ORDER BY COLUMN_POSITION");
const QString kAdvIndexExpressionSQL = QStringLiteral(
    "SELECT A.COLUMN_EXPRESSION, B.DESCEND FROM ALL_IND_EXPRESSIONS A, ALL_IND_COLUMNS B WHERE A.INDEX_OWNER = :OWNER "
    "AND A.INDEX_NAME = :NAME AND B.INDEX_OWNER = :OWNER AND B.INDEX_NAME = :NAME AND A.COLUMN_POSITION = "
    "B.COLUMN_POSITION AND B.COLUMN_NAME = :COLUMN_NAME ORDER BY A.COLUMN_POSITION");
const QString kAdvColumnSQL = QStringLiteral(
    "SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME AND COLUMN_NAME = :COLUMN_NAME ");

QString AdvIndexesSQL(int dbVer)
{
    return QStringLiteral("SELECT I.OWNER, I.INDEX_NAME, I.UNIQUENESS, ") +
           (dbVer >= 80000 ? QStringLiteral("I.INDEX_TYPE ") : QStringLiteral("' ' INDEX_TYPE ")) + QStringLiteral(", ") +
           (dbVer >= 110000 ? QStringLiteral("I.VISIBILITY ") : QStringLiteral("' ' VISIBILITY ")) +
           QStringLiteral("FROM ALL_TABLES T, ALL_INDEXES I WHERE T.OWNER = :OWNER AND T.TABLE_NAME = :TABLENAME "
                          "AND I.TABLE_OWNER = T.OWNER AND I.TABLE_NAME = T.TABLE_NAME ORDER BY I.INDEX_NAME");
}

QString ExtractDQuote(const QString& name)
{
    if (!name.startsWith(QLatin1Char('"')))
        return name;
    QString text;
    for (int i = 1; i < name.size(); ++i) {
        if (name[i] != QLatin1Char('"')) {
            text += name[i];
            continue;
        }
        if (i + 1 < name.size() && name[i + 1] == QLatin1Char('"')) {
            text += QLatin1Char('"');
            ++i;
            continue;
        }
        break;
    }
    return text;
}

QString AdvIndexTarget(const TAdvTable& table, const TAdvIndex& proposal)
{
    QStringList columns;
    for (const QString& column : proposal.ColumnNames)
        columns << QuoteName(column);
    return (table.Owner.isEmpty() ? QString() : QuoteName(table.Owner) + QLatin1Char('.')) + QuoteName(table.Table) +
           QLatin1Char('(') + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString EraseStr(const QString& name)
{
    QString s = name;
    if (s.endsWith(QLatin1Char(';')))
        s.chop(1);
    return s.startsWith(QLatin1Char('"')) ? ExtractDQuote(s) : s.toUpper();
}

namespace {

struct TResolved {
    QString Owner;
    QString Table;
    QString Text; // the tree node's text
    bool Qualified = false;
};

TResolved Resolve(const QString& written, const QString& userName)
{
    TResolved r;
    const int dot = int(written.indexOf(QLatin1Char('.')));
    if (dot >= 0) {
        r.Owner = EraseStr(written.left(dot));
        r.Table = EraseStr(written.mid(dot + 1));
        r.Text = r.Owner + QLatin1Char('.') + r.Table;
        r.Qualified = true;
    } else {
        r.Owner = EraseStr(userName);
        r.Table = EraseStr(written);
        r.Text = r.Table;
    }
    return r;
}

QString Text(const QVariant& v)
{
    return v.toString();
}

// The column list text of an existing index.
QString IndexColumns(const TzqQueryFunc& query, const QString& owner, const QString& name, bool functionBased)
{
    QString text;
    for (const QVariantList& row : query(kAdvIndexColumnsSQL, {owner, name})) {
        const QString column = Text(row.value(0));
        if (!functionBased) {
            if (!text.isEmpty())
                text += QStringLiteral(", ");
            text += column;
            continue;
        }
        if (!text.isEmpty() && !text.endsWith(QLatin1Char(',')))
            text += QStringLiteral(", ");
        if (!column.contains(QLatin1String("SYS_NC"))) {
            text += QLatin1Char('"') + column + QLatin1Char('"');
            continue;
        }
        const TzqQueryRows expr = query(kAdvIndexExpressionSQL, {owner, name, column});
        if (expr.isEmpty())
            continue;
        text += Text(expr.first().value(0));
        if (Text(expr.first().value(1)) == QLatin1String("DESC"))
            text += QStringLiteral(" DESC");
    }
    return text;
}

struct TCondition {
    QString Qualifier;
    int Branch = 0;
    QString Column;
    bool Found = false;
};

} // namespace

void AnalyseIndexes(const TzqParseList& tables, const QStringList& where, const QList<TzqIndexList>& used,
                    int colCount, const QString& userName, int dbVer, const TzqQueryFunc& query,
                    TIndexAnalysis& result)
{
    colCount = std::max(colCount, 1);
    QSet<QString> names; // every index and proposal name of both trees

    // Phase 1: the existing indexes.
    bool dual = false;
    for (int t = 0; t < tables.Count(); ++t) {
        const TResolved r = Resolve(tables.ObjectName(t), userName);
        if (query(kAdvTableSQL, {r.Owner, r.Table}).isEmpty()) {
            if (r.Table.compare(QLatin1String("DUAL"), Qt::CaseInsensitive) == 0)
                dual = true;
            continue;
        }
        if (r.Owner.toUpper() == QLatin1String("SYS") && r.Table.toUpper() == QLatin1String("DUAL")) {
            dual = true;
            continue;
        }
        result.Existing.append({r.Text, {}});
        const TzqQueryRows indexes = query(AdvIndexesSQL(dbVer), {r.Owner, r.Table});
        if (indexes.isEmpty()) {
            TAdvIndex none;
            none.Name = kNoIndex;
            none.Placeholder = true;
            result.Existing.last().Indexes.append(none);
        }
        for (const QVariantList& row : indexes) {
            TAdvIndex index;
            index.Owner = Text(row.value(0));
            index.Name = Text(row.value(1));
            index.Type = Text(row.value(2)) + QStringLiteral(" INDEX");
            index.Columns = IndexColumns(query, index.Owner, index.Name,
                                         Text(row.value(3)).contains(QLatin1String("FUNCTION-BASED")));
            const bool isUsed = std::any_of(used.begin(), used.end(), [&](const TzqIndexList& u) {
                return u.FIndexOwner == index.Owner && u.FIndexName == index.Name;
            });
            index.Status = isUsed ? QStringLiteral("使用") : QStringLiteral("未使用");
            index.Invisible = Text(row.value(4)) == QLatin1String("INVISIBLE");
            names.insert(index.Name);
            result.Existing.last().Indexes.append(index);
        }
    }
    if (result.Existing.isEmpty())
        result.Message = dual ? QStringLiteral("没有发现对象的表。\r\n(DUALは表不是对象。)")
                              : QStringLiteral("指定表不存在。");

    // Phase 2a: one entry per WHERE token, numbered by OR branch.
    QList<TCondition> conditions;
    int branches = 0;
    for (const QString& token : where) {
        TCondition c;
        const int dot = int(token.indexOf(QLatin1Char('.')));
        if (dot >= 0) {
            c.Qualifier = EraseStr(token.left(dot));
            c.Column = EraseStr(token.mid(dot + 1));
        } else {
            c.Column = EraseStr(token);
        }
        if (token.compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0)
            ++branches;
        c.Branch = branches;
        conditions.append(c);
    }

    // Phase 2b: the proposals, table by table and branch by branch.
    QHash<QString, bool> columnExists; // owner, table and column: one look-up each
    for (int t = 0; t < tables.Count(); ++t) {
        const TResolved r = Resolve(tables.ObjectName(t), userName);
        const QString alias = EraseStr(tables.Alias(t));
        const TzqQueryRows found = query(kAdvTableSQL, {r.Owner, r.Table});
        if (found.isEmpty() || Text(found.first().value(0)) != QLatin1String("TABLE"))
            continue;
        const QString existingText = QString(tables.ObjectName(t)).remove(QLatin1Char('"')).toUpper();
        for (int k = 0; k <= branches; ++k) {
            QStringList columns;
            for (TCondition& c : conditions) {
                if (c.Branch != k || c.Found)
                    continue;
                bool match;
                if (!c.Qualifier.isEmpty()) {
                    match = alias.isEmpty() ? c.Qualifier == r.Table : c.Qualifier == alias;
                } else {
                    const QString key = r.Owner + QChar(0) + r.Table + QChar(0) + c.Column;
                    auto it = columnExists.find(key);
                    if (it == columnExists.end())
                        it = columnExists.insert(key, !query(kAdvColumnSQL, {r.Owner, r.Table, c.Column}).isEmpty());
                    match = *it;
                }
                if (!match)
                    continue;
                c.Found = true;
                if (!columns.contains(c.Column, Qt::CaseInsensitive))
                    columns << c.Column;
            }
            const int n = int(columns.size());
            if (n > kMaxProposals)
                result.Limited = true;
            for (int s = 0; s < std::min(n, kMaxProposals); ++s) {
                QStringList picked;
                for (int i = 0; i < colCount && i < n; ++i)
                    picked << columns[(s + i) % n];
                TAdvIndex p;
                p.Columns = picked.join(QStringLiteral(", "));
                p.ColumnNames = picked;
                p.Type = QStringLiteral("NONUNIQUE INDEX");
                p.Status = QStringLiteral("未创建");
                const QString stem = QStringLiteral("IDX_") + r.Table;
                p.Name = stem;
                for (int counter = 1; names.contains(p.Name);)
                    p.Name = stem + QString::number(++counter);
                // The same columns in an existing index: the proposal is that index.
                for (const TAdvTable& e : result.Existing) {
                    if (e.Text != existingText)
                        continue;
                    for (const TAdvIndex& index : e.Indexes)
                        if (!index.Placeholder && index.Columns == p.Columns) {
                            p.Name = index.Name;
                            p.Type = index.Type;
                            p.Status = QStringLiteral("创建完毕");
                            break;
                        }
                    break;
                }
                names.insert(p.Name);
                auto node = std::find_if(result.Proposals.begin(), result.Proposals.end(),
                                         [&](const TAdvTable& a) { return a.Text == r.Text; });
                if (node == result.Proposals.end()) {
                    result.Proposals.append({r.Text, {}, r.Qualified ? r.Owner : QString(), r.Table});
                    node = result.Proposals.end() - 1;
                }
                node->Indexes.append(p);
            }
        }
    }
}
