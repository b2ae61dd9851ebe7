// Speed of reading SQL scripts without a byte-order mark through the program's reader (the mark,
// the sniff and the decoding), beside Qt's own UTF-8 decoding of the same bytes: a script that
// mixes Chinese, accented Latin and Cyrillic on every line, and one of mostly ASCII SQL with
// Chinese comments and literals now and then.
//
//   bench_textread [megabytes]   (default 100)
//
// Prints for each the best of three runs of QString::fromUtf8, QStringDecoder, the sniff alone,
// TextEncoding::decodeFile asked for UTF-8 and for ANSI, and TextFilePieces over the file on disk.
// Aim: the reader within twice Qt's own decoding, for both scripts.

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

// Reads bytes, copies of lines up to size, in every way; false if a reading was not clean UTF-8.
bool Measure(const char* name, const QString& lines, qsizetype size)
{
    using zq::TextEncoding;
    const QByteArray line = lines.toUtf8();
    QByteArray bytes;
    bytes.reserve(size + line.size());
    while (bytes.size() < size)
        bytes += line;
    QTemporaryDir dir;
    const QString path = dir.path() + "/script.sql";
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    const double fromUtf8 = Best([&] { return QString::fromUtf8(bytes).size(); });
    const double decoder = Best([&] { return QStringDecoder(QStringDecoder::Utf8).decode(bytes).operator QString().size(); });
    const double sniff = Best([&] { return qsizetype(zq::SniffEncoding(bytes, TextEncoding::Utf8)); });
    bool cleanUtf8 = false, cleanAnsi = false;
    TextEncoding::Kind usedUtf8 = TextEncoding::Ansi, usedAnsi = TextEncoding::Ansi;
    const double asUtf8 = Best([&] { return TextEncoding::of(TextEncoding::Utf8).decodeFile(bytes, &cleanUtf8, &usedUtf8).size(); });
    const double asAnsi = Best([&] { return TextEncoding::of(TextEncoding::Ansi).decodeFile(bytes, &cleanAnsi, &usedAnsi).size(); });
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
    std::printf("%.1f MB of %s\n", bytes.size() / 1048576.0, name);
    std::printf("  Qt QString::fromUtf8        %.3f s\n", fromUtf8);
    std::printf("  Qt QStringDecoder           %.3f s\n", decoder);
    std::printf("  sniff alone                 %.3f s\n", sniff);
    std::printf("  decodeFile asked UTF-8      %.3f s  (%.2f x Qt's)\n", asUtf8, asUtf8 / fromUtf8);
    std::printf("  decodeFile asked ANSI       %.3f s  (%.2f x Qt's)\n", asAnsi, asAnsi / fromUtf8);
    std::printf("  TextFilePieces from disk    %.3f s  (%.2f x Qt's)\n", pieces, pieces / fromUtf8);
    return cleanUtf8 && cleanAnsi && usedUtf8 == TextEncoding::Utf8 && usedAnsi == TextEncoding::Utf8;
}

} // namespace

int main(int argc, char** argv)
{
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 100;
    const qsizetype size = qsizetype(megabytes * 1024 * 1024);
    const bool mixed = Measure("a script mixing Chinese, Latin and Cyrillic on every line",
                               QStringLiteral("SELECT '客户名称', 'José', 'Привет' FROM DUAL; -- 注释\n"), size);
    const bool ascii = Measure("mostly ASCII SQL",
                               QStringLiteral("-- 客户订单的明细：每一行是一件商品\n"
                                              "INSERT INTO ORDER_LINES (ORDER_ID, LINE_NO, PRODUCT, QUANTITY, PRICE, NOTE)\n"
                                              "  VALUES (10245, 3, 'Widget-42', 17, 129.50, '加急，周五前发货');\n"
                                              "UPDATE CUSTOMERS SET LAST_ORDER = SYSDATE WHERE CUSTOMER_ID = 8812;\n"
                                              "COMMIT;\n\n"), size);
    return mixed && ascii ? 0 : 1;
}
