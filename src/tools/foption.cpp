/*
 * Builds the modal options dialog in code, fills it from the global records zqOption and
 * FormatOption, and writes them back when the user confirms. ShowWindow drives one pass: the
 * constructor makes the tab pages, ShowOptions copies the records into the controls, btnOkClick
 * checks the input and accepts, and StoreOptions then copies the controls back, sets the shortcuts
 * and tells the open windows. While the dialog is open, edits live in the controls and in the
 * shortcut tree, so cancelling needs little undoing. Item order in radio groups, combo boxes and
 * kind buttons matters, because positions are what the records store.
 */
#include "tools/foption.h"

#include "app/zqhhelp.h"
#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqconnview.h"
#include "app/zqdialogs.h"
#include "app/zqforms.h"
#include "controls/zqlistview.h"
#include "controls/zqtreeview.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqclient.h"
#include "core/zqeditopt.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "sqltext/zqformat.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace optctl;

namespace {

// The kind buttons: object name, hint, image (the kind's type code). The fields ShowTable ...
// ShowConst are contiguous in this order.
struct TKindButton {
    // Handed to Named when the button is made; it plays no part in finding the option field, which
    // goes by position.
    const char* Name;
    // UTF-8 text, so it is converted with fromUtf8 before it becomes the tool tip.
    const char* Hint;
    // Index into frmMain->imgMain, also kept on the button as the property "ImageIndex".
    int Image;
};
// The position of an entry is its link to the record: entry 0 (btnTable) goes with ShowTable
// itself and entry 21 (btnConst) with the field 21 places later. An entry inserted in the middle
// therefore shifts the later ones onto other fields, unless the record's fields change in the same
// way.
const TKindButton kKinds[] = {
    {"btnTable", "表", 45},          {"btnIndex", "索引", 46},         {"btnView", "视图", 47},
    {"btnJavaS", "JAVA代码", 48},    {"btnJavaC", "JAVA类", 49},       {"btnJavaR", "JAVA Resource", 50},
    {"btnProc", "存储过程", 51},     {"btnFunc", "存储函数", 52},      {"btnPack", "存储包", 53},
    {"btnPackB", "存储包本体", 54},  {"btnType", "类型", 55},          {"btnTypeB", "类型本体", 56},
    {"btnTrigger", "触发器", 57},    {"btnSeq", "序列", 58},           {"btnCluster", "聚簇", 59},
    {"btnSynonym", "同义词", 60},    {"btnMView", "物化视图", 61},     {"btnMViewlog", "物化视图日志", 62},
    {"btnRefresh", "刷新组", 63},    {"btnDBLink", "数据库链接", 64},  {"btnLibrary", "类", 65},
    {"btnConst", "制约", 66},
};
// 22 at present, which fills two rows of 11 buttons on the page. It bounds the loops that create,
// show and store the kind buttons, so the three stay in step when the table grows.
constexpr int kKindCount = int(std::size(kKinds));

// Turns a position in kKinds into the option field behind it; ShowOptions reads and StoreOptions
// writes through the result. There is no range check: i must lie between 0 and kKindCount - 1.
bool* KindField(int i)
{
    return &zqOption.ShowTable + i;
}

// The shortcut page: the groups of the main menu and their actions in menu order.
struct TKeyGroup {
    // UTF-8 text of the root node that FillShortCuts creates for the group.
    const char* Caption;
    // Names looked up with frmMain->Action. The list only refers to its array, which lives as long
    // as kKeyGroups because it is initialised in place there; a TKeyGroup filled from a local list
    // and kept longer would refer to a dead array.
    std::initializer_list<const char*> Actions;
};
// This table decides what the shortcut page knows. An action not named here gets no node, so its
// key can't be changed on the page and isn't seen by the duplicate check in lstShortCutKeyUp. A
// name for which the main window has no action is skipped when the tree is filled.
const TKeyGroup kKeyGroups[] = {
    {"文件菜单", {"actDBCommit", "actDBRollback", "actDBLogon", "actDBLogoff", "actFileExit"}},
    {"编辑菜单",
     {"actEditUndo", "actEditRedo", "actEditCut", "actEditCopy", "actEditPaste", "actEditDelete", "actEditSelectAll",
      "actEditSelectMode", "actEditFind", "actEditFindNext", "actEditFindPrev", "actEditReplace", "actEditJump",
      "actEditFormat", "actEditComment", "actEditUpperCase", "actEditLowerCase", "actEditIndentF", "actEditIndentR",
      "actEditMacroSave", "actEditMacroExec", "actEditOpen"}},
    {"对象列表菜单",
     {"actNew", "actOpen", "actOpenDefine", "actOpenSource", "actOpenData", "actOpenDataTop", "actExec", "actCompile",
      "actScript", "actPrint", "actSynonym", "actCross", "actMatrix", "actGrant", "actAnalyze", "actDelete", "actGrep",
      "actExport", "actExportdp", "actLoad"}},
    {"显示菜单", {"actViewSQL", "actViewScript", "actViewTemplate"}},
    {"管理菜单",
     {"actAdminUser", "actAdminStorage", "actAdminSession", "actAdminLock", "actAdminDatabase", "actAdminPerform",
      "actAdminExport", "actAdminExportdp", "actAdminImport", "actAdminImportdp", "actAdminLoad",
      "actAdminStatsPack"}},
    {"工具菜单",
     {"actToolCommandSetup", "actToolReportSetup", "actViewComp", "actToolIndexAdviser", "actViewSQLCatch",
      "actViewSQLCRUD", "actToolDBTest", "actToolOption", "actToolEditorOption", "actToolScriptOption"}},
};

// A key that may become a shortcut on this page: letters and digits (with a modifier only), F1 to
// F10 and the punctuation keys; never the keypad, F11, F12 or the editing and moving keys.
bool AcceptedKey(int vk)
{
    // The numbers are Windows virtual key codes: 48 to 57 are the digits, 65 to 90 the letters,
    // 112 to 121 F1 to F10. F11 is 122 and the keypad digits are 96 to 105, so both fall outside.
    // Codes 191 and 222 are refused too. That letters and digits need a modifier is tested by the
    // caller, not here.
    return (vk >= 48 && vk <= 90) || (vk >= 112 && vk <= 121) || (vk >= 186 && vk <= 190)
        || (vk >= 192 && vk <= 221) || vk == 223;
}

// "A" ... "Z", "AA" ... "IV".
QStringList ColumnLetters()
{
    // The position in the list is the zero-based column number, which is what ExcelLeft holds.
    // Position 26 gives 26 / 26 - 1 = 0 and 26 % 26 = 0, so "AA"; the last one, 255, gives 255 /
    // 26 - 1 = 8 and 255 % 26 = 21, so "IV".
    QStringList letters;
    for (int i = 0; i < 256; ++i) {
        QString s;
        if (i >= 26)
            s += QChar(u'A' + i / 26 - 1);
        s += QChar(u'A' + i % 26);
        letters << s;
    }
    return letters;
}

// The family list is read and sorted on the first call and then shared by later dialogs; a font
// installed afterwards doesn't appear until the program restarts. It is a static inside the
// function because QFontDatabase needs a running QGuiApplication, which a global initialiser would
// come too early for.
const QStringList& ScreenFonts()
{
    static const QStringList names = [] {
        QStringList list = QFontDatabase::families();
        list.sort(Qt::CaseInsensitive);
        return list;
    }();
    return names;
}

QString LegacyCodePageName()
{
    // The system's legacy code page of simplified Chinese.
    return QStringLiteral("GBK");
}

// Makes a number edit limited to length characters and sized to match: at least 3 digits, plus 2
// spare, plus 12 pixels. A length of 2 is thus given room for 5 digits and a length of 9 room for
// 11. The start text is what the edit shows until ShowOptions puts the stored value in its place.
TzqNumEdit* Num(const char* name, int length, const QString& start = QString())
{
    auto* edit = Named(new TzqNumEdit, name);
    edit->setMaxLength(length);
    edit->setText(start);
    const int chars = std::max(length, 3) + 2;
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 12);
    return edit;
}

TzqStrEdit* Str(const char* name)
{
    return Named(new TzqStrEdit, name);
}

QPushButton* Browse(const char* name)
{
    auto* button = Named(new QPushButton(QStringLiteral("...")), name);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    return button;
}

// Puts the widgets side by side in a new holder, which becomes their parent through the layout.
// With stretch the spare width goes to the right of them; without it they share the width, which
// is what a path edit with its browse button wants. The holder has no parent until the caller adds
// it to a layout.
QWidget* Row(std::initializer_list<QWidget*> widgets, bool stretch = true)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    if (stretch)
        layout->addStretch();
    return row;
}

} // namespace

// Puts the pages above a row of OK, Cancel and Help and returns the buttons. OK isn't tied to
// accept(): onOk must call it once the input is good, otherwise the dialog stays open. The dialog
// must not have a layout yet, since this one is installed on it. Adding the layouts also makes the
// dialog the parent of the pages and the buttons.
TOptionButtons LayOutOptionDialog(QDialog* dialog, QWidget* pages, std::function<void()> onOk)
{
    TOptionButtons b;
    b.Ok = Named(new QPushButton(QStringLiteral("OK")), "btnOk");
    b.Ok->setDefault(true);
    b.Cancel = Named(new QPushButton(QStringLiteral("取消")), "btnCancel");
    b.Help = Named(new QPushButton(QStringLiteral("帮助")), "btnHelp");
    QObject::connect(b.Help, &QPushButton::clicked, dialog, [dialog] { ShowHelpFor(dialog); });
    // onOk is moved into the connection and so outlives this call. What it captures must live as
    // long as the dialog, the context object at whose end the connection is dropped.
    QObject::connect(b.Ok, &QPushButton::clicked, dialog, [onOk = std::move(onOk)] { Guarded(onOk); });
    QObject::connect(b.Cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(b.Ok);
    buttons->addWidget(b.Cancel);
    buttons->addWidget(b.Help);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(pages);
    layout->addLayout(buttons);
    return b;
}

TzqCheckBox* optctl::Check(const char* name, const QString& caption)
{
    return Named(new TzqCheckBox(caption), name);
}

QLabel* optctl::Label(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

// ---- TzqRadioGroup ----

TzqRadioGroup::TzqRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), FButtons(new QButtonGroup(this))
{
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new TzqRadioButton(items[i], this);
        // The button's id is its position in items, so ItemIndex and SetItemIndex need no table of
        // their own.
        FButtons->addButton(button, i);
        layout->addWidget(button);
    }
    // The first item is checked before the signal is connected, so building a group emits no
    // Click. It also means that a later SetItemIndex(0) changes nothing and stays silent.
    if (!items.isEmpty())
        FButtons->button(0)->setChecked(true);
    // Changing the choice toggles two buttons, the old one off and the new one on. Passing on just
    // the "on" half gives one Click for each change, whether it came from the mouse or from
    // SetItemIndex.
    connect(FButtons, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            emit Click();
    });
}

// The zero-based position of the checked item, or -1 when none is checked, as after
// SetItemIndex(-1).
int TzqRadioGroup::ItemIndex() const
{
    return FButtons->checkedId();
}

// Checks the item at index. An index without a button, such as -1, clears the choice instead.
// Click follows only a real change: choosing the item that is already checked, or clearing a group
// that has none checked, emits nothing. Code that depends on the choice must therefore be brought
// up to date separately when the value may be unchanged.
void TzqRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton* button = FButtons->button(index)) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = FButtons->checkedButton()) {
        // An exclusive group keeps its checked button unless it is let go.
        FButtons->setExclusive(false);
        // This has to happen while the group is not exclusive; exclusiveness is switched on again
        // right after, so that the next choice behaves as usual.
        checked->setChecked(false);
        FButtons->setExclusive(true);
        // Emitted by hand, because the handler in the constructor ignores buttons that go off and
        // would report nothing here.
        emit Click();
    }
}

// ---- TfrmOption ----

TfrmOption::TfrmOption(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOption"));
    SetHelpContext(this, 50100);
    setWindowTitle(QStringLiteral("选项"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);

    // Must come before the pages are created: CreateFontTrio fills its lists from FFontNames.
    FFontNames = ScreenFonts();

    pagOption = Named(new QTabWidget(this), "pagOption");
    // Creates an empty page and adds it as a tab, so the order of the calls below is the order of
    // the tabs. The Create...Page methods then install their layouts on these widgets and need
    // them to exist.
    auto addPage = [this](const char* name, const QString& caption) {
        auto* page = Named(new QWidget, name);
        pagOption->addTab(page, caption);
        return page;
    };
    tabObjectList = addPage("tabObjectList", QStringLiteral("对象列表"));
    tabDefine = addPage("tabDefine", QStringLiteral("定义信息"));
    tabSQL = addPage("tabSQL", QStringLiteral("SQL执行"));
    tabQuery = addPage("tabQuery", QStringLiteral("数据"));
    TabFormat = addPage("TabFormat", QStringLiteral("整形输出"));
    tabKey = addPage("tabKey", QStringLiteral("Key操作"));
    tabOutput = addPage("tabOutput", QStringLiteral("外部输出"));
    tabOther = addPage("tabOther", QStringLiteral("详细设置"));
    CreateObjectListPage();
    CreateDefinePage();
    CreateSQLPage();
    CreateQueryPage();
    CreateFormatPage();
    CreateKeyPage();
    CreateOutputPage();
    CreateOtherPage();

    // The button row comes after the pages because the layout takes pagOption as its upper part.
    // The handler runs btnOkClick, which accepts the dialog itself when its checks pass.
    const TOptionButtons buttons = LayOutOptionDialog(this, pagOption, [this] { btnOkClick(); });
    btnOk = buttons.Ok;
    btnCancel = buttons.Cancel;
    btnHelp = buttons.Help;

    // The code editors take the shared editor settings.
    for (TzqMemo* memo : {txtFormat, txtSQLPlusOP})
        ApplyControlFont(memo);
    if (zqOption.UseLowerName)
        AllowLowerCaseNames(this);
    // Opens on the first tab whatever was touched while the pages were built; a refused input
    // later switches to the page concerned.
    pagOption->setCurrentWidget(tabObjectList);
}

void TfrmOption::CreateObjectListPage()
{
    chkData = Check("chkData", QStringLiteral("显示对象固有的详细信息"));
    chkRowSelect = Check("chkRowSelect", QStringLiteral("选中对象时，整行变色高亮显示"));
    chkDelErr = Check("chkDelErr", QStringLiteral("批量删除对象时，忽略错误"));
    chkFind = Check("chkFind", QStringLiteral("显示精确查找功能"));
    chkFindAuto = Check("chkFindAuto", QStringLiteral("进行模糊查询( LIKE '%查找值%' )"));
    // Matches chkFind, which starts unchecked. The connection below follows changes only, so the
    // starting state has to be set by hand; ShowOptions does the same after loading.
    chkFindAuto->setEnabled(false);
    connect(chkFind, &QCheckBox::toggled, chkFindAuto, &QWidget::setEnabled);

    auto* kinds = Named(new QGroupBox(QStringLiteral("显示对象类型")), "pnlTree1Obj");
    auto* grid = new QGridLayout(kinds);
    grid->setSpacing(1);
    // Without a main window the list is empty, and value() then gives a null icon for each index,
    // so the buttons are still created, with no picture.
    const QList<QIcon> images = frmMain ? frmMain->imgMain : QList<QIcon>();
    for (int i = 0; i < kKindCount; ++i) {
        auto* button = Named(new QToolButton, kKinds[i].Name);
        button->setCheckable(true);
        button->setFixedSize(24, 24);
        button->setToolTip(QString::fromUtf8(kKinds[i].Hint));
        button->setIcon(images.value(kKinds[i].Image));
        button->setProperty("ImageIndex", kKinds[i].Image);
        // Eleven buttons to a row: button 13 goes to row 13 / 11 = 1, column 13 % 11 = 2.
        grid->addWidget(button, i / 11, i % 11);
        // Appended in the order of kKinds, so KindButtons[i] and KindField(i) belong together in
        // ShowOptions and StoreOptions.
        KindButtons << button;
    }
    // Column 11 holds no button and takes the spare width, which keeps the buttons together at the
    // left.
    grid->setColumnStretch(11, 1);

    chkProgress = Check("chkProgress", QStringLiteral("显示列表的刷新过程"));
    chkUserFirst = Check("chkUserFirst", QStringLiteral("最先显示当前连接用户"));
    rdoSort = Named(new TzqRadioGroup(QStringLiteral("树形顺序"),
                                      {QStringLiteral("用户 →对象类型 顺序"), QStringLiteral("对象类型 → 用户 顺序")}),
                    "rdoSort");
    chkShowFragment = Check("chkShowFragment", QStringLiteral("初始显示空闲碎片的比率 (索引列表)"));

    auto* layout = new QVBoxLayout(tabObjectList);
    for (QWidget* w : std::initializer_list<QWidget*>{chkData, chkRowSelect, chkDelErr, chkFind})
        layout->addWidget(w);
    auto* indented = Row({chkFindAuto});
    indented->layout()->setContentsMargins(20, 0, 0, 0);
    layout->addWidget(indented);
    layout->addWidget(kinds);
    for (QWidget* w : std::initializer_list<QWidget*>{chkProgress, chkUserFirst, rdoSort, chkShowFragment})
        layout->addWidget(w);
    layout->addStretch();
}

// Enables or disables the contents of group with check, leaving the group box itself enabled. The
// children are looked up at each toggle, so widgets added after this call are covered. Only direct
// children are set; whatever lies deeper follows its parent. Nothing happens at the time of the
// call, so the caller must start with check and contents in agreement.
void TfrmOption::EnableBackupGroup(TzqCheckBox* check, QGroupBox* group)
{
    connect(check, &QCheckBox::toggled, group, [group](bool on) {
        for (QWidget* w : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            w->setEnabled(on);
    });
}

void TfrmOption::CreateDefinePage()
{
    cmbOpenMode = Named(new TzqComboBox, "cmbOpenMode");
    cmbOpenMode->addItems({QStringLiteral("定义信息"), QStringLiteral("代码信息"), QStringLiteral("数据")});
    chkShowDDL = Check("chkShowDDL", QStringLiteral("对象定义发生变化时，显示将被执行的DLL语句。"));
    chkShowStorageSource = Check("chkShowStorageSource", QStringLiteral("SQL语句中包含空间信息。"));
    chkShowColumnSource = Check("chkShowColumnSource", QStringLiteral("SQL语句中包含项目名。(VIEW)"));
    chkCloseDDL = Check("chkCloseDDL", QStringLiteral("对象定义发生变化时，如没有出错，将自动关闭DDL运行画面。"));

    // Builds one backup block: the check box, its group, three options and a folder line. It runs
    // twice, for the code before and after a change, and fills the dialog's members through the
    // reference parameters. The arguments are long runs of the same types, so swapping two of them
    // still compiles and binds the wrong control to a member.
    auto backup = [this](const char* check, const QString& caption, const char* group, TzqCheckBox*& chk,
                         QGroupBox*& grp, TzqCheckBox*& dialog, TzqCheckBox*& renum, TzqCheckBox*& head, QLabel*& label,
                         TzqStrEdit*& edit, QPushButton*& button, const char* dialogName, const char* renumName,
                         const char* headName, const char* labelName, const char* editName, const char* buttonName) {
        chk = Check(check, caption);
        // Checked from the start, because the new controls in the group are enabled. When
        // ShowOptions loads a false value the box toggles and the group is disabled; when it loads
        // true nothing toggles and the controls are already right. Starting unchecked would leave
        // them enabled for a stored false.
        chk->setChecked(true);
        grp = Named(new QGroupBox, group);
        dialog = Check(dialogName, QStringLiteral("显示对话框"));
        renum = Check(renumName, QStringLiteral("自动序号"));
        head = Check(headName, QStringLiteral("修改历史记录"));
        edit = Str(editName);
        button = Browse(buttonName);
        label = Named(Label(QStringLiteral("目录"), edit), labelName);
        auto* g = new QGridLayout(grp);
        g->addWidget(dialog, 0, 0);
        g->addWidget(renum, 0, 1);
        g->addWidget(head, 0, 2);
        g->addWidget(label, 1, 0);
        auto* line = new QHBoxLayout;
        line->addWidget(edit);
        line->addWidget(button);
        g->addLayout(line, 1, 1, 1, 3);
        EnableBackupGroup(chk, grp);
        FolderButton(button, edit, QStringLiteral("请选择输出目录。"));
    };
    backup("chkBeforeSource", QStringLiteral("保存更改前的代码"), "grpBeforeSource", chkBeforeSource, grpBeforeSource,
           chkBeforeSrcDialog, chkBeforeSrcRenum, chkBeforeSrcHead, lblBeforeSource, txtBeforeSource, btnBeforeSource,
           "chkBeforeSrcDialog", "chkBeforeSrcRenum", "chkBeforeSrcHead", "lblBeforeSource", "txtBeforeSource",
           "btnBeforeSource");
    backup("chkAfterSource", QStringLiteral("保存更改后的代码"), "grpAfterSource", chkAfterSource, grpAfterSource,
           chkAfterSrcDialog, chkAfterSrcRenum, chkAfterSrcHead, lblAfterSource, txtAfterSource, btnAfterSource,
           "chkAfterSrcDialog", "chkAfterSrcRenum", "chkAfterSrcHead", "lblAfterSource", "txtAfterSource",
           "btnAfterSource");
    chkBackupData = Check("chkBackupData", QStringLiteral("表（TABLE）被重建时，自动创建备份表保存数据。"));
    chkDefaultAutoQuote =
        Check("chkDefaultAutoQuote", QStringLiteral("在字段缺省值是字符串时，自动添加单引号。(TABLE)"));
    chkPurgeTable =
        Check("chkPurgeTable", QStringLiteral("表（TABLE）被创建时，在发行的 DROP TABLE 语句中添加 PURGE 选项。"));

    auto* layout = new QVBoxLayout(tabDefine);
    layout->addWidget(Label(QStringLiteral("设置各对象定义画面上的通用选项")));
    layout->addWidget(Row({Label(QStringLiteral("默认显示的标签页"), cmbOpenMode), cmbOpenMode}));
    for (QWidget* w : std::initializer_list<QWidget*>{chkShowDDL, chkShowStorageSource, chkShowColumnSource,
                                                      chkCloseDDL, chkBeforeSource, grpBeforeSource, chkAfterSource,
                                                      grpAfterSource, chkBackupData, chkDefaultAutoQuote,
                                                      chkPurgeTable})
        layout->addWidget(w);
    layout->addStretch();
}

// Builds a font chooser in group: family list, size edit and read-only sample. The result holds
// plain pointers to widgets that group owns through its layout, so copies of it are good for as
// long as the dialog lives. Object names are given by the callers, since the same code serves the
// diagram, grid and data fonts.
TFontTrio TfrmOption::CreateFontTrio(QWidget* parent, QGroupBox* group)
{
    Q_UNUSED(parent);
    TFontTrio trio;
    trio.List = new QListWidget;
    trio.List->addItems(FFontNames);
    trio.List->setMinimumHeight(80);
    // Wide enough for a family name: the dialog is sized to its pages' least sizes.
    trio.List->setMinimumWidth(trio.List->fontMetrics().averageCharWidth() * 18);
    trio.Size = new TzqNumEdit;
    trio.Size->setMaxLength(3);
    trio.Size->setMaximumWidth(trio.Size->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    trio.Sample = new QPlainTextEdit;
    trio.Sample->setReadOnly(true);
    trio.Sample->setLineWrapMode(QPlainTextEdit::NoWrap);
    trio.Sample->setPlainText(QStringLiteral("ABCxzy\n请选择字体"));
    trio.Sample->setFocusPolicy(Qt::NoFocus);
    auto* grid = new QGridLayout(group);
    grid->addWidget(trio.List, 0, 0, 3, 1);
    grid->addWidget(Label(QStringLiteral("大小(pt)"), trio.Size), 0, 1);
    grid->addWidget(trio.Size, 0, 2);
    grid->addWidget(Label(QStringLiteral("样本")), 1, 1);
    grid->addWidget(trio.Sample, 2, 1, 1, 2);
    grid->setColumnStretch(0, 1); // the names take the room the sample leaves
    // Changes only the family in the sample's font, so the size shown there is kept.
    connect(trio.List, &QListWidget::itemClicked, this, [sample = trio.Sample](QListWidgetItem* item) {
        QFont font = sample->font();
        font.setFamily(item->text());
        sample->setFont(font);
    });
    // trio is captured by value because the local one is gone when this method returns; the copy
    // holds the same widget pointers. editingFinished comes on Enter or when the focus leaves, so
    // half-typed sizes aren't applied to the sample.
    connect(trio.Size, &QLineEdit::editingFinished, this, [this, trio] { txtFontSizeExit(trio); });
    return trio;
}

// Brings the sample in line with the typed size. An empty edit gets the sample's present size
// back. Text that isn't a positive number shows the sample at 10 points but stays in the edit: "0"
// gives a 10 point sample while the edit still says 0, and btnOkClick then refuses it.
void TfrmOption::txtFontSizeExit(const TFontTrio& trio)
{
    const QString text = trio.Size->text().trimmed();
    QFont font = trio.Sample->font();
    if (text.isEmpty()) {
        trio.Size->setText(QString::number(font.pointSize()));
        return;
    }
    bool ok = false;
    const int size = text.toInt(&ok);
    font.setPointSize(ok && size > 0 ? size : 10);
    trio.Sample->setFont(font);
}

// Shows a stored font in the three controls. A family that isn't in the list leaves the list with
// no current item, as value(0) of an empty result is null; StoreFont relies on this to keep the
// stored name. A size of 0 or less leaves the sample at the default size, because QFont takes only
// positive point sizes.
void TfrmOption::ShowFont(const TFontTrio& trio, const QString& name, int size)
{
    trio.Size->SetValueInt(size);
    const QList<QListWidgetItem*> found = trio.List->findItems(name, Qt::MatchExactly);
    trio.List->setCurrentItem(found.value(0));
    if (found.isEmpty())
        trio.List->clearSelection();
    else
        trio.List->scrollToItem(found.first());
    QFont font(name);
    font.setFixedPitch(true);
    if (size > 0)
        font.setPointSize(size);
    trio.Sample->setFont(font);
}

// Reads the chooser back into name and size. With nothing selected, name is left as it was, so a
// stored family that isn't installed on this machine survives OK. The size is written in either
// case; btnOkClick has refused 0 by then.
void TfrmOption::StoreFont(const TFontTrio& trio, QString& name, int& size)
{
    if (QListWidgetItem* item = trio.List->currentItem(); item && item->isSelected())
        name = item->text();
    size = trio.Size->ValueInt();
}

void TfrmOption::CreateSQLPage()
{
    auto* construct = new QGroupBox(QStringLiteral("SQL构造"));
    auto* diagram = Named(new QGroupBox(QStringLiteral("图表部")), "grpDiagram");
    auto* grid = Named(new QGroupBox(QStringLiteral("网格部")), "grpGrid");
    Diagram = CreateFontTrio(tabSQL, diagram);
    Grid = CreateFontTrio(tabSQL, grid);
    // CreateFontTrio leaves its widgets unnamed, so the names that tell the two choosers on this
    // page apart are set here.
    Diagram.List->setObjectName(QStringLiteral("lstDiagramFontName"));
    Diagram.Size->setObjectName(QStringLiteral("txtDiagramFontSize"));
    Diagram.Sample->setObjectName(QStringLiteral("txtDiagramFontSample"));
    Grid.List->setObjectName(QStringLiteral("lstGridFontName"));
    Grid.Size->setObjectName(QStringLiteral("txtGridFontSize"));
    Grid.Sample->setObjectName(QStringLiteral("txtGridFontSample"));
    auto* c = new QHBoxLayout(construct);
    c->addWidget(diagram);
    c->addWidget(grid);

    auto* exec = new QGroupBox(QStringLiteral("SQL执行"));
    txtSQLBuf = Num("txtSQLBuf", 3, QStringLiteral("32"));
    chkUsePartial = Check("chkUsePartial", QStringLiteral("只运行所选文字范围的SQL。"));
    auto* e = new QVBoxLayout(exec);
    e->addWidget(Row({Label(QStringLiteral("SQL历史记录数"), txtSQLBuf), txtSQLBuf}));
    e->addWidget(chkUsePartial);

    auto* plus = new QGroupBox(QStringLiteral("SQL*Plus命令"));
    txtSQLPlusOP = Named(new TzqMemo, "txtSQLPlusOP");
    txtSQLPlusOP->setMinimumHeight(80);
    auto* p = new QVBoxLayout(plus);
    p->addWidget(txtSQLPlusOP);

    auto* layout = new QVBoxLayout(tabSQL);
    // Spare height is shared 2 to 1 between the font choosers and the SQL*Plus box; the middle
    // group keeps its natural height.
    layout->addWidget(construct, 2);
    layout->addWidget(exec);
    layout->addWidget(plus, 1);
}

void TfrmOption::CreateQueryPage()
{
    txtDefTopRecord = Num("txtDefTopRecord", 9);
    auto* result = new QGroupBox(QStringLiteral("结果显示"));
    Data = CreateFontTrio(tabQuery, result);
    Data.List->setObjectName(QStringLiteral("lstDataFontName"));
    Data.Size->setObjectName(QStringLiteral("txtDataFontSize"));
    Data.Sample->setObjectName(QStringLiteral("txtDataFontSample"));
    rdoDataShowMode = Named(new TzqRadioGroup(QStringLiteral("横向输出时的显示方法"),
                                              {QStringLiteral("标准"), QStringLiteral("左对齐"), QStringLiteral("右对齐")}),
                            "rdoDataShowMode");
    txtDataColWidthH = Num("txtDataColWidthH", 3);
    txtDataColWidthV = Num("txtDataColWidthV", 3);
    auto* grid = new QGroupBox(QStringLiteral("表，视图，物化视图数据显示 "));
    chkShowWhereGrid = Check("chkShowWhereGrid", QStringLiteral("事先打开提取条件排序的设置画面"));
    chkWhereAutoQuote = Check("chkWhereAutoQuote", QStringLiteral("在提取条件中指定字符串时，自动添加单引号"));
    auto* g = new QVBoxLayout(grid);
    g->addWidget(chkShowWhereGrid);
    g->addWidget(chkWhereAutoQuote);
    chkUpdateToCommit = Check("chkUpdateToCommit", QStringLiteral("编辑数据时自动提交"));
    chkUpdateMode = Check("chkUpdateMode", QStringLiteral("把初始状态设为数据可编辑状态"));
    chkShowNull = Check("chkShowNull", QStringLiteral("显示NULL值"));
    auto* dates = new QGroupBox(QStringLiteral("日期型的显示格式"));
    cmbDateFormat = Named(new TzqComboBox, "cmbDateFormat");
    // Editable, as is the time box below: the record stores the text and not a position, so a
    // format outside the list can be typed and is shown again at the next opening.
    // cmbNLSDateFormat, by contrast, stores its position.
    cmbDateFormat->setEditable(true);
    cmbDateFormat->addItems({QStringLiteral("yy/MM/dd"), QStringLiteral("yyyy/MM/dd"), QStringLiteral("MM/dd/yy"),
                             QStringLiteral("MM/dd/yyyy"), QStringLiteral("dd/MM/yy"), QStringLiteral("dd/MM/yyyy")});
    cmbTimeFormat = Named(new TzqComboBox, "cmbTimeFormat");
    cmbTimeFormat->setEditable(true);
    cmbTimeFormat->addItem(QStringLiteral("HH:mm:ss"));
    cmbNLSDateFormat = Named(new TzqComboBox, "cmbNLSDateFormat");
    cmbNLSDateFormat->addItems({QStringLiteral("不设置"), QStringLiteral("上面指定的日期和时间形式组合"),
                                QStringLiteral("上面指定的日期形式组合")});
    auto* d = new QFormLayout(dates);
    d->addRow(Label(QStringLiteral("日期"), cmbDateFormat), cmbDateFormat);
    d->addRow(Label(QStringLiteral("时间"), cmbTimeFormat), cmbTimeFormat);
    d->addRow(Label(QStringLiteral("NLS_DATE_FORMAT 设置"), cmbNLSDateFormat), cmbNLSDateFormat);
    chkAddStripe = Check("chkAddStripe", QStringLiteral("逐行变色区分网格"));

    auto* widths = new QFormLayout;
    widths->addRow(Label(QStringLiteral("横向输出时的列宽(字数)"), txtDataColWidthH), txtDataColWidthH);
    widths->addRow(Label(QStringLiteral("纵向输出时的最大列幅(字数)"), txtDataColWidthV), txtDataColWidthV);
    auto* middle = new QHBoxLayout;
    middle->addWidget(rdoDataShowMode);
    middle->addLayout(widths);
    middle->addWidget(dates);

    auto* layout = new QVBoxLayout(tabQuery);
    layout->addWidget(Row({Label(QStringLiteral("指定件数打开时的既定记录件数"), txtDefTopRecord), txtDefTopRecord}));
    layout->addWidget(result, 1);
    layout->addLayout(middle);
    for (QWidget* w : std::initializer_list<QWidget*>{grid, chkUpdateToCommit, chkUpdateMode, chkShowNull, chkAddStripe})
        layout->addWidget(w);
}

void TfrmOption::CreateFormatPage()
{
    txtIndent = Num("txtIndent", 2, QStringLiteral("4"));
    // Shared by two groups whose positions go straight into ReserveTrans and ItemTrans: 0 for
    // upper case, 1 for lower case, 2 for no change. Reordering the texts would change the meaning
    // of stored settings.
    const QStringList cases = {QStringLiteral("大写字母"), QStringLiteral("小写字母"), QStringLiteral("不更改")};
    rdoItemReturn = Named(new TzqRadioGroup(QStringLiteral("项目的换行"), {QStringLiteral("逐行"), QStringLiteral("无")}),
                          "rdoItemReturn");
    rdoReserveTran = Named(new TzqRadioGroup(QStringLiteral("保留字的转换"), cases), "rdoReserveTran");
    rdoItemTran = Named(new TzqRadioGroup(QStringLiteral("项目的转换"), cases), "rdoItemTran");
    rdoCommaPos = Named(new TzqRadioGroup(QStringLiteral("逗号的位置"), {QStringLiteral("行开头"), QStringLiteral("行末尾")}),
                        "rdoCommaPos");
    rdoAndPos = Named(new TzqRadioGroup(QStringLiteral("AND(OR)的位置"), {QStringLiteral("行头"), QStringLiteral("行末")}),
                      "rdoAndPos");
    rdoReservePos = Named(
        new TzqRadioGroup(QStringLiteral("保留字的位置"), {QStringLiteral("右对齐"), QStringLiteral("左对齐")}),
        "rdoReservePos");
    txtFormat = Named(new TzqMemo, "txtFormat");
    txtFormat->setReadOnly(true);
    // Disabled as well as read-only, so the sample can't take the focus or a caret; its text is
    // set by the program alone.
    txtFormat->setEnabled(false);
    txtFormat->setMinimumHeight(160);

    // A choice in one of these groups formats the sample again at once. FormatChange reads the
    // controls of the whole page, so the handler needn't know which group changed.
    for (TzqRadioGroup* group : {rdoItemReturn, rdoReserveTran, rdoItemTran, rdoCommaPos, rdoAndPos, rdoReservePos})
        connect(group, &TzqRadioGroup::Click, this, [this] { Guarded([this] { FormatChange(); }); });
    connect(txtIndent, &QLineEdit::textChanged, this, [this] { Guarded([this] { txtIndentChange(); }); });

    auto* groups = new QGridLayout;
    groups->addWidget(rdoItemReturn, 0, 0);
    groups->addWidget(rdoReserveTran, 0, 1);
    groups->addWidget(rdoItemTran, 0, 2);
    groups->addWidget(rdoCommaPos, 1, 0);
    groups->addWidget(rdoAndPos, 1, 1);
    groups->addWidget(rdoReservePos, 1, 2);
    auto* layout = new QVBoxLayout(TabFormat);
    layout->addWidget(Row({Label(QStringLiteral("缩进"), txtIndent), txtIndent}));
    layout->addLayout(groups);
    layout->addWidget(txtFormat, 1);
}

void TfrmOption::CreateKeyPage()
{
    auto* label = Named(new QLabel(QStringLiteral("选择项目，请输入想要分配的快捷键。(要删除时SPACE键)")), "lblShortCut");
    lstShortCut = Named(new TzqTreeView, "lstShortCut");
    lstShortCut->AddSection(QStringLiteral("功能"), 339);
    lstShortCut->AddSection(QStringLiteral("快捷键"), 180);
    lstShortCut->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lstShortCut->header()->setStretchLastSection(false);
    // Keeps a typed key or a double click from opening an in-place editor; keys on this tree are
    // meant as shortcuts and are taken in eventFilter.
    lstShortCut->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstShortCut->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstShortCut->setFrameShape(QFrame::NoFrame);
    lstShortCut->setIndentation(19);
    // The selected node keeps the highlight when the focus is elsewhere.
    QPalette palette = lstShortCut->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
    lstShortCut->setPalette(palette);
    // From here on the tree's events pass through TfrmOption::eventFilter first, which is where
    // key presses are held back and releases become shortcuts.
    lstShortCut->installEventFilter(this);
    label->setBuddy(lstShortCut);
    auto* layout = new QVBoxLayout(tabKey);
    layout->addWidget(label);
    layout->addWidget(lstShortCut, 1);
}

void TfrmOption::CreateOutputPage()
{
    auto* excel = new QGroupBox(QStringLiteral(" EXCEL输出"));
    txtExcelDir = Str("txtExcelDir");
    btnExcelDir = Browse("btnExcelDir");
    FolderButton(btnExcelDir, txtExcelDir, QStringLiteral("请选择输出目录。"));
    rdoExcel = Named(new TzqRadioGroup(QStringLiteral("输出方向"), {QStringLiteral("纵向"), QStringLiteral("横向")}), "rdoExcel");
    chkExcelDialog = Check("chkExcelDialog", QStringLiteral("使用标准对话框"));
    auto* forms = new QGroupBox(QStringLiteral("表单文件名"));
    txtFormSQL = Str("txtFormSQL");
    btnFormSQL = Browse("btnFormSQL");
    WorkbookButton(btnFormSQL, txtFormSQL);
    txtSQLTop = Num("txtSQLTop", 5);
    cmbSQLLeft = Named(new TzqComboBox, "cmbSQLLeft");
    // The position chosen is the zero-based column stored in ExcelLeft, so "A" is 0 and no
    // conversion is needed on either side, unlike the start row.
    cmbSQLLeft->addItems(ColumnLetters());
    cmbSQLLeft->setMaxVisibleItems(20);
    txtFormMatrix = Str("txtFormMatrix");
    btnFormMatrix = Browse("btnFormMatrix");
    WorkbookButton(btnFormMatrix, txtFormMatrix);
    txtMatrixRow = Num("txtMatrixRow", 5);
    txtMatrixCol = Num("txtMatrixCol", 3);
    auto* f = new QGridLayout(forms);
    f->addWidget(Label(QStringLiteral("ＳＱＬ结果"), txtFormSQL), 0, 0);
    f->addWidget(Row({txtFormSQL, btnFormSQL}, false), 0, 1, 1, 5);
    f->addWidget(Label(QStringLiteral("开始行"), txtSQLTop), 1, 1);
    f->addWidget(txtSQLTop, 1, 2);
    f->addWidget(Label(QStringLiteral("位"), cmbSQLLeft), 1, 3);
    f->addWidget(cmbSQLLeft, 1, 4);
    f->addWidget(Label(QStringLiteral("矩阵表"), txtFormMatrix), 2, 0);
    f->addWidget(Row({txtFormMatrix, btnFormMatrix}, false), 2, 1, 1, 5);
    f->addWidget(Label(QStringLiteral("页行数"), txtMatrixRow), 3, 1);
    f->addWidget(txtMatrixRow, 3, 2);
    f->addWidget(Label(QStringLiteral("位数"), txtMatrixCol), 3, 3);
    f->addWidget(txtMatrixCol, 3, 4);
    f->setColumnStretch(5, 1);
    chkExcelRefresh = Check("chkExcelRefresh", QStringLiteral("读入最新数据后输出"));
    // Used for both title groups. The positions are cast to and from TTitleMode, so the order of
    // these texts has to match the order of that enumeration.
    const QStringList titles = {QStringLiteral("使用项目名"), QStringLiteral("使用注释"), QStringLiteral("不输出")};
    rdoExcelTitle = Named(new TzqRadioGroup(QStringLiteral("列标题输出"), titles), "rdoExcelTitle");
    auto* e = new QGridLayout(excel);
    e->addWidget(Label(QStringLiteral("默认的输出目标"), txtExcelDir), 0, 0);
    e->addWidget(Row({txtExcelDir, btnExcelDir}, false), 0, 1, 1, 2);
    e->addWidget(rdoExcel, 1, 0);
    e->addWidget(rdoExcelTitle, 1, 1);
    auto* checks = new QVBoxLayout;
    checks->addWidget(chkExcelDialog);
    checks->addWidget(chkExcelRefresh);
    checks->addStretch();
    e->addLayout(checks, 1, 2);
    e->addWidget(forms, 2, 0, 1, 3);

    auto* paste = new QGroupBox(QStringLiteral("剪贴板输出"));
    rdoPasteColumn = Named(new TzqRadioGroup(QStringLiteral("项目分隔文字"), {QStringLiteral("标签"), QStringLiteral("逗号")}),
                           "rdoPasteColumn");
    chkPasteDialog = Check("chkPasteDialog", QStringLiteral("输出时，显示确认对话框"));
    rdoPasteTitle = Named(new TzqRadioGroup(QStringLiteral("列标题输出"), titles), "rdoPasteTitle");
    auto* p = new QHBoxLayout(paste);
    p->addWidget(rdoPasteColumn);
    p->addWidget(rdoPasteTitle);
    p->addWidget(chkPasteDialog);

    auto* file = new QGroupBox(QStringLiteral("文件输出"));
    txtFileDir = Str("txtFileDir");
    btnFileDir = Browse("btnFileDir");
    FolderButton(btnFileDir, txtFileDir, QStringLiteral("请选择输出目录。"));
    cmbEncoding = Named(new TzqComboBox, "cmbEncoding");
    // The position in this list is the value stored in Encoding: 0 for the legacy code page, 2 for
    // UTF-8. A new entry belongs at the end, or stored numbers would point to another encoding.
    cmbEncoding->addItems({LegacyCodePageName(), QStringLiteral("UTF-7"), QStringLiteral("UTF-8"),
                           QStringLiteral("UTF-16 (LE)"), QStringLiteral("UTF-16 (BE)")});
    auto* fl = new QGridLayout(file);
    fl->addWidget(Label(QStringLiteral("默认的输出目标"), txtFileDir), 0, 0);
    fl->addWidget(Row({txtFileDir, btnFileDir}, false), 0, 1);
    fl->addWidget(Label(QStringLiteral("文本文件的形式"), cmbEncoding), 1, 0);
    fl->addWidget(Row({cmbEncoding}), 1, 1);

    auto* layout = new QVBoxLayout(tabOutput);
    layout->addWidget(excel);
    layout->addWidget(paste);
    layout->addWidget(file);
    layout->addStretch();
}

void TfrmOption::CreateOtherPage()
{
    auto* other = new QGroupBox(QStringLiteral(" 其他设置"));
    txtOutputBuf = Num("txtOutputBuf", 7, QStringLiteral("65535"));
    txtPlanTable = Str("txtPlanTable");
    // Upper case is set here for the plan table name; the statement ID below it is left as typed.
    txtPlanTable->SetCharCase(ecUpperCase);
    txtPlanTableID = Str("txtPlanTableID");
    txtCrossLevel = Num("txtCrossLevel", 3, QStringLiteral("3"));
    chkUseLowerName = Check("chkUseLowerName", QStringLiteral("对象名可以使用英文小写字母。"));
    chkDebugDialog = Check("chkDebugDialog", QStringLiteral("在Debug运行时显示是否进行再编译的确认信息。"));
    chkDebugCompile = Check("chkDebugCompile", QStringLiteral("在Debug运行时进行再编译，生成调试信息。"));
    txtTempDir = Str("txtTempDir");
    btnTempDir = Browse("btnTempDir");
    FolderButton(btnTempDir, txtTempDir, QStringLiteral("请选择工作文件的位置。"));
    txtOracleHome = Str("txtOracleHome");
    btnOracleHome = Browse("btnOracleHome");
    FolderButton(btnOracleHome, txtOracleHome, QStringLiteral("请选择ORACLE_HOME。"));
    txtDataGenCommit = Num("txtDataGenCommit", 7, QStringLiteral("50"));
    chkCodeAssist = Check("chkCodeAssist", QStringLiteral("进行各种编辑时补全代码。"));
    txtSQLPlus = Str("txtSQLPlus");
    btnSQLPlus = Browse("btnSQLPlus");
    connect(btnSQLPlus, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            // The dialog opens at the present path. An empty result means that no file was chosen,
            // and the edit then keeps its text.
            const QString file = OpenFileDialog(this, QString(), txtSQLPlus->text(), QStringLiteral("所有文件(*)"));
            if (!file.isEmpty())
                txtSQLPlus->setText(file);
        });
    });
    txtTerminal = Str("txtTerminal");
    txtIdxReBuild = Num("txtIdxReBuild", 3, QStringLiteral("20"));

    auto* o = new QGridLayout(other);
    int row = 0;
    // Adds one captioned row and moves row on; it is captured by reference, so calls to line mix
    // freely with the rows placed by hand through row++. When a unit is given, the field is
    // wrapped in a Row with the unit behind it, but the caption's buddy is still the field itself.
    auto line = [&](const QString& caption, QWidget* field, const QString& unit = QString()) {
        o->addWidget(Label(caption, field), row, 0);
        o->addWidget(unit.isEmpty() ? field : Row({field, new QLabel(unit)}), row, 1);
        ++row;
    };
    line(QStringLiteral("DBMS_OUTPUT Buffer"), txtOutputBuf, QStringLiteral("字节"));
    line(QStringLiteral("执行计划使用的表名称"), txtPlanTable);
    line(QStringLiteral("执行计划使用StatementID"), txtPlanTableID);
    line(QStringLiteral("关联信息图  最大层数"), txtCrossLevel);
    for (QWidget* w : std::initializer_list<QWidget*>{chkUseLowerName, chkDebugDialog, chkDebugCompile})
        o->addWidget(w, row++, 0, 1, 2);
    // Here the field handed to line is the Row holder, so the caption's buddy is a plain widget at
    // first. The loop further down moves it to the edit inside, which is why that loop has to
    // follow the last call of line.
    line(QStringLiteral("工作文件创建目录"), Row({txtTempDir, btnTempDir}, false));
    line(QStringLiteral("ORACLE_HOME"), Row({txtOracleHome, btnOracleHome}, false));
    o->addWidget(new QLabel(QStringLiteral("※从下次启动时开始有效。如为空白时，自动检测ORACLE_HOME。")), row++, 1);
    line(QStringLiteral("数据生成工具自动提交"), txtDataGenCommit, QStringLiteral("条数据一次"));
    o->addWidget(chkCodeAssist, row++, 0, 1, 2);
    line(QStringLiteral("SQL*Plus"), Row({txtSQLPlus, btnSQLPlus}, false));
    line(QStringLiteral("SQL*Plus终端"), txtTerminal);
    line(QStringLiteral("设定索引的空闲碎片解决阀值"), txtIdxReBuild, QStringLiteral("％"));
    // The buddies of the rows with a browse button are the edits.
    for (QLabel* label : other->findChildren<QLabel*>())
        if (QWidget* buddy = label->buddy(); buddy && !qobject_cast<QLineEdit*>(buddy))
            label->setBuddy(buddy->findChild<QLineEdit*>());

    auto* perform = new QGroupBox(QStringLiteral("性能信息的自动保存设置"));
    rdoPerformMode = Named(new TzqRadioGroup(QStringLiteral("自动保存"), {QStringLiteral("DB连接结束时进行自动保存。"),
                                                                       QStringLiteral("不自动保存。")}),
                           "rdoPerformMode");
    spnPerformDay = Named(new QSpinBox, "spnPerformDay");
    // setValue keeps to this range, so a stored number of days above 999 is shown as 999 and
    // stored so on OK.
    spnPerformDay->setRange(0, 999);
    chkPerformDialog = Check("chkPerformDialog", QStringLiteral("保存时显示确认对话框"));
    // The interval and the confirmation matter only when saving is on, which is position 0. Click
    // doesn't come when the loaded position equals the present one, so ShowOptions sets the same
    // two states itself.
    connect(rdoPerformMode, &TzqRadioGroup::Click, this, [this] {
        const bool save = rdoPerformMode->ItemIndex() == 0;
        spnPerformDay->setEnabled(save);
        chkPerformDialog->setEnabled(save);
    });
    auto* p = new QHBoxLayout(perform);
    p->addWidget(rdoPerformMode);
    auto* right = new QVBoxLayout;
    right->addWidget(Row({Label(QStringLiteral("自动保存间隔"), spnPerformDay), spnPerformDay, new QLabel(QStringLiteral("天以上"))}));
    right->addWidget(chkPerformDialog);
    p->addLayout(right);

    auto* layout = new QVBoxLayout(tabOther);
    layout->addWidget(other);
    layout->addWidget(perform);
    layout->addStretch();
}

// Lets button choose a folder for edit, starting from the folder named there; an empty result
// leaves the edit alone. The closing separator isn't added here but in StoreFolder on OK. The
// inner lambda captures by reference, so it counts on being run before the click handler returns.
void TfrmOption::FolderButton(QPushButton* button, TzqStrEdit* edit, const QString& caption)
{
    connect(button, &QPushButton::clicked, this, [this, edit, caption] {
        Guarded([&] {
            const QString folder = SelectFolderDialog(this, caption, edit->text());
            if (!folder.isEmpty())
                edit->setText(folder);
        });
    });
}

// Lets button choose a workbook file for edit. The edit's text is used as the starting point of
// the file dialog, and an empty result keeps that text.
void TfrmOption::WorkbookButton(QPushButton* button, TzqStrEdit* edit)
{
    connect(button, &QPushButton::clicked, this, [this, edit] {
        Guarded([&] {
            QString start = edit->text();
            // One closing separator is cut before the text is used as a start. The shortened text
            // goes into the edit at once, so it stays even if no file is chosen.
            if (start.endsWith(u'/')) {
                start.chop(1);
                edit->setText(start);
            }
            // The filter of the workbook kind, in Qt's form.
            QString filter = ExcelFileFilter.section(u'|', 0, 0);
            // The part before the first bar is empty when ExcelFileFilter is empty or begins with
            // a bar; the fixed filter then stands in, so the list always has a workbook entry
            // ahead of "all files".
            if (filter.isEmpty())
                filter = QStringLiteral("Excel文件(*.xlsx)");
            const QString file =
                OpenFileDialog(this, QString(), start, filter + QStringLiteral(";;所有文件(*)"));
            if (!file.isEmpty())
                edit->setText(file);
        });
    });
}

// ---- Opening and closing ----

bool TfrmOption::ShowWindow()
{
    // Made anew for each call and destroyed on return, so the controls carry nothing over from one
    // opening to the next; the records alone do.
    TfrmOption dialog(frmMain);
    GetProgramPath();
    dialog.ShowOptions();
    // Kept so that a cancelled dialog can put FormatOption back. zqOption needs no such copy,
    // because it is written only in StoreOptions, which runs after OK.
    const TFormatOption saved = FormatOption;
    // The untouched text is kept in the dialog: FormatChange formats from it each time instead of
    // formatting an already formatted sample again.
    dialog.SampleSQL = QStringLiteral(
        "/* 显示样品 */\n"
        "BEGIN SELECT S01.COL01, S01.COL02 FROM SAMPLE01 S01, SMAPLE02 S02 WHERE S01.COL01 = S02.COL1 AND S01.COL2 "
        "IS NOT NULL GROUP BY COL1 HAVING COL1 > 1 AND COL2 IS NOT NULL ORDER BY COL1, COL2 DESC; END;");
    dialog.txtFormat->setText(FormatSQL(dialog.SampleSQL));
    dialog.txtFormat->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dialog.txtFormat->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dialog.txtFormat->SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, 0L);
    dialog.txtFormat->SendScintilla(QsciScintillaBase::SCI_SETVSCROLLBAR, 0L);
    // Sized to what its pages hold, within the screen: the font lists and the editors count at
    // their least size, not at the large size every list asks for.
    QSize size = dialog.minimumSizeHint();
    // A dialog larger than the free area of the screen would have its buttons out of reach, so the
    // size is cut to that area, which leaves out task bars and panels.
    if (const QScreen* screen = dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size());
    dialog.resize(size);
    if (ExecDialog(&dialog) == QDialog::Accepted) {
        // By now btnOkClick has passed its checks and the dialog is closed, but its controls still
        // exist and hold the values. The result true tells the caller that the options were
        // stored.
        dialog.StoreOptions();
        return true;
    }
    FormatOption = saved;
    return false;
}


// ---- Record and controls ----

void TfrmOption::ShowOptions()
{
    // A const reference, so filling the controls can't change the record by accident.
    const TzqOption& o = zqOption;
    chkData->setChecked(o.TreeData);
    chkRowSelect->setChecked(o.RowSelect);
    chkDelErr->setChecked(o.DelErr);
    chkFind->setChecked(o.Find);
    chkFindAuto->setChecked(o.FindAuto);
    // Set outright because toggled comes only on a change: if chkFind already had the loaded
    // state, the connection made with the page would do nothing.
    chkFindAuto->setEnabled(o.Find);
    for (int i = 0; i < kKindCount; ++i)
        KindButtons[i]->setChecked(*KindField(i));
    chkProgress->setChecked(o.Progress);
    chkUserFirst->setChecked(o.UserFirst);
    rdoSort->SetItemIndex(o.TreeSort);
    chkShowFragment->setChecked(o.ShowFragment);

    // The combo box has entries for the modes up to omData only; a stored mode beyond that is
    // shown as the first entry, and OK then stores that one.
    cmbOpenMode->setCurrentIndex(o.OpenMode <= omData ? int(o.OpenMode) : 0);
    chkShowDDL->setChecked(o.ShowDDL);
    chkShowStorageSource->setChecked(o.ShowStorageSource);
    chkShowColumnSource->setChecked(o.ShowColumnSource);
    chkCloseDDL->setChecked(o.CloseDDL);
    chkBeforeSource->setChecked(o.SaveBeforeSrc);
    chkBeforeSrcDialog->setChecked(o.SaveBeforeSrcDialog);
    chkBeforeSrcRenum->setChecked(o.SaveBeforeSrcRenum);
    chkBeforeSrcHead->setChecked(o.SaveBeforeSrcHead);
    txtBeforeSource->setText(o.SaveBeforeSrcDir);
    chkAfterSource->setChecked(o.SaveAfterSrc);
    chkAfterSrcDialog->setChecked(o.SaveAfterSrcDialog);
    chkAfterSrcRenum->setChecked(o.SaveAfterSrcRenum);
    chkAfterSrcHead->setChecked(o.SaveAfterSrcHead);
    txtAfterSource->setText(o.SaveAfterSrcDir);
    chkBackupData->setChecked(o.BackupData);
    chkDefaultAutoQuote->setChecked(o.DefaultAutoQuote);
    chkPurgeTable->setChecked(o.PurgeTable);

    ShowFont(Diagram, o.DiagramFontName, o.DiagramFontSize);
    ShowFont(Grid, o.GridFontName, o.GridFontSize);
    txtSQLBuf->SetValueInt(o.SQLBuf);
    chkUsePartial->setChecked(o.UsePartial);
    txtSQLPlusOP->setText(o.SQLPlusOP);

    txtDefTopRecord->SetValueInt(o.DefTopRecord);
    ShowFont(Data, o.DataFontName, o.DataFontSize);
    rdoDataShowMode->SetItemIndex(o.DataShowMode);
    txtDataColWidthH->SetValueInt(o.DataColWidthH);
    txtDataColWidthV->SetValueInt(o.DataColWidthV);
    chkShowWhereGrid->setChecked(o.ShowWhereGrid);
    chkWhereAutoQuote->setChecked(o.WhereAutoQuote);
    chkUpdateToCommit->setChecked(o.UpdateToCommit);
    chkUpdateMode->setChecked(o.UpdateMode);
    chkShowNull->setChecked(o.ShowNull);
    // Set as text and not looked up in the list, so a format the user once typed is shown as it
    // was stored.
    cmbDateFormat->setEditText(o.DateFormat);
    cmbTimeFormat->setEditText(o.TimeDelphi);
    cmbNLSDateFormat->setCurrentIndex(o.NLSDateFormat);
    chkAddStripe->setChecked(o.AddStripe);

    {
        // Filling the format page formats nothing; the sample is formatted once at opening.
        const QSignalBlocker blockIndent(txtIndent);
        txtIndent->SetValueInt(FormatOption.Indent);
        // With the signals blocked txtIndentChange doesn't run, so its comparison value has to be
        // set here. A stale one would make it miss or invent a change at the first edit.
        PreIndent = txtIndent->ValueInt();
        rdoItemReturn->SetItemIndex(FormatOption.ItemReturn);
        rdoReserveTran->SetItemIndex(FormatOption.ReserveTrans);
        rdoItemTran->SetItemIndex(FormatOption.ItemTrans);
        rdoCommaPos->SetItemIndex(FormatOption.CommaPos);
        rdoAndPos->SetItemIndex(FormatOption.AndPos);
        rdoReservePos->SetItemIndex(FormatOption.ReservePos);
        // Where commas and AND stand matters only when items are put on lines of their own,
        // position 0 of rdoItemReturn. FormatChange keeps to the same rule while the dialog is
        // open.
        rdoCommaPos->setEnabled(FormatOption.ItemReturn == 0);
        rdoAndPos->setEnabled(FormatOption.ItemReturn == 0);
    }

    FillShortCuts();

    txtExcelDir->setText(o.ExcelDir);
    rdoExcel->SetItemIndex(o.ExcelMode);
    chkExcelDialog->setChecked(o.ExcelDialog);
    txtFormSQL->setText(o.ExcelForm);
    // The record counts rows from 0 and the user from 1: a stored 0 is shown as 1, and
    // StoreOptions takes the 1 off again.
    txtSQLTop->SetValueInt(o.ExcelTop + 1);
    cmbSQLLeft->setCurrentIndex(o.ExcelLeft);
    txtFormMatrix->setText(o.ExcelFormMatrix);
    txtMatrixRow->SetValueInt(o.ExcelMatrixRow);
    txtMatrixCol->SetValueInt(o.ExcelMatrixCol);
    chkExcelRefresh->setChecked(o.ExcelRefresh);
    rdoExcelTitle->SetItemIndex(int(o.ExcelTitle));
    rdoPasteColumn->SetItemIndex(o.PasteColumn);
    chkPasteDialog->setChecked(o.PasteDialog);
    rdoPasteTitle->SetItemIndex(int(o.PasteTitle));
    txtFileDir->setText(o.FileDir);
    cmbEncoding->setCurrentIndex(o.Encoding);

    txtOutputBuf->SetValueInt(o.OutputBuf);
    txtPlanTable->setText(o.PlanTable);
    txtPlanTableID->setText(o.PlanTableID);
    txtCrossLevel->SetValueInt(o.CrossLevel);
    chkUseLowerName->setChecked(o.UseLowerName);
    chkDebugDialog->setChecked(o.DebugDialog);
    chkDebugCompile->setChecked(o.DebugCompile);
    txtTempDir->setText(o.TempDir);
    txtOracleHome->setText(o.OracleHome);
    txtDataGenCommit->SetValueInt(o.DataGenCommit);
    chkCodeAssist->setChecked(o.CodeAssist);
    txtSQLPlus->setText(o.SQLPlus);
    txtTerminal->setText(o.Terminal);
    txtIdxReBuild->SetValueInt(o.IdxRebuild);
    rdoPerformMode->SetItemIndex(int(o.PerformMode));
    spnPerformDay->setValue(o.PerformDay);
    chkPerformDialog->setChecked(o.PerformDialog);
    // Follows the loaded mode even when SetItemIndex changed nothing and so sent no Click.
    spnPerformDay->setEnabled(o.PerformMode == pmSave);
    chkPerformDialog->setEnabled(o.PerformMode == pmSave);
}

namespace {

// An emptied folder edit gives the folder's default; any other text ends in a separator.
void StoreFolder(TzqStrEdit* edit, QString& field, const QString& fallback)
{
    // "/data/out" becomes "/data/out/", "/data/out/" stays as it is, and an edit with nothing but
    // blanks takes the fallback. The fallback is used as given, without a check for the separator.
    // Other code can thus append a file name directly to a typed folder.
    QString text = edit->text().trimmed();
    if (text.isEmpty())
        text = fallback;
    else if (!text.endsWith(u'/'))
        text += u'/';
    edit->setText(text);
    field = text;
}

} // namespace

void TfrmOption::StoreOptions()
{
    TzqOption& o = zqOption;
    // Taken before the record is overwritten. The comparison near the end tells each connection
    // window whether the tree order changed or only other options did.
    const int oldTreeSort = o.TreeSort;

    o.TreeData = chkData->isChecked();
    o.RowSelect = chkRowSelect->isChecked();
    o.DelErr = chkDelErr->isChecked();
    o.Find = chkFind->isChecked();
    o.FindAuto = chkFindAuto->isChecked();
    // The same pairing as in ShowOptions: button i and field i are both counted in the order of
    // kKinds.
    for (int i = 0; i < kKindCount; ++i)
        *KindField(i) = KindButtons[i]->isChecked();
    o.Progress = chkProgress->isChecked();
    o.UserFirst = chkUserFirst->isChecked();
    o.TreeSort = rdoSort->ItemIndex();
    o.ShowFragment = chkShowFragment->isChecked();

    // The position is cast straight to TOpenMode, so the order of the entries in CreateDefinePage
    // must follow that enumeration.
    o.OpenMode = TOpenMode(cmbOpenMode->currentIndex());
    o.ShowDDL = chkShowDDL->isChecked();
    o.ShowStorageSource = chkShowStorageSource->isChecked();
    o.ShowColumnSource = chkShowColumnSource->isChecked();
    o.CloseDDL = chkCloseDDL->isChecked();
    o.SaveBeforeSrc = chkBeforeSource->isChecked();
    o.SaveBeforeSrcDialog = chkBeforeSrcDialog->isChecked();
    o.SaveBeforeSrcRenum = chkBeforeSrcRenum->isChecked();
    o.SaveBeforeSrcHead = chkBeforeSrcHead->isChecked();
    o.SaveAfterSrc = chkAfterSource->isChecked();
    o.SaveAfterSrcDialog = chkAfterSrcDialog->isChecked();
    o.SaveAfterSrcRenum = chkAfterSrcRenum->isChecked();
    o.SaveAfterSrcHead = chkAfterSrcHead->isChecked();
    o.BackupData = chkBackupData->isChecked();
    o.DefaultAutoQuote = chkDefaultAutoQuote->isChecked();
    o.PurgeTable = chkPurgeTable->isChecked();

    StoreFont(Diagram, o.DiagramFontName, o.DiagramFontSize);
    StoreFont(Grid, o.GridFontName, o.GridFontSize);
    o.SQLBuf = txtSQLBuf->ValueInt();
    o.UsePartial = chkUsePartial->isChecked();
    o.SQLPlusOP = txtSQLPlusOP->text();
    // Non-empty commands are stored with a closing line break, so text appended after them starts
    // on a line of its own. Text that already ends in one isn't given a second, and an empty box
    // stays empty.
    if (!o.SQLPlusOP.isEmpty() && !o.SQLPlusOP.endsWith(u'\n'))
        o.SQLPlusOP += u'\n';

    o.DefTopRecord = txtDefTopRecord->ValueInt();
    StoreFont(Data, o.DataFontName, o.DataFontSize);
    o.DataShowMode = rdoDataShowMode->ItemIndex();
    o.DataColWidthH = txtDataColWidthH->ValueInt();
    o.DataColWidthV = txtDataColWidthV->ValueInt();
    o.ShowWhereGrid = chkShowWhereGrid->isChecked();
    o.WhereAutoQuote = chkWhereAutoQuote->isChecked();
    o.UpdateToCommit = chkUpdateToCommit->isChecked();
    o.UpdateMode = chkUpdateMode->isChecked();
    o.ShowNull = chkShowNull->isChecked();
    o.DateFormat = cmbDateFormat->currentText();
    o.NLSDateFormat = cmbNLSDateFormat->currentIndex();
    o.AddStripe = chkAddStripe->isChecked();

    o.ExcelMode = rdoExcel->ItemIndex();
    o.ExcelDialog = chkExcelDialog->isChecked();
    o.ExcelForm = txtFormSQL->text();
    o.ExcelLeft = cmbSQLLeft->currentIndex();
    o.ExcelFormMatrix = txtFormMatrix->text();
    o.ExcelMatrixRow = txtMatrixRow->ValueInt();
    o.ExcelMatrixCol = txtMatrixCol->ValueInt();
    o.ExcelRefresh = chkExcelRefresh->isChecked();
    o.ExcelTitle = TTitleMode(rdoExcelTitle->ItemIndex());
    o.PasteColumn = rdoPasteColumn->ItemIndex();
    o.PasteDialog = chkPasteDialog->isChecked();
    o.PasteTitle = TTitleMode(rdoPasteTitle->ItemIndex());
    o.Encoding = cmbEncoding->currentIndex();

    o.OutputBuf = txtOutputBuf->ValueInt();
    o.PlanTable = txtPlanTable->text();
    o.PlanTableID = txtPlanTableID->text();
    o.CrossLevel = txtCrossLevel->ValueInt();
    o.UseLowerName = chkUseLowerName->isChecked();
    o.DebugDialog = chkDebugDialog->isChecked();
    o.DebugCompile = chkDebugCompile->isChecked();
    o.OracleHome = txtOracleHome->text();
    o.DataGenCommit = txtDataGenCommit->ValueInt();
    o.CodeAssist = chkCodeAssist->isChecked();
    o.SQLPlus = txtSQLPlus->text();
    o.Terminal = txtTerminal->text().trimmed();
    o.IdxRebuild = txtIdxReBuild->ValueInt();
    o.PerformMode = TPerformMode(rdoPerformMode->ItemIndex());
    o.PerformDay = spnPerformDay->value();
    o.PerformDialog = chkPerformDialog->isChecked();

    // Folders.
    StoreFolder(txtBeforeSource, o.SaveBeforeSrcDir, DataFolder);
    StoreFolder(txtAfterSource, o.SaveAfterSrcDir, DataFolder);
    StoreFolder(txtFileDir, o.FileDir, DocumentsFolder);
    StoreFolder(txtExcelDir, o.ExcelDir, DocumentsFolder);
    StoreFolder(txtTempDir, o.TempDir, DefaultTempFolder());

    // Time.
    o.TimeDelphi = cmbTimeFormat->currentText();

    // Back to counting from 0: row 1 is stored as 0. btnOkClick has limited the input to 1 to
    // 65535, so the result lies between 0 and 65534.
    o.ExcelTop = txtSQLTop->ValueInt() - 1;

    // The format settings become permanent here; until now FormatChange has worked on a copy of
    // its own.
    FormatOption.Indent = txtIndent->ValueInt();
    FormatOption.ItemReturn = rdoItemReturn->ItemIndex();
    FormatOption.ReserveTrans = rdoReserveTran->ItemIndex();
    FormatOption.ItemTrans = rdoItemTran->ItemIndex();
    FormatOption.CommaPos = rdoCommaPos->ItemIndex();
    FormatOption.AndPos = rdoAndPos->ItemIndex();
    FormatOption.ReservePos = rdoReservePos->ItemIndex();

    // Done before the windows are told, so that whoever reacts to OptionsChanged finds the new
    // keys in place.
    StoreShortCuts();

    // The open connection windows, the newest first.
    if (frmMain) {
        // Child windows of other kinds are passed over by the dynamic_cast. The record is complete
        // at this point, which matters because ApplyOptions is given nothing but the tree order
        // flag.
        const QList<QWidget*> children = frmMain->ChildWindows();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (auto* connection = dynamic_cast<TzqConnectionView*>(*it))
                connection->ApplyOptions(o.TreeSort != oldTreeSort);
        }
    }

    // Follows the storing of DateFormat and TimeDelphi above. The OptionsChanged signal comes
    // last, when record, keys and formats are all set.
    ApplyDateTimeFormats();
    if (frmMain)
        emit frmMain->OptionsChanged();
}

// ---- Format sample ----

void TfrmOption::FormatChange()
{
    // The sample is formatted under the dialog's settings; the record changes only on OK.
    TFormatOption shown = FormatOption;
    // shown began as a copy of FormatOption, so a setting without a control on this page keeps its
    // stored value. The controls then override the rest.
    shown.Indent = txtIndent->ValueInt();
    shown.ItemReturn = rdoItemReturn->ItemIndex();
    shown.ReserveTrans = rdoReserveTran->ItemIndex();
    shown.ItemTrans = rdoItemTran->ItemIndex();
    shown.CommaPos = rdoCommaPos->ItemIndex();
    shown.AndPos = rdoAndPos->ItemIndex();
    shown.ReservePos = rdoReservePos->ItemIndex();
    txtFormat->clear();
    txtFormat->setText(FormatSQL(SampleSQL, shown));
    // The switch depends on the choice just read, so the two groups go grey as soon as "no line
    // break" is chosen and come back with the other choice. Their positions are kept meanwhile.
    rdoCommaPos->setEnabled(shown.ItemReturn == 0);
    rdoAndPos->setEnabled(shown.ItemReturn == 0);
}

void TfrmOption::txtIndentChange()
{
    const QString text = txtIndent->text();
    // A decimal point is taken out again: "4." turns back into "4". setText sends textChanged, so
    // this method has already run for the cleaned text when it returns here; going on would only
    // repeat that work.
    if (text.contains(u'.')) {
        QString digits = text;
        digits.remove(u'.');
        txtIndent->setText(digits);
        return;
    }
    // Formats only when the number differs, not the text: "4" changed to "04" leaves the sample
    // alone. PreIndent is updated first, so it names the value the sample is about to be formatted
    // with.
    if (txtIndent->ValueInt() != PreIndent) {
        PreIndent = txtIndent->ValueInt();
        FormatChange();
    }
}

// ---- OK ----

void TfrmOption::Refuse(QWidget* page, QWidget* control, const QString& message)
{
    // The page comes to the front first, since a control on a hidden tab can't be seen or take the
    // focus when the message points to it.
    pagOption->setCurrentWidget(page);
    RefuseInput(control, message);
}

void TfrmOption::btnOkClick()
{
    // None of these checks has a return behind it: they count on Refuse leaving this method by an
    // exception, which ends in the Guarded call around the OK handler. If it came back normally,
    // the later checks and accept() would still run. The first failing check decides which message
    // appears, in the order written here and not in tab order.
    if (Data.Size->ValueInt() == 0)
        Refuse(tabQuery, Data.Size, QStringLiteral("大小输入1以上的整数。"));
    if (Diagram.Size->ValueInt() == 0)
        Refuse(tabSQL, Diagram.Size, QStringLiteral("请以1以上的整数输入流程图部分的大小(pt)。"));
    if (Grid.Size->ValueInt() == 0)
        Refuse(tabSQL, Grid.Size, QStringLiteral("请以1以上的整数输入栅格部分size（pt）。"));
    if (txtDefTopRecord->ValueInt() <= 0)
        Refuse(tabQuery, txtDefTopRecord, QStringLiteral("指定打开件数的时候，请以1以上的整数输入确定记录件数。"));
    // The upper limits of this and the next checks allow for the stored form too: a start row of 1
    // becomes 0 in the record, so 0 typed here would turn into -1.
    if (txtSQLTop->ValueInt() < 1 || txtSQLTop->ValueInt() > 65535)
        Refuse(tabOutput, txtSQLTop, QStringLiteral("请以从1到65535的整数输入开始行。"));
    if (txtMatrixRow->ValueInt() < 1 || txtMatrixRow->ValueInt() > 65535)
        Refuse(tabOutput, txtMatrixRow, QStringLiteral("请以从1到65535的整数输入页行数。"));
    if (txtMatrixCol->ValueInt() < 1 || txtMatrixCol->ValueInt() > 255)
        Refuse(tabOutput, txtMatrixCol, QStringLiteral("位数请输入1-255的整数。"));
    if (txtOutputBuf->ValueInt() == 0)
        Refuse(tabOther, txtOutputBuf, QStringLiteral("请以1以上的整数输入DBMS_OUTPUT buffer。"));
    const QString home = txtOracleHome->text();
    // An empty edit is allowed and skips both tests, in line with the note on the page that the
    // folder is then detected.
    if (!home.isEmpty()) {
        if (!QFileInfo(home).isDir())
            Refuse(tabOther, txtOracleHome, QStringLiteral("指定文件夹不存在。。"));
        // A full client keeps the library in "lib", an Instant Client in its own folder.
        const QString library = QDir(home).filePath(QStringLiteral("lib/libclntsh.so"));
        // One of the two places is enough. isFile follows symbolic links, so a link to the real
        // library passes and a dangling one doesn't. The message names the path under "lib"
        // although both were tried.
        if (!QFileInfo(library).isFile() && !QFileInfo(QDir(home).filePath(QStringLiteral("libclntsh.so"))).isFile())
            Refuse(tabOther, txtOracleHome, QStringLiteral("没有找到OCI_DLL\n") + library);
    }
    // An empty path is accepted; a filled one must name an existing file, so a folder is refused.
    if (!txtSQLPlus->text().isEmpty() && !QFileInfo(txtSQLPlus->text()).isFile())
        Refuse(tabOther, txtSQLPlus, QStringLiteral("指定的SQL*Plus不存在。"));
    // 1 to 100 passes, both ends included; 0 and 101 are refused.
    if (txtIdxReBuild->ValueInt() == 0 || txtIdxReBuild->ValueInt() > 100)
        Refuse(tabOther, txtIdxReBuild, QStringLiteral("请以1以上，100以下的整数输入INDEX的解除碎片度量阀值。"));
    // Ends ExecDialog with Accepted, which is what makes ShowWindow call StoreOptions.
    accept();
}

// ---- Shortcut keys ----

void TfrmOption::AddActionNode(TzqTreeNode* group, QAction* action)
{
    // The node holds the action as a plain, unowned QObject pointer, and its shortcut as text in
    // the second column. That text is the working copy: the page changes it alone, and the action
    // keeps its old key until StoreShortCuts.
    TzqTreeNode* node = lstShortCut->AddChild(group, action->text());
    node->Data = QVariant::fromValue(static_cast<QObject*>(action));
    node->AddSubItem(ShortCutToText(action->shortcut()));
}

void TfrmOption::FillShortCuts()
{
    lstShortCut->setUpdatesEnabled(false);
    // Runs on each way out, an exception included, so the tree is never left with painting
    // switched off. The groups are expanded here because they need their children first.
    const auto done = qScopeGuard([this] {
        for (int i = 0; i < lstShortCut->TopCount(); ++i)
            lstShortCut->TopItem(i)->SetExpanded(true);
        lstShortCut->scrollToTop();
        lstShortCut->setUpdatesEnabled(true);
    });
    lstShortCut->Clear();
    for (const TKeyGroup& group : kKeyGroups) {
        TzqTreeNode* root = lstShortCut->AddChild(nullptr, QString::fromUtf8(group.Caption));
        // Without a main window, or for a name it doesn't know, no node is added; a group may
        // therefore show just its caption.
        for (const char* name : group.Actions)
            if (QAction* action = frmMain ? frmMain->Action(QLatin1String(name)) : nullptr)
                AddActionNode(root, action);
    }
}

void TfrmOption::StoreShortCuts()
{
    for (int i = 0; i < lstShortCut->TopCount(); ++i) {
        TzqTreeNode* group = lstShortCut->TopItem(i);
        for (int j = 0; j < group->Count(); ++j) {
            TzqTreeNode* node = group->Item(j);
            // Casts back what AddActionNode put in. A node cleared with the space key has an empty
            // text, and that is what is handed on for its action, so removals are stored like new
            // keys.
            if (auto* action = qobject_cast<QAction*>(node->Data.value<QObject*>()))
                action->setShortcut(TextToShortCut(node->SubItems().value(0)));
        }
    }
    // Called once after the whole loop, when the actions already have their new keys.
    if (frmMain)
        frmMain->SetShortCut();
}

// Gives the selected action the key just released, called from eventFilter. Each test that fails
// leaves the node as it was. Only the text in the tree changes here, so Cancel discards it.
void TfrmOption::lstShortCutKeyUp(QKeyEvent* e)
{
    try {
        TzqTreeNode* node = lstShortCut->Selected();
        // Only an action node (under a group node) holds a key.
        if (!node || node->Level() != 1)
            return;
        // Tested before the other keys, so space clears the shortcut with or without a modifier
        // and can't itself become one.
        if (e->key() == Qt::Key_Space) {
            node->SetSubItem(0, QString());
            return;
        }
        // Must come before the code is looked at: Qt gives a keypad digit the same key value as
        // the one in the main row and tells them apart by this modifier alone.
        if (e->modifiers() & Qt::KeypadModifier)
            return;
        const int vk = VirtualKeyOf(e->key());
        if (!AcceptedKey(vk))
            return;
        // The modifiers are those still down when the key comes up. For Ctrl+K the K has to be let
        // go first; if Ctrl goes first, K arrives bare and is refused by the next test. Other
        // modifiers, such as Meta, are dropped.
        const Qt::KeyboardModifiers held =
            e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        // Codes up to 90 are the letters and digits, which would get in the way of typing as bare
        // shortcuts. F1 to F10 and the punctuation keys lie above 90 and are taken without a
        // modifier. The test applies only while no mouse button is down.
        if (vk <= 90 && !held && QApplication::mouseButtons() == Qt::NoButton)
            return;
        const QString text = ShortCutToText(QKeySequence(QKeyCombination(held, Qt::Key(e->key()))));
        if (text.isEmpty())
            return;
        // Looks through the actions of all groups in the tree, comparing the texts and thus also
        // keys given during this visit. The node itself is left out, so pressing its present key
        // again is no conflict. On a match the user is told and the node keeps its former key.
        for (int i = 0; i < lstShortCut->TopCount(); ++i) {
            TzqTreeNode* group = lstShortCut->TopItem(i);
            for (int j = 0; j < group->Count(); ++j) {
                TzqTreeNode* other = group->Item(j);
                if (other != node && other->SubItems().value(0) == text) {
                    MsgBoxFmt(QStringLiteral("相同的%s已经存在。"), {QStringLiteral("快捷键")}, MB_ICONWARNING);
                    return;
                }
            }
        }
        node->SetSubItem(0, text);
    } catch (...) {
        // The page stays as it was.
    }
}

// Takes over the keyboard while the tree has the focus: presses are mostly held back and the
// release does the work. Events of other objects, and other events of the tree, go on to QDialog.
bool TfrmOption::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == lstShortCut) {
        switch (e->type()) {
        // Qt sends this before a key would trigger a shortcut. Accepting it makes the key arrive
        // as an ordinary press; otherwise a key already in use, say Ctrl+F, would start its action
        // instead of being recorded.
        case QEvent::ShortcutOverride:
            // Every key reaches the tree, F1 and the program's shortcuts included.
            e->accept();
            return true;
        case QEvent::KeyPress: {
            // Returning false lets the tree or the dialog have the key. That covers Tab for moving
            // on, Escape for closing and Enter for the OK button, besides the moving keys. The
            // others are swallowed, so the tree doesn't jump to an entry by its first letter.
            const int key = static_cast<QKeyEvent*>(e)->key();
            // The arrows and page keys move through the tree; any other key is captured on release.
            return !(key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right
                     || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home
                     || key == Qt::Key_End || key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape
                     || key == Qt::Key_Return || key == Qt::Key_Enter);
        }
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(e);
            // On some platforms a held key sends repeated releases. Skipping those means a
            // shortcut is recorded once, and a duplicate warns once, when the key is really let
            // go.
            if (!key->isAutoRepeat())
                lstShortCutKeyUp(key);
            return true;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, e);
}

#include "moc_foption.cpp"
