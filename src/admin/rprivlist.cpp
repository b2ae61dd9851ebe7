/*
 * Shows what one user or role has been granted and collects changes to it. Fill puts the names
 * into the two check lists, and LoadGrants ticks them for a grantee, so Fill has to come first.
 * Ticks stay in memory: Lines sets the current marks beside the saved ones and leaves the
 * statements to the caller. Object privileges work differently, as RevokeSelected runs its SQL at
 * once and reads the list again. FObjPrivs and lstObj are tied together by index alone.
 */
#include "admin/rprivlist.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqdispatch.h"
#include "app/zqsession.h"
#include "controls/zqchklst.h"
#include "core/zqoption.h"
#include "frames/zqobjform.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Lines in red: the admin option in the check lists, the grant option in the object list.
const QColor kOptionColor(Qt::red);

// Adding the list to the layout makes the group box its parent, so the box owns it from then on,
// whatever parent it was created with.
QWidget* Panel(const QString& title, QWidget* list, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(list);
    return box;
}

// The Delete key of the object list.
class TDeleteKey : public QObject {
public:
    // The list is the parent and deletes the filter with itself, which is why the constructor
    // below keeps no pointer to it.
    TDeleteKey(QWidget* list, QAction* action) : QObject(list), FAction(action) { list->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Delete)
            return false;
        // A disabled QAction ignores trigger, so disabling popRevoke stops the key as well as the
        // menu entry. The key press is consumed in both cases and never reaches the list.
        FAction->trigger();
        return true;
    }

private:
    QAction* FAction;
};

} // namespace

TfraPrivList::TfraPrivList(TzqObjForm* form, const QString& sysTitle, const QString& askRevoke, QWidget* parent)
    : QWidget(parent), FForm(form), FAskRevoke(askRevoke)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto newList = [this](const char* name) {
        auto* list = new TzqCheckListBox(this);
        list->setObjectName(QLatin1String(name));
        list->setUniformItemSizes(true);
        list->SetOwnerDraw(true);
        connect(list, &TzqCheckListBox::OnClickCheckL, this, [this] { emit Changed(); });
        connect(list, &TzqCheckListBox::OnClickCheckR, this, [this] { emit Changed(); });
        connect(list, &TzqCheckListBox::OnDrawItem, this,
                [list](int index, QPainter* painter, const QRect& rect, QStyle::State) {
                    painter->save();
                    // The pen is changed between save and restore, so the red of one line does not
                    // carry over to the next.
                    if (list->CheckedR(index))
                        painter->setPen(kOptionColor);
                    painter->drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                                      list->item(index)->text());
                    painter->restore();
                });
        return list;
    };
    chkRole = newList("chkRole");
    chkSys = newList("chkSys");
    lstObj = new QListWidget(this);
    lstObj->setObjectName(QStringLiteral("lstObj"));
    lstObj->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstObj->setUniformItemSizes(true);
    // The context menu is built from the list's own actions, so popRevoke serves both the menu and
    // the Delete key.
    lstObj->setContextMenuPolicy(Qt::ActionsContextMenu);
    popRevoke = new QAction(QStringLiteral("取消(&R)"), lstObj);
    popRevoke->setObjectName(QStringLiteral("popRevoke"));
    lstObj->addAction(popRevoke);
    new TDeleteKey(lstObj, popRevoke);
    // A role's line opens its editor.
    connect(chkRole, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        OpenObject(FForm->OwnerForm(), 68, QString(), item->text(), zqOption.OpenMode, false, 0);
    });
    layout->addWidget(Panel(QStringLiteral("角色 / Admin Option"), chkRole, this), 1);
    layout->addWidget(Panel(sysTitle, chkSys, this), 1);
    layout->addWidget(Panel(QStringLiteral("对象权限"), lstObj, this), 1);

    // The SQL of the five queries is set once; later calls only open them with another grantee.
    // The object privileges alone need SQL that depends on the server version.
    qryRole = form->CreateQuery();
    qryRole->SetSQL(QLatin1String(kRoleListSQL));
    qrySys = form->CreateQuery();
    qrySys->SetSQL(QLatin1String(kSysPrivListSQL));
    qryUserRole = form->CreateQuery();
    qryUserRole->SetSQL(QLatin1String(kGranteeRoleSQL));
    qryUserSys = form->CreateQuery();
    qryUserSys->SetSQL(QLatin1String(kGranteeSysSQL));
    qryUserObj = form->CreateQuery();
    qryUserObj->SetSQL(GranteeObjSQL(form->OwnerForm()->DBVer));
}

void TfraPrivList::Fill(bool forRole)
{
    // addItems appends, so a second call would show each name twice.
    chkRole->addItems(TzqObjForm::ReadColumn(qryRole, {}));
    QStringList privileges = TzqObjForm::ReadColumn(qrySys, {});
    if (forRole)
        privileges.removeIf([](const QString& name) { return name == u"SYSDBA" || name == u"SYSOPER"; });
    chkSys->addItems(privileges);
}

void TfraPrivList::LoadGrants(const QString& grantee)
{
    // One loop can serve both lists because both queries return the name in field 0 and the admin
    // option in field 1.
    for (auto [list, query] : {std::pair{chkRole, qryUserRole}, std::pair{chkSys, qryUserSys}}) {
        // Maps a name to its row, so a grant costs one lookup instead of a search through the
        // whole list.
        QHash<QString, int> rows;
        rows.reserve(list->count());
        for (int i = 0; i < list->count(); ++i) {
            // The query returns only what is granted, so marks left from an earlier grantee would
            // stay if they were not cleared here.
            list->SetCheckedL(i, false);
            list->SetCheckedR(i, false);
            rows.insert(list->item(i)->text(), i);
        }
        TzqObjForm::OpenQuery(query, {grantee});
        TQueryCloser closer{query};
        for (; !query->Eof(); query->Next()) {
            const auto found = rows.constFind(query->Fields(0)->AsString());
            if (found == rows.cend())
                continue;
            list->SetCheckedL(*found, true);
            // A grant with the option NO gets the left mark only; with YES it gets both.
            list->SetCheckedR(*found, query->Fields(1)->AsString() == u"YES");
        }
    }
}

void TfraPrivList::MarkBoth(TzqCheckListBox* list, const QString& name)
{
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return;
    const int row = list->row(found.first());
    list->SetCheckedL(row, true);
    list->SetCheckedR(row, true);
}

void TfraPrivList::LoadObjectPrivileges(const QString& grantee)
{
    // FObjPrivs and texts are filled in the same loop, so line i of lstObj belongs to
    // FObjPrivs[i]. Sorting or filtering either one alone would make RevokeSelected act on the
    // wrong privilege.
    FObjPrivs.clear();
    QStringList texts;
    {
        TzqObjForm::OpenQuery(qryUserObj, {grantee});
        TQueryCloser closer{qryUserObj};
        for (; !qryUserObj->Eof(); qryUserObj->Next()) {
            TObjPrivilege priv{qryUserObj->Fields(0)->AsString(), qryUserObj->Fields(1)->AsString(),
                               qryUserObj->Fields(2)->AsString().trimmed(), qryUserObj->Fields(3)->AsString() == u"YES",
                               !qryUserObj->Fields(4)->AsString().isEmpty()};
            // The text has to be made before the next line moves priv away.
            texts << ObjPrivilegeText(priv);
            FObjPrivs.push_back(std::move(priv));
        }
    }
    // Painting is held back while the lines are replaced and coloured, so the list is drawn once.
    lstObj->setUpdatesEnabled(false);
    lstObj->clear();
    lstObj->addItems(texts);
    for (int i = 0; i < int(FObjPrivs.size()); ++i)
        if (FObjPrivs[i].Grantable)
            lstObj->item(i)->setForeground(kOptionColor);
    lstObj->setUpdatesEnabled(true);
}

void TfraPrivList::Save()
{
    chkRole->Save();
    chkSys->Save();
}

bool TfraPrivList::IsChanged() const
{
    return chkRole->IsChanged() || chkSys->IsChanged();
}

// Returns unmarked lines as well, since a line that is unmarked now but was saved as marked stands
// for a revoke. The reverse, marked now and not when saved, is a new grant.
QVector<TGrantLine> TfraPrivList::Lines(const TzqCheckListBox* list) const
{
    QVector<TGrantLine> lines;
    lines.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        lines << TGrantLine{list->item(i)->text(), list->CheckedL(i), list->CheckedR(i),
                            list->SaveStateL(i) == Qt::Checked, list->SaveStateR(i) == Qt::Checked};
    return lines;
}

// Looks at the current left mark, not the saved one, and answers false for a name the list does
// not have.
bool TfraPrivList::Granted(const TzqCheckListBox* list, const QString& name) const
{
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    return !found.isEmpty() && list->CheckedL(list->row(found.first()));
}

void TfraPrivList::RevokeSelected(const QString& grantee)
{
    if (lstObj->selectedItems().isEmpty())
        return;
    bool cascade = false;
    bool force = false;
    if (MsgDlgChecks(FAskRevoke, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2,
                     {{QStringLiteral("CASCADE CONSTRAINTS 选项"), &cascade}, {QStringLiteral("FORCE 选项"), &force}}) !=
        IDYES)
        return;
    // Each REVOKE takes effect by itself. If the second of three fails, the first is already gone
    // and the third is not tried, so the list is read again before the error goes on.
    try {
        for (int i = 0; i < lstObj->count(); ++i) {
            if (!lstObj->item(i)->isSelected())
                continue;
            const TObjPrivilege& priv = FObjPrivs[i];
            const QString sql = RevokeObjPrivilegeSQL(priv, grantee, cascade, force);
            // The SQL builder answers with an empty string for a privilege it does not know;
            // raising an error keeps an empty statement from being run.
            if (sql.isEmpty())
                throw EzqError(QStringLiteral("无法取消未知的权限：") + priv.Privilege);
            FForm->OwnerForm()->ExecuteSQL(sql);
        }
    } catch (...) {
        LoadObjectPrivileges(grantee);
        throw;
    }
    MsgBox(QStringLiteral("权限已经被取消。"), MB_ICONINFORMATION);
    LoadObjectPrivileges(grantee);
}

#include "moc_rprivlist.cpp"
