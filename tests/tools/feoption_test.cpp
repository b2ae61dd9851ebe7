// The editor options dialog as a user meets it from the Tools menu: the sample that shows every
// change, the colour grid and the "no colour" panel, the fonts, the reserved words, and what OK
// and Cancel leave in the shared settings and in the code editors.

#include "tools/feoption.h"

#include "main/fmain.h"
#include "app/shownmain.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "app/zqprocess.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqsub.h"
#include "sqltext/zqreserved.h"
#include "support/dialogresponder.h"
#include "support/zqtest.h"
#include "tools/foption.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// The fixed-pitch families in the order of the font database. Names starting with "@" are left
// out; on Windows these are the variants for vertical text. The dialog's font list is compared
// with this one entry by entry, so both must filter and order alike.
QStringList FixedFamilies()
{
    QStringList families;
    for (const QString& f : QFontDatabase::families())
        if (!f.startsWith('@') && QFontDatabase::isFixedPitch(f))
            families << f;
    return families;
}

// The first family that is not fixed pitch, or an empty string when there is none; the caller
// asserts that it got one.
QString ProportionalFamily()
{
    for (const QString& f : QFontDatabase::families())
        if (!QFontDatabase::isFixedPitch(f))
            return f;
    return QString();
}

// Fixture for the editor options dialog, working on the main window's own property set. Run queues
// what to do in the dialog, opens it and returns its result. Because the dialog is modal, the work
// happens in a callback while ShowWindow is still running.
class EditorOptionDialog : public ShownMainWindow {
protected:
    void SetUp() override
    {
        ShownMainWindow::SetUp();
        // Needs the main window from the base class, as prop() refers to a member of it. A listed
        // font and size keep the dialog from correcting them on opening.
        prop().FontName = FixedFamilies().value(0);
        prop().FontSize = 12;
        // The words live in two places, the property set and the global list. Both start with the
        // same two words, so a test can see whether OK wrote to both and Cancel to neither.
        prop().ReserveWordList = ReservedWordList = QStringList({"ALPHA", "BETA"});
    }
    TzqMemoProp& prop() { return main->prpEditor; }

    // Opens the dialog from the Tools menu and lets act work on it; what ShowWindow gave.
    // answers: the buttons of the messages it shows, in turn.
    bool Run(const std::function<void(TfrmEditorOption&)>& act, const QList<int>& answers = {})
    {
        // The callback gets the open dialog, and act must end it with OK or Cancel, or ShowWindow
        // would not return.
        responder.AnswerWith([&](QDialog& d) {
            auto* dialog = dynamic_cast<TfrmEditorOption*>(&d);
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
        // Queued after the callback, because dialogs are served in turn: first the options dialog,
        // then the messages it brings up.
        for (int button : answers)
            responder.Answer(button);
        return TfrmEditorOption::ShowWindow(&prop());
    }
    static void Click(QWidget* w, Qt::MouseButton button, QPoint at = QPoint())
    {
        // A point of (0, 0) also counts as null in Qt, so it too means the centre of the widget.
        if (at.isNull())
            at = w->rect().center();
        QTest::mouseClick(w, button, Qt::NoModifier, at);
    }
    static void ClickCell(TfrmEditorOption& d, int cell, Qt::MouseButton button)
    {
        // The cell's rectangle is in the grid's own coordinates, which is what the click on the
        // grid expects.
        Click(d.grdColors, button, d.grdColors->CellRect(cell).center());
    }

    // One responder serves the whole test, so its numbering runs on across several calls of Run:
    // entry 0 is the first options dialog, and messages follow it.
    DialogResponder responder;
};

// Goes through the menu item and not through Run, then changes a switch, a colour and the words
// and cancels.
TEST_F(EditorOptionDialog, OpensFromTheToolsMenuOnTheSettingsAndCancelWritesNothing)
{
    QAction* item = A("actToolEditorOption");
    ASSERT_TRUE(item->isEnabled());
    EXPECT_TRUE(main->mnuTool->actions().contains(item));
    prop().TabSpaceCount = 4;
    prop().SoftTab = true;
    prop().RulerGaugeRange = 8;
    const TEditorProp before = prop();
    responder.AnswerWith([&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmEditorOption&>(d);
        EXPECT_EQ(d.windowTitle(), "编辑器选项");
        QStringList pages;
        for (int i = 0; i < dialog.pagEditor->count(); ++i)
            pages << dialog.pagEditor->tabText(i);
        EXPECT_EQ(pages, QStringList({"常规", "颜色/字体", "保留字"}));
        EXPECT_EQ(dialog.pagEditor->currentWidget(), dialog.tabGeneral);
        EXPECT_EQ(dialog.spnTabSize->value(), 4);
        EXPECT_TRUE(dialog.chkSoftTab->isChecked());
        // The ruler range is stored as a number but offered as a choice: 8 is item 1.
        EXPECT_EQ(dialog.rdoRulerRange->ItemIndex(), 1);
        EXPECT_EQ(dialog.txtReserve->toPlainText(), "ALPHA\nBETA");
        EXPECT_FALSE(dialog.txtSample->isEnabled());
        EXPECT_TRUE(dialog.btnHelp->isEnabled());
        // Changes show in the sample at once, and go nowhere else.
        dialog.chkSoftTab->click();
        EXPECT_FALSE(dialog.txtSample->Prop().SoftTab);
        dialog.lstColors->setCurrentRow(1);
        ClickCell(dialog, 9, Qt::LeftButton);
        // Colours are stored with blue in the high byte and red in the low one, so 0x0000FF is
        // red. Row 1 of the element list is the comment colour.
        EXPECT_EQ(dialog.txtSample->Prop().CommentColor, 0x0000FF);
        dialog.txtReserve->setPlainText("GAMMA");
        dialog.btnCancel->click();
    });
    item->trigger();
    // The options dialog is the one dialog shown: Cancel discards the changes without asking.
    EXPECT_EQ(responder.Count(), 1);
    EXPECT_EQ(prop().SoftTab, before.SoftTab);
    EXPECT_EQ(prop().CommentColor, before.CommentColor);
    EXPECT_EQ(prop().ReserveWordList, QStringList({"ALPHA", "BETA"}));
    EXPECT_EQ(ReservedWordList, QStringList({"ALPHA", "BETA"}));
}

TEST_F(EditorOptionDialog, GeneralPageWritesTheCaretSettingsAndKeepsTheTabSizeInRange)
{
    // One below the smallest size the dialog offers, to see it corrected on opening.
    prop().TabSpaceCount = 1;
    const TEditorProp before = prop();
    ASSERT_TRUE(Run([](TfrmEditorOption& d) {
        // Below 2 shows and becomes 2; the size is not typed, only stepped.
        EXPECT_EQ(d.spnTabSize->value(), 2);
        EXPECT_EQ(d.txtSample->Prop().TabSpaceCount, 2);
        EXPECT_TRUE(d.spnTabSize->findChild<QLineEdit*>()->isReadOnly());
        d.spnTabSize->setFocus();
        // Two steps from 2 give 6, so one step is worth 2.
        QTest::keyClick(d.spnTabSize, Qt::Key_Up);
        QTest::keyClick(d.spnTabSize, Qt::Key_Up);
        EXPECT_EQ(d.txtSample->Prop().TabSpaceCount, 6);
        // One click on each box reverses it, whatever its start value, so the check after OK needs
        // no fixed values.
        for (TzqCheckBox* box : {d.chkFreeCaret, d.chkAutoIndent, d.chkBackSpaceUnIndent, d.chkInTab, d.chkNextLine,
                                 d.chkTabIndent, d.chkSoftTab, d.chkSelMove, d.chkLeftBarVisible, d.chkRulerVisible})
            box->click();
        d.rdoRulerRange->SetItemIndex(1);
        d.btnOk->click();
    }));
    EXPECT_EQ(prop().TabSpaceCount, 6);
    EXPECT_EQ(prop().RulerGaugeRange, 8);
    // Walks the flags through pointers to members, in the order of the boxes clicked above. Each
    // must now be the opposite of the copy taken before the dialog opened.
    for (bool TEditorProp::*flag : {&TEditorProp::FreeCaret, &TEditorProp::AutoIndent, &TEditorProp::BackSpaceUnIndent,
                                    &TEditorProp::InTab, &TEditorProp::NextLine, &TEditorProp::TabIndent,
                                    &TEditorProp::SoftTab, &TEditorProp::SelMove, &TEditorProp::ShowRecNo,
                                    &TEditorProp::ShowRuler})
        EXPECT_EQ(prop().*flag, !(before.*flag));
}

TEST_F(EditorOptionDialog, FontsAreFixedPitchAndAProportionalOneBecomesTheFirstOfThem)
{
    const QStringList fixed = FixedFamilies();
    ASSERT_FALSE(fixed.isEmpty());
    const QString proportional = ProportionalFamily();
    ASSERT_FALSE(proportional.isEmpty());
    prop().FontName = proportional;
    // Not among the sizes on offer. With 12 at row 4 and 43 rows, steps of one run from 8 to 50.
    prop().FontSize = 51;
    ASSERT_TRUE(Run([&](TfrmEditorOption& d) {
        QStringList listed;
        for (int i = 0; i < d.lstFontName->count(); ++i)
            listed << d.lstFontName->item(i)->text();
        EXPECT_EQ(listed, fixed);
        // The proportional font is not in the list, so the first fixed one is selected and the
        // sample already uses it, before anything is clicked.
        EXPECT_EQ(d.lstFontName->currentItem()->text(), fixed.first());
        EXPECT_EQ(d.txtSample->Prop().FontName, fixed.first());
        EXPECT_EQ(d.lstFontSize->count(), 43);
        EXPECT_EQ(d.lstFontSize->currentItem()->text(), "8") << "a size not listed becomes 8";
        EXPECT_EQ(d.txtSample->Prop().FontSize, 8);
        EXPECT_EQ(d.txtFontSize->text(), "8");
        // Choosing a size in the list also fills the text box and redraws the sample.
        d.lstFontSize->setCurrentRow(4);
        EXPECT_EQ(d.txtFontSize->text(), "12");
        EXPECT_EQ(d.txtSample->Prop().FontSize, 12);
        d.btnOk->click();
    }));
    EXPECT_EQ(prop().FontName, fixed.first());
    EXPECT_EQ(prop().FontSize, 12);

    // A size typed beyond the list is taken; none or 0 is refused on its page.
    prop().FontSize = 7;
    ASSERT_TRUE(Run([&](TfrmEditorOption& d) {
        EXPECT_EQ(d.txtSample->Prop().FontSize, 8);
        // Moves to another page first, so that the refusal has to bring the page with the size box
        // back to the front.
        d.pagEditor->setCurrentWidget(d.tabReserve);
        d.txtFontSize->setText("0");
        // The click returns with the dialog still open, since 0 is refused. The second OK succeeds
        // with 99, which is not in the list but is a valid number.
        d.btnOk->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.pagEditor->currentWidget(), d.tabColor);
        EXPECT_EQ(QApplication::focusWidget(), d.txtFontSize);
        d.txtFontSize->setText("99");
        d.btnOk->click();
    }, {IDOK}));
    // The two options dialogs, one from each Run, and the warning, which is therefore entry 2.
    ASSERT_EQ(responder.Count(), 3);
    EXPECT_EQ(responder.Asked(2).text, "请输入大小大于1的整数。");
    EXPECT_EQ(responder.Asked(2).flags, MB_ICONWARNING);
    EXPECT_EQ(prop().FontSize, 99);
}

// On the colour page a left click sets the text colour and a right click the background. A click
// on the panel beside the grid means no colour, and the labels FG and BG show there when a colour
// has no cell. Marks have a text colour alone.
TEST_F(EditorOptionDialog, GridAndNoColourClicksSetColoursAndAMarkTakesOnlyTheLeftButton)
{
    prop().FontColor = clWindowText;
    prop().Color = clWindow;
    prop().EofMarkColor = clNone;
    prop().RetMarkColor = 0x808000;
    ASSERT_TRUE(Run([&](TfrmEditorOption& d) {
        d.pagEditor->setCurrentWidget(d.tabColor);
        EXPECT_EQ(d.lstColors->count(), 10);
        // System colours are outside the palette: both labels on the panel.
        EXPECT_EQ(d.lstColors->currentRow(), 0);
        EXPECT_FALSE(d.lblFG->isHidden());
        EXPECT_FALSE(d.lblBG->isHidden());
        ClickCell(d, 15, Qt::RightButton); // white background
        EXPECT_TRUE(d.lblBG->isHidden());
        EXPECT_EQ(d.txtSample->Prop().Color, 0xFFFFFF);
        ClickCell(d, 4, Qt::LeftButton); // navy text
        // Navy, as blue sits in the high byte.
        EXPECT_EQ(d.txtSample->Prop().FontColor, 0x800000);

        d.lstColors->setCurrentRow(2); // 常量值
        ClickCell(d, 1, Qt::LeftButton);
        // Gives the constants a yellow background, which must stay when their text colour is taken
        // away next.
        ClickCell(d, 11, Qt::RightButton);
        // ... and then no text colour after all: a click where the label "FG" stands is the panel's.
        QTest::mouseClick(d.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          d.lblFG->mapTo(&d, d.lblFG->rect().center()));
        EXPECT_FALSE(d.lblFG->isHidden());
        // The cells run from 0 to 15, so 16 means that none is the text colour.
        EXPECT_EQ(d.grdColors->ForegroundIndex(), 16);

        // 查找结果, from the keyboard: the cursor goes on from the last click (cell 11), Space is a
        // left click and Shift+Space a right one.
        d.lstColors->setCurrentRow(9);
        d.grdColors->setFocus();
        // Right and Down from cell 11 end on cell 0, so the cursor wraps at the edges of the grid.
        // Space there sets black as the text colour.
        QTest::keyClick(d.grdColors, Qt::Key_Right);
        QTest::keyClick(d.grdColors, Qt::Key_Down);
        QTest::keyClick(d.grdColors, Qt::Key_Space);
        QTest::keyClick(d.grdColors, Qt::Key_Right);
        // One cell further on, cell 1 becomes the background.
        QTest::keyClick(d.grdColors, Qt::Key_Space, Qt::ShiftModifier);

        d.lstColors->setCurrentRow(4); // EOF记号: a mark
        EXPECT_FALSE(d.grdColors->BackgroundEnabled());
        EXPECT_TRUE(d.lblBG->isHidden());
        EXPECT_FALSE(d.lblFG->isHidden()) << "no colour";
        const TEditorProp sample = d.txtSample->Prop();
        // Two right clicks, on a cell and on the panel, must do nothing while a mark is selected.
        ClickCell(d, 3, Qt::RightButton);
        Click(d.pnlColors, Qt::RightButton);
        EXPECT_EQ(d.txtSample->Prop().EofMarkColor, sample.EofMarkColor);
        // Still cell 1 from the search result selected before, as a mark has no background to show
        // in its place.
        EXPECT_EQ(d.grdColors->BackgroundIndex(), 1) << "the grid's background stays too";
        ClickCell(d, 0, Qt::LeftButton);
        EXPECT_EQ(d.txtSample->Prop().EofMarkColor, 0x000000);
        // A mark is drawn in the sample when it has a colour: black makes this one visible, and no
        // colour hides the next.
        EXPECT_TRUE(d.MarkElement(4)->Visible);

        d.lstColors->setCurrentRow(5); // 换行记号: teal, then none
        // 0x808000 from the settings is found in the palette as cell 6, so the label FG leaves the
        // panel.
        EXPECT_EQ(d.grdColors->ForegroundIndex(), 6);
        EXPECT_TRUE(d.lblFG->isHidden());
        Click(d.pnlColors, Qt::LeftButton);
        EXPECT_FALSE(d.MarkElement(5)->Visible);

        d.lstColors->setCurrentRow(1); // 注释, no colour from the keyboard
        d.pnlColors->setFocus();
        // Space on the panel acts like a left click on it.
        QTest::keyClick(d.pnlColors, Qt::Key_Space);
        EXPECT_FALSE(d.lblFG->isHidden());
        d.btnOk->click();
    }));
    EXPECT_EQ(prop().FontColor, 0x800000);
    EXPECT_EQ(prop().Color, 0xFFFFFF);
    // No text colour and a yellow background side by side: taking away one leaves the other alone.
    EXPECT_EQ(prop().StrColor, clNone);
    EXPECT_EQ(prop().StrBkColor, 0x00FFFF);
    EXPECT_EQ(prop().HitColor, 0x000000) << "cell 0: right and down from 11";
    EXPECT_EQ(prop().HitBkColor, 0x000080) << "cell 1";
    EXPECT_EQ(prop().EofMarkColor, 0x000000);
    EXPECT_EQ(prop().RetMarkColor, clNone);
    EXPECT_EQ(prop().CommentColor, clNone);
}

TEST_F(EditorOptionDialog, ReservedWordsAreTrimmedEmptyLinesDroppedAndWordsWithBlanksRefused)
{
    ASSERT_TRUE(Run([](TfrmEditorOption& d) {
        // The empty lines and the blanks around FIRST would be accepted; the blank inside TWO
        // WORDS is what makes OK refuse.
        d.txtReserve->setPlainText("\n\n  FIRST  \nTWO WORDS\n");
        d.btnOk->click();
        // After a refusal the dialog stays open with the reserved words in front and the focus in
        // them, ready for correction.
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.pagEditor->currentWidget(), d.tabReserve);
        EXPECT_EQ(QApplication::focusWidget(), d.txtReserve);
        // A tab inside a word does not count as a blank, so the last entry goes through unchanged.
        d.txtReserve->setPlainText("\n\n  FIRST  \nSECOND\n\nTHIRD\n\n\n\nTAB\tINSIDE\n\n");
        d.btnOk->click();
    }, {IDOK}));
    ASSERT_EQ(responder.Count(), 2);
    EXPECT_EQ(responder.Asked(1).text, "保留字中包含空白不能登录。(TWO WORDS)");
    EXPECT_EQ(responder.Asked(1).flags, MB_OK);
    const QStringList words = {"FIRST", "SECOND", "THIRD", "TAB\tINSIDE"};
    // The words keep the order in which they were typed; they are not sorted on OK.
    EXPECT_EQ(ReservedWordList, words);
    EXPECT_EQ(prop().ReserveWordList, words);
}

TEST_F(EditorOptionDialog, InitialValueAsksAndOnYesShowsTheBuiltInWordsSorted)
{
    QStringList builtIn;
    // Builds the expected list with the same two calls that fill and sort the built-in words.
    AddReservedWords(builtIn);
    SortReservedWords(builtIn);
    ASSERT_FALSE(Run([&](TfrmEditorOption& d) {
        // The first question is answered No and leaves the words alone; the second is answered Yes
        // and replaces them in the box.
        d.btnInitReserveword->click();
        EXPECT_EQ(d.txtReserve->toPlainText(), "ALPHA\nBETA");
        d.btnInitReserveword->click();
        EXPECT_EQ(d.txtReserve->toPlainText().split('\n'), builtIn);
        d.btnCancel->click();
    }, {IDNO, IDYES}));
    EXPECT_EQ(responder.Asked(1).text, "将保留字返回到初始值吗？");
    EXPECT_EQ(responder.Asked(1).flags, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) << "Return keeps the list";
    // Pins the number of built-in words, so adding or removing one means changing this figure too.
    EXPECT_EQ(builtIn.size(), 961);
}

TEST_F(EditorOptionDialog, CodeEditorsCreatedAfterOkTakeTheNewSettingsAndOpenOnesKeepTheirs)
{
    const QStringList fixed = FixedFamilies();
    // Two fonts are needed: SetUp chose the first, and the test switches to the second to see a
    // change.
    ASSERT_GE(fixed.size(), 2);
    auto before = std::make_unique<TzqMemo>();
    // Set up with the settings from before the dialog, and kept alive to show that OK does not
    // reach editors already open.
    ApplyControlFont(before.get());
    const TEditorProp old = before->Prop();
    ASSERT_TRUE(Run([&](TfrmEditorOption& d) {
        d.lstFontName->setCurrentRow(1);
        d.lstColors->setCurrentRow(1);
        ClickCell(d, 9, Qt::LeftButton);
        d.btnOk->click();
    }));
    auto after = std::make_unique<TzqMemo>();
    ApplyControlFont(after.get());
    EXPECT_EQ(after->Prop().FontName, fixed[1]);
    EXPECT_EQ(after->Prop().CommentColor, 0x0000FF);
    // The highlighter must follow the setting as well. The red stored as 0x0000FF is QColor(0xFF,
    // 0, 0), where red comes first.
    EXPECT_EQ(after->Fountain()->color(TFountainParser::stComment), QColor(0xFF, 0, 0));
    EXPECT_EQ(before->Prop().FontName, old.FontName);
    EXPECT_EQ(before->Prop().CommentColor, old.CommentColor);
    EXPECT_NE(before->Fountain()->color(TFountainParser::stComment), QColor(0xFF, 0, 0));
}

// Runs without the fixture and queues no answer, so the call has to return before it opens a
// dialog.
TEST(EditorOption, NoPropertySetGivesFalseWithoutADialog)
{
    EXPECT_FALSE(TfrmEditorOption::ShowWindow(nullptr));
}

TEST_F(EditorOptionDialog, HelpAndF1OpenTheDialogsPage)
{
    SetHelpFolder(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../help/"));
    QStringList opened;
    // The opener is replaced by one that notes the page and reports success, so no browser starts.
    // The previous one is kept to be put back.
    const TShellOpener previous = SetShellOpener([&](const QUrl& url) {
        opened << url.fileName() + "#" + url.fragment();
        return true;
    });
    Run([](TfrmEditorOption& d) {
        d.btnHelp->click();
        d.activateWindow();
        // A key press reaches the dialog's help handling as a user's would once the dialog is the
        // active window, so the test waits for that.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &d; }, zqtest::kWaitMs));
        d.pagEditor->setCurrentWidget(d.tabReserve);
        d.txtReserve->setFocus();
        // Pressed in the words box on the last page, yet it must open the same help page as the
        // button.
        QTest::keyClick(d.txtReserve, Qt::Key_F1);
        d.btnCancel->click();
    });
    // Opener and help folder are shared by the whole program, so both are reset before the result
    // is checked.
    SetShellOpener(previous);
    SetHelpFolder(QString());
    EXPECT_EQ(opened, QStringList({"index.html#editoroption", "index.html#editoroption"}));
}

} // namespace
