/*
 * Keeps one tool window per session that lists the tables, views and synonyms of an owner beside
 * the columns of the selected ones, and copies names or generated SELECT, INSERT and UPDATE text
 * to the clipboard. ShowWindow finds or creates the window in a map keyed by session, then picks
 * the owner and loads the table list. A change of the table selection loads the columns, and the
 * copy handlers read both selections. Both loads query the session's database with the find text
 * applied on the client side. Programmatic changes of the owner or kind buttons load nothing by
 * themselves, so LoadTableList has to follow them.
 */
#include "tables/ffield.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqforms.h"
#include "app/zqmainframe.h"
#include "app/zqplacement.h"
#include "app/zqsession.h"
#include "controls/zqlistview.h"
#include "controls/zqstdctl.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "frames/ftablelist.h"
#include "platform/zqdb.h"
#include "sqltext/zqformat.h"
#include "tables/zqfieldsql.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QSet>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kFieldKey = kRegRoot + QStringLiteral("\\GUI\\FIELD");
// The lower limit is shared by the table list, the find box above it and both sides of the
// splitter, when the width is stored as well as when it is read.
constexpr int kMinTableWidth = 30;
constexpr int kDefaultTableWidth = 160;

// The map holds guarded pointers, so an entry whose window was deleted elsewhere reads as null and
// ShowWindow builds a new one.
QHash<const TzqSession*, QPointer<TfrmField>>& Windows()
{
    static QHash<const TzqSession*, QPointer<TfrmField>> windows;
    return windows;
}

// Opens query on sql with :OWNER and, when given, :NAME bound as the client takes strings.
void OpenBound(TADQuery& query, const QString& sql, const QString& owner, const QString& name = QString())
{
    query.SetSQL(sql);
    // The choice is made once per call, so both parameters of a statement are bound in the same
    // way.
    const bool wide = OciClientVersion >= 900000000;
    auto bind = [&](const char* param, const QString& value) {
        if (wide)
            query.ParamByName(QLatin1String(param))->SetAsWideString(value);
        else
            query.ParamByName(QLatin1String(param))->SetAsString(value);
    };
    bind("OWNER", owner);
    // The table list passes no name, so :NAME is bound only where the text holds it. The test is
    // case-sensitive: a statement spelling the parameter in lower case would go to Open with it
    // unbound.
    if (sql.contains(QLatin1String(":NAME")))
        bind("NAME", name);
    query.Open();
}

} // namespace

TfrmField* TfrmField::Of(const TzqSession* AOwner)
{
    // value() adds no entry, so asking about a session without a window leaves the map unchanged
    // and gives null.
    return Windows().value(AOwner);
}

// Builds the controls and connections but runs no query; ShowWindow loads the settings and the
// lists afterwards. The parent is the main window, not the session, so the end of a connection has
// to be handled separately there.
TfrmField::TfrmField(TzqSession* AOwner)
    : QWidget(frmMain, Qt::Tool | Qt::WindowStaysOnTopHint), FOwner(AOwner)
{
    setObjectName(QStringLiteral("frmField"));
    // The window must survive closing, because the map entry and the next ShowWindow reuse the
    // same object.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Without a main window the list is empty; value() then gives a null icon instead of reading
    // out of range.
    const QList<QIcon> images = frmMain ? frmMain->imgMain : QList<QIcon>();
    setWindowTitle(QStringLiteral("表列 - ") + AOwner->DisplayText());
    setWindowIcon(images.value(12));
    resize(420, 360);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    // The command bar: copy with its menu, exit, the kind buttons and the owner.
    auto* bar = new QToolBar(this);
    bar->setIconSize(QSize(16, 16));
    auto button = [&](const char* name, const QString& text, int image) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setIcon(images.value(image));
        bar->addWidget(b);
        return b;
    };
    btnCopy = button("btnCopy", QStringLiteral("拷贝(&C)"), 21);
    btnCopy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnCopy->setPopupMode(QToolButton::MenuButtonPopup);
    btnExit = button("btnExit", QStringLiteral("退出(&X)"), 42);
    btnExit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addSeparator();
    auto kind = [&](const char* name, const QString& hint, int image) {
        QToolButton* b = button(name, QString(), image);
        b->setToolTip(hint);
        b->setCheckable(true);
        // All three kinds start switched on, so the first load covers tables, views and synonyms.
        b->setChecked(true);
        return b;
    };
    btnTable = kind("btnTable", QStringLiteral("显示表"), 45);
    btnView = kind("btnView", QStringLiteral("显示视图"), 47);
    btnSynonym = kind("btnSynonym", QStringLiteral("显示同义词"), 60);
    cmbOwner = new TzqComboBox(bar);
    cmbOwner->setObjectName(QStringLiteral("cmbOwner"));
    cmbOwner->setEditable(false);
    cmbOwner->setMaxVisibleItems(20);
    cmbOwner->SetCharCase(ecUpperCase);
    cmbOwner->setMinimumContentsLength(12);
    bar->addWidget(cmbOwner);
    layout->addWidget(bar);

    // The find boxes over the two lists.
    auto* findRow = new QWidget(this);
    auto* find = new QHBoxLayout(findRow);
    find->setContentsMargins(0, 0, 0, 0);
    lblFind = new QLabel(QStringLiteral("查找"), findRow);
    txtFindTable = new TzqStrEdit(findRow);
    txtFindTable->setObjectName(QStringLiteral("txtFindTable"));
    txtFindColumn = new TzqStrEdit(findRow);
    txtFindColumn->setObjectName(QStringLiteral("txtFindColumn"));
    find->addWidget(lblFind);
    find->addWidget(txtFindTable);
    find->addWidget(txtFindColumn, 1);
    layout->addWidget(findRow);

    spl1 = new QSplitter(Qt::Horizontal, this);
    spl1->setChildrenCollapsible(false);
    Tables = new TTableListModel(this);
    lstTable = new QListView(spl1);
    lstTable->setObjectName(QStringLiteral("lstTable"));
    lstTable->setModel(Tables);
    lstTable->setItemDelegate(new TTableItemDelegate(lstTable));
    // The view measures one row and takes its height for the rest, which keeps long lists quick;
    // the delegate therefore has to draw rows of one size.
    lstTable->setUniformItemSizes(true);
    lstTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstTable->setMinimumWidth(kMinTableWidth);
    lstColumn = new TzqListView(spl1);
    lstColumn->setObjectName(QStringLiteral("lstColumn"));
    lstColumn->AddColumn(QStringLiteral("名称"), 150);
    lstColumn->AddColumn(QStringLiteral("类型"), 110);
    lstColumn->SetViewStyle(vsReport);
    lstColumn->SetMultiSelect(true);
    lstColumn->SetReadOnly(true);
    lstColumn->SetImages(images);
    lstColumn->setMouseTracking(true);
    spl1->addWidget(lstTable);
    spl1->addWidget(lstColumn);
    spl1->setStretchFactor(1, 1);
    spl1->setSizes({kDefaultTableWidth, 260});
    layout->addWidget(spl1, 1);

    // The pop-up of both lists and of the copy button.
    popField = new QMenu(this);
    mnuCopy = popField->addAction(images.value(21), QStringLiteral("拷贝(&C)"));
    popField->addSeparator();
    mnuCopySelect = popField->addAction(QStringLiteral("生成SELECT语句"));
    mnuCopyInsert = popField->addAction(QStringLiteral("生成INSERT语句"));
    mnuCopyUpdate = popField->addAction(QStringLiteral("生成UPDATE语句"));
    const QAction* mainCopy = frmMain ? frmMain->Action(QStringLiteral("actEditCopy")) : nullptr;
    mnuCopy->setShortcut(mainCopy ? mainCopy->shortcut() : QKeySequence(QKeySequence::Copy));
    // The shortcut works while the focus is in this window or one of its children. That needs the
    // action on the window itself, hence addAction below; membership in the pop-up menu would not
    // cover the lists.
    mnuCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(mnuCopy);
    btnCopy->setMenu(popField);

    // Turns a member function into a slot that runs inside Guarded. The loaders rethrow database
    // errors, and Qt does not support exceptions that leave a slot, so handlers that query should
    // be connected this way.
    auto guarded = [this](void (TfrmField::*f)()) { return [this, f] { Guarded([this, f] { (this->*f)(); }); }; };
    connect(mnuCopy, &QAction::triggered, this, guarded(&TfrmField::mnuCopyClick));
    connect(btnCopy, &QToolButton::clicked, this, guarded(&TfrmField::mnuCopyClick));
    connect(mnuCopySelect, &QAction::triggered, this, guarded(&TfrmField::mnuCopySelectClick));
    connect(mnuCopyInsert, &QAction::triggered, this, guarded(&TfrmField::mnuCopyInsertClick));
    connect(mnuCopyUpdate, &QAction::triggered, this, guarded(&TfrmField::mnuCopyUpdateClick));
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
    for (QToolButton* b : {btnTable, btnView, btnSynonym})
        connect(b, &QToolButton::clicked, this, [this, b] { Guarded([this, b] { chkButtonClick(b); }); });
    // activated, like clicked on the kind buttons, comes from the user's action and not from
    // setCurrentIndex or setChecked. ShowWindow can thus change the owner several times without a
    // query for each change.
    connect(cmbOwner, qOverload<int>(&QComboBox::activated), this, [this] { Guarded([this] { chkButtonClick(nullptr); }); });
    // The selection model belongs to the model set above. A later setModel would bring a new one
    // and leave this connection on the old one.
    connect(lstTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Guarded([this] { LoadColumnList(); }); });
    connect(lstColumn, &QAbstractItemView::clicked, this, [this] { lstColumnClick(); });
    for (QWidget* list : {static_cast<QWidget*>(lstTable), static_cast<QWidget*>(lstColumn)}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& pos) {
            // For a scroll area the requested position is in viewport coordinates, so the viewport
            // does the mapping.
            Popup(list, static_cast<QAbstractScrollArea*>(list)->viewport()->mapToGlobal(pos));
        });
    }
    for (QWidget* watched : {static_cast<QWidget*>(txtFindTable), static_cast<QWidget*>(txtFindColumn),
                             static_cast<QWidget*>(lstTable), static_cast<QWidget*>(lstColumn)})
        watched->installEventFilter(this);
    // The splitter changes the list widths without a resize of the window; the null event asks for
    // the column and find box adjustment alone.
    connect(spl1, &QSplitter::splitterMoved, this, [this] { resizeEvent(nullptr); });
}

TfrmField::~TfrmField()
{
    // The child widgets still exist here, as QWidget's destructor deletes them later, so the
    // splitter can be read. When the session's end deletes the window, FOwner is already reduced
    // to its QObject part, so nothing on this path may use it.
    try {
        SaveFormSettings();
    } catch (const std::exception&) {
        // The layout is a convenience: a settings store that refuses it loses nothing.
    }
}

// Opens on the login user's objects, or on TableSchema when given. A TableName not found there is
// sought under PUBLIC, and if that fails too the window returns to the login user with no table
// selected. The kinds and find text kept from earlier use apply to these loads as well, so a table
// they filter out counts as not found.
TfrmField* TfrmField::ShowWindow(TzqSession* AOwner, const QString& TableSchema, const QString& TableName)
{
    TWaitCursor wait;
    QPointer<TfrmField>& slot = Windows()[AOwner];
    if (!slot) {
        slot = new TfrmField(AOwner);
        // The window goes with its connection.
        connect(AOwner, &QObject::destroyed, slot.data(), [w = slot.data()] { delete w; });
        // The entry must go with the session: a new session could be allocated at the same address
        // and would otherwise meet the old key.
        connect(AOwner, &QObject::destroyed, [AOwner] { Windows().remove(AOwner); });
        slot->LoadFormSettings();
    }
    // The pointer is copied out because a reference into a QHash holds only until the hash
    // changes.
    TfrmField* w = slot;

    QStringList users;
    AOwner->GetUser(users, true);
    users.sort();
    w->cmbOwner->clear();
    w->cmbOwner->addItems(users);
    w->SelectOwner(w->LoginUser());
    if (!TableSchema.isEmpty() && TableSchema != w->cmbOwner->currentText())
        w->SelectOwner(TableSchema);
    // SelectTable searches the rows already loaded, so each change of owner needs a reload before
    // it.
    w->LoadTableList();
    if (!TableName.isEmpty() && !w->SelectTable(TableName)) {
        w->SelectOwner(QStringLiteral("PUBLIC"));
        w->LoadTableList();
        if (!w->SelectTable(TableName)) {
            w->SelectOwner(w->LoginUser());
            w->LoadTableList();
        }
    }
    w->show();
    w->raise();
    w->activateWindow();
    w->lstTable->setFocus();
    return w;
}

QString TfrmField::LoginUser() const
{
    return FOwner->dbsMain.Params().Values(QStringLiteral("User_Name"));
}

bool TfrmField::SelectOwner(const QString& owner)
{
    // The login user may be spelt in another case than the dictionary's.
    int index = cmbOwner->findText(owner, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // The exact spelling is tried first, so that with both Scott and SCOTT in the list the right
    // one wins; only then does scott find SCOTT. If neither pass matches, the index is -1, the box
    // shows no owner and currentText() is empty.
    if (index < 0)
        index = cmbOwner->findText(owner, Qt::MatchFixedString);
    cmbOwner->setCurrentIndex(index);
    return index >= 0;
}

// The name must match in case, and the first matching row wins. Selecting it fires
// selectionChanged, which loads its columns; on failure the current selection stays as it is.
bool TfrmField::SelectTable(const QString& name)
{
    for (int row = 0; row < Tables->rowCount(); ++row) {
        if (Tables->At(row).Name == name) {
            const QModelIndex index = Tables->index(row);
            lstTable->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            lstTable->scrollTo(index);
            return true;
        }
    }
    return false;
}

void TfrmField::LoadTableList()
{
    TWaitCursor wait;
    // The columns belong to rows about to be replaced, so they go first and stay empty if the
    // query fails.
    lstColumn->Clear();
    std::vector<TTableListModel::Item> items;
    const QString sql = FieldTableListSQL(btnTable->isChecked(), btnView->isChecked(), btnSynonym->isChecked());
    const QString find = TrimBlanks(txtFindTable->text());
    try {
        TADQuery query(&FOwner->dbsMain);
        // Rows come in blocks of up to 1000, which saves round trips for owners with many objects.
        query.FetchOptions.RowsetSize = 1000;
        DbWait(FOwner->dbsMain, [&] {
            OpenBound(query, sql, cmbOwner->currentText());
            // The field objects are fetched once after opening and give the value of the current
            // row as Next moves on.
            const TField* name = query.Fields(0);
            const TField* type = query.Fields(1);
            for (; !query.Eof(); query.Next()) {
                QString n = name->AsString();
                if (!find.isEmpty() && !n.contains(find))
                    continue;
                items.push_back({std::move(n), ObjTypeCode(type->AsString())});
            }
        });
    } catch (...) {
        // The list shows what was read before the error.
        Tables->SetItems(std::move(items));
        // The error still has to reach the caller, which for user actions is Guarded.
        throw;
    }
    // Keeps the exchange of rows from reaching LoadColumnList through selectionChanged. The column
    // list was already cleared at the start, so nothing is left to refresh.
    const QSignalBlocker quiet(lstTable->selectionModel());
    Tables->SetItems(std::move(items));
}

QStringList TfrmField::SelectedTables() const
{
    QModelIndexList rows = lstTable->selectionModel()->selectedRows();
    // The selection model does not promise row order. With row 5 clicked first and row 2 added,
    // the name of row 2 still comes first, as the user sees it.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList names;
    for (const QModelIndex& i : rows)
        names << Tables->At(i.row()).Name;
    return names;
}

// Gives the captions as displayed, so with several tables selected each one carries the table
// prefix that LoadColumnList put in front.
QStringList TfrmField::SelectedColumns() const
{
    QStringList captions;
    for (int row : lstColumn->SelectedRows())
        captions << lstColumn->Item(row).Caption;
    return captions;
}

void TfrmField::LoadColumnList()
{
    QModelIndexList rows = lstTable->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        lstColumn->Clear();
        // INSERT and UPDATE are made for exactly one table. SELECT stays enabled and returns by
        // itself when no table is selected.
        mnuCopyInsert->setEnabled(false);
        mnuCopyUpdate->setEnabled(false);
        return;
    }
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    TWaitCursor wait;
    const QString owner = cmbOwner->currentText();
    const QString find = TrimBlanks(txtFindColumn->text());
    const bool several = rows.size() > 1;
    const QString columnSQL = FieldColumnSQL(FOwner->DBVer);
    std::vector<TzqListItem> items;
    // Set before the queries, so the menu fits the selection even if reading the columns fails.
    mnuCopyInsert->setEnabled(!several);
    mnuCopyUpdate->setEnabled(!several);
    TADQuery query(&FOwner->dbsMain);
    auto fill = [&] {
        for (const QModelIndex& row : rows) {
            // This reference and the indexes in rows point into the table model, so the table list
            // must not be replaced while fill runs.
            const TTableListModel::Item& object = Tables->At(row.row());
            QString targetOwner = owner, targetName = object.Name;
            if (object.TypeCode == 60) {
                // A synonym has no columns of its own, so the key and column queries run on the
                // object it names. The captions below keep the synonym's name, since that is what
                // the user selected.
                OpenBound(query, kFieldSynonymSQL, owner, object.Name);
                targetOwner = query.Eof() ? QString() : query.Fields(0)->AsString();
                targetName = query.Eof() ? QString() : query.Fields(1)->AsString();
                query.Close();
            }
            // The key columns are read first, so that each column can be marked as its row is
            // built. One query object serves all the statements in turn and is closed before each
            // new one.
            QSet<QString> keys;
            OpenBound(query, kFieldKeySQL, targetOwner, targetName);
            for (; !query.Eof(); query.Next())
                keys.insert(query.Fields(0)->AsString());
            query.Close();
            OpenBound(query, columnSQL, targetOwner, targetName);
            for (; !query.Eof(); query.Next()) {
                auto f = [&](int i) { return query.Fields(i)->Value(); };
                const QString column = f(0).toString();
                // The filter looks at the bare column name, before any prefix is added, so a table
                // name never makes a column match.
                if (!find.isEmpty() && !column.contains(find))
                    continue;
                const QString type = f(1).toString();
                TzqListItem item;
                // With EMP alone selected the caption is ENAME; with EMP and DEPT it is EMP.ENAME,
                // which keeps equal column names apart.
                item.Caption = several ? object.Name + QLatin1Char('.') + column : column;
                item.ImageIndex = keys.contains(column) ? 46 : -1;
                // The first sub-item fills the type column. The second has no column of its own
                // and is kept for lstColumnClick, which shows it as a tooltip.
                item.SubItems = {FieldTypeText(type, DataTypeSizeText(type, f(2), f(3), f(4), f(5), f(6).toString()),
                                               f(7).toString() == QLatin1String("YES")),
                                 f(8).toString()};
                items.push_back(std::move(item));
            }
            query.Close();
        }
    };
    try {
        DbWait(FOwner->dbsMain, fill);
    } catch (...) {
        // As with the tables, the columns read before the error are shown and the error passes on.
        lstColumn->SetItems(std::move(items));
        throw;
    }
    lstColumn->SetItems(std::move(items));
}

// ---- copy ----

namespace {

void ToClipboard(const QString& text)
{
    QApplication::clipboard()->setText(text);
}

} // namespace

// Asks for one alias per table, offering the table name as the default. The results line up with
// tables by index: answers e and d for EMP and DEPT give {e, d}. A refused box returns false with
// the list perhaps half filled, and the callers then leave the clipboard alone.
bool TfrmField::AskAliases(const QStringList& tables, bool blankBeforeOf, QStringList& aliases)
{
    aliases.clear();
    for (const QString& table : tables) {
        QString alias = table;
        const QString prompt =
            QStringLiteral(" 请指定 ") + table + (blankBeforeOf ? QStringLiteral(" 的别名。") : QStringLiteral("的别名。"));
        if (!InputBoxChecks(QStringLiteral("别名的指定"), prompt, alias, {}, false))
            return false;
        aliases << TrimBlanks(alias);
    }
    return true;
}

QString TfrmField::OwnerPrefixName() const
{
    const QString owner = cmbOwner->currentText();
    // Case is ignored because the login may be spelt differently from the list: login scott with
    // owner SCOTT gives no prefix, while owner HR gives HR.
    return owner.compare(LoginUser(), Qt::CaseInsensitive) == 0 ? QString() : owner;
}

void TfrmField::mnuCopyClick()
{
    // The window's own focus: its pop-up or button may be what the application sees.
    const QWidget* focused = focusWidget();
    // What is copied depends on the list that has the focus: quoted table names joined by commas,
    // or column names. With the focus elsewhere, such as in a find box, the clipboard stays
    // unchanged.
    if (focused == lstTable) {
        QStringList names;
        for (const QString& name : SelectedTables())
            names << QuoteName(name);
        ToClipboard(names.join(QLatin1Char(',')));
    } else if (focused == lstColumn) {
        TFieldAliases tables;
        const QStringList selected = SelectedTables();
        // For a single table no names or aliases are passed on, matching captions that carry no
        // prefix.
        if (selected.size() > 1) {
            tables.Tables = selected;
            if (!AskAliases(selected, false, tables.Aliases))
                return;
        }
        ToClipboard(FieldColumnList(SelectedColumns(), tables));
    }
}

void TfrmField::mnuCopySelectClick()
{
    TFieldAliases tables;
    tables.Tables = SelectedTables();
    if (tables.Tables.isEmpty())
        return;
    // The question comes up only for two or more tables; a single one goes on with an empty alias
    // list.
    if (tables.Tables.size() > 1 && !AskAliases(tables.Tables, true, tables.Aliases))
        return;
    ToClipboard(FormatSQL(FieldSelectText(OwnerPrefixName(), SelectedColumns(), tables)));
}

void TfrmField::mnuCopyInsertClick()
{
    const QStringList tables = SelectedTables();
    // The menu state follows reported selection changes, and LoadTableList exchanges the rows
    // without reporting one. The count is therefore tested again before first(), which needs an
    // entry.
    if (tables.size() != 1)
        return;
    ToClipboard(FormatSQL(FieldInsertText(OwnerPrefixName(), tables.first(), SelectedColumns())));
}

void TfrmField::mnuCopyUpdateClick()
{
    const QStringList tables = SelectedTables();
    if (tables.size() != 1)
        return;
    ToClipboard(FormatSQL(FieldUpdateText(OwnerPrefixName(), tables.first(), SelectedColumns())));
}

// ---- other handlers ----

void TfrmField::chkButtonClick(QToolButton* button)
{
    // At least one kind stays on. The button has already toggled when clicked arrives, so
    // switching off the last one is undone here; setChecked emits no clicked and cannot loop back.
    // The owner box passes null, as it changes no kind.
    if (button && !btnTable->isChecked() && !btnView->isChecked() && !btnSynonym->isChecked())
        button->setChecked(true);
    LoadTableList();
}

void TfrmField::lstColumnClick()
{
    const int row = lstColumn->ItemIndex();
    if (row < 0 || !lstColumn->IsSelected(row))
        return;
    // value() gives an empty string if the item has no second sub-item.
    const QString comment = lstColumn->Item(row).SubItems.value(1);
    if (!comment.isEmpty())
        lstColumn->setToolTip(comment);
}

void TfrmField::Popup(QWidget* list, const QPoint& globalPos)
{
    // mnuCopyClick decides by focus, so the list under the pop-up must have it before the menu
    // opens.
    list->setFocus();
    popField->popup(globalPos);
}

bool TfrmField::event(QEvent* e)
{
    if (e->type() == WM_RELOAD) {
        // Reloads with the current owner, kinds and find text. The columns are cleared and no
        // table stays selected.
        Guarded([this] { LoadTableList(); });
        return true;
    }
    return QWidget::event(e);
}

bool TfrmField::eventFilter(QObject* watched, QEvent* e)
{
    // Set at each entry into the box, so a changed option takes effect in an open window. The
    // filters are case-sensitive; with upper case forced, typing emp finds EMPLOYEE.
    if ((watched == txtFindTable || watched == txtFindColumn) && e->type() == QEvent::FocusIn)
        static_cast<TzqStrEdit*>(watched)->SetCharCase(zqOption.UseLowerName ? ecNormal : ecUpperCase);
    if ((watched == txtFindTable || watched == txtFindColumn) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // The find text takes effect on Enter, not while typing. The table box reruns the table
        // query and the column box rereads the columns of the selected tables; the key is then
        // consumed.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == txtFindTable)
                Guarded([this] { LoadTableList(); });
            else
                Guarded([this] { LoadColumnList(); });
            return true;
        }
    }
    // The pop-up by the keyboard, at the current row.
    if ((watched == lstTable || watched == lstColumn) && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
            auto* list = static_cast<QAbstractItemView*>(watched);
            // With no current row the rectangle is invalid, and the pop-up opens at the top left
            // corner of the list.
            const QRect row = list->visualRect(list->currentIndex());
            Popup(list, list->viewport()->mapToGlobal(row.isValid() ? row.center() : QPoint(0, 0)));
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TfrmField::closeEvent(QCloseEvent* e)
{
    // Closing hides: the window keeps its filters and kinds for the next call.
    e->accept();
    hide();
}

// Called with null when only the splitter moved; the base class must not see that call.
void TfrmField::resizeEvent(QResizeEvent* e)
{
    if (e)
        QWidget::resizeEvent(e);
    // The name column takes what the type column leaves: a viewport of 250 with a type column of
    // 110 gives 140. A viewport of 120 would leave 10, so the minimum of 20 applies.
    lstColumn->setColumnWidth(0, std::max(20, lstColumn->viewport()->width() - lstColumn->columnWidth(1)));
    // The find box follows the width of the table list: a list of 160 and a label of 28 give 160 -
    // 28 - 6 = 126.
    txtFindTable->setFixedWidth(std::max(kMinTableWidth, lstTable->width() - lblFind->width() - 6));
}

// ---- settings ----

void TfrmField::LoadFormSettings()
{
    TzqRegistry reg;
    int tableWidth = kDefaultTableWidth;
    bool maximized = false;
    // Opened without creating it; on a first run the defaults hold and the window is placed at the
    // mouse.
    if (reg.OpenKey(kFieldKey, false)) {
        // The size first: a window that opens maximised comes back to it when restored.
        LoadPlacement(this, reg, ppSize);
        maximized = LoadPlacement(this, reg, ppState);
        tableWidth = reg.GetInteger(QStringLiteral("TableWidth"), kDefaultTableWidth);
    }
    // The stored position is not read back: unless it was maximised, the window opens at the
    // mouse.
    if (!maximized)
        PlaceAtMouse(this);
    tableWidth = std::max(kMinTableWidth, tableWidth);
    // The second size is the rest of the window width, but at least 30. A width of 420 with a
    // stored 160 gives 160 and 260; a stored 400 gives 400 and 30, which the splitter then fits to
    // its real size.
    spl1->setSizes({tableWidth, std::max(kMinTableWidth, width() - tableWidth)});
}

// Runs from the destructor, not on closing, so the layout is stored once when the window is
// destroyed.
void TfrmField::SaveFormSettings()
{
    TzqRegistry reg;
    if (!reg.OpenKey(kFieldKey, true))
        return;
    SavePlacement(this, reg, ppState | ppPosition | ppSize);
    // value(0) gives 0 if the splitter reports no sizes, and the limit turns that into 30.
    reg.WriteInteger(QStringLiteral("TableWidth"), std::max(kMinTableWidth, spl1->sizes().value(0)));
}

#include "moc_ffield.cpp"
