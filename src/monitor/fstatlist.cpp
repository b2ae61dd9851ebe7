/*
 * Shows a list of captions with check boxes and gives back which ones were ticked. The static
 * ShowWindow builds the dialog, fills its list, runs it and copies the check states out; deleting
 * anything is left to the caller.
 */
#include "monitor/fstatlist.h"

#include "app/zqdialogs.h"
#include "app/zqmainframe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmStatList::TfrmStatList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStatList"));
    setWindowTitle(QStringLiteral("删除系统统计历史记录"));
    setWindowIcon(frmMain->imgMain.value(86));
    lstLog = new QListWidget;
    lstLog->setObjectName(QStringLiteral("lstLog"));
    auto* note = new QLabel(QStringLiteral("选择想要删除的历史记录，按下删除按钮。"));
    auto* btnDelete = new QPushButton(QStringLiteral("删除(&D)"));
    auto* btnClose = new QPushButton(QStringLiteral("关闭(&X)"));
    connect(btnDelete, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstLog, 1);
    layout->addWidget(note);
    layout->addLayout(buttons);
    resize(320, 360);
}

// The result matches the captions by position: with three captions and only the second ticked,
// marked becomes false, true, false. Unticked lines get an entry too, so both lists have the same
// length. On a cancel marked keeps what the caller had in it, because it is cleared only after the
// dialog was accepted.
bool TfrmStatList::ShowWindow(QWidget* parent, const QStringList& captions, QList<bool>& marked)
{
    TfrmStatList dialog(parent);
    for (const QString& caption : captions) {
        auto* item = new QListWidgetItem(caption, dialog.lstLog);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    if (ExecDialog(&dialog) != QDialog::Accepted)
        return false;
    marked.clear();
    for (int i = 0; i < dialog.lstLog->count(); ++i)
        marked << (dialog.lstLog->item(i)->checkState() == Qt::Checked);
    return true;
}

#include "moc_fstatlist.cpp"
