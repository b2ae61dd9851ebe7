#pragma once
// The message, confirmation, input and choice dialogs of the whole program. Buttons and icon are
// chosen with the MessageBox flag values and every routine answers with a MessageBox button id,
// so that callers test IDYES the same way whichever routine they used.
//
// Every modal dialog of the program runs through ExecDialog. A test replaces what it does with
// scripted answers (tests/support/dialogresponder.h), so that no test waits on a window.

#include <QDialog>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QCheckBox;
class QComboBox;
class QFontMetrics;
class QLabel;
class QLineEdit;
class QPushButton;
struct TzqTextFormat;

// Button sets, icons and default buttons: the MessageBox flag values.
constexpr int MB_OK = 0x0000;
constexpr int MB_OKCANCEL = 0x0001;
constexpr int MB_ABORTRETRYIGNORE = 0x0002;
constexpr int MB_YESNOCANCEL = 0x0003;
constexpr int MB_YESNO = 0x0004;
constexpr int MB_RETRYCANCEL = 0x0005;
constexpr int MB_ICONERROR = 0x0010;
constexpr int MB_ICONQUESTION = 0x0020;
constexpr int MB_ICONWARNING = 0x0030;
constexpr int MB_ICONINFORMATION = 0x0040;
constexpr int MB_DEFBUTTON1 = 0x0000;
constexpr int MB_DEFBUTTON2 = 0x0100;
constexpr int MB_DEFBUTTON3 = 0x0200;
constexpr int MB_DEFBUTTON4 = 0x0300;

// The pressed button. IDCLOSE: a message dialog with check boxes closed another way.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;

// One option check box of a dialog: its caption and the caller's variable, which gives the initial
// state and receives the final one. The dialogs never own the variables.
struct TCheckItem {
    QString Caption;
    bool* Value;
};
using TCheckList = QList<TCheckItem>;

// A message box with the application title as caption.
int MsgBox(const QString& text, int flags);
// A failed input check: the page of every tab widget that holds control comes forward, the message
// shows, control takes the focus and the action ends with the silent abort.
[[noreturn]] void RefuseInput(QWidget* control, const QString& message, int flags = MB_ICONWARNING);
// The width a dialog needs to show its whole caption in the title bar.
int CaptionWidth(const QWidget* dialog);
// MsgBox of fmt with "%s" and "%d" replaced by args in turn ("%%" is a percent sign).
int MsgBoxFmt(const QString& fmt, const QVariantList& args, int flags);
// A message with one check box per entry of checks. The variables receive the final states
// whichever button was pressed; the result is the button id, or IDCLOSE.
int MsgDlgChecks(const QString& text, int flags, const TCheckList& checks);
// One value with option check boxes. True when the user pressed OK: value then holds the text and
// the variables the check states; otherwise nothing is changed. A numeric value takes at most 9
// characters of a number, any other at most 255 characters.
bool InputBoxChecks(const QString& caption, const QString& prompt, QString& value, const TCheckList& checks,
                    bool numeric);
// One choice from a drop-down list of items with item defaultIndex selected (-1: none). The index
// of the selected item when the user pressed OK, -1 otherwise.
int ChooseDialog(const QString& caption, const QString& prompt, int defaultIndex, const QStringList& items);

// The average width of the letters A-Z and a-z and the text height: the dialog units.
QSize AvgCharWidth(const QFontMetrics& metrics);

// Runs a modal dialog and returns its result. Every modal dialog of the program is shown through
// here.
int ExecDialog(QDialog* dialog);
// Replaces how ExecDialog shows a dialog (an empty runner restores the modal loop); returns the
// runner that was in place.
using TDialogRunner = std::function<int(QDialog*)>;
TDialogRunner SetDialogRunner(TDialogRunner runner);
// While one lives, no dialog is shown (the program ends and asks nobody): ExecDialog answers at
// once as the dialog's no-action choice would (Cancel, else No, Abort or the only OK; a dialog
// other than a message is cancelled). They nest.
class TAskNobody {
public:
    TAskNobody();
    ~TAskNobody();
    TAskNobody(const TAskNobody&) = delete;
    TAskNobody& operator=(const TAskNobody&) = delete;
};
// Ends every modal dialog that is up, the newest first, with its no-action choice.
void CancelModalDialogs();
// Called before every modal dialog shows: the main window takes back a status text that says a
// long task runs, which is no longer true while the dialog waits for the user.
void SetBeforeDialogHook(std::function<void()> hook);

// The file and folder dialogs: Qt's own (not the desktop's), run through ExecDialog so that tests
// answer them. The chosen folder or file; empty when the user cancelled.
QString SelectFolderDialog(QWidget* parent, const QString& caption, const QString& start);
// filter: Qt's form, entries separated by ";;" ("所有文件(*)").
QString OpenFileDialog(QWidget* parent, const QString& caption, const QString& start, const QString& filter);
// A file to write, start proposing the folder and name; an existing file is confirmed first.
QString SaveFileDialog(QWidget* parent, const QString& caption, const QString& start, const QString& filter);
// Writes text (lines joined by LF) to fileName, a file the user chose, in format (NewTextFormat of
// the option's encoding for a new file), so that it reads back as written. Text the ANSI code page
// cannot hold goes out in UTF-8 with its mark only when the user agrees (TextFileWidenQuestion, No
// by default: a GBK file rewritten in UTF-8 shows garbage in the user's other tools). UTF-8 without
// a mark gets one when the reader, asked for the option's encoding, would take its bytes for
// another encoding. format says what was written. False when the user declined, who is told that
// nothing was written; raises EzqError naming the file when it cannot be written.
bool SaveUserTextFile(const QString& fileName, const QString& text, TzqTextFormat& format);

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The message dialog of MsgBox and MsgDlgChecks. Its result is the id of the pressed button.
class TzqMessageDialog : public QDialog {
    Q_OBJECT
public:
    // closeResult: what Esc and the close button give; 0 when they do nothing.
    TzqMessageDialog(const QString& text, int flags, const TCheckList& checks, TMsgDlgType type, int closeResult,
                     QWidget* parent = nullptr);

    int Flags() const { return FFlags; }
    TMsgDlgType Type() const { return FType; }
    QString Text() const;
    // The ids of the buttons in display order, and the default one.
    QList<int> Buttons() const;
    int DefaultButton() const;
    QPushButton* Button(int id) const;
    const QList<QCheckBox*>& CheckBoxes() const { return FChecks; }

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    int FFlags;
    TMsgDlgType FType;
    int FCloseResult;
    QLabel* FMessage;
    QList<QPushButton*> FButtons;
    QList<QCheckBox*> FChecks;
};

// The dialog of InputBoxChecks (an edit) and ChooseDialog (a drop-down list), laid out in dialog
// units of its font.
class TzqInputDialog : public QDialog {
    Q_OBJECT
public:
    TzqInputDialog(const QString& caption, const QString& prompt, const QString& value, const TCheckList& checks,
                   bool numeric, QWidget* parent = nullptr);
    TzqInputDialog(const QString& caption, const QString& prompt, int defaultIndex, const QStringList& items,
                   QWidget* parent = nullptr);

    QString Prompt() const;
    QLineEdit* Edit() const { return FEdit; }     // none in a choice dialog
    QComboBox* Combo() const { return FCombo; }   // none in an input dialog
    const QList<QCheckBox*>& CheckBoxes() const { return FChecks; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* CancelButton() const { return FCancel; }

private:
    void Layout(const QString& caption, const QString& prompt, QWidget* field, const TCheckList& checks);

    QLabel* FPrompt = nullptr;
    QLineEdit* FEdit = nullptr;
    QComboBox* FCombo = nullptr;
    QList<QCheckBox*> FChecks;
    QPushButton* FOk = nullptr;
    QPushButton* FCancel = nullptr;
};
