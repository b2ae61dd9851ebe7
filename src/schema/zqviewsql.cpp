/*
 * Builds the SQL texts for a view: dictionary queries, script, drop and the starting text of a new
 * view. ViewQueries adapts the column query to the server but keeps the result columns in the same
 * order, so they can be read by position. ViewCreateSQL appends either a full script or just the
 * changed comments, depending on Full. The remaining helpers work on editor lines, renaming in a
 * skeleton or splitting joined trigger scripts.
 */
#include "schema/zqviewsql.h"

namespace {

QString VerStr(int dbVer, int version, const QString& now, const QString& before)
{
    return dbVer >= version ? now : before;
}

} // namespace

TViewQueries ViewQueries(int v)
{
    TViewQueries q;
    q.View = QStringLiteral("SELECT TEXT FROM ALL_VIEWS WHERE OWNER = :OWNER AND VIEW_NAME = :NAME");
    q.Comment = QStringLiteral("SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
    // A constant stands in for each column an older server lacks. Version 10.2 arrives as 100200,
    // so it reads CHAR_LENGTH and CHAR_USED but gets 'NO' for VIRTUAL_COLUMN. From 110000 on the
    // source is ALL_TAB_COLS, which also lists hidden columns, hence the extra HIDDEN_COLUMN
    // condition.
    q.Column = QStringLiteral("SELECT A.COLUMN_NAME, A.DATA_TYPE, ") +
               VerStr(v, 80000, QStringLiteral("A.DATA_TYPE_OWNER, "), QStringLiteral("' ' DATA_TYPE_OWNER, ")) +
               QStringLiteral("A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, ") +
               QStringLiteral("DECODE(A.NULLABLE, 'Y', ' ', '1'), A.DATA_DEFAULT, B.COMMENTS, ") +
               VerStr(v, 90000, QStringLiteral("A.CHAR_LENGTH, "), QStringLiteral("A.DATA_LENGTH, ")) +
               VerStr(v, 90000, QStringLiteral("A.CHAR_USED, "), QStringLiteral("'B' CHAR_USED, ")) +
               VerStr(v, 110000, QStringLiteral("A.VIRTUAL_COLUMN "), QStringLiteral("'NO' VIRTUAL_COLUMN ")) +
               QStringLiteral("FROM ") +
               VerStr(v, 110000, QStringLiteral("ALL_TAB_COLS A, "), QStringLiteral("ALL_TAB_COLUMNS A, ")) +
               QStringLiteral("ALL_COL_COMMENTS B ") +
               QStringLiteral("WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :TABLENAME AND A.OWNER = B.OWNER AND "
                              "A.TABLE_NAME = B.TABLE_NAME AND A.COLUMN_NAME = B.COLUMN_NAME ") +
               VerStr(v, 110000, QStringLiteral("AND A.HIDDEN_COLUMN = 'NO' "), QString()) +
               QStringLiteral("ORDER BY A.COLUMN_ID");
    return q;
}

void ViewCreateSQL(const TViewSpec& spec, QStringList& lines)
{
    const QString object = spec.Prefix.Of(spec.Schema) + QuoteName(spec.Name);
    auto tableComment = [&] {
        lines << QStringLiteral("COMMENT ON TABLE ") + object + QStringLiteral(" IS ") + QuoteSingle(spec.Comment)
              << QStringLiteral("/");
    };
    auto columnComment = [&](const TViewColumn& c) {
        lines << QStringLiteral("COMMENT ON COLUMN ") + object + QLatin1Char('.') + QuoteName(c.Name) +
                     QStringLiteral(" IS ") + QuoteSingle(c.Comment)
              << QStringLiteral("/");
    };
    // In this mode the text is not tested for being empty, so a comment the user has cleared is
    // written as well.
    if (!spec.Full) {
        if (spec.CommentChanged)
            tableComment();
        for (const TViewColumn& c : spec.Columns)
            if (!c.Name.isEmpty() && c.CommentChanged)
                columnComment(c);
        return;
    }
    // FORCE makes Oracle create the view even when its base objects are missing or not accessible.
    const QString head = QStringLiteral("CREATE OR REPLACE ") + (spec.Force ? QStringLiteral("FORCE ") : QString()) +
                         QStringLiteral("VIEW ") + object;
    if (!spec.ColumnList) {
        lines << head + QStringLiteral(" AS");
    } else {
        lines << head;
        QString buffer = QStringLiteral("    (");
        for (int i = 0; i < spec.Columns.size(); ++i) {
            buffer += QuoteName(spec.Columns[i].Name) + QLatin1Char(',');
            // A line is broken only when another column follows. A break after the last one would
            // leave just the indent in the buffer, and the chop below would miss the final comma.
            if (buffer.size() > 70 && i + 1 < spec.Columns.size()) {
                lines << buffer;
                buffer = QStringLiteral("    ");
            }
        }
        // With at least one column the buffer ends in a comma here: A and B have built "
        // (A,B,", which becomes "    (A,B)".
        buffer.chop(1);
        lines << buffer + QLatin1Char(')') << QStringLiteral("AS");
    }
    lines << spec.Query << QStringLiteral("/");
    // The comments come after the CREATE statement because COMMENT ON needs an existing view.
    if (!IsBlankText(spec.Comment))
        tableComment();
    for (const TViewColumn& c : spec.Columns)
        if (!c.Name.isEmpty() && !c.Comment.isEmpty())
            columnComment(c);
}

QString ViewDropStatement(const QString& schema, const QString& name)
{
    return QStringLiteral("DROP VIEW ") + QuoteName(schema) + QLatin1Char('.') + QuoteName(name);
}

QStringList ViewSkeleton(const QString& schema, const QString& name)
{
    // Neither part is quoted, so RenameInSkeleton can find the same raw text again.
    return {QStringLiteral("CREATE VIEW ") + schema + QLatin1Char('.') + name + QStringLiteral(" AS"),
            QStringLiteral("SELECT")};
}

bool RenameInSkeleton(QStringList& lines, const QString& from, const QString& to)
{
    for (QString& line : lines) {
        if (!line.contains(from, Qt::CaseSensitive))
            continue;
        const qsizetype at = line.indexOf(from, 0, Qt::CaseInsensitive);
        line.replace(at, from.size(), to);
        // Stopping here leaves later lines that hold the same text unchanged.
        return true;
    }
    return false;
}

QStringList TriggerScriptLines(const QString& scripts)
{
    QString text = scripts;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only blank lines at the end are dropped; those between scripts stay. An empty text splits
    // into one empty line, which goes too, so the result is an empty list.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
