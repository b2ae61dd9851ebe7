// libFuzzer target for the scan of a Data Pump probe's SQL file: no bytes may crash it, what it
// lists does not depend on the size of the pieces the file is read in, every entry is there once
// whatever its letter case, and every user is the schema of a listed table.

#include "datamove/zqsqlfilescan.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

TSqlFileContent Scan(QByteArrayView bytes, qsizetype piece)
{
    TSqlFileScanner scanner;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        scanner.Feed(bytes.sliced(at, std::min(piece, bytes.size() - at)));
    return scanner.Finish();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TSqlFileContent whole = Scan(bytes, std::max<qsizetype>(1, bytes.size()));
    for (const qsizetype piece : {1, 2, 7, 13, 14, 127, 4096}) {
        const TSqlFileContent pieces = Scan(bytes, piece);
        check(pieces.Users == whole.Users && pieces.Tables == whole.Tables);
    }
    for (const QStringList* list : {&whole.Users, &whole.Tables})
        for (qsizetype i = 0; i < list->size(); ++i) {
            check(!list->at(i).isEmpty());
            for (qsizetype j = 0; j < i; ++j)
                check(list->at(i).compare(list->at(j), Qt::CaseInsensitive) != 0);
        }
    for (const QString& user : whole.Users)
        check(std::any_of(whole.Tables.begin(), whole.Tables.end(), [&](const QString& table) {
            return table.startsWith(user + QLatin1Char('.'), Qt::CaseInsensitive);
        }));
    return 0;
}
