/*
 * Lets the user pick database objects of one owner and hands their names back as strings.
 * ShowWindow drives it all: it restores the settings, reads the server version and the DBA role,
 * fills the owner box, loads the list and only then runs the dialog. LoadList is the one path from
 * the database to the view; it takes its input from the kind buttons, the owner box, the search
 * field, DBVer and DBAMODE, so these must be set before it runs. The model keeps the rows sorted,
 * and the delegate draws them from the model's two roles.
 */
#include "frames/ftablelist.h"

#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqforms.h"
#include "app/zqplacement.h"
#include "controls/zqstdctl.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "frames/zqlistout.h"
#include "frames/zqtablelistsql.h"
#include "app/zqsession.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

namespace {

const QString kTableListKey = kRegRoot + QStringLiteral("\\GUI\\TABLELIST");

} // namespace

// ---- the list ----

void TTableItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The style draws only the background, selection and focus, since text and icon are cleared in
    // the copy. The name is kept aside first and painted by hand below, which fixes its place
    // whatever the style.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString name = opt.text;
    opt.text.clear();
    opt.icon = QIcon();
    const QWidget* w = opt.widget;
    (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    // The type code doubles as an index into the main window's images. A code outside that list
    // leaves the space blank and the name is still drawn at its usual place.
    const int code = index.data(Qt::UserRole).toInt();
    if (frmMain && code >= 0 && code < frmMain->imgMain.size())
        frmMain->imgMain.value(code).paint(painter, QRect(opt.rect.left() + 2, opt.rect.top(), 16, 16));
    painter->save();
    // The Normal colour group is named explicitly, so the text keeps its colour when the window is
    // inactive.
    painter->setPen(opt.palette.color(QPalette::Normal, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                             : QPalette::Text));
    painter->drawText(opt.rect.adjusted(20, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
    painter->restore();
}

QSize TTableItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // At least 18 pixels leave room for the 16-pixel image; a font 20 pixels high gives 24. The
    // width is nominal and does not depend on the name.
    return QSize(100, std::max(18, option.fontMetrics.height() + 4));
}

int TTableListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(FItems.size());
}

QVariant TTableListModel::data(const QModelIndex& index, int role) const
{
    // Roles other than the name and the type code get an empty value, so the view falls back on
    // its defaults.
    if (!index.isValid() || index.row() >= int(FItems.size()))
        return {};
    if (role == Qt::DisplayRole)
        return FItems[size_t(index.row())].Name;
    if (role == Qt::UserRole)
        return FItems[size_t(index.row())].TypeCode;
    return {};
}

namespace {

// Appends a name's units case-folded as QString::compare with Qt::CaseInsensitive folds them at
// each comparison (the low half of a surrogate pair stands for the whole character's fold), each
// folded value written as UTF-8 writes a code point: the bytes compared as memcmp compares them,
// the shorter first where one begins the other, order the names as that comparison does.
void AppendFoldedName(const QString& name, std::string& out)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(name.utf16());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = units[i];
        if (c < 0x80) {
            out += char(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
            continue;
        }
        // A high surrogate is written on its own as three bytes, and the low one after it then
        // adds the four bytes of the whole folded character. U+10400 thus becomes ED A0 81 for its
        // first unit, then F0 90 90 A8 for its fold U+10428.
        char32_t code = c;
        if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(units[i - 1]))
            code = QChar::surrogateToUcs4(units[i - 1], c);
        code = QChar::toCaseFolded(code);
        // Folding can lead back into ASCII: the Kelvin sign U+212A becomes "k". The length is
        // therefore chosen from the folded value, not from the original unit.
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            // For example "É" folds to U+00E9 and is written as C3 A9.
            out += char(0xC0 | code >> 6);
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | code >> 12);
            out += char(0x80 | (code >> 6 & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | code >> 18);
            out += char(0x80 | (code >> 12 & 0x3F));
            out += char(0x80 | (code >> 6 & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }
}

} // namespace

void TTableListModel::SetItems(std::vector<Item>&& items)
{
    // The names are folded once rather than at every comparison, which made the sort of a large
    // schema grow far faster than its read. The same sort over the keys makes the same moves, so
    // names that differ only in case stay in the order they always had.
    std::string folded;
    // One byte per UTF-16 unit is exact for ASCII names; others need more, and the string then
    // grows while it is filled.
    size_t chars = 0;
    for (const Item& item : items)
        chars += size_t(item.Name.size());
    folded.reserve(chars);
    // Only end offsets are noted while folded grows, because growth may move its buffer. The views
    // into it are made after the last append and stay valid as long as folded is left alone.
    std::vector<size_t> ends;
    ends.reserve(items.size());
    for (const Item& item : items) {
        AppendFoldedName(item.Name, folded);
        ends.push_back(folded.size());
    }
    // A key's first eight bytes, the first the most significant, decide most comparisons without
    // reading the key itself.
    struct Key {
        quint64 head;
        std::string_view name;
        size_t item;
    };
    std::vector<Key> keys;
    keys.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const size_t start = i == 0 ? 0 : ends[i - 1];
        const std::string_view name = std::string_view(folded).substr(start, ends[i] - start);
        // Shorter names are padded with zero bytes, the lowest value, so heads that differ order
        // the names just as their bytes do: "EMP" gives 0x656D700000000000. The cast to quint8
        // matters where char is signed, as a byte from 0x80 up would otherwise spread its sign
        // over the bytes already shifted in.
        quint64 head = 0;
        for (size_t b = 0; b < 8; ++b)
            head = head << 8 | (b < name.size() ? quint8(name[b]) : 0);
        keys.push_back({head, name, i});
    }
    // Equal heads settle nothing, as the names may differ later or in length, so the full keys
    // decide. string_view compares chars as unsigned bytes, in agreement with the head.
    std::sort(keys.begin(), keys.end(),
              [](const Key& a, const Key& b) { return a.head != b.head ? a.head < b.head : a.name < b.name; });
    // Sorting moved only the small keys. Each index occurs once among them, so each item is moved
    // out exactly once; the caller's vector is left with emptied names.
    std::vector<Item> sorted;
    sorted.reserve(items.size());
    for (const Key& key : keys)
        sorted.push_back(std::move(items[key.item]));
    // The rows must change between these two calls: the view drops its indexes and selection on
    // the reset and reads the new rows afterwards.
    beginResetModel();
    FItems = std::move(sorted);
    endResetModel();
}

// ---- the dialog ----

TfrmTableList::TfrmTableList(TzqSession* AOwner) : QDialog(AOwner ? AOwner->DialogParent() : nullptr), FOwner(AOwner)
{
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint);
    resize(320, 420);
    const QList<QIcon> images = frmMain ? frmMain->imgMain : QList<QIcon>();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto* pnlTop = new QWidget(this);
    auto* top = new QGridLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    tolCmd = new QToolBar(pnlTop);
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnOk = tolCmd->addAction(images.value(28), QStringLiteral("选择(&O)"));
    btnOk->setToolTip(QStringLiteral("选择"));
    btnExit = tolCmd->addAction(images.value(42), QStringLiteral("退出(&X)"));
    tolCmd->addSeparator();
    tolOption = new QToolBar(tolCmd);
    tolOption->setIconSize(QSize(16, 16));
    // Each kind starts pressed, so all three are listed unless the settings say otherwise.
    auto kind = [&](const char* name, const QString& hint, int image) {
        QAction* a = AddToolButton(tolOption, hint, image);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        a->setChecked(true);
        if (!images.value(image).isNull())
            a->setIcon(images.value(image));
        return a;
    };
    btnTable = kind("btnTable", QStringLiteral("显示表"), 45);
    btnView = kind("btnView", QStringLiteral("显示视图"), 47);
    btnSynonym = kind("btnSynonym", QStringLiteral("显示同义词"), 60);
    tolCmd->addWidget(tolOption);
    top->addWidget(tolCmd, 0, 0, 1, 2);
    lblOwner = new QLabel(QStringLiteral("所有者"), pnlTop);
    cmbOwner = new TzqComboBox(pnlTop);
    cmbOwner->setEditable(false);
    cmbOwner->setMaxVisibleItems(20);
    cmbOwner->SetCharCase(ecUpperCase);
    lblFind = new QLabel(QStringLiteral("查　找"), pnlTop);
    txtFindTable = new TzqStrEdit(pnlTop);
    // LoadList matches case-sensitively, so the case forced here decides what can be found:
    // capitals normally, the text as typed when UseLowerName is set.
    txtFindTable->SetCharCase(zqOption.UseLowerName ? ecNormal : ecUpperCase);
    txtFindTable->installEventFilter(this);
    top->addWidget(lblOwner, 1, 0);
    top->addWidget(cmbOwner, 1, 1);
    top->addWidget(lblFind, 2, 0);
    top->addWidget(txtFindTable, 2, 1);
    layout->addWidget(pnlTop);

    Items = new TTableListModel(this);
    lstTable = new QListView(this);
    lstTable->setObjectName(QStringLiteral("lstTable"));
    lstTable->setModel(Items);
    lstTable->setItemDelegate(new TTableItemDelegate(lstTable));
    // Equal row heights let the view measure one row instead of a whole large schema.
    lstTable->setUniformItemSizes(true);
    lstTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstTable->setMinimumWidth(30);
    layout->addWidget(lstTable, 1);

    connect(btnOk, &QAction::triggered, this, &QDialog::accept);
    connect(btnExit, &QAction::triggered, this, &QDialog::reject);
    connect(lstTable, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    // Both triggered and the combo box's activated signal report user actions only. Setting a
    // button or the owner from code, as ShowWindow and chkButtonClick do, therefore starts no
    // extra query.
    for (QAction* button : {btnTable, btnView, btnSynonym})
        connect(button, &QAction::triggered, this, [this, button] { Guarded([this, button] { chkButtonClick(button); }); });
    connect(cmbOwner, &QComboBox::activated, this, [this] { Guarded([this] { chkButtonClick(nullptr); }); });
}

// Runs after a cancelled dialog as well as an accepted one, when ShowWindow's unique_ptr goes. An
// exception leaving a destructor would end the program, hence the catch.
TfrmTableList::~TfrmTableList()
{
    try {
        SaveSettings();
    } catch (const std::exception&) {
        // The layout is a convenience: a settings store that refuses it loses nothing.
    }
}

void TfrmTableList::ShowWindow(TzqSession* AOwner, QStringList& TableList)
{
    std::unique_ptr<TfrmTableList> dialog(new TfrmTableList(AOwner));
    const QString user = AOwner->dbsMain.Params().Values(QStringLiteral("User_Name"));
    dialog->setWindowTitle(QStringLiteral("表的选择 - ") + AOwner->DisplayText());
    if (frmMain)
        dialog->setWindowIcon(frmMain->imgMain.value(12));
    // The order counts: LoadList builds its query from the buttons that LoadSettings may change
    // and from the version and role that ReadServerFacts finds.
    dialog->LoadSettings();
    dialog->ReadServerFacts();

    QStringList users;
    AOwner->GetUser(users, true);
    users.sort();
    dialog->cmbOwner->addItems(users);
    // The login name may differ in case from the listed one. If no user matches, the index stays
    // -1, the box shows no owner and the names are returned without a prefix.
    int index = -1;
    for (int i = 0; i < users.size() && index < 0; ++i)
        if (users[i].compare(user, Qt::CaseInsensitive) == 0)
            index = i;
    dialog->cmbOwner->setCurrentIndex(index);
    dialog->LoadList();

    if (ExecDialog(dialog.get()) != QDialog::Accepted)
        return;
    const QString owner = dialog->cmbOwner->currentText();
    QModelIndexList selected = dialog->lstTable->selectionModel()->selectedRows();
    // The selection model gives no promise of list order, so the rows are sorted before their
    // names are appended.
    std::sort(selected.begin(), selected.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& i : selected) {
        const QString name = dialog->Items->At(i.row()).Name;
        TableList << (owner.isEmpty() ? name : owner + QLatin1Char('.') + name);
    }
}

// Neither query is allowed to stop the dialog by failing: each has a fallback value. EAbort alone
// is passed on, so an abort is not mistaken for a failed query.
void TfrmTableList::ReadServerFacts()
{
    // The dialog's own reading: a server version forced on the command line wins.
    if (ForcedServerVersion >= 1) {
        DBVer = ForcedServerVersion;
    } else {
        try {
            TADQuery* q = FOwner->OpenSQL(QStringLiteral(
                "SELECT MAX(VERSION) FROM PRODUCT_COMPONENT_VERSION WHERE UPPER(PRODUCT) LIKE '%ORACLE%'"));
            int verEx = 0;
            // An answer without a usable version is recorded as 999999, whereas a query that fails
            // gives 0, so the two cases stay apart.
            if (q->Eof() || !ParseServerVersion(q->Fields(0)->AsString(), DBVer, verEx))
                DBVer = 999999;
            q->Close();
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            DBVer = 0;
        }
    }
    try {
        TADQuery* q = FOwner->OpenSQL(QStringLiteral("SELECT COUNT(*) FROM USER_ROLE_PRIVS WHERE GRANTED_ROLE = 'DBA'"));
        DBAMODE = !q->Eof() && q->Fields(0)->AsString().toInt() >= 1;
        q->Close();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        // Without an answer the user counts as one without the DBA role.
        DBAMODE = false;
    }
}

void TfrmTableList::LoadList()
{
    TWaitCursor wait(Qt::BusyCursor);
    // The statement's text depends on the pressed kinds, the version and the role, so it is built
    // anew for each load. Its OWNER parameter can be set only once the SQL is in place.
    const QString sql = TableListSQL(btnTable->isChecked(), btnView->isChecked(), btnSynonym->isChecked(), DBVer, DBAMODE);
    TADQuery query(&FOwner->dbsMain);
    query.FetchOptions.RowsetSize = 1000;
    query.SetSQL(sql);
    if (OciClientVersion < 900000000)
        query.ParamByName(QStringLiteral("OWNER"))->SetAsString(cmbOwner->currentText());
    else
        query.ParamByName(QStringLiteral("OWNER"))->SetAsWideString(cmbOwner->currentText());
    // A substring as typed: "%" and "_" are letters like any other.
    const QString find = txtFindTable->text();
    // Blanks alone do not filter, but they are trimmed only for this test: " EMP" still looks for
    // a name that contains the leading blank.
    const bool filter = !TrimBlanks(find).isEmpty();
    std::vector<TTableListModel::Item> items;
    DbWait(FOwner->dbsMain, [&] {
        query.Open();
        // The two field objects are fetched once and show the values of whichever row is current.
        const TField* name = query.Fields(0);
        const TField* type = query.Fields(1);
        for (; !query.Eof(); query.Next()) {
            QString n = name->AsString();
            if (filter && !n.contains(find))
                continue;
            items.push_back({std::move(n), ObjTypeCode(type->AsString())});
        }
    });
    query.Close();
    // The model is touched only after the last row has been read, so an error during the query
    // leaves the old list on show.
    Items->SetItems(std::move(items));
}

void TfrmTableList::chkButtonClick(QAction* button)
{
    // The clicked button has already toggled. If it was the last one down, it is pressed again and
    // the same kind is reloaded. A null button stands for a change of owner, which leaves the
    // kinds alone.
    if (button && !btnTable->isChecked() && !btnView->isChecked() && !btnSynonym->isChecked())
        button->setChecked(true);
    LoadList();
}

bool TfrmTableList::event(QEvent* e)
{
    // A posted WM_RELOAD repeats the query with the current choices, as a click on a kind button
    // would.
    if (e->type() == WM_RELOAD) {
        Guarded([this] { LoadList(); });
        return true;
    }
    return QDialog::event(e);
}

bool TfrmTableList::eventFilter(QObject* watched, QEvent* e)
{
    // Typing alone does not reload the list; other keys go on to the field as usual.
    if (watched == txtFindTable && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The search applies on Enter, which goes no further (no default button takes it).
            Guarded([this] { LoadList(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmTableList::LoadSettings()
{
    TzqRegistry reg;
    if (!reg.OpenKey(kTableListKey, true))
        return;
    if (LoadPlacement(this, reg, ppState | ppSize))
        return;
    PlaceAtMouse(this);
    btnTable->setChecked(reg.GetBool(QStringLiteral("ShowTable"), btnTable->isChecked()));
    btnView->setChecked(reg.GetBool(QStringLiteral("ShowView"), btnView->isChecked()));
    btnSynonym->setChecked(reg.GetBool(QStringLiteral("ShowSynonym"), btnSynonym->isChecked()));
    // Settings that list no kind at all would give no valid query.
    if (!btnTable->isChecked() && !btnView->isChecked() && !btnSynonym->isChecked())
        btnTable->setChecked(true);
}

void TfrmTableList::SaveSettings()
{
    TzqRegistry reg;
    // If the key cannot be opened or the placement is not saved, the kinds are not written either.
    // Exceptions go on to the destructor, which absorbs them.
    if (!reg.OpenKey(kTableListKey, true))
        return;
    if (!SavePlacement(this, reg, ppState | ppPosition | ppSize))
        return;
    reg.WriteInteger(QStringLiteral("TableWidth"), lstTable->width());
    reg.WriteBool(QStringLiteral("ShowTable"), btnTable->isChecked());
    reg.WriteBool(QStringLiteral("ShowView"), btnView->isChecked());
    reg.WriteBool(QStringLiteral("ShowSynonym"), btnSynonym->isChecked());
}

#include "moc_ftablelist.cpp"
