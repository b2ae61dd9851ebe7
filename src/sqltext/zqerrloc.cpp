#include "sqltext/zqerrloc.h"

#include "app/zqsub.h"
#include "controls/zqmemo.h"

namespace {

bool isDelimiter(QChar c)
{
    return QStringLiteral(" ()%;.,+-<>{}[]\"'\r\n\t").contains(c);
}

// Selects the first occurrence of word in the rows, upper-cased, that stands between delimiters.
bool wordSearch(TzqMemo* editor, const QString& word, int firstLine, int lastLine)
{
    if (word.isEmpty())
        return false;
    for (int row = std::max(firstLine, 0); row <= std::min(lastLine, editor->lines() - 1); ++row) {
        const QString line = editor->RowText(row).toUpper();
        for (qsizetype p = line.indexOf(word); p >= 0; p = line.indexOf(word, p + 1)) {
            const qsizetype end = p + word.size();
            if ((p == 0 || isDelimiter(line[p - 1])) && (end == line.size() || isDelimiter(line[end]))) {
                editor->SelectRange(row, int(p), row, int(end));
                return true;
            }
        }
    }
    return false;
}

QString trimControls(const QString& s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && s[from].unicode() <= u' ')
        ++from;
    while (to > from && s[to - 1].unicode() <= u' ')
        --to;
    return s.mid(from, to - from);
}

// A name as the dictionary keeps it: quoted as written, otherwise in upper case.
QString normalised(QString name)
{
    if (name.endsWith(QLatin1Char(';')))
        name.chop(1);
    return name.startsWith(QLatin1Char('"')) ? UnquoteName(name) : name.toUpper();
}

} // namespace

void LocateSQLError(TzqMemo* Editor, const TzqQueryFunc& Query, const QString& Owner, int FirstLine, int LastLine,
                    const QString& ErrorText, const TzqTableLister& ListTables)
{
    const auto selectRows = [&] { Editor->MultiLineSelect(FirstLine, LastLine); };

    if (ErrorText.contains(QLatin1String("ORA-00904"))) {
        // The message names the identifier between its first two colons, its parts quoted.
        const qsizetype first = ErrorText.indexOf(QLatin1Char(':'));
        const qsizetype second = first >= 0 ? ErrorText.indexOf(QLatin1Char(':'), first + 1) : -1;
        QString identifier = second > first ? ErrorText.mid(first + 1, second - first - 1) : QString();
        identifier.remove(QLatin1Char('"'));
        if (!wordSearch(Editor, trimControls(identifier), FirstLine, LastLine))
            selectRows();
        return;
    }

    if (ErrorText.contains(QLatin1String("ORA-00942"))) {
        QStringList rows;
        for (int row = std::max(FirstLine, 0); row <= std::min(LastLine, Editor->lines() - 1); ++row)
            rows << Editor->RowText(row);
        if (rows.isEmpty())
            return;
        const TzqStatementTables found = ListTables(rows.join(QStringLiteral("\r\n")));
        if (found.ParseFailed)
            selectRows();
        for (const QString& table : found.Tables) {
            // A subquery is no table; the tables inside it are listed by themselves.
            if (table.startsWith(QLatin1Char('(')))
                continue;
            QString owner = Owner, name = normalised(table);
            if (const qsizetype dot = table.indexOf(QLatin1Char('.')); dot >= 0) {
                owner = normalised(table.left(dot));
                name = normalised(table.mid(dot + 1));
            }
            const TzqQueryRows listed = Query(
                QStringLiteral("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :TABLE_NAME"),
                {owner, name});
            if (listed.isEmpty() && wordSearch(Editor, table.toUpper(), FirstLine, LastLine))
                return;
        }
        return;
    }

    if (!Editor->hasSelectedText())
        selectRows();
}
