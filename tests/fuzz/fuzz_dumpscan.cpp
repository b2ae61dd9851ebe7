// libFuzzer target for the export dump scan: no bytes may crash it, what it lists does not depend
// on the size of the pieces the file is read in, and every entry is a user or "USER.TABLE" once.

#include "datamove/zqdumpscan.h"

#include "piecescan.h"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TDumpContent whole = ScanInPieces<TDumpScanner>(bytes, std::max<qsizetype>(1, bytes.size()));
    for (const qsizetype piece : {1, 2, 7, 127, 128, 129, 4096}) {
        const TDumpContent pieces = ScanInPieces<TDumpScanner>(bytes, piece);
        check(pieces.Users == whole.Users && pieces.Tables == whole.Tables);
    }
    CheckEachOnce(whole.Users);
    CheckEachOnce(whole.Tables);
    for (const QString& table : whole.Tables)
        check(std::any_of(whole.Users.begin(), whole.Users.end(),
                          [&](const QString& user) { return table.startsWith(user + QLatin1Char('.')); }));
    return 0;
}
