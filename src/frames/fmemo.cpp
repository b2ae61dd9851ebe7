/*
 * Edits one string in a modal dialog. ShowWindow builds the dialog, places it, fills the editor
 * and blocks in ExecDialog; the button handlers end that wait with 1 or 2, and the result alone
 * decides whether the caller's string is replaced. The dialog lives only for that one call, so
 * what carries over to the next is the placement stored under kCommentKey.
 */
#include "frames/fmemo.h"

#include "app/zqmainframe.h"
#include "app/zqdialogs.h"
#include "app/zqplacement.h"
#include "controls/zqmemo.h"
#include "core/zqreg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {
const QString kCommentKey = kRegRoot + QStringLiteral("\\GUI\\COMMENT");
}

// The stretch before the buttons pushes them to the right; a second one after them balances it and
// centres the row. ok and cancel are set here for the caller to connect, and dialog is their
// parent and deletes them.
void AddButtonRow(QDialog* dialog, QVBoxLayout* layout, const QString& okText, QPushButton*& ok,
                  QPushButton*& cancel, bool centred)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok = new QPushButton(okText, dialog);
    cancel = new QPushButton(QStringLiteral("取消"), dialog);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    if (centred)
        buttons->addStretch();
    layout->addLayout(buttons);
}

TfrmMemo::TfrmMemo(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("字符串的编辑"));
    if (frmMain && frmMain->imgMain.size() > 93)
        setWindowIcon(frmMain->imgMain.value(93));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 0);
    txtComment = new TzqMemo(this);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    txtComment->setWrapMode(QsciScintilla::WrapNone);
    layout->addWidget(txtComment, 1);
    AddButtonRow(this, layout, QStringLiteral("OK"), btnOk, btnCancel, true);
    connect(btnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    resize(392, 266);
}

void TfrmMemo::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The caret at the end of the text.
    int line = 0, index = 0;
    txtComment->lineIndexFromPosition(txtComment->length(), &line, &index);
    txtComment->setCursorPosition(line, index);
    txtComment->setFocus();
}

void TfrmMemo::LoadSettings()
{
    LoadPlacement(this, kCommentKey, ppPosition | ppSize);
}

void TfrmMemo::SaveSettings()
{
    SavePlacement(this, kCommentKey, ppPosition | ppSize);
}

int TfrmMemo::ShowWindow(QString& AComment)
{
    std::unique_ptr<TfrmMemo> dlg(new TfrmMemo(frmMain));
    // Centring comes before LoadSettings, so that a stored position can replace it.
    if (frmMain) {
        const QRect r = frmMain->geometry();
        dlg->move(r.center() - QPoint(dlg->width() / 2, dlg->height() / 2));
    }
    dlg->LoadSettings();
    ApplyControlFont(dlg->txtComment);
    dlg->txtComment->setText(AComment);
    const int result = ExecDialog(dlg.get());
    // Only 1 copies the text back. Cancel gives 2 and closing the window gives 0, and both leave
    // AComment untouched, though the placement is saved in each case.
    if (result == 1)
        AComment = dlg->txtComment->text();
    dlg->SaveSettings();
    return result;
}

#include "moc_fmemo.cpp"
