#include "sql/zqsqldesign.h"

#include "core/zqsub.h"
#include "sqltext/zqformat.h"
#include "sqltext/zqstripper.h"

#include <QScopeGuard>
#include <algorithm>
#include <map>

const QString kSQLBuilderError = QStringLiteral("这个SQL无法在SQL builder上显示。");

namespace {

const QString kAsc = QStringLiteral("升序");
const QString kDesc = QStringLiteral("降序");
const QString kGroupBy = QStringLiteral("GROUP BY");
const QString kHaving = QStringLiteral("HAVING");
const QString kAnd = QStringLiteral(" AND ");
const QString kOuter = QStringLiteral("(+)");

bool IsGroupingWord(const QString& word)
{
    return word == kGroupBy || word == kHaving;
}

// Operators that make a condition between two columns a join.
const QStringList& JoinOperators()
{
    static const QStringList ops{"=", ">", ">=", "<", "<=", "!=", "<>"};
    return ops;
}

TzqSQLBuildConnectType ConnectTypeOf(const QString& op)
{
    static const std::map<QString, TzqSQLBuildConnectType> types{{"=", ctEQ}, {">", ctGT}, {">=", ctGE},
                                                                 {"<", ctLT}, {"<=", ctLE}, {"!=", ctNE},
                                                                 {"<>", ctNE}};
    return types.at(op);
}

// The operators a condition is kept apart at; with any other the whole text is one piece.
bool IsConditionOperator(const QString& op)
{
    static const QStringList ops{"=", ">", ">=", "<", "<=", "!=", "<>", "IS", "IN", "LIKE", "BETWEEN"};
    return ops.contains(op.toUpper());
}

// Text stored in a cell: no line breaks, no blanks at the ends.
QString CellText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return text.trimmed();
}

void ChopLast(QStringList& lines, int count)
{
    if (!lines.isEmpty())
        lines.last().chop(count);
}

// "a.b" split at its first "." into the alias and the column, each unquoted.
void SplitColumnRef(const QString& text, QString& alias, QString& column)
{
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0) {
        alias.clear();
        column = UnquoteName(TrimBlanks(text));
        return;
    }
    alias = UnquoteName(TrimBlanks(text.left(dot)));
    column = UnquoteName(TrimBlanks(text.mid(dot + 1)));
}

// A quoted name unquoted part by part: "SCOTT"."EMP" is SCOTT.EMP.
QString UnquoteQualified(const QString& name)
{
    QStringList parts;
    QString part;
    bool quoted = false;
    for (QChar c : name) {
        if (c == u'"')
            quoted = !quoted;
        if (c == u'.' && !quoted) {
            parts << UnquoteName(part);
            part.clear();
            continue;
        }
        part += c;
    }
    parts << UnquoteName(part);
    return parts.join(u'.');
}

// The first data row (not the spare row) whose alias, or failing that whose expression, equals
// text ignoring case; -1 when none does.
int FindRow(const TzqDesignRows& rows, const QString& text)
{
    const int data = int(rows.size()) - 1;
    for (int col : {int(bcAlias), int(bcExpr)})
        for (int r = 0; r < data; ++r)
            if (rows[r][col].compare(text, Qt::CaseInsensitive) == 0)
                return r;
    return -1;
}

void AppendSpareRow(TzqDesignRows& rows)
{
    rows << EmptyRow();
}

// Tokens of a condition: a column with its outer-join mark in one token ("A.X(+)") is two.
QStringList SplitOuterMarks(const QStringList& tokens)
{
    QStringList out;
    for (const QString& t : tokens) {
        if (t.size() > kOuter.size() && t.endsWith(kOuter)) {
            out << t.left(t.size() - kOuter.size()) << kOuter;
        } else {
            out << t;
        }
    }
    return out;
}

// The condition gathered from WHERE or HAVING tokens.
struct Condition {
    QString L, O, R;
    bool leftMark = false, rightMark = false;
    bool Empty() const { return L.isEmpty() && O.isEmpty() && R.isEmpty(); }
};

// A condition that is not a join goes into the grid: onto the row of its left side when that
// row has no condition yet, else into the spare row.
void StoreCondition(Condition c, TzqDesignRows& rows, bool having)
{
    if (!IsConditionOperator(c.O)) {
        c.L = c.L + u' ' + c.O + u' ' + c.R;
        c.O.clear();
        c.R.clear();
    }
    const QString left = CellText(c.L);
    const int r = FindRow(rows, left);
    if (r >= 0 && IsBlankCell(rows[r][bcWhere])) {
        const QString group = rows[r][bcGroup];
        if (!having || group.isEmpty() || group == kGroupBy) {
            rows[r][bcWhere] = CellText(c.O + u' ' + c.R);
            if (having && group.isEmpty())
                rows[r][bcGroup] = kHaving;
            return;
        }
    }
    QStringList& spare = rows.last();
    spare = EmptyRow();
    if (!c.L.isEmpty() && !c.O.isEmpty() && !c.R.isEmpty()) {
        spare[bcExpr] = left;
        spare[bcWhere] = CellText(c.O + u' ' + c.R);
    } else {
        spare[bcWhere] = CellText(c.L + u' ' + c.O + u' ' + c.R);
    }
    if (having)
        spare[bcGroup] = kHaving;
    AppendSpareRow(rows);
}

} // namespace

const QStringList& SortTypeList()
{
    static const QStringList list{QString(), kAsc, kDesc};
    return list;
}

const QStringList& GroupTypeList()
{
    static const QStringList list{QString(),  kGroupBy, kHaving,        "AVG",         "COUNT",
                                  "MAX",      "MEDIAN", "MIN",          "STDDEV",      "STDDEV_POP",
                                  "STDDEV_SAMP", "SUM", "VAR_POP",      "VAR_SAMP",    "VARIANCE"};
    return list;
}

QString ConnectTypeText(TzqSQLBuildConnectType type)
{
    static const char* texts[] = {" = ", " > ", " >= ", " < ", " <= ", " != "};
    return QLatin1String(texts[type]);
}

QString ConnectTypeSign(TzqSQLBuildConnectType type)
{
    return ConnectTypeText(type).trimmed();
}

bool IsQueryDesign(TzqSQLType type)
{
    return type == sqltSelect || type == sqltCreateView;
}

// ---- Boxes and joins ----

QString TzqSQLBuildBox::GetRefName(TzqSQLType type) const
{
    if (IsQueryDesign(type))
        return Alias() + u'.';
    return AliasText.isEmpty() ? QString() : AliasText + u'.';
}

QString TzqSQLBuildBox::GetSchema(const QString& userName) const
{
    const QString schema = TrimBlanks(TableSchema);
    if (schema.isEmpty() || schema.compare(userName, Qt::CaseInsensitive) == 0)
        return QString();
    return QuoteName(TableSchema) + u'.';
}

QString TzqSQLBuildBox::TableItem(const QString& userName) const
{
    // A subquery stands as written: quoting would make it a name.
    QString item = IsSubquery() ? TableName : GetSchema(userName) + QuoteName(TableName);
    if (Alias() != TableName)
        item += u' ' + Alias();
    return item;
}

QString TzqSQLBuildBox::ColumnRef(TzqSQLType type, const QString& column) const
{
    return GetRefName(type) + (column == QLatin1String("*") ? column : QuoteName(column));
}

int TzqSQLBuildBox::IndexOfItem(const QString& column) const
{
    for (int i = 0; i < Items.size(); ++i)
        if (Items[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TzqSQLBuildConnect::Condition(TzqSQLType type) const
{
    return FromTable->ColumnRef(type, FromColumn) + (JoinType == jtRightOuter ? kOuter : QString())
        + ConnectTypeText(ConnectType) + ToTable->ColumnRef(type, ToColumn)
        + (JoinType == jtLeftOuter ? kOuter : QString());
}

QString TzqSQLBuildConnect::Label(bool fromIsLeft) const
{
    // Read from the right-hand box the comparison turns round.
    static const TzqSQLBuildConnectType mirrored[] = {ctEQ, ctLT, ctLE, ctGT, ctGE, ctNE};
    const QString op = ConnectTypeSign(fromIsLeft ? ConnectType : mirrored[ConnectType]);
    // The side whose column takes "(+)" in SQL.
    const bool leftMarked = fromIsLeft ? JoinType == jtRightOuter : JoinType == jtLeftOuter;
    const bool rightMarked = fromIsLeft ? JoinType == jtLeftOuter : JoinType == jtRightOuter;
    return (leftMarked ? kOuter : QStringLiteral(" ")) + op + (rightMarked ? kOuter : QStringLiteral(" "));
}

// ---- The model ----

TzqSQLBuildModel::~TzqSQLBuildModel()
{
    // The canvas is going too: nothing is told.
    OnRemoving = nullptr;
    Connects.clear();
    Tables.clear();
}

QString TzqSQLBuildModel::NextAlias() const
{
    QString candidate = QStringLiteral("a");
    for (size_t i = 0; i < Tables.size();) {
        if (Tables[i]->Alias() != candidate) {
            ++i;
            continue;
        }
        if (candidate.endsWith(u'z'))
            candidate = candidate.left(candidate.size() - 1) + QStringLiteral("aa");
        else
            candidate.back() = QChar(candidate.back().unicode() + 1);
        i = 0;
    }
    return candidate;
}

TzqSQLBuildBox* TzqSQLBuildModel::AddTable(const QString& ATableName)
{
    return AddTable(ATableName, IsQuery() ? NextAlias() : QString());
}

TzqSQLBuildBox* TzqSQLBuildModel::AddTable(const QString& ATableName, const QString& AAlias)
{
    Tables.push_back(std::make_unique<TzqSQLBuildBox>());
    TzqSQLBuildBox* box = Tables.back().get();
    box->AliasText = AAlias;
    if (OnAdded)
        OnAdded(*box);
    if (!LoadColumns)
        return box;
    const auto loaded = qScopeGuard([&] {
        if (OnLoaded)
            OnLoaded(*box);
    });
    const QString name = TrimBlanks(ATableName);
    if (name.startsWith(u'(') && name.endsWith(u')')) {
        box->TableName = name;
        if (IsQuery()) {
            box->Items << QStringLiteral("*");
            box->Keys << false;
        }
        try {
            LoadColumns(*box);
        } catch (const EAbort&) {
            throw;
        } catch (...) {
            // A subquery that does not run keeps the items it has.
        }
        return box;
    }
    const qsizetype dot = name.indexOf(u'.');
    box->TableName = dot < 0 ? name : name.mid(dot + 1);
    box->TableSchema = dot < 0 ? UserName : name.left(dot);
    if (IsQuery()) {
        box->Items << QStringLiteral("*");
        box->Keys << false;
    }
    LoadColumns(*box);
    return box;
}

void TzqSQLBuildModel::RemoveTable(TzqSQLBuildBox* box)
{
    for (int i = int(Connects.size()) - 1; i >= 0; --i)
        if (Connects[size_t(i)]->FromTable == box || Connects[size_t(i)]->ToTable == box)
            Connects.erase(Connects.begin() + i);
    const int index = IndexOf(box);
    if (index < 0)
        return;
    if (OnRemoving)
        OnRemoving(*box);
    Tables.erase(Tables.begin() + index);
}

TzqSQLBuildConnect* TzqSQLBuildModel::AddConnect(TzqSQLBuildBox* from, TzqSQLBuildBox* to, const QString& fromColumn,
                                                 const QString& toColumn)
{
    auto connect = std::make_unique<TzqSQLBuildConnect>();
    connect->FromTable = from;
    connect->ToTable = to;
    connect->FromColumn = fromColumn;
    connect->ToColumn = toColumn;
    Connects.push_back(std::move(connect));
    return Connects.back().get();
}

void TzqSQLBuildModel::RemoveConnect(TzqSQLBuildConnect* connect)
{
    const auto it = std::find_if(Connects.begin(), Connects.end(), [&](const auto& c) { return c.get() == connect; });
    if (it != Connects.end())
        Connects.erase(it);
}

void TzqSQLBuildModel::Clear()
{
    Connects.clear();
    while (!Tables.empty())
        RemoveTable(Tables.front().get());
}

TzqSQLBuildBox* TzqSQLBuildModel::FindTable(const QString& alias, const QString& column) const
{
    for (auto it = Tables.rbegin(); it != Tables.rend(); ++it) {
        TzqSQLBuildBox* box = it->get();
        if ((alias.isEmpty() || box->Alias().compare(alias, Qt::CaseInsensitive) == 0) && box->IndexOfItem(column) >= 0)
            return box;
    }
    return nullptr;
}

int TzqSQLBuildModel::IndexOf(const TzqSQLBuildBox* box) const
{
    for (size_t i = 0; i < Tables.size(); ++i)
        if (Tables[i].get() == box)
            return int(i);
    return -1;
}

// ---- The grid's rules ----

bool IsBlankCell(const QString& text)
{
    return IsBlankText(text);
}

QStringList EmptyRow()
{
    QStringList row;
    for (int i = 0; i < bcColumnCount; ++i)
        row << QString();
    return row;
}

TzqDesignRows EmptyRows()
{
    return {EmptyRow()};
}

bool CellEditable(TzqSQLType type, int col)
{
    const bool query = IsQueryDesign(type);
    switch (col) {
    case bcExpr: return true;
    case bcAlias: return query || type == sqltInsert || type == sqltUpdate;
    case bcSort:
    case bcSortPos:
    case bcGroup: return query;
    case bcWhere: return query || type == sqltUpdate || type == sqltDelete;
    default: return false;
    }
}

bool CheckToggles(TzqSQLType type)
{
    return IsQueryDesign(type);
}

QStringList PickColumns(const TzqSQLBuildModel& model)
{
    QStringList list;
    for (const auto& box : model.Tables)
        for (const QString& item : box->Items)
            list << box->ColumnRef(model.SQLType, item);
    return list;
}

void ApplyEditRules(TzqSQLType type, TzqDesignRows& rows, int col, int row)
{
    if (row < 0 || row >= rows.size())
        return;
    QStringList& cells = rows[row];
    if (col == bcSort && IsBlankCell(cells[bcSort]))
        cells[bcSortPos].clear();
    else if (col == bcSortPos && IsBlankCell(cells[bcSortPos]))
        cells[bcSort].clear();
    if (row == rows.size() - 1 && (!IsBlankCell(cells[bcExpr]) || !IsBlankCell(cells[bcAlias]))) {
        AppendSpareRow(rows);
        if (col != bcShow && IsQueryDesign(type))
            rows[row][bcShow] = QStringLiteral("1");
    }
}

void AddItemsToRows(TzqSQLType type, const TzqSQLBuildBox& box, const QStringList& items, TzqDesignRows& rows,
                    bool fromDrop)
{
    if (rows.isEmpty())
        AppendSpareRow(rows);
    for (const QString& item : items) {
        QStringList& spare = rows.last();
        spare[bcExpr] = box.ColumnRef(type, item);
        spare[bcAlias].clear();
        spare[bcShow] = IsQueryDesign(type) ? QStringLiteral("1") : QString();
        // A double click leaves the sort direction and the grouping the spare row may hold.
        if (fromDrop) {
            spare[bcSort].clear();
            spare[bcGroup].clear();
        }
        spare[bcSortPos].clear();
        spare[bcWhere].clear();
        AppendSpareRow(rows);
    }
}

void RenameAliasInRows(TzqDesignRows& rows, const QString& oldAlias, const QString& newAlias)
{
    for (QStringList& row : rows)
        for (int col : {int(bcExpr), int(bcWhere)})
            row[col].replace(oldAlias + u'.', newAlias + u'.', Qt::CaseInsensitive);
}

void DeleteRowsOfAlias(TzqDesignRows& rows, const QString& alias)
{
    const QString prefix = alias + u'.';
    for (int r = int(rows.size()) - 1; r >= 0; --r)
        if (rows[r][bcExpr].trimmed().startsWith(prefix))
            rows.removeAt(r);
    if (rows.isEmpty())
        AppendSpareRow(rows);
}

// ---- Design to SQL ----

QStringList DesignToSQLLines(const TzqSQLBuildModel& model, TzqDesignRows& rows)
{
    const TzqSQLType type = model.SQLType;
    const bool query = IsQueryDesign(type);
    const bool hasBox = !model.Tables.empty();
    const QString& user = model.UserName;
    auto blank = [&](int r, int col) { return IsBlankCell(rows[r][col]); };
    const int count = int(rows.size());
    QStringList lines;

    if (type == sqltCreateView)
        lines << QStringLiteral("CREATE VIEW ") + model.ViewName + QStringLiteral(" AS");
    if (query) {
        bool select = hasBox;
        if (select)
            lines << QStringLiteral("SELECT");
        bool items = false;
        for (int r = 0; r < count; ++r) {
            if ((blank(r, bcExpr) && blank(r, bcAlias)) || rows[r][bcShow] != QLatin1String("1"))
                continue;
            if (!select) {
                lines << QStringLiteral("SELECT");
                select = true;
            }
            const QString& group = rows[r][bcGroup];
            QString item = blank(r, bcGroup) || IsGroupingWord(group) ? rows[r][bcExpr]
                                                                      : group + u'(' + rows[r][bcExpr] + u')';
            if (!blank(r, bcAlias))
                item += u' ' + rows[r][bcAlias];
            lines << QStringLiteral("  ") + item + u',';
            items = true;
        }
        if (items)
            ChopLast(lines, 1);
        if (hasBox) {
            lines << QStringLiteral("FROM");
            for (const auto& box : model.Tables)
                lines << QStringLiteral("  ") + box->TableItem(user) + u',';
            ChopLast(lines, 1);
        }
    } else if (type == sqltInsert) {
        if (hasBox)
            lines << QStringLiteral("INSERT INTO ") + model.Tables.front()->TableItem(user);
        QString columns, values;
        for (int r = 0; r < count; ++r) {
            if (blank(r, bcAlias))
                continue;
            if (!columns.isEmpty()) {
                columns += QStringLiteral(", ");
                values += QStringLiteral(", ");
            }
            columns += rows[r][bcExpr];
            values += rows[r][bcAlias];
        }
        if (!columns.isEmpty())
            lines << QStringLiteral("  (") + columns + u')';
        if (!values.isEmpty())
            lines << QStringLiteral("  VALUES(") + values + u')';
    } else if (type == sqltUpdate) {
        if (hasBox)
            lines << QStringLiteral("UPDATE ") + model.Tables.front()->TableItem(user) + QStringLiteral(" SET");
        bool any = false;
        for (int r = 0; r < count; ++r) {
            if (blank(r, bcExpr) || blank(r, bcAlias))
                continue;
            lines << QStringLiteral("  ") + rows[r][bcExpr] + QStringLiteral(" = ") + rows[r][bcAlias] + u',';
            any = true;
        }
        if (any)
            ChopLast(lines, 1);
    } else if (type == sqltDelete) {
        if (hasBox)
            lines << QStringLiteral("DELETE FROM ") + model.Tables.front()->TableItem(user);
    }

    const bool conditions = query || type == sqltUpdate || type == sqltDelete;
    if (conditions) {
        bool where = false;
        if (!model.Connects.empty()) {
            lines << QStringLiteral("WHERE");
            where = true;
            for (const auto& c : model.Connects)
                lines << QStringLiteral("  ") + c->Condition(type) + kAnd;
        }
        for (int r = 0; r < count; ++r) {
            if (blank(r, bcWhere) || IsGroupingWord(rows[r][bcGroup]))
                continue;
            if (!where) {
                lines << QStringLiteral("WHERE");
                where = true;
            }
            lines << QStringLiteral("  ") + rows[r][bcExpr] + u' ' + rows[r][bcWhere] + kAnd;
        }
        if (where)
            ChopLast(lines, kAnd.size());
    }
    if (query) {
        QStringList groups;
        for (int r = 0; r < count; ++r)
            if (!blank(r, bcExpr) && rows[r][bcGroup] == kGroupBy)
                groups << rows[r][bcExpr];
        if (!groups.isEmpty())
            lines << QStringLiteral("GROUP BY ") + groups.join(u',');
    }
    if (conditions) {
        bool having = false;
        for (int r = 0; r < count; ++r) {
            if (blank(r, bcWhere) || !IsGroupingWord(rows[r][bcGroup]))
                continue;
            if (!having) {
                lines << kHaving;
                having = true;
            }
            lines << QStringLiteral("  ") + rows[r][bcExpr] + u' ' + rows[r][bcWhere] + kAnd;
        }
        if (having)
            ChopLast(lines, kAnd.size());
    }
    if (query) {
        std::vector<std::pair<QString, int>> keys;
        for (int r = 0; r < count; ++r) {
            if ((blank(r, bcExpr) && blank(r, bcAlias)) || (blank(r, bcSortPos) && blank(r, bcSort)))
                continue;
            QString digits;
            for (QChar c : rows[r][bcSortPos].trimmed())
                if (c >= u'0' && c <= u'9')
                    digits += c;
            if (!digits.isEmpty() || !blank(r, bcSort)) {
                bool ok = false;
                const int n = digits.toInt(&ok);
                keys.emplace_back(QString::asprintf("%.5d", ok ? n : 99999), r);
            }
            rows[r][bcSortPos].clear();
        }
        // Rows of equal keys keep their grid order.
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList items;
        int k = 0;
        for (const auto& [key, r] : keys) {
            QString item = blank(r, bcAlias) ? rows[r][bcExpr] : rows[r][bcAlias];
            if (rows[r][bcSort] == kDesc)
                item += QStringLiteral(" DESC");
            if (blank(r, bcSort))
                rows[r][bcSort] = kAsc;
            rows[r][bcSortPos] = QString::number(++k);
            items << item;
        }
        if (!items.isEmpty())
            lines << QStringLiteral("ORDER BY ") + items.join(u',');
    }
    return lines;
}

QString FormatDesignLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return QString();
    // A one-line text would come back with CR LF, the formatter's default.
    QString text = FormatSQL(lines.join(u'\n'));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString DesignToSQLText(const TzqSQLBuildModel& model, TzqDesignRows& rows)
{
    return FormatDesignLines(DesignToSQLLines(model, rows));
}

// ---- SQL to design ----

void SQLToDesign(TzqSQLBuildModel& model, QStringList lines, TzqDesignRows& rows)
{
    model.Clear();
    rows = EmptyRows();
    StripSQLComments(lines, true);
    TzqParseList columns, tables, orderBy;
    QStringList where, groupBy, having;
    if (!lines.isEmpty()) {
        model.ViewName.clear();
        try {
            model.SQLType = ParseSQL(lines.join(QStringLiteral("\r\n")), columns, tables, orderBy, where, groupBy,
                                     having, kSQLBuilderError, model.ViewName);
        } catch (const ESQLParseError&) {
            rows = EmptyRows();
            throw;
        }
    }
    const bool query = model.IsQuery();

    for (int i = 0; i < tables.Count(); ++i) {
        QString name = tables.ObjectName(i);
        if (name.startsWith(u'"'))
            name = UnquoteQualified(name);
        model.AddTable(name, tables.Alias(i));
    }

    rows.clear();
    for (int i = 0; i < columns.Count(); ++i) {
        QStringList row = EmptyRow();
        row[bcExpr] = columns.ObjectName(i);
        row[bcAlias] = columns.Alias(i);
        row[bcShow] = query ? QStringLiteral("1") : QString();
        const QString upper = row[bcExpr].toUpper();
        for (const QString& entry : GroupTypeList()) {
            if (upper.startsWith(entry + u'(') && upper.endsWith(u')')) {
                const qsizetype open = entry.size() + 1;
                row[bcExpr] = row[bcExpr].mid(open, row[bcExpr].size() - open - 1).trimmed();
                row[bcGroup] = entry;
                break;
            }
        }
        rows << row;
    }
    AppendSpareRow(rows);

    for (const QString& item : std::as_const(groupBy)) {
        bool found = false;
        for (int r = 0; r < rows.size() - 1 && !found; ++r) {
            if (rows[r][bcExpr].compare(item, Qt::CaseInsensitive) == 0) {
                rows[r][bcGroup] = kGroupBy;
                found = true;
            }
        }
        if (!found) {
            rows.last()[bcExpr] = item;
            rows.last()[bcGroup] = kGroupBy;
            AppendSpareRow(rows);
        }
    }

    // WHERE: joins between two listed columns, everything else onto the grid.
    {
        QStringList tokens = SplitOuterMarks(where);
        tokens << QStringLiteral("AND");
        Condition c;
        bool between = false;
        auto store = [&] {
            if (c.Empty())
                return;
            QString la, lc, ra, rc;
            SplitColumnRef(c.L, la, lc);
            SplitColumnRef(c.R, ra, rc);
            TzqSQLBuildBox* from = model.FindTable(la, lc);
            TzqSQLBuildBox* to = model.FindTable(ra, rc);
            if (from && to && JoinOperators().contains(c.O)) {
                TzqSQLBuildConnect* join =
                    model.AddConnect(from, to, from->Items[from->IndexOfItem(lc)], to->Items[to->IndexOfItem(rc)]);
                join->ConnectType = ConnectTypeOf(c.O);
                if (c.leftMark)
                    join->JoinType = jtRightOuter;
                else if (c.rightMark)
                    join->JoinType = jtLeftOuter;
                return;
            }
            StoreCondition(c, rows, false);
        };
        for (const QString& token : std::as_const(tokens)) {
            if (token.compare(QLatin1String("BETWEEN"), Qt::CaseInsensitive) == 0)
                between = true;
            if (token.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0) {
                if (!between) {
                    store();
                    c = Condition();
                    continue;
                }
                between = false;
            }
            if (c.L.isEmpty() || c.L.endsWith(u'.')) {
                c.L += token;
            } else if (c.O.isEmpty()) {
                if (token == kOuter)
                    c.leftMark = true;
                else
                    c.O = token;
            } else if (c.R.isEmpty()) {
                c.R = token;
            } else if (token == kOuter) {
                c.rightMark = true;
            } else {
                c.R += u' ' + token;
            }
        }
    }

    // HAVING: conditions onto the grid only.
    {
        QStringList tokens = having;
        tokens << QStringLiteral("AND");
        Condition c;
        bool between = false;
        for (const QString& token : std::as_const(tokens)) {
            if (token.compare(QLatin1String("BETWEEN"), Qt::CaseInsensitive) == 0)
                between = true;
            if (token.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0) {
                if (!between) {
                    if (!c.Empty())
                        StoreCondition(c, rows, true);
                    c = Condition();
                    continue;
                }
                between = false;
            }
            if (c.L.isEmpty())
                c.L = token;
            else if (c.O.isEmpty())
                c.O = token;
            else if (c.R.isEmpty())
                c.R = token;
            else
                c.R += u' ' + token;
        }
    }

    for (int i = 0; i < orderBy.Count(); ++i) {
        const QString direction = orderBy.Alias(i).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ? kDesc : kAsc;
        const int r = FindRow(rows, orderBy.ObjectName(i));
        if (r >= 0) {
            rows[r][bcSort] = direction;
            rows[r][bcSortPos] = QString::number(i + 1);
            continue;
        }
        QStringList& spare = rows.last();
        spare = EmptyRow();
        spare[bcExpr] = orderBy.ObjectName(i);
        spare[bcSort] = direction;
        spare[bcSortPos] = QString::number(i + 1);
        AppendSpareRow(rows);
    }
    rows.last() = EmptyRow();
}
