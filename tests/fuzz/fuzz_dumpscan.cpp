// libFuzzer target for the export dump scan: no bytes may crash it, what it lists does not depend
// on the size of the pieces the file is read in, and every entry is a user or "USER.TABLE" once.

#include "datamove/zqdumpscan.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

TDumpContent Scan(QByteArrayView bytes, qsizetype piece)
{
    TDumpScanner scanner;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        scanner.Feed(bytes.sliced(at, std::min(piece, bytes.size() - at)));
    return scanner.Finish();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TDumpContent whole = Scan(bytes, std::max<qsizetype>(1, bytes.size()));
    for (const qsizetype piece : {1, 2, 7, 127, 128, 129, 4096}) {
        const TDumpContent pieces = Scan(bytes, piece);
        check(pieces.Users == whole.Users && pieces.Tables == whole.Tables);
    }
    for (const QStringList* list : {&whole.Users, &whole.Tables})
        for (qsizetype i = 0; i < list->size(); ++i) {
            check(!list->at(i).isEmpty());
            for (qsizetype j = 0; j < i; ++j)
                check(list->at(i).compare(list->at(j), Qt::CaseInsensitive) != 0);
        }
    for (const QString& table : whole.Tables)
        check(std::any_of(whole.Users.begin(), whole.Users.end(),
                          [&](const QString& user) { return table.startsWith(user + QLatin1Char('.')); }));
    return 0;
}
