/*
 * Splits a SELECT, INSERT, UPDATE, DELETE or CREATE VIEW statement into lists of columns, tables,
 * conditions, grouping and ordering items, in one pass without a syntax tree. The scanner finds
 * the statement word, then sends quotes, parentheses, commas, operators and blanks to a handler
 * each; clause keywords are recognised only after a blank. Handlers share the current clause and
 * the start marks of the open item and its last token, and closing an item cuts the text between
 * those marks. An empty error text selects lenient mode, in which further statements are parsed
 * into the same lists.
 */
#include "sqltext/zqsqlparse.h"

namespace {

// The clause decides which list a closed item goes to. Conditions after a join's ON count as Where
// too.
enum class Clause { None, Select, Set, InsertColumns, Values, Tables, Where, GroupBy, Having, OrderBy };
enum class Quote { Out, Single, Double };

bool isParseBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// ASCII only: a word that starts with any other character is read as empty and so matches no
// keyword.
bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_'
        || u == '#' || u == '$';
}

// One statement at a time; positions count from 1 as in the text the user sees.
class StatementScanner {
public:
    // Holds references to the text, the lists and the error text, so they must outlive the
    // scanner. Lenient mode still throws on what it cannot parse, then with an empty message.
    StatementScanner(const QString& sql, TzqParseList& columns, TzqParseList& tables,
                     TzqParseList& orderBy, QStringList& where, QStringList& groupBy,
                     QStringList& having, const QString& errorText, QString& viewName)
        : m_sql(sql), m_len(sql.size()), m_columns(columns), m_tables(tables), m_orderBy(orderBy),
          m_where(where), m_groupBy(groupBy), m_having(having), m_errorText(errorText),
          m_viewName(viewName), m_lenient(errorText.isEmpty())
    {
    }

    // Parses the statement found from position `from` on. In lenient mode next() then tells
    // where a further statement begins (0 when none does).
    TzqSQLType parse(qsizetype from);
    qsizetype next() const { return m_next; }

private:
    // Outside the text this gives a null character, so callers may look one position before or
    // after without a check.
    QChar at(qsizetype pos) const { return pos >= 1 && pos <= m_len ? m_sql[pos - 1] : QChar(); }
    bool matchAt(qsizetype pos, QLatin1String keyword) const;
    QString range(qsizetype from, qsizetype to) const;
    [[noreturn]] void fail() const { throw ESQLParseError(m_errorText); }

    bool inCondition() const { return m_clause == Clause::Where || m_clause == Clause::Having; }
    // Meaningful only while inCondition() holds: any clause but Where yields the HAVING list.
    QStringList& conditionList() { return m_clause == Clause::Where ? m_where : m_having; }
    void appendToken(const QString& token);
    void cutToken(qsizetype p) { appendToken(range(m_tokenStart, p - 1)); }
    void fixUp(qsizetype p);
    void store(TzqParseList& list, QString name, QString alias, bool table);
    void closeTable(qsizetype p);
    void closeItem(qsizetype p, bool byComma);
    void resetAfter(qsizetype wordEnd);

    void onQuote(qsizetype p, Quote kind);
    void onOpenParen(qsizetype p);
    void onCloseParen(qsizetype p);
    void onComma(qsizetype p);
    qsizetype onOperator(qsizetype p);
    // Returns where the scan goes on; sets m_ended when the statement ends there.
    qsizetype onWhitespace(qsizetype p);
    void finish(qsizetype p);

    const QString& m_sql;
    const qsizetype m_len;
    TzqParseList& m_columns;
    TzqParseList& m_tables;
    TzqParseList& m_orderBy;
    QStringList& m_where;
    QStringList& m_groupBy;
    QStringList& m_having;
    const QString& m_errorText;
    QString& m_viewName;
    const bool m_lenient;

    TzqSQLType m_kind = sqltNone;
    Clause m_clause = Clause::None;
    Quote m_quote = Quote::Out;
    int m_depth = 0;
    // m_itemStart is where the open item begins, m_tokenStart its last token, m_equalsPos its
    // first "=". m_equalsPos equal to m_itemStart means that no "=" was met yet.
    qsizetype m_itemStart = 0, m_tokenStart = 0, m_equalsPos = 0;
    // Join words met since the last table was stored; the first one closes the table on its left,
    // and ON clears them all.
    bool m_leftRight = false, m_inner = false, m_outer = false, m_join = false;
    QStringList m_values;
    bool m_ended = false;
    qsizetype m_next = 0;
};

// Folds only ASCII letters of the text, so keyword must be given in upper case. It compares
// characters alone and does not ask for a word boundary.
bool StatementScanner::matchAt(qsizetype pos, QLatin1String keyword) const
{
    if (pos + keyword.size() - 1 > m_len)
        return false;
    for (qsizetype i = 0; i < keyword.size(); ++i) {
        char16_t c = m_sql[pos - 1 + i].unicode();
        if (c >= 'a' && c <= 'z')
            c -= 32;
        if (c != char16_t(keyword[i].unicode()))
            return false;
    }
    return true;
}

// The characters from..to without blanks, TABs, CRs and LFs at either end.
QString StatementScanner::range(qsizetype from, qsizetype to) const
{
    // Both ends are clamped, and a reversed range gives an empty string; callers count on that
    // when a mark already stands at or past p.
    from = std::max<qsizetype>(from, 1);
    to = std::min(to, m_len);
    while (from <= to && isParseBlank(at(from)))
        ++from;
    while (to >= from && isParseBlank(at(to)))
        --to;
    return to < from ? QString() : m_sql.mid(from - 1, to - from + 1);
}

// Dropping empty tokens lets the handlers cut at every boundary, even where two of them meet, as a
// blank before an operator.
void StatementScanner::appendToken(const QString& token)
{
    if (!token.isEmpty())
        conditionList().append(token);
}

// An item without a later token is all name.
void StatementScanner::fixUp(qsizetype p)
{
    // For "a,b" no blank moved the token mark, so it still equals the item mark; moving it to p
    // makes the name range cover the whole item and leaves the alias empty.
    if (m_tokenStart == m_itemStart)
        m_tokenStart = p;
}

void StatementScanner::store(TzqParseList& list, QString name, QString alias, bool table)
{
    // A quoted table alias leaves the token mark behind its closing quote, so t "X" arrives whole
    // as the name; it is split here at the first blank into t and "X".
    if (table && alias.isEmpty()) {
        const qsizetype blank = name.indexOf(u' ');
        if (blank >= 0) {
            alias = name.mid(blank + 1);
            name.truncate(blank);
        }
    }
    if (name.isEmpty() && alias.isEmpty())
        return;
    // A lone word after a blank arrives as the alias: in "SELECT a FROM t" the item begins at the
    // blank and the token at a. It is the name, so it changes places.
    if (name.isEmpty())
        list.Add(alias, QString());
    else
        list.Add(name, alias);
}

void StatementScanner::closeTable(qsizetype p)
{
    store(m_tables, range(m_itemStart, m_tokenStart - 1), range(m_tokenStart, p - 1), true);
}

void StatementScanner::closeItem(qsizetype p, bool byComma)
{
    switch (m_clause) {
    case Clause::Select:
        store(m_columns, range(m_itemStart, m_tokenStart - 1), range(m_tokenStart, p - 1), false);
        break;
    case Clause::Set:
        // For SET the pair is column and new value: "a = 1" is stored as name a, alias 1.
        store(m_columns, range(m_itemStart, m_equalsPos - 1), range(m_equalsPos + 1, p - 1), false);
        break;
    case Clause::InsertColumns:
        // Only commas store here; the last column is stored by onCloseParen, which knows where the
        // list ends.
        if (byComma)
            store(m_columns, range(m_itemStart, p - 1), QString(), false);
        break;
    case Clause::Values:
        if (byComma) {
            const QString value = range(m_itemStart, p - 1);
            if (!value.isEmpty())
                m_values.append(value);
        }
        break;
    case Clause::Tables:
        closeTable(p);
        break;
    case Clause::Where:
    case Clause::Having:
        // In strict mode a comma inside parentheses never gets here, so IN (1, 2) is no error.
        if (byComma)
            fail();
        cutToken(p);
        break;
    case Clause::GroupBy: {
        const QString item = range(m_itemStart, p - 1);
        if (!item.isEmpty())
            m_groupBy.append(item);
        break;
    }
    case Clause::OrderBy:
        // The alias of an ORDER BY item is its direction: "a DESC" gives a and DESC.
        store(m_orderBy, range(m_itemStart, m_tokenStart - 1), range(m_tokenStart, p - 1), false);
        break;
    case Clause::None:
        break;
    }
}

// After a keyword the scan goes on right behind it; the next item is taken to begin one
// separating character later.
void StatementScanner::resetAfter(qsizetype wordEnd)
{
    // wordEnd is the character behind the keyword. onWhitespace returns that same position, so the
    // blank there is scanned again and the next word, such as BY after GROUP, gets its own look.
    m_itemStart = m_tokenStart = m_equalsPos = wordEnd + 1;
}

// In a condition a quoted text becomes one token with its quotes. Inside parentheses only the
// quote state changes, as the parenthesis is cut as a whole. The other kind of quote inside an
// open one is plain text.
void StatementScanner::onQuote(qsizetype p, Quote kind)
{
    if (m_quote == Quote::Out) {
        if (m_depth == 0) {
            if (inCondition())
                cutToken(p);
            m_tokenStart = p;
        }
        m_quote = kind;
    } else if (m_quote == kind) {
        if (m_depth == 0) {
            if (inCondition())
                appendToken(range(m_tokenStart, p));
            // Starting the token behind the quote leaves the quoted text in the name range, which
            // ends just before the token.
            m_tokenStart = p + 1;
        }
        m_quote = Quote::Out;
    }
}

void StatementScanner::onOpenParen(qsizetype p)
{
    if (m_depth == 0) {
        // Reached for "INSERT INTO t(a, b)", with no blank before the parenthesis; with a blank,
        // onWhitespace has already stored the table and changed the clause.
        if (m_clause == Clause::Tables && m_kind == sqltInsert) {
            fixUp(p);
            closeTable(p);
            m_clause = Clause::InsertColumns;
            m_itemStart = m_equalsPos = p + 1;
        } else if (m_clause == Clause::Values) {
            // Each outer parenthesis starts the values afresh, so the last list is the one that
            // counts.
            m_values.clear();
            m_itemStart = m_equalsPos = p + 1;
        } else if (inCondition()) {
            cutToken(p);
        }
        m_tokenStart = p;
    }
    ++m_depth;
}

void StatementScanner::onCloseParen(qsizetype p)
{
    // A closing parenthesis without an opening one fails in both modes.
    if (--m_depth < 0)
        fail();
    if (m_depth > 0)
        return;
    if (inCondition()) {
        // In strict mode "f(x) = 1" gives the tokens f, (x), = and 1.
        appendToken(range(m_tokenStart, p));
    } else if (m_clause == Clause::InsertColumns) {
        store(m_columns, range(m_itemStart, p - 1), QString(), false);
        // The column list ends here, so the next outer parenthesis is taken as the values, whose
        // last one is stored below in the same way.
        m_clause = Clause::Values;
        m_itemStart = p + 1;
    } else if (m_clause == Clause::Values) {
        const QString value = range(m_itemStart, p - 1);
        if (!value.isEmpty())
            m_values.append(value);
        m_itemStart = p + 1;
    }
    // With the token behind the parenthesis, "COUNT(*) n" splits into the name COUNT(*) and the
    // alias n.
    m_tokenStart = p + 1;
}

void StatementScanner::onComma(qsizetype p)
{
    fixUp(p);
    closeItem(p, true);
    m_itemStart = m_tokenStart = m_equalsPos = p + 1;
}

qsizetype StatementScanner::onOperator(qsizetype p)
{
    auto isOperator = [](QChar c) { return c == u'!' || c == u'<' || c == u'=' || c == u'>'; };
    // Outside WHERE only the first "=" of an item matters: it parts column from value in a SET
    // list, and a later "=" belongs to the value.
    if (m_clause != Clause::Where) {
        if (at(p) == u'=' && m_equalsPos == m_itemStart)
            m_equalsPos = p;
        return p + 1;
    }
    cutToken(p);
    // Takes the whole run of operator characters, so "<>" or ">=" is one token: "b>=2" gives b, >=
    // and 2.
    qsizetype end = p;
    while (end <= m_len && isOperator(at(end)))
        ++end;
    appendToken(range(p, end - 1));
    m_tokenStart = end;
    return end;
}

qsizetype StatementScanner::onWhitespace(qsizetype p)
{
    // The cut comes before the keyword test, so the word before WHERE, GROUP or the like is
    // already in the condition list when the clause changes.
    if (inCondition()) {
        cutToken(p);
        m_tokenStart = p;
    }
    while (p <= m_len && isParseBlank(at(p)))
        ++p;
    if (p > m_len) {
        m_ended = true;
        return p;
    }
    qsizetype wordEnd = p;
    while (wordEnd <= m_len && isWordChar(at(wordEnd)))
        ++wordEnd;
    // The word may be empty, as before a parenthesis or an operator; then no keyword matches.
    const QString word = m_sql.mid(p - 1, wordEnd - p).toUpper();
    auto is = [&word](const char* keyword) { return word == QLatin1String(keyword); };

    if (is("FROM")) {
        fixUp(p);
        if (m_clause == Clause::Select)
            closeItem(p, false);
        m_clause = Clause::Tables;
    } else if ((is("LEFT") || is("RIGHT")) && m_clause == Clause::Tables) {
        // In "a x LEFT OUTER JOIN b y ON ..." LEFT stores a with alias x, OUTER and JOIN find the
        // flag set and store nothing, and ON stores b with alias y.
        closeTable(p);
        m_leftRight = true;
    } else if (is("INNER") && m_clause == Clause::Tables) {
        if (!m_leftRight)
            closeTable(p);
        m_inner = true;
    } else if (is("OUTER") && m_clause == Clause::Tables) {
        if (!m_leftRight)
            closeTable(p);
        m_outer = true;
    } else if (is("JOIN") && m_clause == Clause::Tables) {
        if (!m_leftRight && !m_inner && !m_outer)
            closeTable(p);
        m_join = true;
    } else if (is("ON") && m_join && m_clause == Clause::Tables) {
        closeTable(p);
        // Join conditions are collected in the same list as those of WHERE, ahead of them.
        m_clause = Clause::Where;
        m_leftRight = m_inner = m_outer = m_join = false;
    } else if (is("WHERE") || is("GROUP") || is("ORDER")) {
        if (m_clause == Clause::Select)
            fail(); // a select list without FROM
        fixUp(p);
        closeItem(p, false);
        m_clause = is("WHERE") ? Clause::Where : is("GROUP") ? Clause::GroupBy : Clause::OrderBy;
    } else if (is("HAVING")) {
        if (m_clause == Clause::Select || m_clause == Clause::OrderBy)
            fail();
        fixUp(p);
        closeItem(p, false);
        m_clause = Clause::Having;
    } else if (is("SET") && m_kind == sqltUpdate) {
        fixUp(p);
        if (m_clause == Clause::Tables)
            closeTable(p);
        m_clause = Clause::Set;
    } else if (is("INTO")) {
        // nothing stored
    } else if (word.isEmpty() && at(p) == u'(' && m_kind == sqltInsert && m_clause == Clause::Tables) {
        // The clause changes before the parenthesis is handled, so onOpenParen does not store the
        // table a second time.
        closeTable(p);
        m_clause = Clause::InsertColumns;
        m_itemStart = m_equalsPos = p + 1;
        return p; // the parenthesis itself is handled next
    } else if (is("VALUES") && m_kind == sqltInsert) {
        if (m_clause == Clause::Tables)
            closeTable(p);
        m_clause = Clause::Values;
    } else if (is("AS") && m_kind == sqltCreateView) {
        // The token mark still stands on the name, and the length stops short of the one blank
        // before AS: in "CREATE VIEW v AS" the mark is 13 and p is 15, which gives one character,
        // v.
        if (m_clause == Clause::Tables)
            m_viewName = m_sql.mid(m_tokenStart - 1, std::max<qsizetype>(p - 1 - m_tokenStart, 0));
    } else if (is("SELECT") && m_kind == sqltCreateView && !m_viewName.isEmpty()) {
        m_clause = Clause::Select;
    } else if (is("BY")) {
        // GROUP BY, ORDER BY: the item begins after it
    } else if (is("UNION") || is("FOR")) {
        // Neither a compound query nor a FOR clause is supported, in lenient mode too.
        fail();
    } else if (is("SELECT") || is("INSERT") || is("UPDATE") || is("DELETE")) {
        // Lenient mode ends this statement before the word and reports its position for the next
        // parse. In strict mode the word is passed over as ordinary text.
        if (m_lenient) {
            m_next = p;
            m_ended = true;
        }
        return p;
    } else {
        // A "/" alone between blanks or line breaks ends a strict statement.
        // Line ends are LF, CR LF or CR.
        if (at(p) == u'/' && (at(p - 1) == u'\n' || at(p - 1) == u'\r' || at(p - 1) == u' ')
            && (at(p + 1) == u'\r' || at(p + 1) == u'\n' || at(p + 1) == u' ')) {
            if (!m_lenient)
                m_ended = true;
        } else if (at(p) != u',') {
            // A comma after blanks closes the item with the token before them as its alias.
            m_tokenStart = p;
        }
        return p;
    }
    resetAfter(wordEnd);
    return wordEnd;
}

void StatementScanner::finish(qsizetype p)
{
    // Closes what is still open when the text runs out or the statement ends; p is the first
    // position no longer belonging to it.
    if (!range(m_itemStart, p - 1).isEmpty()) {
        fixUp(p);
        closeItem(p, false);
    }
    // A lenient statement may be cut short by a SELECT inside parentheses, so its depth is not
    // checked. An open quote fails in both modes.
    if (m_quote != Quote::Out || (!m_lenient && m_depth > 0))
        fail();
    if (m_kind == sqltInsert) {
        if (m_columns.Count() == 0) {
            // Without a column list each value goes in as the alias of an unnamed column. Add is
            // called directly because store would turn a value without a name into the name.
            for (const QString& value : std::as_const(m_values))
                m_columns.Add(QString(), value);
        } else {
            // Columns and values are paired by position. The count covers the whole list, so
            // Columns must be empty when such an INSERT is parsed.
            if (m_values.size() != m_columns.Count())
                fail();
            for (int i = 0; i < m_columns.Count(); ++i)
                m_columns.SetAlias(i, m_values[i]);
        }
    }
}

TzqSQLType StatementScanner::parse(qsizetype from)
{
    // Resets the state of the previous statement but not the lists, which go on growing.
    m_viewName.clear();
    m_kind = sqltNone;
    m_clause = Clause::None;
    m_quote = Quote::Out;
    m_depth = 0;
    m_leftRight = m_inner = m_outer = m_join = false;
    m_values.clear();
    m_ended = false;
    m_next = 0;

    qsizetype p = from;
    // The earliest match wins, so text ahead of the statement word is skipped.
    for (; p <= m_len && m_kind == sqltNone; ++p) {
        if (matchAt(p, QLatin1String("SELECT"))) {
            m_kind = sqltSelect;
            m_clause = Clause::Select;
        } else if (matchAt(p, QLatin1String("INSERT"))) {
            m_kind = sqltInsert;
        } else if (matchAt(p, QLatin1String("UPDATE"))) {
            m_kind = sqltUpdate;
        } else if (matchAt(p, QLatin1String("DELETE"))) {
            m_kind = sqltDelete;
        } else if (matchAt(p, QLatin1String("CREATE VIEW"))) {
            m_kind = sqltCreateView;
        }
    }
    if (m_kind == sqltNone)
        return sqltNone;
    // The loop steps once more after the match; this returns p to the first letter of the keyword.
    --p;
    if (m_clause == Clause::None)
        m_clause = Clause::Tables;
    // Six letters lead to the character behind the word. CREATE VIEW has eleven with its blank,
    // and twelve also skips the blank after it, so the marks start on the view name.
    p += m_kind == sqltCreateView ? 12 : 6;
    m_itemStart = m_tokenStart = m_equalsPos = p;

    while (p <= m_len && !m_ended) {
        const QChar c = at(p);
        const bool outside = m_quote == Quote::Out;
        switch (c.unicode()) {
        case u'\'':
            onQuote(p++, Quote::Single);
            break;
        case u'"':
            // The view name of CREATE VIEW keeps its quotes.
            if (!(m_kind == sqltCreateView && m_viewName.isEmpty()))
                onQuote(p, Quote::Double);
            ++p;
            break;
        case u'(':
            if (outside)
                onOpenParen(p);
            ++p;
            break;
        case u')':
            if (outside)
                onCloseParen(p);
            ++p;
            break;
        case u',':
            // Strict mode splits at outer commas and, in INSERT lists, at those one level deep: in
            // "VALUES (1, f(2, 3))" the values are 1 and f(2, 3). Lenient mode splits at any
            // depth.
            if (outside
                && (m_depth == 0 || m_lenient
                    || (m_depth == 1 && (m_clause == Clause::InsertColumns || m_clause == Clause::Values))))
                onComma(p);
            ++p;
            break;
        case u'!':
        case u'<':
        case u'=':
        case u'>':
            p = (outside && m_depth == 0) || m_lenient ? onOperator(p) : p + 1;
            break;
        case u' ':
        case u'\t':
        case u'\n':
        case u'\r':
            // Strict mode looks for keywords only outside parentheses, so a subquery stays part of
            // its item. Blanks inside quotes are plain text in both modes.
            p = outside && (m_depth == 0 || m_lenient) ? onWhitespace(p) : p + 1;
            break;
        default:
            ++p;
        }
    }
    finish(p);
    return m_kind;
}

} // namespace

TzqSQLType ParseSQL(const QString& SQL, TzqParseList& Columns, TzqParseList& Tables,
                    TzqParseList& OrderBy, QStringList& Where, QStringList& GroupBy,
                    QStringList& Having, const QString& ErrorText, QString& ViewName)
{
    // The kind returned is that of the first statement. Each further parse starts on the very word
    // that ended the one before and moves past it, so the loop comes to an end.
    StatementScanner scanner(SQL, Columns, Tables, OrderBy, Where, GroupBy, Having, ErrorText, ViewName);
    const TzqSQLType kind = scanner.parse(1);
    // Further statements of a lenient parse go into the same lists, one after the other.
    for (qsizetype next = scanner.next(); next > 0; next = scanner.next())
        scanner.parse(next);
    return kind;
}
