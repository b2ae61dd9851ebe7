#pragma once
// What the fuzz targets of the chunked file scans share: the bytes fed in pieces of a given size,
// and the check that a list holds every entry once, whatever its letter case.

#include <QByteArrayView>
#include <QStringList>
#include <algorithm>
#include <cstdlib>

inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Scanner has Feed(QByteArrayView) and Finish().
template <class Scanner>
auto ScanInPieces(QByteArrayView bytes, qsizetype piece)
{
    Scanner scanner;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        scanner.Feed(bytes.sliced(at, std::min(piece, bytes.size() - at)));
    return scanner.Finish();
}

inline void CheckEachOnce(const QStringList& list)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        check(!list.at(i).isEmpty());
        for (qsizetype j = 0; j < i; ++j)
            check(list.at(i).compare(list.at(j), Qt::CaseInsensitive) != 0);
    }
}
