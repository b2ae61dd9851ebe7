// libFuzzer target for the Statspack report file as the window reads it (a page at a time, by its
// byte-order mark, else the legacy code page): any bytes, binary ones too, read without a crash,
// and no line holds a form feed, a NUL or a line break.

#include "controls/zqtextfile.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TzqTextFile report(
        [&bytes] {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(bytes);
            buffer->open(QIODevice::ReadOnly);
            return std::unique_ptr<QIODevice>(std::move(buffer));
        },
        zq::TextEncoding::Ansi);
    if (!report.Open())
        std::abort();
    std::atomic<bool> cancel{false};
    report.BuildIndex(cancel);
    for (const QString& line : report.Lines(0, report.Count()))
        if (line.contains(QChar(12)) || line.contains(QChar(0)) || line.contains(QLatin1Char('\n')))
            std::abort();
    return 0;
}
