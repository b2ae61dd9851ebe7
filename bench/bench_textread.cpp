// Speed of reading a clean UTF-8 SQL script without a byte-order mark through the program's reader
// (the mark, the sniff and the decoding), beside Qt's own UTF-8 decoding of the same bytes.
//
//   bench_textread [megabytes]   (default 100)
//
// Prints the best of three runs of each: QString::fromUtf8, QStringDecoder, the sniff alone,
// TextEncoding::decodeFile asked for UTF-8 and for ANSI, and TextFilePieces over the file on disk.
// Aim: the reader within twice Qt's own decoding.

#include "platform/textencoding.h"
#include "platform/textsniff.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

double Best(const std::function<qsizetype()>& run)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        const qsizetype size = run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        if (size < 0)
            std::abort();
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    using zq::TextEncoding;
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 100;
    const qsizetype size = qsizetype(megabytes * 1024 * 1024);
    const QByteArray lines = QStringLiteral(
        "-- 客户订单的明细：每一行是一件商品\n"
        "INSERT INTO ORDER_LINES (ORDER_ID, LINE_NO, PRODUCT, QUANTITY, PRICE, NOTE)\n"
        "  VALUES (10245, 3, 'Widget-42', 17, 129.50, '加急，周五前发货');\n"
        "UPDATE CUSTOMERS SET LAST_ORDER = SYSDATE WHERE CUSTOMER_ID = 8812;\n"
        "COMMIT;\n\n").toUtf8();
    QByteArray bytes;
    bytes.reserve(size + lines.size());
    while (bytes.size() < size)
        bytes += lines;
    QTemporaryDir dir;
    const QString path = dir.path() + "/script.sql";
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }

    const double fromUtf8 = Best([&] { return QString::fromUtf8(bytes).size(); });
    const double decoder = Best([&] { return QStringDecoder(QStringDecoder::Utf8).decode(bytes).operator QString().size(); });
    const double sniff = Best([&] { return qsizetype(zq::SniffEncoding(bytes, TextEncoding::Utf8)); });
    bool clean = false;
    const double asUtf8 = Best([&] { return TextEncoding::of(TextEncoding::Utf8).decodeFile(bytes, &clean).size(); });
    const double asAnsi = Best([&] { return TextEncoding::of(TextEncoding::Ansi).decodeFile(bytes, &clean).size(); });
    const double pieces = Best([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return qsizetype(-1);
        zq::TextFilePieces reader(file, TextEncoding::of(TextEncoding::Ansi));
        qsizetype read = 0;
        for (QString piece; reader.next(piece);)
            read += piece.size();
        return reader.used() == TextEncoding::Utf8 && reader.clean() ? read : qsizetype(-1);
    });
    std::printf("%.1f MB of UTF-8 SQL script\n", bytes.size() / 1048576.0);
    std::printf("Qt QString::fromUtf8        %.3f s\n", fromUtf8);
    std::printf("Qt QStringDecoder           %.3f s\n", decoder);
    std::printf("sniff alone                 %.3f s\n", sniff);
    std::printf("decodeFile asked UTF-8      %.3f s  (%.2f x Qt's)\n", asUtf8, asUtf8 / fromUtf8);
    std::printf("decodeFile asked ANSI       %.3f s  (%.2f x Qt's)\n", asAnsi, asAnsi / fromUtf8);
    std::printf("TextFilePieces from disk    %.3f s  (%.2f x Qt's)\n", pieces, pieces / fromUtf8);
    return clean ? 0 : 1;
}
