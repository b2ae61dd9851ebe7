/*
 * Edits one tablespace in a window: its type, extent settings and data files, plus two list pages
 * with the segments stored in it and its free space. The controls are filled from queries, and
 * SaveControls then takes their state as the baseline against which changes are judged. On the way
 * back Spec gathers current and saved values into one record, from which the SQL builders write
 * either a create or an alter script; NeedsRecreate picks which. The list pages are read only
 * while they are in front, and their rows can be opened or dropped.
 */
#include "admin/ftbs.h"

#include "admin/frbs.h"
#include "frames/zqwalkrows.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqdispatch.h"
#include "app/zqhhelp.h"
#include "app/zqmainframe.h"
#include "app/zqsession.h"
#include "controls/zqlistview.h"
#include "controls/zqgrid.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "frames/zqlistform.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// ObjType has to equal the 69 passed to RegisterEditor at the end. HasSchema is false, which is
// why the constructor hands the base an empty schema name.
TObjEditorKind TBSKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("TABLESPACE");
    kind.ObjType = 69;
    kind.GuiKey = QStringLiteral("TBS");
    kind.HasSchema = false;
    return kind;
}

// These values index the grid header, the default widths and the COLn registry names, so a column
// put in the middle shifts all three. kFileCols stays last because it is the count.
enum { fcName, fcSize, fcIncrement, fcMaximum, fcUsed, fcPerMille, fcFree, fcStatus, kFileCols };

// Enter opens, Delete drops in the contents list.
class TContentsKeys : public QObject {
public:
    // The list becomes the parent, so the filter is deleted together with it and needs no owner of
    // its own.
    TContentsKeys(QWidget* list, QAction* open, QAction* del) : QObject(list), FOpen(open), FDel(del)
    {
        list->installEventFilter(this);
    }

protected:
    // Returning true consumes the key, so the list does not handle Enter or Delete a second time.
    // Everything else returns false and reaches the list as usual.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            FOpen->trigger();
        else if (key == Qt::Key_Delete)
            FDel->trigger();
        else
            return false;
        return true;
    }

private:
    QAction* FOpen;
    QAction* FDel;
};

// KB from bytes for the lists, with the locale's grouping (shown only).
QString KBText(const QString& bytes)
{
    // 3145728 bytes become 3072, which an English locale shows as 3,072. With such separators the
    // text can no longer be parsed by Int.
    return QLocale().toString(Round(bytes.toDouble() / 1024));
}

// Goes through double, so a decimal text is accepted and cut toward zero: "12.7" gives 12. Empty
// or unreadable text gives 0 instead of an error.
qint64 Int(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? qint64(value) : 0;
}

} // namespace

// Builds the define page by hand, then hides what the server version lacks, then adds the list
// pages and their actions. The order matters: the loops over child controls and the version rules
// need the controls to exist already.
TfrmTBS::TfrmTBS(TzqSession* AOwner, const QString& ObjectName, TOpenMode OpenMode, TSourceMode mode)
    : TzqObjForm(AOwner, TBSKind(), QString(), ObjectName, mode, &FindOpen<TfrmTBS>)
{
    setObjectName(QStringLiteral("frmTBS"));
    SetHelpContext(this, 40600);
    auto* page = new QVBoxLayout(tabDefine);
    grdFile = new TzqStringGrid(tabDefine);
    grdFile->setObjectName(QStringLiteral("grdFile"));
    grdFile->SetColCount(kFileCols);
    grdFile->SetFixedCols(0);
    grdFile->SetRowCount(2);
    grdFile->SetFixedRows(1);
    grdFile->SetDefaultRowHeight(17);
    grdFile->SetHeader({QStringLiteral("名　　称"), QStringLiteral("大小(M)"), QStringLiteral("增量(M)"),
                        QStringLiteral("最大(M)"), QStringLiteral("已经使用(M)"), QStringLiteral("使用率"),
                        QStringLiteral("未使用(M)"), QStringLiteral("状态")});
    // Starting widths only; LoadFormSettings replaces them with the stored ones and uses these as
    // the defaults.
    const int widths[kFileCols] = {140, 60, 60, 60, 60, 60, 78, 70};
    for (int c = 0; c < kFileCols; ++c)
        grdFile->SetColWidths(c, widths[c]);
    grdFile->SetOptions(goColSizing);
    grdFile->SetGridMode(geNormal);
    // Names only in rows added since the load; sizes, increments and maximums in every row.
    connect(grdFile, &TzqStringGrid::OnSelectCell, this, [this](int col, int row, bool&) {
        // The load leaves one blank row at the end, so two files give a saved count of 4 (header,
        // two files, blank) and names can be typed from row 3 on. Files that already exist keep
        // their names fixed.
        const bool edit = (col == fcName && row >= grdFile->SaveRowCount() - 1) || (col >= fcSize && col <= fcMaximum);
        // An editor still open from the cell before is closed first, as the options set next no
        // longer allow editing here.
        if (!edit && grdFile->EditorMode())
            grdFile->SetEditorMode(false);
        grdFile->SetOptions(edit ? goColSizing | goEditing : TGridOptions(goColSizing));
    });
    connect(grdFile, &TzqStringGrid::OnSetEditText, this, [this](int, int row, const QString& value) {
        // Typing into the last row adds another below it, so there is a blank row to enter the
        // next file in.
        if (row == grdFile->RowCount() - 1 && !value.isEmpty())
            grdFile->SetRowCount(grdFile->RowCount() + 1);
        // Compared with the saved state, so an edit that leaves the grid equal to it does not mark
        // the form as modified.
        if (grdFile->IsChanged())
            SetModified(true);
    });
    // Paints the usage bar into its column: a grey track 12 pixels high with an 8 pixel blue bar
    // centred on it. Rows without a file name are left alone, which keeps the trailing blank row
    // empty.
    connect(grdFile, &TzqStringGrid::OnDrawCell, this,
            [this](int col, int row, QPainter* painter, const QRect& rect, QStyle::State) {
                if (col != fcPerMille || grdFile->Cells(fcName, row).isEmpty())
                    return;
                painter->fillRect(QRect(rect.left(), rect.top() + 2, rect.width(), 12), Qt::lightGray);
                const qint64 perMille = Int(grdFile->Cells(fcPerMille, row));
                // The cell holds parts per thousand, hence the division by 1000: 250 in a column
                // 60 wide gives a bar of 15 pixels.
                if (perMille > 0)
                    painter->fillRect(QRect(rect.left(), rect.top() + 4, int(Round(double(perMille) * rect.width() / 1000)), 8),
                                      Qt::blue);
            });
    page->addWidget(grdFile, 1);

    // The storage panel.
    auto* panel = new QGridLayout;
    page->addLayout(panel);
    auto num = [](QWidget* parent, const char* name) {
        auto* e = new TzqNumEdit(parent);
        e->setObjectName(QLatin1String(name));
        // The server's counts and sizes go up to 2147483645.
        FitFieldToNumber(e, 10);
        return e;
    };
    auto list = [](QWidget* parent, const char* name, const QStringList& items) {
        auto* b = new TzqComboBox(parent);
        b->setObjectName(QLatin1String(name));
        b->addItems(items);
        return b;
    };
    // Places label, field and optional unit in one grid row. The label is returned so that the
    // version rules further down can hide it together with its field.
    auto row = [](QGridLayout* layout, int r, const QString& label, QWidget* edit, QWidget* unit = nullptr) {
        auto* l = new QLabel(label, edit->parentWidget());
        l->setBuddy(edit);
        layout->addWidget(l, r, 0);
        layout->addWidget(edit, r, 1);
        if (unit)
            layout->addWidget(unit, r, 2);
        return l;
    };
    auto* grpType = new QGroupBox(QStringLiteral("空间类型"), tabDefine);
    auto* type = new QGridLayout(grpType);
    cmbType = list(grpType, "cmbType",
                   {QStringLiteral("永久管理表空间"), QStringLiteral("暂时表空间"), QStringLiteral("UNDO表空间")});
    type->addWidget(cmbType, 0, 0, 1, 3);
    chkOnline = new TzqCheckBox(QStringLiteral("Online"), grpType);
    chkOnline->setObjectName(QStringLiteral("chkOnline"));
    chkLogging = new TzqCheckBox(QStringLiteral("写REDO"), grpType);
    chkLogging->setObjectName(QStringLiteral("chkLogging"));
    chkReadOnly = new TzqCheckBox(QStringLiteral("只读"), grpType);
    chkReadOnly->setObjectName(QStringLiteral("chkReadOnly"));
    type->addWidget(chkOnline, 1, 0);
    type->addWidget(chkLogging, 1, 1);
    type->addWidget(chkReadOnly, 1, 2);
    panel->addWidget(grpType, 0, 0);

    auto* grpStorage = new QGroupBox(QStringLiteral("扩展空间"), tabDefine);
    auto* storage = new QGridLayout(grpStorage);
    txtInit = num(grpStorage, "txtInit");
    cmbInit = NewUnitBox(grpStorage, "cmbInit");
    txtNext = num(grpStorage, "txtNext");
    cmbNext = NewUnitBox(grpStorage, "cmbNext");
    txtPctInc = num(grpStorage, "txtPctInc");
    row(storage, 0, QStringLiteral("初始"), txtInit, cmbInit);
    row(storage, 1, QStringLiteral("追加"), txtNext, cmbNext);
    row(storage, 2, QStringLiteral("増加率"), txtPctInc, new QLabel(QStringLiteral("%"), grpStorage));
    panel->addWidget(grpStorage, 0, 1);

    auto* grpCount = new QGroupBox(QStringLiteral("扩展空间数数"), tabDefine);
    auto* count = new QGridLayout(grpCount);
    txtMin = num(grpCount, "txtMin");
    txtMax = num(grpCount, "txtMax");
    row(count, 0, QStringLiteral("初始"), txtMin);
    row(count, 1, QStringLiteral("最大"), txtMax);
    panel->addWidget(grpCount, 0, 2);

    auto* other = new QGridLayout;
    txtMinimum = num(tabDefine, "txtMinimum");
    cmbMinimum = NewUnitBox(tabDefine, "cmbMinimum");
    txtBlockSize = num(tabDefine, "txtBlockSize");
    cmbBlockSize = NewUnitBox(tabDefine, "cmbBlockSize");
    cmbExtManagement = list(tabDefine, "cmbExtManagement", {QStringLiteral("字典管理"), QStringLiteral("本地管理")});
    txtLocalSize = num(tabDefine, "txtLocalSize");
    cmbLocalSize = NewUnitBox(tabDefine, "cmbLocalSize");
    cmbSegManagement = list(tabDefine, "cmbSegManagement", {QStringLiteral("AUTO"), QStringLiteral("MANUAL")});
    QLabel* lblMinimum = row(other, 0, QStringLiteral("最小扩展空间"), txtMinimum, cmbMinimum);
    QLabel* lblBlockSize = row(other, 1, QStringLiteral("block大小"), txtBlockSize, cmbBlockSize);
    QLabel* lblExtManagement = row(other, 2, QStringLiteral("扩展空间管理办法"), cmbExtManagement);
    QLabel* lblLocalSize = row(other, 3, QStringLiteral("管理大小"), txtLocalSize, cmbLocalSize);
    QLabel* lblSegManagement = row(other, 4, QStringLiteral("未使用空间管理办法"), cmbSegManagement);
    panel->addLayout(other, 0, 3);

    // Has to run after the last field is created, since it finds them by walking the children.
    // cmbType is left out because its own handler below updates the dependent fields before it
    // marks the form as modified.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != cmbType && (qobject_cast<TzqNumEdit*>(w) || qobject_cast<TzqComboBox*>(w) || qobject_cast<TzqCheckBox*>(w)))
            WatchChanges(w);
    connect(cmbType, &QComboBox::currentIndexChanged, this, [this] {
        cmbTypeChange();
        SetModified(true);
    });
    // Only the enabling is done here; cmbExtManagement was already covered by the loop above, so
    // its changes are watched there.
    connect(cmbExtManagement, &QComboBox::currentIndexChanged, this, [this] { cmbTypeChange(); });

    // Controls the server does not know.
    const int ver = AOwner->DBVer;
    // Removing the last entry leaves the other indexes unchanged. ReadDefinition checks the count
    // before it selects this entry.
    if (ver < 90100)
        cmbType->removeItem(ttUndo);
    // Hiding has an effect beyond looks: Spec reports a hidden extent or segment management box as
    // -1, whatever its index is.
    if (ver < 90000)
        for (QWidget* w : std::initializer_list<QWidget*>{lblBlockSize, txtBlockSize, cmbBlockSize, lblSegManagement,
                                                          cmbSegManagement})
            w->hide();
    if (ver < 80100)
        for (QWidget* w : std::initializer_list<QWidget*>{lblExtManagement, cmbExtManagement, lblLocalSize, txtLocalSize,
                                                          cmbLocalSize})
            w->hide();
    if (ver < 80000)
        for (QWidget* w : std::initializer_list<QWidget*>{chkLogging, lblMinimum, txtMinimum, cmbMinimum})
            w->hide();
    if (ver < 70300)
        cmbType->hide();

    // The contents and free-space pages.
    auto* contents = AddTabPage(tabContents, "tabContents", QStringLiteral("保存对象"));
    lstObject = new TzqListView(tabContents);
    lstObject->setObjectName(QStringLiteral("lstObject"));
    lstObject->AddColumn(QStringLiteral("对象名"), 200);
    lstObject->AddColumn(QStringLiteral("所有者"), 100);
    lstObject->AddColumn(QStringLiteral("类型"), 120);
    lstObject->AddColumn(QStringLiteral("大小(KB)"), 120, Qt::AlignRight);
    lstObject->SetReadOnly(true);
    lstObject->SetMultiSelect(true);
    lstObject->SetImages(frmMain->imgMain);
    // LoadContents stores the size as a double in sub-item 2, so it gets its grouping only when it
    // is drawn. Other values, or a size that is not a double, are shown as plain text.
    lstObject->CellText = [](int subItem, const QVariant& v) {
        return subItem == 2 && v.typeId() == QMetaType::Double ? QLocale().toString(qint64(v.toDouble())) : v.toString();
    };
    contents->addWidget(lstObject);
    popOpen = new QAction(frmMain->imgMain.value(17), QStringLiteral("打开(&O)"), lstObject);
    popOpen->setObjectName(QStringLiteral("popOpen"));
    popDel = new QAction(frmMain->imgMain.value(41), QStringLiteral("删除(&D)"), lstObject);
    popDel->setObjectName(QStringLiteral("popDel"));
    lstObject->setContextMenuPolicy(Qt::ActionsContextMenu);
    lstObject->addActions({popOpen, popDel});
    connect(popOpen, &QAction::triggered, this, [this] { Guarded([this] { popOpenClick(); }); });
    connect(popDel, &QAction::triggered, this, [this] { Guarded([this] { popDelClick(); }); });
    // A double click goes through the action and not straight to popOpenClick, so it gets the same
    // Guarded wrapper as the menu and the Enter key.
    connect(lstObject, &QAbstractItemView::doubleClicked, this, [this] { popOpen->trigger(); });
    new TContentsKeys(lstObject, popOpen, popDel);
    auto* free = AddTabPage(tabFreeSpace, "tabFreeSpace", QStringLiteral("空容量"));
    lstFreeSpace = new TzqListView(tabFreeSpace);
    lstFreeSpace->setObjectName(QStringLiteral("lstFreeSpace"));
    lstFreeSpace->AddColumn(QStringLiteral("数据文件"), 300);
    lstFreeSpace->AddColumn(QStringLiteral("大小(KB)"), 120, Qt::AlignRight);
    lstFreeSpace->SetReadOnly(true);
    lstFreeSpace->SetMultiSelect(true);
    free->addWidget(lstFreeSpace);

    actCoalesce = NewAction("actCoalesce", QStringLiteral("合并(&L)"), QStringLiteral("再合并被分割的空闲空间。"), 39);
    connect(actCoalesce, &QAction::triggered, this, [this] { Guarded([this] { actCoalesceExecute(); }); });
    tolCmd->insertAction(actDelete, actCoalesce);
    AddMenuAction(actCoalesce);
    resize(760, 520);

    // Comes last because the loading overrides of this class use the grid, the fields and both
    // list pages made above.
    Start(OpenMode);
}

// Uses an editor on the stack that is gone when the method returns. The smText mode makes
// NeedsRecreate true and sets TextMode in Spec, so the result is a full create script and not a
// list of changes.
void TfrmTBS::GetScript(TzqSession* AOwner, const QString& ObjectName, QIODevice* Stream)
{
    TfrmTBS editor(AOwner, ObjectName, omDefine, smText);
    editor.WriteScript(Stream);
}

// Only the tablespace and file queries have texts that depend on the server version; contents and
// free space use one fixed text each. All four take the tablespace name as their single parameter
// when they are opened.
void TfrmTBS::PrepareQueries()
{
    const int ver = OwnerForm()->DBVer;
    qryTBS = CreateQuery();
    qryTBS->SetSQL(TBSQuerySQL(ver));
    qryFile = CreateQuery();
    qryFile->SetSQL(TBSFileQuerySQL(ver));
    qryContents = CreateQuery();
    qryContents->SetSQL(QLatin1String(kTBSContentsSQL));
    qryFreeSpace = CreateQuery();
    qryFreeSpace->SetSQL(QLatin1String(kTBSFreeSpaceSQL));
}

// A tablespace not yet created has no segments and no free space to list, so both pages are hidden
// until it exists. The tabs are tested for null before use.
void TfrmTBS::ChangedIsNew()
{
    TzqObjForm::ChangedIsNew();
    for (QWidget* tab : {tabContents, tabFreeSpace})
        if (tab)
            pagObject->setTabVisible(pagObject->indexOf(tab), !IsNew());
}

// Gives a new tablespace its defaults: permanent, online and logged. An existing one returns at
// once, as ReadDefinition sets its controls.
void TfrmTBS::ResetControls()
{
    if (!IsNew())
        return;
    grdFile->Clear();
    cmbType->setCurrentIndex(ttPermanent);
    chkOnline->setChecked(true);
    chkLogging->setChecked(true);
    chkReadOnly->setChecked(false);
    for (TzqNumEdit* e : findChildren<TzqNumEdit*>())
        e->clear();
    for (TzqComboBox* b : findChildren<TzqComboBox*>())
        if (b != cmbType)
            b->setCurrentIndex(-1);
}

// Fields are read by position, 0 to 12, so the column order in TBSQuerySQL must stay the same for
// each server version. The inner block ends before ReadFiles, so the closer of the first query has
// run when the second is opened.
void TfrmTBS::ReadDefinition()
{
    {
        OpenQuery(qryTBS, {ObjectName()});
        TQueryCloser closer{qryTBS};
        if (qryTBS->Eof())
            NotFound();
        const auto text = [this](int i) { return qryTBS->Fields(i)->AsString(); };
        const QString contents = text(0);
        if (contents == u"PERMANENT")
            cmbType->setCurrentIndex(ttPermanent);
        else if (contents == u"TEMPORARY")
            cmbType->setCurrentIndex(ttTemporary);
        else if (contents == u"UNDO" && cmbType->count() > ttUndo)
            cmbType->setCurrentIndex(ttUndo);
        // READ ONLY is online too.
        chkOnline->setChecked(text(1) != u"OFFLINE");
        chkLogging->setChecked(text(2) == u"LOGGING");
        chkReadOnly->setChecked(text(1) == u"READ ONLY");
        ShowSizeWithUnit(text(3), txtInit, cmbInit);
        ShowSizeWithUnit(text(4), txtNext, cmbNext);
        ShowSizeWithUnit(text(8).trimmed(), txtMinimum, cmbMinimum);
        txtMin->setText(text(5));
        txtMax->setText(text(6));
        txtPctInc->setText(text(7));
        const QString blockSize = text(9);
        // A block size of 0 is shown as an empty field, not as a number.
        ShowSizeWithUnit(blockSize == u"0" ? QString() : blockSize, txtBlockSize, cmbBlockSize);
        // With uniform allocation the next extent size is the uniform size, so field 4 fills both
        // places. The other branch clears the field, otherwise a value from an earlier load would
        // remain.
        if (text(11) == u"UNIFORM")
            ShowSizeWithUnit(text(4), txtLocalSize, cmbLocalSize);
        else
            ShowSizeWithUnit(QString(), txtLocalSize, cmbLocalSize);
        // Text other than the two known words selects nothing (-1), so an unknown value is not
        // passed off as one of the choices.
        cmbExtManagement->setCurrentIndex(text(10) == u"DICTIONARY" ? 0 : text(10) == u"LOCAL" ? 1 : -1);
        cmbSegManagement->setCurrentIndex(text(12) == u"AUTO" ? 0 : text(12) == u"MANUAL" ? 1 : -1);
    }
    ReadFiles();
}

// Fills the grid from row 1 and ends with one blank row for a new file. With two files the loop
// leaves row at 3, the count becomes 4 and row 3 is emptied; with no files the count is 2. The
// name rule in the constructor and the Existing test in Spec both rely on exactly one such row.
void TfrmTBS::ReadFiles()
{
    grdFile->Clear();
    OpenQuery(qryFile, {ObjectName()});
    TQueryCloser closer{qryFile};
    int row = 1;
    for (; !qryFile->Eof(); qryFile->Next(), ++row) {
        const auto number = [this](int i) { return Int(qryFile->Fields(i)->AsString()); };
        // The field numbers are out of sequence because they follow the argument order of
        // FileCells, not the column order of the query.
        const TFileCells cells = FileCells(number(2), number(1), number(4), number(6), number(8),
                                           qryFile->Fields(7)->AsString() == u"YES");
        grdFile->SetCells(fcName, row, qryFile->Fields(0)->AsString());
        grdFile->SetCells(fcSize, row, cells.Size);
        grdFile->SetCells(fcIncrement, row, cells.Increment);
        grdFile->SetCells(fcMaximum, row, cells.Maximum);
        grdFile->SetCells(fcUsed, row, cells.Used);
        grdFile->SetCells(fcPerMille, row, cells.PerMille);
        grdFile->SetCells(fcFree, row, cells.Free);
        grdFile->SetCells(fcStatus, row, qryFile->Fields(3)->AsString());
    }
    grdFile->SetRowCount(row + 1);
    for (int c = 0; c < kFileCols; ++c)
        grdFile->SetCells(c, row, QString());
}

// Run cmbTypeChange by hand, because Qt sends no index signal when a load sets the index it
// already had. The values saved after it are what IsChanged and SaveValue refer to in
// NeedsRecreate and Spec, so this must follow the filling of the controls.
void TfrmTBS::SaveControls()
{
    cmbTypeChange();
    FLoadedType = cmbType->currentIndex();
    // Read only can be switched just for an existing permanent tablespace; cmbTypeChange does not
    // touch this box, so it is set here after each load.
    chkReadOnly->setEnabled(!IsNew() && FLoadedType == ttPermanent);
    grdFile->Save();
    for (TzqNumEdit* e : findChildren<TzqNumEdit*>())
        e->Save();
    for (TzqComboBox* b : findChildren<TzqComboBox*>())
        b->Save();
    for (TzqCheckBox* c : {chkOnline, chkLogging, chkReadOnly})
        c->Save();
}

// The list pages can be long, so they are queried only when in front. A reload from such a page
// refreshes its list as well.
void TfrmTBS::LoadDefinition()
{
    TzqObjForm::LoadDefinition();
    if (OnPage(tabContents))
        LoadContents();
    else if (OnPage(tabFreeSpace))
        LoadFreeSpace();
}

// Decides which fields apply. Permanent with dictionary management (0) opens the extent fields and
// closes the uniform size; local management (1) does the reverse; with nothing chosen (-1) both
// are closed. Temporary and undo tablespaces keep only the uniform size.
void TfrmTBS::cmbTypeChange()
{
    const bool permanent = cmbType->currentIndex() == ttPermanent;
    const bool dictionary = permanent && cmbExtManagement->currentIndex() == 0;
    for (QWidget* w : std::initializer_list<QWidget*>{chkOnline, chkLogging, txtBlockSize, cmbBlockSize,
                                                      cmbExtManagement, cmbSegManagement})
        w->setEnabled(permanent);
    for (QWidget* w : std::initializer_list<QWidget*>{txtInit, cmbInit, txtNext, cmbNext, txtPctInc, txtMin, txtMax,
                                                      txtMinimum, cmbMinimum})
        w->setEnabled(dictionary);
    const bool uniform = !permanent || cmbExtManagement->currentIndex() == 1;
    txtLocalSize->setEnabled(uniform);
    cmbLocalSize->setEnabled(uniform);
}

// Copies the form into a plain record, so the SQL builders need no access to controls. Saved
// values travel with the current ones, which lets the alter script be limited to what differs.
TTBSSpec TfrmTBS::Spec() const
{
    const auto size = [](const TzqNumEdit* e, const TzqComboBox* b) {
        return TSizeValue{e->text(), b->currentText(), e->SaveValue(), b->SaveValue()};
    };
    const auto count = [](const TzqNumEdit* e) { return TTextValue{e->text(), e->SaveValue()}; };
    TTBSSpec tbs;
    tbs.Name = ObjectName();
    tbs.DBVer = OwnerForm()->DBVer;
    tbs.TextMode = SourceMode == smText;
    tbs.ScriptStorage = ScriptOption.Storage;
    tbs.ScriptCacheLog = ScriptOption.CacheLog;
    // An empty selection (-1) is turned into 0, the permanent type.
    tbs.Type = std::max(0, cmbType->currentIndex());
    tbs.Online = chkOnline->isChecked();
    tbs.Logging = chkLogging->isChecked();
    tbs.ReadOnly = chkReadOnly->isChecked();
    tbs.SavedOnline = chkOnline->SaveValue() == Qt::Checked;
    tbs.SavedLogging = chkLogging->SaveValue() == Qt::Checked;
    tbs.SavedReadOnly = chkReadOnly->SaveValue() == Qt::Checked;
    tbs.Init = size(txtInit, cmbInit);
    tbs.Next = size(txtNext, cmbNext);
    tbs.Minimum = size(txtMinimum, cmbMinimum);
    tbs.BlockSize = size(txtBlockSize, cmbBlockSize);
    tbs.Uniform = size(txtLocalSize, cmbLocalSize);
    tbs.PctInc = count(txtPctInc);
    tbs.MinExtents = count(txtMin);
    tbs.MaxExtents = count(txtMax);
    // isHidden is true only for a control hidden itself, not for one whose page or window is not
    // shown, so this also works in the editor of GetScript, which is never shown by it.
    tbs.ExtManagement = cmbExtManagement->isHidden() ? -1 : cmbExtManagement->currentIndex();
    tbs.SegManagement = cmbSegManagement->isHidden() ? -1 : cmbSegManagement->currentIndex();
    tbs.FilesChanged = grdFile->IsChanged();
    const int saved = grdFile->SaveRowCount();
    for (int row = 1; row < grdFile->RowCount(); ++row) {
        // Skips the trailing blank row and other rows without a name; CheckInput has refused those
        // that hold sizes but no name.
        if (grdFile->IsNull(fcName, row))
            continue;
        TTBSFile f;
        f.Name = grdFile->Cells(fcName, row).trimmed();
        f.Size = grdFile->Cells(fcSize, row);
        f.Increment = grdFile->Cells(fcIncrement, row);
        f.Maximum = grdFile->Cells(fcMaximum, row);
        // The saved count includes the header and the blank row. With two loaded files it is 4, so
        // rows 1 and 2 exist on the server, and row 3 and later are files to add. Only existing
        // rows have saved values to compare with.
        f.Existing = !IsNew() && row <= saved - 2;
        if (f.Existing) {
            f.SavedSize = grdFile->SaveCells(fcSize, row);
            f.SavedIncrement = grdFile->SaveCells(fcIncrement, row);
            f.SavedMaximum = grdFile->SaveCells(fcMaximum, row);
        }
        tbs.Files << f;
    }
    return tbs;
}

// True when the full create script is wanted, or when a property changed that is handled only by
// creating the tablespace anew. Changes to files, extent defaults, logging, online or read only do
// not count here and go through MakeAlterSQL.
bool TfrmTBS::NeedsRecreate()
{
    return IsNew() || SourceMode == smText || OnPage(tabSource) || cmbType->IsChanged() || txtBlockSize->IsChanged() ||
           cmbBlockSize->IsChanged() || cmbExtManagement->IsChanged() || txtLocalSize->IsChanged() ||
           cmbLocalSize->IsChanged() || cmbSegManagement->IsChanged();
}

void TfrmTBS::MakeCreateSQL(QStringList& Lines)
{
    TBSCreateSQL(Spec(), Lines);
}

void TfrmTBS::MakeAlterSQL(QStringList& Lines)
{
    TBSAlterSQL(Spec(), Lines);
}

// Both options are off here, so Oracle refuses the drop while the tablespace still holds objects.
// DeleteSQL is the one that applies the user's options.
void TfrmTBS::MakeDropSQL(QStringList& Lines)
{
    // No OFFLINE first: a DROP that fails must leave the tablespace as it was.
    Lines << TBSDropStatement(ObjectName(), false, false) << QStringLiteral("/");
}

QString TfrmTBS::DeleteSQL() const
{
    return TBSDropStatement(ObjectName(), FIncludingContents, FCascade);
}

// Both flags are cleared for each deletion, so an earlier choice does not carry over. The list
// holds pointers to the members, which DeleteSQL reads later, so DeleteChecks must come first.
TCheckList TfrmTBS::DeleteChecks()
{
    FIncludingContents = false;
    FCascade = false;
    return {{QStringLiteral("INCLUDING CONTENTS 选项"), &FIncludingContents},
            {QStringLiteral("CASCADE CONSTRAINTS 选项"), &FCascade}};
}

// Text still being typed sits in the cell editor, while CheckInput and Spec read the cells, so it
// has to be handed over before them.
void TfrmTBS::CommitActiveControl()
{
    if (grdFile->EditorMode() && grdFile->InplaceEditor())
        grdFile->InplaceEditor()->InputComplite();
}

// Checks the file grid only, and only on the define page, since elsewhere the grid is not what the
// user is editing. Sizes are mandatory, increment and maximum may be empty, and at least one row
// needs a name.
void TfrmTBS::CheckInput()
{
    if (!OnPage(tabDefine))
        return;
    // The checks below have no return after calling this, so they depend on Abort to leave the
    // method.
    const auto fail = [this](int col, int row, const QString& message) {
        MsgBox(message, MB_ICONWARNING);
        grdFile->setFocus();
        grdFile->FocusCell(col, row);
        Abort();
    };
    // Empty text passes; the mandatory size is tested separately before. UNLIMITED is accepted for
    // the maximum only, and only in capitals.
    const auto number = [](const QString& text, bool unlimited) {
        bool ok = false;
        text.trimmed().toDouble(&ok);
        return ok || text.trimmed().isEmpty() || (unlimited && text.trimmed() == u"UNLIMITED");
    };
    bool named = false;
    for (int row = 1; row < grdFile->RowCount(); ++row) {
        const bool hasName = !grdFile->IsNull(fcName, row);
        if (!hasName) {
            // A fully blank row is fine, but one with, say, a size of 100 and no name is refused,
            // because Spec would drop it silently.
            if (!grdFile->IsNull(fcSize, row) || !grdFile->IsNull(fcIncrement, row) || !grdFile->IsNull(fcMaximum, row))
                fail(fcName, row, QStringLiteral("请指定数据文件名。"));
            continue;
        }
        named = true;
        if (grdFile->IsNull(fcSize, row))
            fail(fcSize, row, QStringLiteral("请指定大小。"));
        if (!number(grdFile->Cells(fcSize, row), false))
            fail(fcSize, row, QStringLiteral("请指定大小。"));
        if (!number(grdFile->Cells(fcIncrement, row), false))
            fail(fcIncrement, row, QStringLiteral("请指定大小。"));
        if (!number(grdFile->Cells(fcMaximum, row), true))
            fail(fcMaximum, row, QStringLiteral("请指定大小。"));
    }
    if (!named) {
        MsgBox(QStringLiteral("请指定1个以上的数据文件名。"), MB_ICONWARNING);
        grdFile->setFocus();
        Abort();
    }
}

void TfrmTBS::CheckScript(const QStringList& script)
{
    Q_UNUSED(script);
    // A re-create drops the tablespace first: never without the user's word.
    ConfirmRecreate(QStringLiteral("这项更改需要先删除表空间 ") + ObjectName() +
                    QStringLiteral("，再重新创建。\r\n表空间中有对象时删除将失败，后面的创建也不会执行。\r\n要继续吗？"));
}

void TfrmTBS::UpdateActions()
{
    TzqObjForm::UpdateActions();
    // Coalescing ends with a reload of the definition, which would overwrite unsaved edits, so the
    // action is off while the form is modified. It is tested for null because the constructor
    // creates it only near its end.
    if (actCoalesce)
        actCoalesce->setEnabled(!IsNew() && !Modified() && OwnerForm() && OwnerForm()->DBVer >= 70300);
}

void TfrmTBS::actCoalesceExecute()
{
    // No is the default button, so a stray Enter does not start it.
    if (MsgBox(QStringLiteral("合并未使用的空间吗？"), MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    OwnerForm()->ExecuteSQL(QStringLiteral("ALTER TABLESPACE ") + QuoteName(ObjectName()) + QStringLiteral(" COALESCE"));
    // Reloads so that the free space list, when it is in front, shows the merged pieces.
    LoadDefinition();
}

void TfrmTBS::LoadContents()
{
    TWaitCursor wait(Qt::BusyCursor);
    lstObject->Clear();
    frmMain->SetLoopMessage(0, 0);
    // Local objects are destroyed in reverse order, so the query closer goes first, then this one,
    // then the wait cursor, also when the query throws.
    const TRestoreDefMessage restore;
    OpenQuery(qryContents, {ObjectName()});
    TQueryCloser closer{qryContents};
    // Owners and kinds are kept once per text and the size as a number (shown in KB by
    // CellText), so that a tablespace of a million segments makes no string per cell; a kind's
    // image is looked up when the kind changes from the row before.
    TzqListFill fill(lstObject, 3, zqOption.Progress);
    TzqListTexts kinds;
    QString kind;
    int image = -1;
    // Needed for the first row: if its kind were empty it would equal the initial text, and the
    // image would stay -1 without a lookup.
    bool known = false;
    for (; !qryContents->Eof(); qryContents->Next()) {
        const QString type = ListFieldText(*qryContents, 2, kinds);
        if (!known || type != kind) {
            kind = type;
            // The image number is also the object's type code: popOpenClick passes it to
            // OpenObject and popDelClick to SegmentDropStatement. Changing it for looks would open
            // or drop the wrong kind.
            image = type == u"ROLLBACK" ? 70 : ObjTypeCode(type);
            known = true;
        }
        fill.AddCaption(*qryContents, 0, image);
        fill.AddField(0, *qryContents, 1);
        fill.AddField(1, *qryContents, 2);
        // A size of 65536 bytes is stored as 64. It must remain a double in sub-item 2, as that is
        // what CellText tests for.
        fill.AddNumber(2, double(Round(ListFieldNumber(*qryContents, 3) / 1024)));
        if (fill.RowDone())
            break; // what was read stays, sorted
    }
    fill.Finish();
    lstObject->CustomSort();
}

// Like LoadContents but with the size stored as finished text, and without images, as these rows
// cannot be opened.
void TfrmTBS::LoadFreeSpace()
{
    TWaitCursor wait(Qt::BusyCursor);
    lstFreeSpace->Clear();
    OpenQuery(qryFreeSpace, {ObjectName()});
    TQueryCloser closer{qryFreeSpace};
    TzqListFill fill(lstFreeSpace, 1, zqOption.Progress);
    for (; !qryFreeSpace->Eof(); qryFreeSpace->Next()) {
        fill.AddCaption(qryFreeSpace->Fields(0)->AsString());
        fill.AddValue(0, KBText(qryFreeSpace->Fields(1)->AsString()));
        if (fill.RowDone())
            break;
    }
    fill.Finish();
    lstFreeSpace->CustomSort();
}

// Sub-item 0 is the owner and the caption the object name, as LoadContents filled them.
void TfrmTBS::popOpenClick()
{
    TListWalk walk;
    walk.Scroll = false;
    walk.Act = [&](int row) {
        const TzqListItem& item = lstObject->Item(row);
        OpenObject(OwnerForm(), item.ImageIndex, item.SubItems.value(0), item.Caption, zqOption.OpenMode, false, 0);
        return true;
    };
    WalkSelectedRows(lstObject, walk);
}

// Asks once for the whole selection, then drops row by row with the same options. The checkboxes
// offered depend on what is selected: a table and an index on server version 100200 get the
// ignore-errors, cascade and purge boxes, but not INCLUDING TABLES, which needs a cluster.
void TfrmTBS::popDelClick()
{
    const QList<int> rows = lstObject->SelectedRows();
    if (rows.isEmpty())
        return;
    bool table = false;
    bool cluster = false;
    // Looks through the whole selection first, because one table or cluster among the rows is
    // enough to offer its options.
    for (int row : rows) {
        table = table || lstObject->Item(row).ImageIndex == 45;
        cluster = cluster || lstObject->Item(row).ImageIndex == 59;
    }
    TSegmentDrop options;
    // The first box writes straight into zqOption.DelErr, so the choice outlives this dialog; the
    // others go into the local options and start afresh each time.
    TCheckList checks{{QStringLiteral("忽略删除是发生的错误。"), &zqOption.DelErr}};
    if (cluster)
        checks << TCheckItem{QStringLiteral("INCLUDING TABLES 选项"), &options.IncludingTables};
    if (table || cluster)
        checks << TCheckItem{QStringLiteral("CASCADE CONSTRAINTS 选项"), &options.CascadeConstraints};
    if (table && OwnerForm()->DBVer >= 100000)
        checks << TCheckItem{QStringLiteral("PURGE 选项"), &options.Purge};
    if (MsgDlgChecks(QStringLiteral("删除对象吗？"), MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2, checks) != IDYES)
        return;
    TListWalk walk;
    walk.Remove = true;
    walk.Scroll = false;
    // Must be read after the dialog, which may just have changed it.
    walk.IgnoreErrors = zqOption.DelErr;
    walk.Act = [&](int row) {
        const TzqListItem& item = lstObject->Item(row);
        const QString sql = SegmentDropStatement(item.ImageIndex, item.SubItems.value(0), item.Caption, options);
        if (sql.isEmpty())
            return false; // not droppable from here: stays listed
        OwnerForm()->ExecuteSQL(sql);
        return true;
    };
    const TWalkResult result = WalkSelectedRows(lstObject, walk);
    MsgBox(WalkSummary(QStringLiteral("对象已经被删除。"), result), MB_ICONINFORMATION);
}

// If the key cannot be opened the widths stay as they are. A missing value falls back to the
// current width of its column.
void TfrmTBS::LoadFormSettings()
{
    TzqObjForm::LoadFormSettings();
    TzqRegistry reg;
    if (!reg.OpenKey(kRegRoot + QStringLiteral("\\GUI\\TBS"), true))
        return;
    for (int c = 0; c < kFileCols; ++c)
        grdFile->SetColWidths(c, reg.GetInteger(QStringLiteral("COL") + QString::number(c), grdFile->ColWidths(c)));
}

// Key and value names must match those in LoadFormSettings, or the widths are not found again.
void TfrmTBS::SaveFormSettings()
{
    TzqObjForm::SaveFormSettings();
    TzqRegistry reg;
    if (!reg.OpenKey(kRegRoot + QStringLiteral("\\GUI\\TBS"), true))
        return;
    for (int c = 0; c < kFileCols; ++c)
        reg.WriteInteger(QStringLiteral("COL") + QString::number(c), grdFile->ColWidths(c));
}

// Registers two functions for type 69: one opens the editor, the other writes a script to a
// stream. Their schema parameter is left unnamed since a tablespace has none. The rollback segment
// editor is registered from here too, so one call covers both.
void RegisterTBSEditor()
{
    RegisterEditor(69, {[](TzqSession* owner, int, const QString&, const QString& name, TOpenMode mode, bool, int) {
                            return TzqObjForm::OpenOrNothing([&]() -> QWidget* { return new TfrmTBS(owner, name, mode); });
                        },
                        [](TzqSession* owner, int, const QString&, const QString& name, QIODevice* stream,
                           const QString&, const QString&) { TfrmTBS::GetScript(owner, name, stream); }});
    RegisterRBSEditor();
}

#include "moc_ftbs.cpp"
