/*
 * Stands in for the user at the program's dialogs by installing its own dialog runner. The Answer
 * functions only queue closures, so they must run before the code that opens the dialog. When a
 * dialog reaches the runner, its contents are recorded, the front closure is taken off the queue
 * and acts on it, and its result goes back to the asking code. A missing or unfitting answer is
 * reported as a test failure and the dialog is closed, so the asking code is not left waiting.
 */
#include "support/dialogresponder.h"

#include "app/zqdialogs.h"
#include "support/zqtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// For a dialog of neither known kind the text stays empty, so a failure message then names only
// the title.
std::string describe(const QDialog& dialog)
{
    QString text;
    if (auto* m = qobject_cast<const TzqMessageDialog*>(&dialog))
        text = m->Text();
    else if (auto* in = qobject_cast<const TzqInputDialog*>(&dialog))
        text = in->Prompt();
    return QStringLiteral("\"%1\": %2").arg(dialog.windowTitle(), text).toStdString();
}

// Copies plain values, never widgets, so a test can read the record after the dialog is gone.
AskedDialog record(const QDialog& dialog)
{
    AskedDialog a;
    a.caption = dialog.windowTitle();
    QList<QCheckBox*> boxes;
    if (auto* m = qobject_cast<const TzqMessageDialog*>(&dialog)) {
        a.text = m->Text();
        a.flags = m->Flags();
        a.buttons = m->Buttons();
        a.defaultButton = m->DefaultButton();
        boxes = m->CheckBoxes();
    } else if (auto* in = qobject_cast<const TzqInputDialog*>(&dialog)) {
        a.text = in->Prompt();
        if (in->Edit())
            a.value = in->Edit()->text();
        if (QComboBox* combo = in->Combo()) {
            for (int i = 0; i < combo->count(); ++i)
                a.items << combo->itemText(i);
            a.itemIndex = combo->currentIndex();
        }
        boxes = in->CheckBoxes();
    }
    for (QCheckBox* box : boxes) {
        a.checks << box->text();
        a.checked << box->isChecked();
    }
    return a;
}

// Closes a dialog the way Esc does, or by force when Esc would not close it.
void close(QDialog& dialog)
{
    dialog.reject();
    if (dialog.isVisible())
        dialog.done(0);
}

// An empty list leaves the boxes as the dialog set them. A wrong count changes none of them, but
// the caller still presses its button.
void setChecks(const QList<QCheckBox*>& boxes, const QList<bool>& checks)
{
    if (checks.isEmpty())
        return;
    if (checks.size() != boxes.size()) {
        ADD_FAILURE() << "the answer sets " << checks.size() << " check boxes, the dialog has " << boxes.size();
        return;
    }
    // Clicks only the boxes that differ, so the dialog's click handlers run: with boxes on, off
    // and checks true, true, just the second is clicked.
    for (qsizetype i = 0; i < boxes.size(); ++i)
        if (boxes[i]->isChecked() != checks[i])
            boxes[i]->click();
}

// A disabled button ignores the mouse, so the dialog stays open and Respond reports it.
void press(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// A scripted answer that does not fit the dialog: the test fails and the dialog closes as by Esc.
void fail(QDialog& dialog, const std::string& why)
{
    ADD_FAILURE() << why << " (dialog " << describe(dialog) << ")";
    close(dialog);
}

} // namespace

DialogResponder::DialogResponder()
{
    // The runner holds this object's address, so the destructor must take it out again. Responders
    // that overlap must end in reverse order.
    previous_ = SetDialogRunner([this](QDialog* dialog) { return Run(dialog); });
}

DialogResponder::~DialogResponder()
{
    SetDialogRunner(previous_);
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " scripted dialog answer(s) were never asked for";
}

int DialogResponder::Run(QDialog* dialog)
{
    // Recorded before the answer runs, so a dialog opened by that answer gets the higher index.
    asked_ << record(*dialog);
    if (modal_) {
        // The answer comes once the dialog has taken the focus and stood a moment, as a user's does:
        // the platform activates it with an event of its own, late on a loaded machine.
        QTimer::singleShot(0, dialog, [this, dialog] {
            // The waits below run the event loop, in which the dialog may be destroyed.
            const QPointer<QDialog> alive(dialog);
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog, zqtest::kWaitMs)) << "the dialog never took the focus: " << describe(*dialog);
            QTest::qWait(10);
            if (alive)
                Respond(*dialog);
        });
        return dialog->exec();
    }
    dialog->show();
    Respond(*dialog);
    return dialog->result();
}

void DialogResponder::Respond(QDialog& dialog)
{
    if (answers_.empty()) {
        ADD_FAILURE() << "a dialog had no scripted answer: " << describe(dialog);
        close(dialog);
        return;
    }
    // Taken off the queue before it runs, because it may open another dialog and re-enter here:
    // with A and B queued, a dialog opened by A gets B.
    const auto answer = std::move(answers_.front());
    answers_.pop_front();
    // An answer may free the dialog, by freeing the window it stands over.
    const QPointer<QDialog> alive(&dialog);
    answer(dialog);
    if (alive && dialog.isVisible()) {
        ADD_FAILURE() << "the answer left the dialog open: " << describe(dialog);
        close(dialog);
    }
}

DialogResponder& DialogResponder::Modal()
{
    // Holds for every later dialog of this responder; there is no way back.
    modal_ = true;
    return *this;
}

DialogResponder& DialogResponder::Answer(int button, QList<bool> checks)
{
    answers_.push_back([button, checks](QDialog& dialog) {
        if (auto* m = qobject_cast<TzqMessageDialog*>(&dialog)) {
            setChecks(m->CheckBoxes(), checks);
            if (QPushButton* b = m->Button(button))
                press(b);
            else
                fail(dialog, "no button " + std::to_string(button));
        } else if (auto* in = qobject_cast<TzqInputDialog*>(&dialog)) {
            setChecks(in->CheckBoxes(), checks);
            if (button == IDOK)
                press(in->OkButton());
            else if (button == IDCANCEL)
                press(in->CancelButton());
            else
                fail(dialog, "an input or choice dialog has only IDOK and IDCANCEL, not " + std::to_string(button));
        } else {
            fail(dialog, "Answer(button) fits only the message, input and choice dialogs");
        }
    });
    return *this;
}

DialogResponder& DialogResponder::AnswerText(const QString& text, QList<bool> checks)
{
    answers_.push_back([text, checks](QDialog& dialog) {
        auto* in = qobject_cast<TzqInputDialog*>(&dialog);
        if (!in || !in->Edit()) {
            fail(dialog, "AnswerText needs an input dialog");
            return;
        }
        // Without this the typed keys would add to the preset text.
        in->Edit()->clear();
        QTest::keyClicks(in->Edit(), text);
        setChecks(in->CheckBoxes(), checks);
        press(in->OkButton());
    });
    return *this;
}

DialogResponder& DialogResponder::AnswerChoice(int index)
{
    answers_.push_back([index](QDialog& dialog) {
        auto* in = qobject_cast<TzqInputDialog*>(&dialog);
        if (!in || !in->Combo()) {
            fail(dialog, "AnswerChoice needs a choice dialog");
            return;
        }
        // With three items, 0 to 2 pass; -1 and 3 fail the test.
        if (index < 0 || index >= in->Combo()->count()) {
            fail(dialog, "no item " + std::to_string(index) + " in the choice list");
            return;
        }
        in->Combo()->setCurrentIndex(index);
        press(in->OkButton());
    });
    return *this;
}

DialogResponder& DialogResponder::AnswerWith(std::function<void(QDialog&)> act)
{
    answers_.push_back(std::move(act));
    return *this;
}

const AskedDialog& DialogResponder::Asked(int i) const
{
    // A reference is returned, so the fallback must outlive the call. A reference to a real record
    // may go stale once another dialog is recorded.
    static const AskedDialog none;
    if (i < 0 || i >= asked_.size()) {
        ADD_FAILURE() << "dialog " << i << " was not asked; " << asked_.size() << " were";
        return none;
    }
    return asked_[i];
}

void InstallDialogGuard()
{
    // Captures nothing, so it can stay installed for the whole run; a responder saves it and puts
    // it back at its end.
    SetDialogRunner([](QDialog* dialog) {
        ADD_FAILURE() << "a dialog was shown outside a DialogResponder: " << describe(*dialog);
        close(*dialog);
        return dialog->result();
    });
}
