#include "tables/zqtabledef.h"

#include "app/zqdbwait.h"
#include "app/zqsession.h"
#include "core/zqclient.h"
#include "core/zqsub.h"
#include "controls/zqstdctl.h"
#include "frames/zqstoragedef.h"
#include "platform/zqdb.h"

#include <QScopeGuard>
#include <algorithm>

namespace {

// sql on the connection's main session in a cursor of its own (the shared one serves the queries
// made for each row), values bound in order; closed when it goes.
class TOwnQuery {
public:
    TOwnQuery(TzqSession* s, const QString& sql, const QStringList& values) : q(&s->dbsMain)
    {
        q.SetSQL(sql);
        for (int i = 0; i < values.size() && i < q.Params().Count(); ++i) {
            if (OciClientVersion < 900000000)
                q.Params()[i]->SetAsString(values[i]);
            else
                q.Params()[i]->SetAsWideString(values[i]);
        }
        q.Open();
    }
    ~TOwnQuery() { q.Close(); }
    TADQuery* operator->() { return &q; }
    TADQuery* get() { return &q; }
    QString Field(int i) { return q.Fields(i)->AsString(); }

private:
    TADQuery q;
};

QStringList ColumnOf(TzqSession* s, const QString& sql, const QStringList& values)
{
    TADQuery* q = s->OpenSQL(sql, values);
    const auto close = qScopeGuard([q] { q->Close(); });
    QStringList column;
    for (; !q->Eof(); q->Next())
        column << q->Fields(0)->AsString();
    return column;
}

QString IndexColumns(TzqSession* s, const TTableQueries& queries, const QString& owner, const QString& name,
                     bool functionBased)
{
    const QStringList columns = ColumnOf(s, IndexTreeColumnsSQL(), {owner, name});
    if (!functionBased)
        return columns.join(QStringLiteral(", "));
    QString text;
    for (const QString& column : columns) {
        if (!IsExpressionColumn(column)) {
            AppendIndexPart(text, QLatin1Char('"') + column + QLatin1Char('"'));
            continue;
        }
        TADQuery* q = s->OpenSQL(queries.IdxExp, {owner, name, column});
        const auto close = qScopeGuard([q] { q->Close(); });
        if (!q->Eof())
            AppendIndexPart(text, ExpressionPart(DecodeLong(q->Fields(0)->Value(), OciClientVersion),
                                                 q->Fields(1)->AsString()));
    }
    return text;
}

QString BoolText(bool on)
{
    return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

bool PlacesAny(const QList<TReportCell>& items, std::initializer_list<TzqRepData> wanted)
{
    return std::any_of(items.begin(), items.end(), [&](const TReportCell& c) {
        return std::find(wanted.begin(), wanted.end(), c.Item) != wanted.end();
    });
}

} // namespace

bool ReadTableAttrs(TzqSession* s, const TTableQueries& queries, const QString& schema, const QString& name,
                    TTableAttrs& a, bool objectTable)
{
    auto read = [&](const QString& sql, bool objectTable) {
        TOwnQuery q(s, sql, {schema, name});
        if (q->Eof())
            return false;
        a = TTableAttrs{q.Field(0), q.Field(1), q.Field(2), q.Field(3), q.Field(4), q.Field(5), q.Field(6), q.Field(7),
                        q.Field(8), q.Field(9), q.Field(10), q.Field(11), q.Field(12), q.Field(13), q.Field(14),
                        q.Field(15) == u"YES", q.Field(16).trimmed() == u"Y", q.Field(19) == u"ENABLED",
                        q.Field(20) == u"IOT", q.Field(21) == u"ENABLED", q.Field(17) == u"SYS$SESSION",
                        objectTable ? q.Field(17) : QString(), objectTable ? q.Field(18) : QString()};
        return true;
    };
    return (!objectTable && read(queries.Table, false)) || (s->DBVer > 79999 && read(queries.ObjectTable, true));
}

QList<TColumnRow> ReadTableColumns(TzqSession* s, const TTableQueries& queries, const QString& schema,
                                     const QString& name, const TPrefixRule& prefix, bool& nested)
{
    TOwnQuery q(s, queries.Column, {schema, name});
    return ReadColumnCells(q.get(), [&](const QString& owner) { return prefix.Of(owner, schema); }, nested);
}

TConstTree ReadConstTree(TzqSession* s, const TTableQueries& queries, const QString& schema, const QString& name,
                         const TPrefixRule& prefix)
{
    TConstTree tree;
    QStringList keys; // primary and unique keys: their index of the same name is left out
    {
        TOwnQuery q(s, queries.Const1, {schema, name});
        for (; !q->Eof(); q->Next()) {
            const QString constraint = q.Field(0);
            const QString type = q.Field(1);
            const QString status = q.Field(6);
            if (type == u"C") {
                const QString condition = DecodeLong(q->Fields(2)->Value(), OciClientVersion);
                if (CheckConstraintListed(constraint, condition, q.Field(7), s->DBVer))
                    tree.Constraints.append({constraint, ciConstraint,
                                             {QStringLiteral("CHECK"), QLatin1Char('(') + condition + QLatin1Char(')'), status}});
            } else if (type == u"P") {
                tree.Primary = ColumnOf(s, ConstColumnsSQL(), {schema, name, constraint});
                tree.Constraints.prepend(
                    {constraint, ciConstraint, {QStringLiteral("PRIMARY KEY"), KeyColumnsText(tree.Primary), status}});
                keys << constraint;
            } else if (type == u"U") {
                tree.Constraints.append({constraint, ciConstraint,
                                         {QStringLiteral("UNIQUE"),
                                          KeyColumnsText(ColumnOf(s, ConstColumnsSQL(), {schema, name, constraint})), status}});
                keys << constraint;
            } else if (type == u"R") {
                const QStringList local = ColumnOf(s, ConstColumnsSQL(), {schema, name, constraint});
                QString refOwner, refTable;
                QStringList refColumns;
                {
                    TADQuery* r = s->OpenSQL(RefColumnsSQL(), {q.Field(3), q.Field(4)});
                    const auto close = qScopeGuard([r] { r->Close(); });
                    for (bool first = true; !r->Eof(); r->Next(), first = false) {
                        if (first) {
                            refOwner = r->Fields(0)->AsString();
                            refTable = r->Fields(1)->AsString();
                        }
                        refColumns << r->Fields(2)->AsString();
                    }
                }
                const QString refPrefix = refTable.isEmpty() ? QString() : prefix.Of(refOwner, schema);
                tree.Constraints.append(
                    {constraint, ciConstraint,
                     {QStringLiteral("FOREIGN KEY"), ReferenceText(local, refPrefix, refTable, refColumns, q.Field(5)), status,
                      schema}});
            }
        }
    }
    {
        TOwnQuery q(s, queries.Const2, {schema, name});
        for (; !q->Eof(); q->Next()) {
            const QString owner = q.Field(0);
            const QString index = q.Field(1);
            if (owner == schema && keys.contains(index))
                continue;
            const QString visibility = q.Field(4);
            const bool functionBased = q.Field(3).contains(u"FUNCTION-BASED");
            tree.Indexes.append({index, IndexImage(visibility),
                                 {IndexKindText(q.Field(2)), IndexColumns(s, queries, owner, index, functionBased),
                                  IndexStatus(visibility, s->DBVer), owner}});
        }
    }
    TOwnQuery q(s, queries.Const3, {schema, name});
    for (; !q->Eof(); q->Next())
        tree.Triggers.append({q.Field(1), ciTrigger, {QStringLiteral("TRIGGER"), QString(), q.Field(2), q.Field(0)}});
    return tree;
}

TObjectDefinition TableReportDefinition(TzqSession* s, const TPrefixRule& prefix, const QString& schema,
                                        const QString& name, const TListReportDef& def)
{
    const TTableQueries queries = TableQueries({s->DBVer, s->DBVerEx, s->DBAMODE});
    TTableAttrs a;
    TStorageDefine storage;
    QList<TColumnRow> columns;
    TConstTree tree;
    if (!DbWait(s->dbsMain, [&] { return ReadTableAttrs(s, queries, schema, name, a); }))
        Abort();
    DbWait(s->dbsMain, [&] {
        storage = ReadStorageDefine(s, StorageQueries(kStorageTable, s->DBVer), kStorageTable, schema, name,
                                    !IsBlankText(a.Cluster), IsBlankText(a.Tablespace), a.IOT);
        bool nested = false;
        columns = ReadTableColumns(s, queries, schema, name, prefix, nested);
        tree = ReadConstTree(s, queries, schema, name, prefix);
    });
    // An index-organized table's attributes are its top index's.
    const QStringList& top = storage.TopIndexRow;
    auto attr = [&](int i, const QString& own) { return top.isEmpty() ? own : top[i]; };
    TObjectDefinition d;
    d.Header = {{rtSchema, schema},
                {rtComment, a.Comment},
                {rtTableName, name},
                {rtStorageType, StorageMethodText(storage.Method, kStorageTable, s->DBVer)},
                {rtTableSpace, attr(0, a.Tablespace)},
                {rtLogging, BoolText(top.isEmpty() ? a.Logging : top[12] == u"YES")},
                {rtCache, BoolText(a.Cache)},
                {rtRowMovement, BoolText(a.RowMovement)},
                {rtPctFree, attr(1, a.PctFree)},
                {rtPctUsed, a.PctUsed},
                {rtIniTrans, attr(2, a.IniTrans)},
                {rtMaxTrans, attr(3, a.MaxTrans)},
                {rtInitExtent, SizeWithUnit(attr(4, a.Initial)).Number},
                {rtNextExtent, SizeWithUnit(attr(5, a.Next)).Number},
                {rtPctIncrease, attr(8, a.PctIncrease)},
                {rtMinExtent, attr(6, a.MinExtents)},
                {rtMaxExtent, attr(7, a.MaxExtents)},
                {rtFreeLists, attr(9, a.FreeLists)},
                {rtFreeGroup, attr(10, a.FreeListGroups)},
                {rtBufferPool, BufferPoolText(attr(11, a.BufferPool))},
                {rtPartitionKey, storage.PartItem}};
    AddDependencyTrees(d, def, s, kStorageTable, schema, name);
    for (const TColumnRow& c : columns)
        d.Columns.append({c.Name, c.Type, c.Size, c.Default, c.Comment, c.NotNull == u"1", int(tree.Primary.indexOf(c.Name)) + 1});
    // Usage is kept only of the login user's own indexes.
    const bool usage = PlacesAny(def.Body2, {rtIndexStatus, rtIndexMonStart, rtIndexMonEnd, rtIndexUsed}) &&
                       schema.toUpper() == s->dbsMain.Params().Values(QStringLiteral("User_Name")).toUpper();
    for (const QList<TConstTreeNode>* group : {&tree.Constraints, &tree.Indexes})
        for (const TConstTreeNode& node : *group) {
            TDefKeyRecord k{node.Image, node.Name, node.Data.value(1), {}};
            if (usage && node.Image != ciConstraint) {
                TADQuery* q = s->OpenSQL(kIndexUsageSQL, {name, node.Name});
                const auto close = qScopeGuard([q] { q->Close(); });
                if (!q->Eof())
                    for (int i = 0; i < 4; ++i)
                        k.Usage << q->Fields(i)->AsString();
            }
            d.Keys.append(k);
        }
    return d;
}
