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

const QString kSettingsKey = QStringLiteral("\\GUI\\IMPLIST");

QIcon MainImage(int index)
{
    return frmMain ? frmMain->imgMain.value(index) : QIcon();
}

} // namespace

TfrmImpList::TfrmImpList(TfrmImp* owner) : QDialog(owner), FOwner(owner)
{
    setObjectName(QStringLiteral("frmImpList"));
    setWindowTitle(QStringLiteral("可导入的对象一览"));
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
    connect(btnRefresh, &QAction::triggered, this, [this] { Guarded([this] { btnRefreshClick(); }); });

    const QPoint topLeft = owner->mapToGlobal(QPoint(0, 0));
    move(topLeft.x() + style()->pixelMetric(QStyle::PM_TitleBarHeight), topLeft.y());
    resize(320, 400);
    TzqRegistry reg;
    if (reg.OpenKey(kSettingsKey, true))
        resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
    Fill();
}

void TfrmImpList::Fill()
{
    lstObject->clear();
    lstObject->addItems(FOwner->Mode() == 1 ? FOwner->FScan.Users : FOwner->FScan.Tables);
}

void TfrmImpList::btnRefreshClick()
{
    FOwner->ReadData();
    Fill();
}

void TfrmImpList::ShowWindow(TfrmImp* AOwner)
{
    const int mode = AOwner->Mode();
    if (mode != 1 && mode != 2)
        return;
    TfrmImpList dialog(AOwner);
    const bool ok = ExecDialog(&dialog) == QDialog::Accepted;
    if (!(dialog.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
        TzqRegistry reg;
        if (reg.OpenKey(kSettingsKey, true)) {
            reg.WriteInteger(QStringLiteral("Width"), dialog.width());
            reg.WriteInteger(QStringLiteral("Height"), dialog.height());
        }
    }
    if (!ok)
        return;
    QStringList picked;
    for (int i = 0; i < dialog.lstObject->count(); ++i)
        if (dialog.lstObject->item(i)->isSelected())
            picked << dialog.lstObject->item(i)->text();
    AOwner->lstUser->clear();
    if (mode == 1) {
        for (const QString& user : picked)
            AOwner->lstUser->addItem(MappingLine(user, user));
        return;
    }
    AOwner->lstTable->clear();
    TDistinctList owners, tables;
    for (const QString& entry : picked) {
        owners.Add(entry.section(QLatin1Char('.'), 0, 0).trimmed());
        tables.Add(entry.section(QLatin1Char('.'), 1).trimmed());
    }
    AOwner->lstTable->addItems(tables.Items());
    for (const QString& user : owners.Items())
        AOwner->lstUser->addItem(MappingLine(user, user));
}
