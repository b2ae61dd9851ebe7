/*
 * Wraps a query typed by the owner into sorted, limited and aggregated queries, and decides how
 * result values are copied, painted and written back. The wrappers pass the query through EndLine
 * first: a closing parenthesis or clause on the same line would vanish into a trailing "--"
 * comment. SortedQueryText relies on TopLevelOrderByPos, which walks the text word by word and
 * lets SkipQuoted jump over whatever is not code. The painting depends on the global zqOption; the
 * other functions work from their arguments alone.
 */
#include "frames/zqdatasql.h"

#include "core/zqoption.h"
#include "core/zqsub.h"
#include "platform/zqdataset.h"

namespace {

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Skips a literal, quoted name or comment starting at i; returns the position after it, or i
// when none starts there.
qsizetype SkipQuoted(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
        const qsizetype e = s.indexOf(QLatin1Char('\n'), i);
        // An unclosed comment or literal runs to the end of the text, so the caller's loop still
        // moves on and ends.
        return e < 0 ? n : e + 1;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
        const qsizetype e = s.indexOf(QLatin1String("*/"), i + 2);
        return e < 0 ? n : e + 2;
    }
    // q'[...]' and its other delimiters
    if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 2 < n && s[i + 1] == QLatin1Char('\'') &&
        (i == 0 || !IsWordChar(s[i - 1]))) {
        // The four bracket kinds close with their partner, any other delimiter with itself. In
        // q'[it's]' the inner quote is passed over because only "]'" ends the literal.
        QChar close = s[i + 2];
        if (close == QLatin1Char('['))
            close = QLatin1Char(']');
        else if (close == QLatin1Char('('))
            close = QLatin1Char(')');
        else if (close == QLatin1Char('{'))
            close = QLatin1Char('}');
        else if (close == QLatin1Char('<'))
            close = QLatin1Char('>');
        const qsizetype e = s.indexOf(QString(close) + QLatin1Char('\''), i + 3);
        return e < 0 ? n : e + 2;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        qsizetype j = i + 1;
        while (j < n) {
            if (s[j] == c) {
                // A doubled single quote is part of the literal. A doubled double quote needs no
                // such case: "a""b" is skipped as two names in a row and ends at the same place.
                if (c == QLatin1Char('\'') && j + 1 < n && s[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    return i;
}

} // namespace

int TopLevelOrderByPos(const QString& sql)
{
    const qsizetype n = sql.size();
    int depth = 0;
    qsizetype orderAt = -1; // a top-level ORDER waiting for its BY
    for (qsizetype i = 0; i < n;) {
        const qsizetype skipped = SkipQuoted(sql, i);
        if (skipped != i) {
            // orderAt is left alone here, so a comment between ORDER and BY does not break the
            // pair.
            i = skipped;
            continue;
        }
        const QChar c = sql[i];
        if (c == QLatin1Char('(')) {
            ++depth;
            // A parenthesis between ORDER and BY ends the wait. The depth keeps the ORDER BY of a
            // subquery or of OVER (ORDER BY X) from counting.
            orderAt = -1;
            ++i;
        } else if (c == QLatin1Char(')')) {
            --depth;
            orderAt = -1;
            ++i;
        } else if (IsWordChar(c)) {
            qsizetype j = i;
            while (j < n && IsWordChar(sql[j]))
                ++j;
            // Whole words are compared, so ORDER_BY or REORDER is no match.
            const QString word = sql.mid(i, j - i).toUpper();
            if (depth == 0 && word == QLatin1String("BY") && orderAt >= 0)
                return int(orderAt);
            // SIBLINGS keeps the wait alive, so ORDER SIBLINGS BY counts as an ORDER BY; any other
            // word ends it or, being ORDER, starts it anew.
            if (!(orderAt >= 0 && word == QLatin1String("SIBLINGS")))
                orderAt = depth == 0 && word == QLatin1String("ORDER") ? i : -1;
            i = j;
        } else {
            if (!c.isSpace())
                orderAt = -1;
            ++i;
        }
    }
    return -1;
}

static QString EndLine(const QString& text)
{
    return text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n');
}

QString SortedQueryText(const QString& sql, const QString& sort, bool desc)
{
    if (sort.isEmpty())
        return sql;
    const QString clause = QStringLiteral(" ORDER BY ") + sort + (desc ? QStringLiteral(" DESC") : QString());
    // The outer SELECT * keeps the column order, so a select-list position means the same column
    // outside as inside.
    if (TopLevelOrderByPos(sql) >= 0)
        return QStringLiteral("SELECT * FROM (\n") + EndLine(sql) + QLatin1Char(')') + clause;
    return EndLine(sql) + clause;
}

QString RowLimitQueryText(const QString& text, int limit)
{
    if (limit < 0)
        return text;
    // The limit needs a query around the text: Oracle numbers rows before it sorts them, so a
    // ROWNUM test beside an ORDER BY would pick rows first and sort afterwards. A limit of 0 gives
    // no rows.
    return QStringLiteral("SELECT * FROM (") + EndLine(text) + QStringLiteral(") WHERE ROWNUM <= ") +
           QString::number(limit);
}

QString AggregateQueryText(const QString& function, const QString& column, const QString& sql)
{
    return QStringLiteral("SELECT ") + function + QLatin1Char('(') + QuoteName(column) + QStringLiteral(") FROM (") +
           EndLine(TrimBlanks(sql)) + QLatin1Char(')');
}

QString CountQueryText(const QString& sql)
{
    // A star in double quotes would name a column called *, so COUNT("*") is turned back into
    // COUNT(*).
    return AggregateQueryText(QStringLiteral("COUNT"), QStringLiteral("*"), sql)
        .replace(QStringLiteral("COUNT(\"*\")"), QStringLiteral("COUNT(*)"));
}

static bool IsLobType(TFieldType t)
{
    return t == ftMemo || t == ftOraBlob || t == ftOraClob || t == ftWideMemo || t == ftBlob;
}

QString OutputText(const TField* field, int row)
{
    const TFieldType t = field->DataType();
    if (IsLobType(t))
        return {};
    // RAW values are already hexadecimal digits in their text.
    return field->TextAt(row);
}

QString QuoteOutputText(const QString& text)
{
    bool special = false;
    for (const QChar c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('"')) {
            special = true;
            break;
        }
    if (!special)
        return text;
    QString s = text;
    // Pairs go first; otherwise the CR of a CR LF would become a second LF and add an empty line.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

static QString Placeholder(TFieldType t)
{
    switch (t) {
    case ftMemo: return QStringLiteral("(MEMO)");
    case ftWideMemo: return QStringLiteral("(WIDEMEMO)");
    case ftOraClob: return QStringLiteral("(CLOB)");
    // Both calls in CellPaintOf test the type before, so only ftOraBlob arrives here.
    default: return QStringLiteral("(BLOB)");
    }
}

static bool IsNumberType(TFieldType t)
{
    return t == ftInteger || t == ftFloat || t == ftBCD || t == ftLargeint;
}

static QString NumberText(const QString& s)
{
    // Gives ".5" its leading zero: "0.5".
    return s.startsWith(QLatin1Char('.')) ? QLatin1Char('0') + s : s;
}

TCellPaint CellPaintOf(const TField* field, int row, bool transposed, bool selected)
{
    TCellPaint p;
    if (!field)
        return p;
    const TFieldType t = field->DataType();
    // Set apart from paint: a striped cell may still keep the grid's default text. Row 0 is
    // striped, row 1 is not.
    p.stripe = zqOption.AddStripe && !selected && row % 2 == 0;
    const bool isNull = field->ValueAt(row).isNull();
    auto draw = [&](const QString& text, bool right) {
        p.paint = true;
        p.text = text;
        p.right = right;
    };
    auto drawNull = [&](bool right) {
        draw(NullText, right);
        p.nullText = true;
    };
    if (!transposed) {
        // Tested before null, so a null LOB shows its placeholder too. In this grid text and date
        // types are not drawn here unless they are null and ShowNull is on.
        if (t == ftMemo || t == ftOraBlob || t == ftOraClob || t == ftWideMemo)
            draw(Placeholder(t), false);
        else if (isNull && zqOption.ShowNull)
            drawNull(false);
        else if (isNull)
            ;
        else if (IsNumberType(t))
            draw(NumberText(field->TextAt(row)), true);
        else if (t == ftBytes || t == ftVarBytes || t == ftLongWord)
            draw(field->TextAt(row), false);
        return p;
    }
    // These types skip the null handling below; a null LOB shows its placeholder here as well.
    if (t == ftBytes || t == ftOraBlob || t == ftOraClob) {
        const QString s = t == ftBytes ? field->TextAt(row).toUpper() : Placeholder(t);
        if (zqOption.DataShowMode == 0 || zqOption.DataShowMode == 1)
            draw(s, false);
        else if (zqOption.DataShowMode == 2)
            draw(s, true);
        return p;
    }
    // Mode 0 aligns by type, with numbers to the right; mode 1 puts everything left; mode 2 puts
    // everything right but ftVarBytes. Any other mode leaves the cell to the grid.
    switch (zqOption.DataShowMode) {
    case 0:
        if (isNull && zqOption.ShowNull)
            drawNull(false);
        else if (isNull)
            ;
        else if (IsNumberType(t))
            draw(NumberText(field->TextAt(row)), true);
        else if (t == ftVarBytes || t == ftLongWord)
            draw(field->TextAt(row), false);
        break;
    case 1:
        if (isNull && zqOption.ShowNull)
            drawNull(false);
        else
            draw(field->TextAt(row), false);
        break;
    case 2:
        if (isNull && zqOption.ShowNull)
            drawNull(true);
        else if (t == ftVarBytes)
            draw(field->TextAt(row), false);
        else
            draw(field->TextAt(row), true);
        break;
    default: break;
    }
    return p;
}

TLobWriteSQL LobWriteSQL(const QString& dataType, const QString& column, const QString& table)
{
    // Schema and name are quoted apart, split at the first dot: HR.JOBS quoted as a whole would be
    // one name containing a dot.
    const qsizetype dot = table.indexOf(QLatin1Char('.'));
    const QString t = dot < 0 ? QuoteName(table) : QuoteName(table.left(dot)) + QLatin1Char('.') + QuoteName(table.mid(dot + 1));
    const QString c = QuoteName(column);
    TLobWriteSQL sql;
    if (dataType == QLatin1String("BLOB")) {
        // Has to run before the first append, which adds to the end of what the column holds and
        // needs a LOB that is not null. 70000 bytes then take three appends: 30720, 30720 and
        // 8560.
        sql.empty = QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + c + QStringLiteral(" = EMPTY_BLOB() WHERE ROWID = :c");
        sql.append = QStringLiteral("DECLARE  LEN INTEGER := :a;  BUFFER BLOB := :b;  BLOB_COL BLOB;BEGIN  SELECT ") + c +
                     QStringLiteral(" INTO BLOB_COL FROM ") + t +
                     QStringLiteral(" WHERE ROWID = :c FOR UPDATE NOWAIT;  DBMS_LOB.WRITEAPPEND(BLOB_COL, LEN, BUFFER);END;");
        sql.blockBytes = 30720;
    } else {
        sql.empty = QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + c + QStringLiteral(" = EMPTY_CLOB() WHERE ROWID = :c");
        // dataType declares both variables, so CLOB and NCLOB share this text. The row must be
        // locked to write its LOB; NOWAIT raises an error at once if another session holds it.
        sql.append = QStringLiteral("DECLARE  LEN INTEGER := :a;  BUFFER ") + dataType + QStringLiteral(" := :b;  CLOB_COL ") +
                     dataType + QStringLiteral(";BEGIN  SELECT ") + c + QStringLiteral(" INTO CLOB_COL FROM ") + t +
                     QStringLiteral(" WHERE ROWID = :c FOR UPDATE NOWAIT;  DBMS_LOB.WRITEAPPEND(CLOB_COL, LEN, BUFFER);END;");
        sql.blockBytes = 10240;
    }
    return sql;
}
