// libFuzzer target for the scan of a Data Pump probe's SQL file: no bytes may crash it, what it
// lists does not depend on the size of the pieces the file is read in, every entry is there once
// whatever its letter case, and every user is the schema of a listed table.

#include "datamove/zqsqlfilescan.h"

#include "piecescan.h"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TSqlFileContent whole = ScanInPieces<TSqlFileScanner>(bytes, std::max<qsizetype>(1, bytes.size()));
    for (const qsizetype piece : {1, 2, 7, 13, 14, 127, 4096}) {
        const TSqlFileContent pieces = ScanInPieces<TSqlFileScanner>(bytes, piece);
        check(pieces.Users == whole.Users && pieces.Tables == whole.Tables);
    }
    CheckEachOnce(whole.Users);
    CheckEachOnce(whole.Tables);
    for (const QString& user : whole.Users)
        check(std::any_of(whole.Tables.begin(), whole.Tables.end(), [&](const QString& table) {
            return table.startsWith(user + QLatin1Char('.'), Qt::CaseInsensitive);
        }));
    return 0;
}
