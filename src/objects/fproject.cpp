/*
 * Lets the user tick database users in a modal dialog and keeps the ticked names in the registry.
 * ShowWindow does the whole round: it reads the stored names, fills the list from the session,
 * runs the dialog and writes the new choice. OK goes through btnOkClick, which accepts only with
 * at least one tick, so an accepted dialog never stores an empty choice.
 */
#include "objects/fproject.h"

#include "app/zqhhelp.h"
#include "app/zqdialogs.h"
#include "core/zqreg.h"
#include "app/zqsession.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmProject::TfrmProject(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProject"));
    SetHelpContext(this, 21300);
    setWindowTitle(QStringLiteral("显示用户设置"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowStaysOnTopHint);

    chkUserList = new QListWidget(this);
    chkUserList->setObjectName(QStringLiteral("chkUserList"));
    auto* buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOk->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("显示用户"), this));
    layout->addWidget(chkUserList, 1);
    layout->addWidget(buttons);
    resize(280, 360);
}

bool TfrmProject::ShowWindow(TzqSession* AOwner)
{
    const QString key =
        kRegRoot + QStringLiteral("\\OBJECTTREE\\") + RegKeyName(AOwner->dbsMain.Params().Values(QStringLiteral("Database")));
    QStringList chosen;
    {
        // The inner block ends the use of this registry object before the users are queried and
        // the dialog waits for input.
        TzqRegistry reg;
        if (reg.OpenKey(key, false))
            chosen = reg.GetString(QStringLiteral("Schema"), QString()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    QStringList users;
    AOwner->GetUser(users, true);

    TfrmProject dialog(AOwner->DialogParent());
    for (const QString& user : users) {
        auto* item = new QListWidgetItem(user, dialog.chkUserList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(chosen.contains(user, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
    }
    if (ExecDialog(&dialog) != QDialog::Accepted)
        return false;

    // Each name is ended by CR LF, the separator used for reading above, where SkipEmptyParts
    // drops the empty piece after the last one. A stored name that is no longer among the users
    // disappears with this write.
    QString schema;
    for (int i = 0; i < dialog.chkUserList->count(); ++i)
        if (dialog.chkUserList->item(i)->checkState() == Qt::Checked)
            schema += dialog.chkUserList->item(i)->text() + QStringLiteral("\r\n");
    TzqRegistry reg;
    if (reg.OpenKey(key, true))
        reg.WriteString(QStringLiteral("Schema"), schema);
    return true;
}

// The first tick found is enough; without one the dialog stays open and the list gets the focus.
void TfrmProject::btnOkClick()
{
    for (int i = 0; i < chkUserList->count(); ++i) {
        if (chkUserList->item(i)->checkState() == Qt::Checked) {
            accept();
            return;
        }
    }
    MsgBox(QStringLiteral("请至少选择一个所属用户。"), MB_ICONWARNING);
    chkUserList->setFocus();
}

#include "moc_fproject.cpp"
