// libFuzzer target for the ZQDOC files another system may hand over: report definitions and user
// commands. No file may crash or hang their readers; a definition read names rows and columns
// inside a sheet, and a command's text is cut into tokens without gaps and expanded for hostile
// object names without a crash.
// A definition is also laid out for a small table on a writer that keeps nothing: every cell
// it writes lies inside the sheet. The editors' readers of both kinds take every file, and what
// they read, written again, reads back the same.
// Input: byte 0 picks the reader (even: report definition, odd: user command); the rest is the file.

#include "app/zqdoc.h"
#include "core/zqsqllex.h"
#include "core/zqsub.h"
#include "objects/zqusercmd.h"
#include "objects/zqxlsdef.h"
#include "objects/zqxlsreport.h"
#include "platform/workbook.h"
#include "tools/zqcmddoc.h"
#include "tools/zqrepdefdoc.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Checks that every cell and copied block lies inside the sheet.
class TBoundsBook : public zq::TWorkbookWriter {
public:
    void Begin(const QString&, const QString&, const QString&, bool) override {}
    QStringList SheetNames() const override { return {QStringLiteral("T")}; }
    QString SelectedSheet() const override { return QStringLiteral("T"); }
    void SelectSheet(const QString&) override {}
    void AddSheet(const QString&) override {}
    void SetColumnWidth(int, double) override {}
    void SetColumnText(int) override {}
    void SetRowText(int) override {}
    void WriteText(int row, int col, const QString&) override { Cell(row, col); }
    void WriteNumber(int row, int col, double) override { Cell(row, col); }
    void CopyRange(int row, int col, int rows, int cols, int toRow, int toCol) override
    {
        check(rows > 0 && cols > 0);
        Cell(row, col);
        Cell(toRow + rows - 1, toCol + cols - 1);
    }
    void Save() override {}

private:
    static void Cell(int row, int col) { check(row >= 0 && row < zq::kSheetRows && col >= 0 && col < zq::kSheetColumns); }
};

void checkTokens(const QString& text)
{
    qsizetype end = 0;
    for (const TSqlToken& t : SqlTokens(text)) {
        check(t.Start == end && t.Length > 0);
        check(t.InnerStart >= t.Start && t.InnerStart + t.InnerLength <= t.Start + t.Length);
        end = t.Start + t.Length;
    }
    check(end == text.size());
}

// Writes doc into file again and returns the file.
QString Rewritten(const TZQDocElement& doc, const QString& file)
{
    const QString again = file + QStringLiteral(".again");
    doc.Save(again);
    return again;
}

void checkDefinitionEditor(const QString& file)
{
    TReportDefinition def;
    try {
        ReadReportDefinition(file, def);
    } catch (const EzqError&) {
        return;
    }
    check(def.OutputType >= -1 && def.OutputType <= 1 && def.Kind >= -1 && def.Kind < kReportKindCount);
    TReportDefinition again;
    ReadReportDefinition(Rewritten(ReportDefinitionDocument(def), file), again);
    // Rows without an item are not written; every other value comes back as it was.
    check(again.XlsFile == def.XlsFile && again.BodyTop == def.BodyTop && again.BodyCount == def.BodyCount &&
          again.OutputType == def.OutputType && again.Kind == (def.Kind < 0 ? 0 : def.Kind));
    for (int grid = 0; grid < 3; ++grid) {
        QList<TReportDefRow> filled;
        for (const TReportDefRow& row : def.Rows[grid])
            if (!row.Item.trimmed().isEmpty())
                filled << row;
        check(again.Rows[grid] == filled);
    }
    CheckReportDefinition(def, QStringLiteral("A"));
}

void checkCommandEditor(const QString& file)
{
    TUserCommandDoc command;
    try {
        if (!ReadUserCommandDoc(file, command))
            return;
    } catch (const EzqError&) {
        return;
    }
    TUserCommandDoc again;
    check(ReadUserCommandDoc(Rewritten(UserCommandDocument(command), file), again));
    // Line breaks come back as CR LF; a shortcut as its 16-bit number.
    QString sql = command.SQL;
    sql.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    sql.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    check(again.Seq == command.Seq && again.Name == command.Name && again.ShortCut == quint16(command.ShortCut) &&
          again.Dialog == command.Dialog && again.SQLWindow == command.SQLWindow && again.Error == command.Error &&
          again.SQL == sql);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/input");
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    }
    if (data[0] % 2 == 0)
        checkDefinitionEditor(file);
    else
        checkCommandEditor(file);
    try {
        if (data[0] % 2 == 0) {
            const TListReportDef def = ReadListReportDef(file);
            check(def.BodyTop >= 1 && def.BodyTop <= zq::kSheetRows);
            check(qint64(def.BodyTop) - 1 + qint64(def.BodyCount) * def.RowsPerEntry() <= zq::kSheetRows);
            for (const QList<TReportCell>* cells : {&def.Header, &def.Body, &def.Body2})
                for (const TReportCell& c : *cells)
                    check(c.Row >= 0 && c.Row <= zq::kSheetRows && c.Col >= 0 && c.Col <= zq::kSheetColumns);
            TObjectDefinition table;
            table.Header = {{rtSchema, QStringLiteral("S")}, {rtComment, QStringLiteral("=1")}};
            table.Columns = {{QStringLiteral("A"), QStringLiteral("NUMBER"), QStringLiteral("10,2"), {}, {}, true, 1},
                             {QStringLiteral("B"), QStringLiteral("DATE"), {}, {}, {}, false, 0}};
            table.Keys = {{66, QStringLiteral("PK"), QStringLiteral("(A)"), {}}, {46, QStringLiteral("I"), {}, {}}};
            TBoundsBook book;
            WriteDefinitionSheet(book, true, def, table);
        } else {
            TUserCommand command;
            ReadUserCommand(file, command);
            checkTokens(command.SQL);
            for (const char* name : {"X'); DROP TABLE T; --", "A]'B", "a*/b/*", "q'[x]'", "A\nB\"C"}) {
                try {
                    checkTokens(ExpandUserCommand(command.SQL, QString::fromUtf8(name), {QStringLiteral("O'W"), QStringLiteral("T--")}));
                } catch (const EzqError&) {
                }
            }
        }
    } catch (const EzqError&) {
    }
    return 0;
}
