// libFuzzer target for the workbooks read from outside: any bytes given as an .xlsx file are read
// as a sheet and taken as the template of a workbook written on it (cells written, a block copied
// down, a sheet copied) without a crash or a hang; what the writer accepts and saves reads back.

#include "platform/workbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString form = dir.path() + QStringLiteral("/form.xlsx");
    const QString out = dir.path() + QStringLiteral("/out.xlsx");
    {
        QFile f(form);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    try {
        const zq::TWorkbookSheet sheet = zq::ReadWorkbookSheet(form);
        for (const QString& name : sheet.sheetNames)
            zq::ReadWorkbookSheet(form, name);
    } catch (const std::exception&) {
    }
    bool saved = false;
    try {
        auto book = zq::CreateWorkbookWriter();
        book->Begin(out, form, QString(), false);
        book->WriteText(0, 0, QStringLiteral("标题"));
        book->WriteNumber(1, 1, 1.5);
        book->CopyRange(0, 0, 2, 3, 4, 0);
        book->CopySheet(book->SelectedSheet(), QString(), QStringLiteral("副本"));
        book->Save();
        saved = true;
    } catch (const std::exception&) {
    }
    if (saved) {
        // A workbook the writer saved must read back.
        const zq::TWorkbookSheet copy = zq::ReadWorkbookSheet(out, QStringLiteral("副本"));
        if (copy.Cell(0, 0) != QStringLiteral("标题"))
            std::abort();
    }
    return 0;
}
