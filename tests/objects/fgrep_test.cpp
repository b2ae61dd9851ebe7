// The dialog "GREP" called as the object list's full-text search calls it: the caller's word,
// scope and case flag in, what the user did, and what comes back.

#include "objects/fgrep.h"

#include "app/shownmain.h"
#include "app/zqdialogs.h"
#include "controls/zqstdctl.h"
#include "support/dialogresponder.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>
#include <functional>

namespace {

// Runs the modal search dialog above a shown main window. The tests queue their user actions in a
// DialogResponder first, because ShowWindow does not return until the dialog is closed.
class GrepDialog : public ShownMainWindow {};

TEST_F(GrepDialog, ReturnsWhatTheUserConfirmed)
{
    // One run of the dialog: the values passed in, the user's part, and the values expected in the
    // same variables afterwards.
    struct Case {
        const char* name;
        QString word;
        int mode;
        bool charCase;
        std::function<void(TfrmGrep&)> act; // what the user does before the button
        // Selects the button the responder clicks after act has run.
        bool ok;                              // 开始 rather than 取消 or the close box
        bool result;
        QString wordOut;
        int modeOut;
        bool charCaseOut;
    };
    const auto none = [](TfrmGrep&) {};
    // Upper-casing may lengthen the word: "Straße" has six letters, "STRASSE" seven.
    const Case cases[] = {
        {"upper-cased when case does not count", "emp_id", 0, false, none, true, true, "EMP_ID", 0, false},
        {"as typed when it counts", "emp_id", 1, false, [](TfrmGrep& d) { d.chkCharCase->setChecked(true); }, true,
         true, "emp_id", 1, true},
        {"the case box starts unticked", "emp", 0, true, none, true, true, "EMP", 0, false},
        {"blanks around the word stay", "  a b\t", 1, false, none, true, true, "  A B\t", 1, false},
        {"the scope chosen", "x", 1, false, [](TfrmGrep& d) { d.rdoObject->button(2)->setChecked(true); }, true, true,
         "X", 2, false},
        {"a new word", "x", 0, false, [](TfrmGrep& d) { d.txtGrepWord->setText("Straße"); }, true, true, "STRASSE", 0,
         false},
        {"cancel changes nothing", "emp", 0, true,
         [](TfrmGrep& d) {
             // All three controls are changed before Cancel, so a value written back too early
             // would show in one of the outputs.
             d.txtGrepWord->setText("dept");
             d.rdoObject->button(3)->setChecked(true);
             d.chkCharCase->setChecked(true);
         },
         false, false, "emp", 0, true},
    };
    for (const Case& c : cases) {
        // ShowWindow writes into its arguments; the copies keep c intact for the checks inside and
        // after the dialog.
        QString word = c.word;
        int mode = c.mode;
        bool charCase = c.charCase;
        DialogResponder r;
        r.AnswerWith([&](QDialog& dialog) {
            auto& d = static_cast<TfrmGrep&>(dialog);
            EXPECT_EQ(d.windowTitle(), "GREP");
            EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_EQ(d.txtGrepWord->text(), c.word) << c.name;
            EXPECT_EQ(d.rdoObject->checkedId(), c.mode) << c.name;
            // The box starts empty even where the caller passes true, so that case returns false
            // and an upper-cased word.
            EXPECT_FALSE(d.chkCharCase->isChecked()) << c.name;
            c.act(d);
            (c.ok ? d.btnOk : d.btnCancel)->click();
        });
        EXPECT_EQ(TfrmGrep::ShowWindow(word, mode, charCase), c.result) << c.name;
        EXPECT_EQ(word, c.wordOut) << c.name;
        EXPECT_EQ(mode, c.modeOut) << c.name;
        EXPECT_EQ(charCase, c.charCaseOut) << c.name;
    }

    // The close box is Cancel.
    QString word = "emp";
    int mode = 1;
    bool charCase = false;
    DialogResponder r;
    r.AnswerWith([](QDialog& d) { d.close(); });
    EXPECT_FALSE(TfrmGrep::ShowWindow(word, mode, charCase));
    EXPECT_EQ(word, "emp");
}

// A word of nothing but blanks is refused with a warning and the dialog stays open for another
// try.
TEST_F(GrepDialog, ABlankTextIsRefused)
{
    QString word = " \t ";
    int mode = 0;
    bool charCase = false;
    DialogResponder r;
    bool stayed = false;
    r.AnswerWith([&](QDialog& dialog) {
         auto& d = static_cast<TfrmGrep&>(dialog);
         // The warning opens inside this click and is closed by the queued IDOK, so the next line
         // sees the state after it.
         d.btnOk->click();
         // Still visible with result 0 means that the dialog was not ended by the refusal.
         stayed = d.isVisible() && d.result() == 0;
         EXPECT_TRUE(d.txtGrepWord->hasFocus() || d.focusWidget() == d.txtGrepWord);
         d.txtGrepWord->setText(" emp ");
         d.btnOk->click();
     }).Answer(IDOK);
    EXPECT_TRUE(TfrmGrep::ShowWindow(word, mode, charCase));
    EXPECT_TRUE(stayed);
    // The dialog itself counts as question 0, so the warning is question 1.
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(1).text, "请指定要查找的字符串。");
    // The mask 0xF0 picks the icon bits out of the message box flags.
    EXPECT_EQ(r.Asked(1).flags & 0xF0, MB_ICONWARNING);
    // The blank check does not trim: the accepted word keeps its outer blanks.
    EXPECT_EQ(word, " EMP ");
}

TEST(GrepText, ComparesAsTheSearchDoes)
{
    EXPECT_EQ(GrepText("select emp_id", false), "SELECT EMP_ID");
    EXPECT_EQ(GrepText("select emp_id", true), "select emp_id");
    // Text and word go through the same folding: "emp (ID" becomes "EMP (ID", which is found in
    // "CREATE TABLE EMP (ID NUMBER)".
    EXPECT_TRUE(GrepText("CREATE TABLE Emp (id NUMBER)", false).contains(GrepText("emp (ID", false)));
}

} // namespace
