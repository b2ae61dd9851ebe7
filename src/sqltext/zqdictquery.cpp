/*
 * Connects the SQL text services to a connection window: lookups go through its OpenSQL, and the
 * error locator gets its lookup function, schema name and table lister from here.
 */
#include "sqltext/zqdictquery.h"

#include "objects/fobject.h"
#include "sqltext/zqsqlparse.h"

TzqQueryFunc ConnectionQuery(TfrmObject* Connection)
{
    // The returned function keeps only the pointer, so it must not be called after the window is
    // gone. Rows are copied out and the query closed before returning, because the next lookup
    // opens the same shared query.
    return [Connection](const QString& sql, const QVariantList& params) {
        QStringList values;
        for (const QVariant& value : params)
            values << value.toString();
        TADQuery* query = Connection->OpenSQL(sql, values);
        TzqQueryRows rows;
        for (; !query->Eof(); query->Next()) {
            QVariantList row;
            for (int i = 0; i < query->FieldCount(); ++i)
                row << query->Fields(i)->Value();
            rows << row;
        }
        query->Close();
        return rows;
    };
}

QString ConnectionUserName(TfrmObject* Connection)
{
    return Connection->dbsMain.Params().Values(QStringLiteral("User_Name"));
}

TzqStatementTables ParsedStatementTables(const QString& Statement)
{
    TzqParseList columns, tables, orderBy;
    QStringList where, groupBy, having;
    QString viewName;
    TzqStatementTables result;
    try {
        ParseSQL(Statement, columns, tables, orderBy, where, groupBy, having, QString(), viewName);
    } catch (const ESQLParseError&) {
        result.ParseFailed = true;
    }
    // This runs after a parse error too, on whatever the parser had listed.
    for (int i = 0; i < tables.Count(); ++i)
        result.Tables << tables.ObjectName(i);
    return result;
}

void LocateSQLError(TzqMemo* Editor, TfrmObject* Connection, int FirstLine, int LastLine, const QString& ErrorText)
{
    LocateSQLError(Editor, ConnectionQuery(Connection), ConnectionUserName(Connection), FirstLine, LastLine,
                   ErrorText, ParsedStatementTables);
}
