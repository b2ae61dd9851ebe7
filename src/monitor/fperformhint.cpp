/*
 * Builds a modal two-column tree from parallel lists, with one top-level row per group and the
 * child rows beneath it. The static entry creates the dialog on the stack, fills it before it is
 * shown and returns when the user closes it; nothing is reported back to the caller.
 */
#include "monitor/fperformhint.h"

#include "app/zqdialogs.h"
#include "app/zqmainframe.h"
#include "controls/zqtreeview.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

void TfrmPerformHint::ShowWindow(QWidget* AOwner, const QStringList& Names, const QList<bool>& Child,
                                 const QStringList& Values)
{
    TfrmPerformHint dialog(AOwner);
    dialog.Fill(Names, Child, Values);
    ExecDialog(&dialog);
}

TfrmPerformHint::TfrmPerformHint(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmPerformHint"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("详细信息 - SGA大小"));
    setWindowIcon(frmMain->imgMain.value(1));
    lstValues = new TzqTreeView;
    lstValues->setObjectName(QStringLiteral("lstValues"));
    lstValues->AddSection(QStringLiteral("NAME"), 240);
    lstValues->AddSection(QStringLiteral("值"), 120);
    lstValues->header()->setStretchLastSection(true);
    lstValues->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstValues, 1);
    layout->addWidget(buttons);
    resize(440, 460);
}

// A single pass in which group holds the latest top-level node: a child goes under it, and any
// other name starts a new one. The flags false, true, true, false give two top-level rows, the
// first with two children. child.value(i) yields false past the end of the flags, so a short flag
// list turns the remaining names into groups.
void TfrmPerformHint::Fill(const QStringList& names, const QList<bool>& child, const QStringList& values)
{
    lstValues->BeginUpdate();
    TzqTreeNode* group = nullptr;
    const int count = int(qMin(names.size(), values.size()));
    for (int i = 0; i < count; ++i) {
        TzqTreeNode* node = child.value(i) && group ? lstValues->AddChild(group, names[i])
                                                    : (group = lstValues->AddChild(nullptr, names[i]));
        node->SetSubItems({values[i]});
    }
    lstValues->EndUpdate();
    lstValues->expandAll();
    lstValues->scrollToTop();
}

#include "moc_fperformhint.cpp"
