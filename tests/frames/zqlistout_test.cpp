// The outputs every list window shares, without a window: the clipboard lines and their message,
// and the Excel output's save dialog, file, folder and message.

#include "frames/zqlistout.h"

#include "app/zqdialogs.h"
#include "core/zqoption.h"
#include "framefixture.h"
#include "platform/workbook.h"
#include "support/dialogresponder.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test starts from a full copy of zqOption and puts it back afterwards, because an Excel
// output that succeeds rewrites ExcelDir in that global. Without the copy, the next test would
// inherit a temporary folder that has already been deleted.
class ListOutputs : public ::testing::Test {
protected:
    void SetUp() override { saved = zqOption; }
    void TearDown() override { zqOption = saved; }
    TzqOption saved;
};

TEST_F(ListOutputs, EveryLineGoesToTheClipboardInOrderThenTheMessage)
{
    // Past the first progress step too: the Esc look every 1024 rows must not drop a line.
    for (const int count : {0, 1, 1500}) {
        QString expected;
        for (int i = 0; i < count; ++i)
            expected += QStringLiteral("L%1\r\n").arg(i);
        // The answer is queued before the call, since the message comes up while LinesToClipboard
        // is still running. With a count of 0 the message still appears and the clipboard ends up
        // with empty text.
        DialogResponder r;
        r.Answer(IDOK);
        LinesToClipboard(count, [](int i) { return QStringLiteral("L%1\r\n").arg(i); }, QStringLiteral("完了"));
        EXPECT_EQ(r.Asked(0).text, "完了") << count;
        EXPECT_EQ(QApplication::clipboard()->text(), expected) << count;
    }
}

TEST_F(ListOutputs, AnExcelOutputWritesTheChosenFileKeepsItsFolderAndACancelWritesNothing)
{
    // Two different folders make it visible whether ExcelDir kept the offered folder or moved to
    // the chosen one.
    QTemporaryDir offered, chosen;
    zqOption.ExcelDir = offered.path() + "/";
    bool wrote = false;
    {
        DialogResponder r;
        r.AnswerWith([](QDialog& d) { d.reject(); });
        ExcelOutput(nullptr, QStringLiteral("LIST"), QStringLiteral("完了"), [&](const QString&) { wrote = true; });
        EXPECT_EQ(r.Count(), 1); // the dialog, no message
    }
    EXPECT_FALSE(wrote);
    EXPECT_EQ(zqOption.ExcelDir, offered.path() + "/");

    const QString target = chosen.path() + "/list.xlsx";
    QString proposed;
    {
        DialogResponder r;
        // The file dialog takes the first answer and the finishing message the second, which is
        // why the message is read as Asked(1).
        AnswerFileDialog(r, target, &proposed);
        r.Answer(IDOK);
        WorkbookOutput(nullptr, QStringLiteral("LIST"), QStringLiteral("完了"), [](zq::TWorkbookWriter& book) {
            book.WriteText(0, 0, QStringLiteral("名"));
            WriteExcelValue(book, 1, 0, QStringLiteral("42"));
        });
        EXPECT_EQ(r.Asked(1).text, "完了");
    }
    // Both sides go through QFileInfo so that only the resulting path counts, not how it was
    // spelled.
    EXPECT_EQ(QFileInfo(proposed).absoluteFilePath(),
              QFileInfo(offered.path() + "/LIST" + zqOption.ExcelExt.toLower()).absoluteFilePath());
    const zq::TWorkbookSheet sheet = zq::ReadWorkbookSheet(target);
    EXPECT_EQ(sheet.Cell(0, 0), "名");
    EXPECT_EQ(sheet.Cell(1, 0), "42");
    EXPECT_EQ(zqOption.ExcelDir, chosen.path() + "/");
}

} // namespace
