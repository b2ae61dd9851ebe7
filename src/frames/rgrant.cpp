/*
 * Shows the users and roles that hold privileges on one object as a grid, lets the marks be edited
 * through check boxes, and turns the result into statement text. ShowData builds the columns on
 * its first call and loads the grantees and their marks; chkGrantClick changes marks in the list
 * alone, and GetSource passes them on to AppendGrantStatements. With k privileges each row carries
 * 2k sub-items: the first k are the marks on display, the other k the marks as loaded. Comparing
 * the halves shows what was edited, so edits must leave the second half alone.
 */
#include "frames/rgrant.h"

#include "app/zqmainframe.h"
#include "app/zqforms.h"
#include "controls/zqchklst.h"
#include "controls/zqlistview.h"
#include "core/zqclient.h"
#include "frames/zqgrantsql.h"
#include "app/zqsession.h"
#include "platform/zqdb.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QItemSelectionModel>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The cell marks, as the legend in lblComment explains them. An empty cell is the third state: the
// privilege is not held.
const QString kHeld = QStringLiteral("*");
const QString kGrantable = QStringLiteral("G");
// Item data of a row whose grantee held a shown privilege when it was loaded.
constexpr int kHeldAtLoad = 1;

} // namespace

TfraGrant::TfraGrant(TzqForm* AOwner, QWidget* parent)
    : QWidget(parent ? parent : AOwner), FHolder(AOwner)
{
    setObjectName(QStringLiteral("fraGrant"));
    rdoShowMode = new QGroupBox(QStringLiteral(" 显示对象 "), this);
    rdoShowGranted = new QRadioButton(QStringLiteral("只显示已授权用户"), rdoShowMode);
    rdoShowAll = new QRadioButton(QStringLiteral("显示所有用户"), rdoShowMode);
    rdoShowGranted->setChecked(true);
    auto* modes = new QVBoxLayout(rdoShowMode);
    modes->addWidget(rdoShowGranted);
    modes->addWidget(rdoShowAll);
    modes->addStretch();

    grpGrantOption = new QGroupBox(QStringLiteral(" 选中用户的权限 / GRANT OPTION "), this);
    chkGrant = new TzqCheckListBox(grpGrantOption);
    chkGrant->setObjectName(QStringLiteral("chkGrant"));
    chkGrant->setEnabled(false);
    auto* options = new QVBoxLayout(grpGrantOption);
    options->addWidget(chkGrant);

    lblComment = new QLabel(QStringLiteral("　* : 已授权　G : GRANT OPTION　"), this);
    lblComment->setAlignment(Qt::AlignRight | Qt::AlignBottom);

    lstGrant = new TzqListView(this);
    lstGrant->setObjectName(QStringLiteral("lstGrant"));
    lstGrant->SetMultiSelect(true);
    lstGrant->SetReadOnly(true);
    lstGrant->AddColumn(QStringLiteral("用户名"), 200);
    if (frmMain)
        lstGrant->SetImages(frmMain->imgMain);

    auto* top = new QHBoxLayout;
    top->addWidget(rdoShowMode);
    top->addWidget(grpGrantOption, 1);
    top->addWidget(lblComment);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(lstGrant, 1);

    // The first argument holds only newly selected rows. A change that merely deselects therefore
    // passes false, which updates the enabled state and leaves the boxes as they are.
    connect(lstGrant->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) { lstGrantSelectItem(!selected.isEmpty()); });
    connect(chkGrant, &TzqCheckListBox::OnClickCheckL, this, &TfraGrant::chkGrantClick);
    connect(chkGrant, &TzqCheckListBox::OnClickCheckR, this, &TfraGrant::chkGrantClick);
    // One button of the pair is enough, since switching either way toggles it; connecting both
    // would reload twice. The initial setChecked came before this connection and so causes no
    // reload.
    connect(rdoShowAll, &QRadioButton::toggled, this, &TfraGrant::rdoShowModeClick);
}

// Appends to three places in the same order, so that privilege i is FPrivileges[i], check box i
// and list column i + 1. A second run would double the columns, which is why ShowData calls it
// only while FObjType is 0.
void TfraGrant::BuildColumns(int objType)
{
    FObjType = objType;
    for (const TGrantPrivilege& p : GrantPrivileges(objType)) {
        FPrivileges << p.Name;
        lstGrant->AddColumn(p.Name, 90, Qt::AlignHCenter);
        chkGrant->addItem(p.Item);
    }
}

void TfraGrant::ShowData(const QString& Schema, const QString& ObjName)
{
    if (!FHolder || !FHolder->OwnerForm())
        return;
    FOwnerForm = FHolder->OwnerForm();
    FSchema = Schema;
    FObjName = ObjName;
    if (FObjType == 0)
        BuildColumns(FHolder->ObjType());
    if (!qryGrant)
        qryGrant = FHolder->CreateQuery();

    const int k = int(FPrivileges.size());
    std::vector<TzqListItem> rows;
    QHash<QString, int> rowOf; // the first row of each grantee
    auto add = [&](const QString& name, int image) {
        TzqListItem item;
        item.Caption = name;
        item.ImageIndex = image;
        // Only the first k of these have a column; the rest travel with the row unseen. With three
        // privileges, 0 to 2 are shown and 3 to 5 keep the loaded marks.
        for (int i = 0; i < 2 * k; ++i)
            item.SubItems << QString();
        // Stores an index and not a pointer, because rows can reallocate while the roles are
        // added.
        if (!rowOf.contains(name))
            rowOf.insert(name, int(rows.size()));
        rows.push_back(std::move(item));
    };
    // The rows read so far stay when the dictionary fails.
    auto show = [&] {
        // The filter goes by the marks at load time. It moves items out of rows, which is fine
        // because each path through ShowData calls show just once.
        if (rdoShowGranted->isChecked()) {
            std::vector<TzqListItem> held;
            for (TzqListItem& item : rows)
                if (item.Data.toInt() == kHeldAtLoad)
                    held.push_back(std::move(item));
            rows.swap(held);
        }
        lstGrant->SetItems(std::move(rows));
        // SetItems replaces the rows, so the enabled state of the boxes is brought in line with
        // the selection that remains.
        lstGrantSelectItem(false);
    };
    try {
        const QString me = FOwnerForm->dbsMain.Params().Values(QStringLiteral("User_Name"));
        QStringList names;
        FOwnerForm->GetUser(names, true);
        rows.reserve(names.size());
        for (const QString& name : names)
            add(name, name == me ? 3 : 2);
        FOwnerForm->GetRole(names);
        for (const QString& name : names)
            add(name, 68);

        QHash<QString, int> columnOf;
        for (int i = 0; i < k; ++i)
            columnOf.insert(FPrivileges[i], i);
        qryGrant->SetSQL(GrantFrameSQL(FOwnerForm->DBAMODE));
        for (const auto& [param, value] : {std::pair{QStringLiteral("OWNER"), Schema}, std::pair{QStringLiteral("NAME"), ObjName}}) {
            if (OciClientVersion < 900000000)
                qryGrant->ParamByName(param)->SetAsString(value);
            else
                qryGrant->ParamByName(param)->SetAsWideString(value);
        }
        qryGrant->Open();
        // Destroyed on leaving the try block, so the query is closed before show() runs, whether
        // loading succeeded or failed.
        struct CloseAtEnd {
            TADQuery* q;
            ~CloseAtEnd() { q->Close(); }
        } closer{qryGrant};
        for (; !qryGrant->Eof(); qryGrant->Next()) {
            const auto row = rowOf.constFind(qryGrant->Fields(0)->AsString());
            const auto column = columnOf.constFind(qryGrant->Fields(1)->AsString());
            // A grantee missing from the lists, or a privilege without a column for this object
            // type, has no cell and is passed over.
            if (row == rowOf.cend() || column == columnOf.cend())
                continue;
            TzqListItem& item = rows[*row];
            const QString mark = qryGrant->Fields(2)->AsString() == QLatin1String("YES") ? kGrantable : kHeld;
            // Both halves get the same mark, so a fresh row counts as unchanged. With k = 3, a
            // grantable privilege in column 1 puts "G" into sub-items 1 and 4.
            item.SubItems[*column] = mark;
            item.SubItems[k + *column] = mark;
            item.Data = kHeldAtLoad;
        }
    } catch (...) {
        show();
        throw;
    }
    show();
}

void TfraGrant::GetSource(QStringList& S) const
{
    const int k = int(FPrivileges.size());
    // Before the first ShowData there are no columns, and S is left as it came.
    if (k == 0)
        return;
    QList<TGranteeMarks> grantees;
    for (int row = 0; row < lstGrant->Count(); ++row) {
        // Each row is cut in two, the marks on display and the marks as loaded. Rows filtered out
        // by the display mode are absent, but they had no marks at load and could not be edited.
        const TzqListItem& item = lstGrant->Item(row);
        grantees.append({item.Caption, item.SubItems.mid(0, k), item.SubItems.mid(k, k)});
    }
    QStringList privileges;
    // Starts at 1 because list column 0 holds the user name.
    for (int i = 1; i <= k; ++i)
        privileges << lstGrant->Column(i).Caption;
    AppendGrantStatements(GrantObjectText(FObjType == 72, FSchema, FObjName), privileges, grantees, S);
}

void TfraGrant::lstGrantSelectItem(bool selected)
{
    const QList<int> rows = lstGrant->SelectedRows();
    chkGrant->setEnabled(!rows.isEmpty());
    if (!selected)
        return;
    const int k = int(FPrivileges.size());
    for (int i = 0; i < k && i < chkGrant->count(); ++i) {
        // Counts over the whole selection, and GrantBoxState turns each count and the number of
        // rows into a box state. "G" counts as held too: for three rows marked "*", "G" and empty,
        // held is 2 and grantable is 1.
        int held = 0, grantable = 0;
        for (int row : rows) {
            const QString& mark = lstGrant->Item(row).SubItems.at(i);
            held += !mark.isEmpty();
            grantable += mark == kGrantable;
        }
        chkGrant->SetStateL(i, GrantBoxState(held, int(rows.size())));
        chkGrant->SetStateR(i, GrantBoxState(grantable, int(rows.size())));
    }
}

void TfraGrant::chkGrantClick(int index)
{
    if (FHolder)
        FHolder->SetModified(true);
    const Qt::CheckState left = chkGrant->StateL(index), right = chkGrant->StateR(index);
    for (int row : lstGrant->SelectedRows()) {
        // Works on a copy and writes back only the sub-item at index, never the one at k + index,
        // so GetSource still finds the loaded mark. Rows whose mark stays the same are not
        // rewritten.
        TzqListItem item = lstGrant->Item(row);
        const QString mark = ApplyGrantBoxes(item.SubItems.at(index), left, right);
        if (mark == item.SubItems.at(index))
            continue;
        item.SubItems[index] = mark;
        lstGrant->SetItem(row, item);
    }
}

void TfraGrant::rdoShowModeClick()
{
    if (FHolder) {
        // The filter is applied while loading, so a switch needs a new load, which is requested
        // from the holder. sendEvent delivers before it returns, so the event may live on the
        // stack.
        QEvent reload(WM_RELOAD);
        QCoreApplication::sendEvent(FHolder, &reload);
    }
}

#include "moc_rgrant.cpp"
