// libFuzzer target for the SQL text services: no input may crash or hang them.
// Input: one byte of flags (bit 7: the text is UTF-16LE, else UTF-8), then the text.

#include "sqltext/zqparselist.h"
#include "sqltext/zqsqlparse.h"
#include "sqltext/zqstripper.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QString decode(const uint8_t* data, size_t size, bool utf16)
{
    if (utf16)
        return QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

void parse(const QString& sql, const QString& errorText)
{
    TzqParseList columns, tables, orderBy;
    QStringList where, groupBy, having;
    QString viewName;
    try {
        ParseSQL(sql, columns, tables, orderBy, where, groupBy, having, errorText, viewName);
    } catch (const ESQLParseError& e) {
        check(e.message() == errorText);
    }
    for (const TzqParseList* list : {&columns, &tables, &orderBy})
        check(list->Count() <= list->Capacity());
    for (const QStringList* list : {&where, &groupBy, &having})
        for (const QString& entry : *list)
            check(!entry.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text = decode(data + 1, size - 1, data[0] & 0x80);

    for (bool cut : {false, true}) {
        QStringList lines = text.split(u'\n');
        const qsizetype before = lines.size();
        StripSQLComments(lines, cut);
        check(lines.size() <= before);
        parse(lines.join(QStringLiteral("\r\n")), QString());
    }
    parse(text, QStringLiteral("error"));
    parse(text, QString());
    return 0;
}
