/*
 * Shows a modal list of names and hands the selected ones to an import window. Run drives it: Fill
 * asks the subclass for Names, the dialog runs, and after acceptance the selected texts go to the
 * owner's ApplyPick. A refresh calls the subclass's Reload, which makes the window read its dump
 * again, and then refills the list.
 */
#include "datamove/fimplist.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqmainframe.h"
#include "controls/zqtoolbar.h"
#include "core/zqreg.h"
#include "datamove/fimp.h"

#include <QListWidget>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QIcon MainImage(int index)
{
    return frmMain ? frmMain->imgMain.value(index) : QIcon();
}

} // namespace

TzqDumpPicker::TzqDumpPicker(TzqImportForm* owner, const char* name, const QString& caption, const QString& settingsKey)
    : QDialog(owner), FOwner(owner), FSettingsKey(settingsKey)
{
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    setWindowIcon(owner->windowIcon());
    setWindowFlag(Qt::WindowStaysOnTopHint);
    btnSelect = NewWindowAction(this, "btnSelect", QStringLiteral("选择(&S)"), MainImage(15), QString(), TActionKeys::Mnemonic);
    btnRefresh = NewWindowAction(this, "btnRefresh", QStringLiteral("最新(&R)"), MainImage(16), QString(), TActionKeys::Mnemonic);
    btnExit = NewWindowAction(this, "btnExit", QStringLiteral("退出(&X)"), MainImage(42), QString(), TActionKeys::Mnemonic);
    tolCmd = NewCommandBar(this, {btnSelect, btnRefresh, btnExit});
    SetButtonMinimumWidth(tolCmd, 78);
    lstObject = new QListWidget(this);
    lstObject->setObjectName(QStringLiteral("lstObject"));
    lstObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(tolCmd);
    layout->addWidget(lstObject, 1);
    connect(btnSelect, &QAction::triggered, this, &QDialog::accept);
    connect(lstObject, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(btnExit, &QAction::triggered, this, &QDialog::reject);
    // Reload may throw, and an exception must not leave a Qt slot, hence Guarded.
    connect(btnRefresh, &QAction::triggered, this, [this] { Guarded([this] { btnRefreshClick(); }); });

    const QPoint topLeft = owner->mapToGlobal(QPoint(0, 0));
    move(topLeft.x() + style()->pixelMetric(QStyle::PM_TitleBarHeight), topLeft.y());
    resize(320, 400);
    TzqRegistry reg;
    // width() and height() are the 320 by 400 just set, the fallback while no size is saved.
    if (reg.OpenKey(FSettingsKey, true))
        resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
}

void TzqDumpPicker::Fill()
{
    lstObject->clear();
    lstObject->addItems(Names());
}

void TzqDumpPicker::btnRefreshClick()
{
    if (Reload())
        Fill();
}

void TzqDumpPicker::Run()
{
    // Mode 0, the whole database, has no names to pick, so no dialog appears.
    const int mode = FOwner->Mode();
    if (mode != 1 && mode != 2)
        return;
    Fill();
    const bool ok = ExecDialog(this) == QDialog::Accepted;
    // A maximized or minimized size is not written, which keeps the last normal one. Cancelling
    // saves the size too.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
        TzqRegistry reg;
        if (reg.OpenKey(FSettingsKey, true)) {
            reg.WriteInteger(QStringLiteral("Width"), width());
            reg.WriteInteger(QStringLiteral("Height"), height());
        }
    }
    if (!ok)
        return;
    QStringList picked;
    // Walking the rows gives the pick in list order, not in the order of the clicks.
    for (int i = 0; i < lstObject->count(); ++i)
        if (lstObject->item(i)->isSelected())
            picked << lstObject->item(i)->text();
    FOwner->ApplyPick(picked);
}

TfrmImpList::TfrmImpList(TfrmImp* owner)
    : TzqDumpPicker(owner, "frmImpList", QStringLiteral("可导入的对象一览"), QStringLiteral("\\GUI\\IMPLIST")), FImp(owner)
{
}

QStringList TfrmImpList::Names() const
{
    return FImp->Mode() == 1 ? FImp->FScan.Users : FImp->FScan.Tables;
}

// Returns true after an interrupted scan as well, so the part it found is shown.
bool TfrmImpList::Reload()
{
    FImp->ReadData();
    return true;
}

void TfrmImpList::ShowWindow(TfrmImp* AOwner)
{
    TfrmImpList dialog(AOwner);
    dialog.Run();
}

#include "moc_fimplist.cpp"
