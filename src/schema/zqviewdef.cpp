/*
 * Reads a view's comment, columns and query text from the dictionary and assembles them into a
 * report description. ViewReportDefinition chooses the queries by server version, runs both
 * readers within one DbWait call, and then fills the header, trees, script and columns from what
 * they returned. Only ReadViewQuery tells whether the view exists. Scope guards close the queries,
 * on early returns and exceptions too.
 */
#include "schema/zqviewdef.h"

#include "app/zqdbwait.h"
#include "app/zqsession.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "platform/zqdb.h"

#include <QScopeGuard>
#include <algorithm>

TViewDefinition ReadViewDefinition(TzqSession* s, const TViewQueries& queries, const QString& schema,
                                   const QString& name, const TPrefixRule& prefix)
{
    TViewDefinition v;
    {
        // The inner block ends the guard's scope, so this query is closed before the comment query
        // opens.
        TADQuery* q = s->OpenSQL(queries.Column, {schema, name});
        const auto close = qScopeGuard([q] { q->Close(); });
        bool nested = false;
        v.Columns = ReadColumnCells(q, [&](const QString& owner) { return prefix.Of(owner, schema); }, nested);
    }
    TADQuery* q = s->OpenSQL(queries.Comment, {schema, name});
    const auto close = qScopeGuard([q] { q->Close(); });
    if (!q->Eof())
        v.Comment = q->Fields(0)->AsString();
    return v;
}

bool ReadViewQuery(TzqSession* s, const TViewQueries& queries, const QString& schema, const QString& name,
                   QStringList& lines)
{
    TADQuery* q = s->OpenSQL(queries.View, {schema, name});
    const auto close = qScopeGuard([q] { q->Close(); });
    if (q->Eof())
        return false;
    QString query = DecodeLong(q->Fields(0)->Value(), OciClientVersion);
    // Line ends are unified before the split, so that no line keeps a trailing CR: "A", CR LF, "B"
    // gives just A and B.
    query.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines = query.split(QLatin1Char('\n'));
    return true;
}

TObjectDefinition ViewReportDefinition(TzqSession* s, const TPrefixRule& prefix, const QString& schema,
                                       const QString& name, const TListReportDef& def)
{
    const TViewQueries queries = ViewQueries(s->DBVer);
    TViewDefinition v;
    TViewSpec spec;
    const bool found = DbWait(s->dbsMain, [&] {
        v = ReadViewDefinition(s, queries, schema, name, prefix);
        return ReadViewQuery(s, queries, schema, name, spec.Query);
    });
    if (!found)
        Abort();
    TObjectDefinition d;
    d.View = true;
    d.Header = {{rtSchema, schema}, {rtComment, v.Comment}, {rtViewName, name}};
    AddDependencyTrees(d, def, s, 47, schema, name);
    // The script is built only when the report's header has a cell for it.
    if (std::any_of(def.Header.begin(), def.Header.end(), [](const TReportCell& c) { return c.Item == rtDDL; })) {
        // The script as script output writes it.
        spec.Schema = schema;
        spec.Name = name;
        // The script follows the session's own prefix rule; the prefix parameter affects only the
        // column types read above.
        spec.Prefix = DefinitionPrefixRule(s);
        spec.Full = true;
        spec.Force = ScriptOption.ViewForce;
        spec.ColumnList = ScriptOption.ViewCol;
        spec.Comment = v.Comment;
        // The changed flag can stay false because a full script writes every non-empty comment of
        // a named column regardless of it.
        for (const TColumnRow& c : v.Columns)
            spec.Columns << TViewColumn{c.Name, c.Comment, false};
        QStringList lines;
        ViewCreateSQL(spec, lines);
        d.Header[rtDDL] = lines.join(QStringLiteral("\r\n"));
    }
    // NotNull is the text "1" or a blank, as the DECODE in the column query delivers it.
    for (const TColumnRow& c : v.Columns)
        d.Columns.append({c.Name, c.Type, c.Size, c.Default, c.Comment, c.NotNull == u"1", 0});
    return d;
}
