#pragma once
// Scripted answers for the program's modal dialogs. While a DialogResponder lives, every dialog
// that ExecDialog would show takes the next queued answer instead of waiting for a user, and the
// responder keeps what each dialog asked:
//
//     DialogResponder r;
//     r.Answer(IDYES);
//     ... code that asks ...
//     EXPECT_EQ(r.Asked(0).text, "删除此表吗？");
//
// A dialog with no answer left fails the test and closes as if the user pressed Esc; answers left
// over when the responder ends fail the test too. Outside a responder every dialog fails the test
// (InstallDialogGuard, run by the test main).

#include <QDialog>
#include <QList>
#include <QStringList>
#include <deque>
#include <functional>

// What a dialog showed when it was asked.
struct AskedDialog {
    QString caption;
    QString text;               // the message, or the prompt of an input or choice dialog
    int flags = 0;              // the MB_ flags of a message dialog
    QList<int> buttons;         // the button ids of a message dialog, in display order
    int defaultButton = 0;      // the id of its default button
    QStringList checks;         // the captions of the option check boxes
    QList<bool> checked;        // their states when the dialog opened
    QString value;              // the preset text of an input dialog
    QStringList items;          // the list of a choice dialog
    int itemIndex = -1;         // its preselected item
};

class DialogResponder {
public:
    DialogResponder();
    ~DialogResponder();
    DialogResponder(const DialogResponder&) = delete;
    DialogResponder& operator=(const DialogResponder&) = delete;

    // Presses the button with that id: a message dialog's button, or IDOK / IDCANCEL of an input
    // or choice dialog. checks, when given, sets the option check boxes first (one per box).
    DialogResponder& Answer(int button, QList<bool> checks = {});
    // Types text into an input dialog's edit (as keys, so the edit's limits apply) and presses OK.
    DialogResponder& AnswerText(const QString& text, QList<bool> checks = {});
    // Selects item index of a choice dialog and presses OK.
    DialogResponder& AnswerChoice(int index);
    // Any other dialog: act on it (it is shown, not modal) and close it; its result is returned.
    DialogResponder& AnswerWith(std::function<void(QDialog&)> act);

    // Runs each dialog in its own modal event loop and answers from inside it, as a user meets it:
    // whatever was waiting (focus changes, closes, deferred deletes) happens while it is up.
    DialogResponder& Modal();

    int Count() const { return int(asked_.size()); }
    const AskedDialog& Asked(int i) const;

private:
    int Run(QDialog* dialog);
    void Respond(QDialog& dialog);

    std::function<int(QDialog*)> previous_;
    std::deque<std::function<void(QDialog&)>> answers_;
    QList<AskedDialog> asked_;
    bool modal_ = false;
};

// Makes any dialog shown outside a DialogResponder fail the running test instead of waiting.
void InstallDialogGuard();
