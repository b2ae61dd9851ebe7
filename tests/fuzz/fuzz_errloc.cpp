// libFuzzer target for the error locator: for any statement and error text it selects a range
// inside the statement's rows, and a word it selects is the word the message names.
// Input: byte 0 chooses the error (bit 0: ORA-00942, else ORA-00904) and whether the dictionary
// lists every table (bit 1); then UTF-8 text whose first line is the identifier of the message
// and the rest the editor's rows.

#include "sqltext/zqerrloc.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool missingTable = data[0] & 1, listed = data[0] & 2;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QStringList rows = text.split(QLatin1Char('\n'));
    const QString identifier = rows.takeFirst();
    if (rows.isEmpty())
        return 0;
    const QString error = missingTable ? QStringLiteral("ORA-00942: table or view does not exist")
                                       : QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(identifier);
    const TzqRowText rowText = [&](int row) { return rows.value(row); };
    const TzqQueryFunc query = [&](const QString&, const QVariantList& params) {
        TzqQueryRows found;
        if (listed)
            found.append({params.value(1)});
        return found;
    };
    const int count = int(rows.size());
    const TzqErrorTarget target = FindSQLErrorTarget(rowText, count, query, QStringLiteral("SCOTT"), 0, count - 1,
                                                     error, ParsedStatementTables);
    if (target.action == TzqErrorTarget::Word) {
        check(target.Row >= 0 && target.Row < count);
        check(target.From >= 0 && target.From < target.To && target.To <= rows[target.Row].size());
        if (!missingTable) {
            // The word the message names: between its first two colons, quotes dropped, control
            // characters and blanks trimmed. The selection is exactly as long.
            const qsizetype first = error.indexOf(QLatin1Char(':'));
            const qsizetype second = error.indexOf(QLatin1Char(':'), first + 1);
            QString word = error.mid(first + 1, second - first - 1);
            word.remove(QLatin1Char('"'));
            qsizetype from = 0, to = word.size();
            while (from < to && word[from].unicode() <= u' ')
                ++from;
            while (to > from && word[to - 1].unicode() <= u' ')
                --to;
            check(target.To - target.From == to - from);
            // And it is that word: the locator compares letter for letter in upper case.
            check(rows[target.Row].mid(target.From, target.To - target.From).toUpper() == word.mid(from, to - from).toUpper());
        }
    }
    return 0;
}
