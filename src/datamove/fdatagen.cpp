/*
 * Lets the user give each column of a table a rule for generated values, and runs the rules on the
 * table itself or, as a test, on a scratch table. ShowWindow loads the columns and their rules
 * into ColParams; from then on the editor pages show the selected column's entry and StoreRule
 * writes edits back to it. FChanging blocks that writing while the editor is being filled.
 * Execution and test both pass InputCheck and hand ColParams to a TDataGenRun, which RunMode
 * starts in the mode the radio buttons give. List rows refer to columns by the index in their
 * Data.
 */
#include "datamove/fdatagen.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqdictquery.h"
#include "app/zqhhelp.h"
#include "app/zqmainframe.h"
#include "app/zqplacement.h"
#include "app/zqsession.h"
#include "controls/zqlistview.h"
#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "frames/rdata.h"
#include "frames/zqobjform.h"
#include "app/zqdbwait.h"
#include "datamove/zqdatarun.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QScopeGuard>
#include <cmath>
#include <memory>

namespace {

const QString kDataGenerateKey = kRegRoot + QStringLiteral("\\GUI\\DATAGENERATE");

// Without a main window the list is empty, and images.value(n) then gives a null icon instead of
// failing.
QList<QIcon> MainImages()
{
    return frmMain ? frmMain->imgMain : QList<QIcon>();
}

} // namespace

// Builds the controls and connects them but reads no columns; ShowWindow does that afterwards.
// BuildOptionPage has to come before the first texts are set further down, because cmbMasterSchema
// is created there.
TfrmDataGenerate::TfrmDataGenerate(TzqSession* AOwner, const QString& Schema, const QString& ObjectName)
    : QDialog(AOwner ? AOwner->DialogParent() : nullptr), FOwner(AOwner)
{
    setObjectName(QStringLiteral("frmDataGenerate"));
    setWindowTitle(QStringLiteral("数据生成工具"));
    SetHelpContext(this, 21200);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint);
    const QList<QIcon> images = MainImages();
    setWindowIcon(images.value(103));
    resize(720, 720);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    tolCmd = new QToolBar(this);
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnExec = tolCmd->addAction(images.value(28), QStringLiteral("执行(&E)"));
    btnTest = tolCmd->addAction(images.value(43), QStringLiteral("测试(&T)"));
    btnExit = tolCmd->addAction(images.value(42), QStringLiteral("退出(&X)"));
    tolCmd->addSeparator();
    auto* pnlName = new QWidget(tolCmd);
    auto* name = new QHBoxLayout(pnlName);
    name->setContentsMargins(4, 0, 0, 0);
    cmbSchema = new TzqComboBox(pnlName);
    cmbSchema->SetCharCase(ecUpperCase);
    cmbSchema->setEditable(true);
    txtName = new TzqStrEdit(pnlName);
    txtName->SetCharCase(ecUpperCase);
    name->addWidget(new QLabel(QStringLiteral("SCHEMA"), pnlName));
    name->addWidget(cmbSchema, 1);
    name->addWidget(new QLabel(QStringLiteral("NAME"), pnlName));
    name->addWidget(txtName, 2);
    // Schema and name are shown here, not chosen. The column list, the rule file and the
    // statements of a run all read these two boxes, so they have to keep the texts the constructor
    // gives them.
    pnlName->setEnabled(false);
    tolCmd->addWidget(pnlName);
    layout->addWidget(tolCmd);

    pagGenerate = new QTabWidget(this);
    layout->addWidget(pagGenerate, 1);
    BuildOptionPage();
    tabLog = new QWidget(pagGenerate);
    pagGenerate->addTab(tabLog, QStringLiteral(" 结果"));
    auto* log = new QVBoxLayout(tabLog);
    log->setContentsMargins(0, 0, 0, 0);
    fraData = new TfraData(nullptr, tabLog);
    // Matches the 100 rows that btnTestClick sets as the limit of a test.
    fraData->qryData->FetchOptions.RowsetSize = 100;
    // btnTestClick drops the table it shows as soon as it returns, so changes made in the grid
    // would have no table to go to.
    for (QAction* a : {fraData->btnUpdate, fraData->btnExcel, fraData->btnCopy, fraData->btnIns, fraData->btnDel})
        a->setVisible(false);
    // The rows of a test are gone once shown: nothing here queries them again.
    fraData->grdData1->OnTitleClick = [](TColumn*) {};
    fraData->grdData2->OnTitleClick = [](TColumn*) {};
    fraData->grdData1->OnDblClick = [] {};
    fraData->grdData2->OnDblClick = [] {};
    fraData->hide();
    txtLog = new TzqMemo(tabLog);
    ApplyControlFont(txtLog);
    txtLog->setReadOnly(true);
    // Plain text: no line-end or blank marks of the editor settings.
    txtLog->setEolVisibility(false);
    txtLog->setWhitespaceVisibility(QsciScintilla::WsInvisible);
    txtLog->setMarginWidth(0, 0);
    txtLog->setMarginWidth(1, 0);
    log->addWidget(fraData, 1);
    log->addWidget(txtLog, 1);

    cmbSchema->setEditText(Schema);
    // Just a starting value: LoadColumns replaces it when the table has a foreign key to a master
    // table.
    cmbMasterSchema->setEditText(Schema);
    txtName->setText(ObjectName);
    FQueries = InitQueries(FOwner->DBVer);

    stsDatagen = new QStatusBar(this);
    stsDatagen->setSizeGripEnabled(false);
    layout->addWidget(stsDatagen);
    // The results page's fixed hint: a run shows that page and stops at Esc.
    lblEsc = new QLabel(QStringLiteral("按下[ESC]键中断处理。"), stsDatagen);
    lblEsc->setObjectName(QStringLiteral("lblEsc"));
    stsDatagen->addPermanentWidget(lblEsc);
    // The pages were added before the signal is connected, so the first state is set by hand.
    lblEsc->setVisible(pagGenerate->currentWidget() == tabLog);
    connect(pagGenerate, &QTabWidget::currentChanged, lblEsc, [this] { lblEsc->setVisible(pagGenerate->currentWidget() == tabLog); });
    ConnectRuleEditor();
    connect(btnExit, &QAction::triggered, this, &QDialog::reject);
    // InputCheck, TestConnection and Abort() end an action by throwing. A handler added here has
    // to go through Guarded too, since Qt does not support exceptions leaving a slot.
    connect(btnExec, &QAction::triggered, this, [this] { Guarded([this] { btnExecClick(); }); });
    connect(btnTest, &QAction::triggered, this, [this] { Guarded([this] { btnTestClick(); }); });
    for (TzqNumEdit* e : {txtCount, txtCountFrom, txtCountTo})
        e->SetAllowMinus(false);
    // The signal is clicked, which setChecked does not send. Code that switches the mode, such as
    // LoadColumns and SetOptions, therefore relies on ShowWindow calling rdoNormalClick at the
    // end.
    for (TzqRadioButton* r : {rdoNormal, rdoMaster, rdoUpdate})
        connect(r, &QAbstractButton::clicked, this, [this] { Guarded([this] { rdoNormalClick(); }); });
    // Setting the edit text from code does not send activated, so code that changes the master
    // table has to call cmbMasterTableSelect itself.
    for (TzqComboBox* box : {cmbMasterSchema, cmbMasterTable})
        connect(box, &QComboBox::activated, this, [this] { Guarded([this] { cmbMasterTableSelect(); }); });
}

void TfrmDataGenerate::BuildOptionPage()
{
    tabOption = new QWidget(pagGenerate);
    pagGenerate->addTab(tabOption, QStringLiteral("选项"));
    auto* page = new QVBoxLayout(tabOption);
    page->setContentsMargins(2, 2, 2, 2);
    // The options keep their height; the column list and the rule editor share the rest.
    auto* split = new QSplitter(Qt::Vertical, tabOption);

    grpOption = new QGroupBox(QStringLiteral("数据生成方法"), tabOption);
    page->addWidget(grpOption);
    page->addWidget(split, 1);
    auto* g = new QGridLayout(grpOption);
    rdoNormal = new TzqRadioButton(QStringLiteral("生成一般数据"), grpOption);
    rdoNormal->setChecked(true);
    lblCount = new QLabel(QStringLiteral("创建个数"), grpOption);
    txtCount = new TzqNumEdit(grpOption);
    rdoMaster = new TzqRadioButton(QStringLiteral("创建从属于母表数据的数据"), grpOption);
    lblMaster = new QLabel(QStringLiteral("母表名"), grpOption);
    cmbMasterSchema = new TzqComboBox(grpOption);
    cmbMasterTable = new TzqComboBox(grpOption);
    for (TzqComboBox* box : {cmbMasterSchema, cmbMasterTable}) {
        box->setEditable(true);
        box->SetCharCase(ecUpperCase);
        box->setMaxVisibleItems(20);
    }
    lblCount2 = new QLabel(QStringLiteral("每个母表对应的子表的个数"), grpOption);
    txtCountFrom = new TzqNumEdit(grpOption);
    lblCount3 = new QLabel(QStringLiteral("～"), grpOption);
    txtCountTo = new TzqNumEdit(grpOption);
    rdoUpdate = new TzqRadioButton(QStringLiteral("现存数据的更新(※没有主Key的表不执行)"), grpOption);
    Label1 = new QLabel(QStringLiteral("指定条件(记述WHERE语句之后)"), grpOption);
    txtWhere = new TzqMemo(grpOption);
    ApplyControlFont(txtWhere);
    txtWhere->setMinimumHeight(40);
    auto* Label2 = new QLabel(QStringLiteral("　其他项目的设定值设置为「未指定」。"), grpOption);
    auto* Label5 = new QLabel(QStringLiteral("※创建屏蔽数据时，该项目的设定值设定为「固定值」、内容为'*****'等、"), grpOption);
    g->addWidget(rdoNormal, 0, 0, 1, 2);
    g->addWidget(lblCount, 0, 2);
    g->addWidget(txtCount, 0, 3);
    g->addWidget(rdoMaster, 1, 0, 1, 2);
    g->addWidget(lblMaster, 2, 1);
    g->addWidget(cmbMasterSchema, 2, 2);
    g->addWidget(cmbMasterTable, 2, 3, 1, 2);
    g->addWidget(lblCount2, 3, 1);
    g->addWidget(txtCountFrom, 3, 2);
    g->addWidget(lblCount3, 3, 3, Qt::AlignCenter);
    g->addWidget(txtCountTo, 3, 4);
    g->addWidget(rdoUpdate, 4, 0, 1, 5);
    g->addWidget(Label1, 5, 1, 1, 4);
    g->addWidget(txtWhere, 6, 1, 1, 4);
    g->addWidget(Label2, 7, 1, 1, 4);
    g->addWidget(Label5, 8, 1, 1, 4);
    // Column 0 is no more than an indent: the radio buttons span it, while the fields that belong
    // to them start at column 1 or further right.
    g->setColumnMinimumWidth(0, 16);
    g->setColumnStretch(4, 1);

    lstColumn = new TzqListView(split);
    lstColumn->setObjectName(QStringLiteral("lstColumn"));
    lstColumn->SetViewStyle(vsReport);
    lstColumn->SetReadOnly(true);
    lstColumn->SetImages(MainImages());
    // SetRuleTexts and LoadColumns count on this order: the name is the item's Caption, and
    // SubItems 0 to 3 are the data type, the mandatory mark, the kind of value and its parameters.
    lstColumn->AddColumn(QStringLiteral("项目名"), 120);
    lstColumn->AddColumn(QStringLiteral("数据型"), 120);
    lstColumn->AddColumn(QStringLiteral("必须"), 40, Qt::AlignHCenter);
    lstColumn->AddColumn(QStringLiteral("设置值"), 100);
    lstColumn->AddColumn(QStringLiteral("参数"), 200);

    pnlBottom = new QWidget(split);
    BuildRuleEditor(pnlBottom);
    txtWhere->setFixedHeight(52);
    // Extra height goes to the column list; the rule editor keeps its size when the window grows.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    pnlBottom->setMinimumHeight(160);
    lstColumn->setMinimumHeight(100);
    split->setSizes({400, 200});
}

// Creates one stacked page for each group of rule kinds, without connecting anything;
// ConnectRuleEditor does that later. Sequential and random numbers share a page, as do sequential
// and random dates, and cmbSetTypeSelect adapts the shared pages to the kind chosen.
void TfrmDataGenerate::BuildRuleEditor(QWidget* parent)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 2, 0, 0);
    auto* top = new QHBoxLayout;
    lblSetType = new QLabel(QStringLiteral("设置值"), parent);
    cmbSetType = new TzqComboBox(parent);
    cmbSetType->setEditable(false);
    cmbSetType->setMinimumWidth(140);
    lblNull = new QLabel(QStringLiteral("NULL比率(%)"), parent);
    txtNull = new QSpinBox(parent);
    txtNull->setRange(0, 100);
    txtNull->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    top->addWidget(lblSetType);
    top->addWidget(cmbSetType);
    top->addSpacing(16);
    top->addWidget(lblNull);
    top->addWidget(txtNull);
    top->addStretch(1);
    layout->addLayout(top);
    // There is nothing to edit until a column is selected; lstColumnSelectItem turns these on.
    for (QWidget* w : std::initializer_list<QWidget*>{lblSetType, cmbSetType, lblNull, txtNull})
        w->setEnabled(false);

    pagSetType = new QStackedWidget(parent);
    layout->addWidget(pagSetType, 1);
    // Pages are chosen by widget, not by number, so their order in the stack does not matter.
    const auto page = [this] {
        auto* w = new QWidget(pagSetType);
        pagSetType->addWidget(w);
        return w;
    };
    tabNone = page();

    tabNumber = page();
    auto* n = new QGridLayout(tabNumber);
    txtNumFrom = new TzqNumEdit(tabNumber);
    txtNumTo = new TzqNumEdit(tabNumber);
    txtMarume = new TzqNumEdit(tabNumber);
    // The limit counts characters, so a minus sign or a decimal point uses up one of the 18.
    for (TzqNumEdit* e : {txtNumFrom, txtNumTo, txtMarume}) {
        e->SetAllowMinus(true);
        e->setMaxLength(18);
    }
    lblMarume = new QLabel(QStringLiteral("化整单位"), tabNumber);
    chkZeros = new TzqCheckBox(QStringLiteral("满位填充 (前面加零 )"), tabNumber);
    chkPrefix = new TzqCheckBox(QStringLiteral("添加接头句"), tabNumber);
    txtPrefix = new TzqStrEdit(tabNumber);
    n->addWidget(new QLabel(QStringLiteral("值的范围"), tabNumber), 0, 0);
    n->addWidget(txtNumFrom, 0, 1);
    n->addWidget(new QLabel(QStringLiteral("～"), tabNumber), 0, 2);
    n->addWidget(txtNumTo, 0, 3);
    n->addWidget(lblMarume, 1, 0);
    n->addWidget(txtMarume, 1, 1);
    n->addWidget(chkZeros, 1, 3);
    n->addWidget(chkPrefix, 2, 0);
    n->addWidget(txtPrefix, 2, 1);
    n->setRowStretch(3, 1);
    n->setColumnStretch(4, 1);

    tabVariable = page();
    auto* v = new QVBoxLayout(tabVariable);
    v->setContentsMargins(0, 0, 0, 0);
    for (const char* text : {"请输入固定值・SELECT语句・FUNCTION名称。", "※1 指定字符型的固定值时，需要将值以单引号('')括起来。",
                             "※2 指定SELECT 语句时，需要将语句以括号（）括起来。"})
        v->addWidget(new QLabel(QString::fromUtf8(text), tabVariable));
    txtVariable = new TzqMemo(tabVariable);
    ApplyControlFont(txtVariable);
    txtVariable->setMarginWidth(0, 0);
    txtVariable->setMarginWidth(1, 0);
    txtVariable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->addWidget(txtVariable, 1);

    tabMasterColumn = page();
    auto* m = new QGridLayout(tabMasterColumn);
    cmbColumn = new TzqComboBox(tabMasterColumn);
    cmbColumn->setEditable(false);
    m->addWidget(new QLabel(QStringLiteral("项目名"), tabMasterColumn), 0, 0);
    m->addWidget(cmbColumn, 0, 1);
    m->setRowStretch(1, 1);
    m->setColumnStretch(2, 1);

    tabStr = page();
    auto* t = new QGridLayout(tabStr);
    cmbStrType = new TzqComboBox(tabStr);
    cmbStrType->setEditable(false);
    // The position in this list is the value kept in StrType and compared with rtUrl, so the
    // captions have to stay in the order of the random text kinds.
    cmbStrType->addItems(RandomTextKindCaptions);
    chkStrFull = new TzqCheckBox(QStringLiteral("满位填充"), tabStr);
    lblStrDigit = new QLabel(QStringLiteral("最大位数"), tabStr);
    txtStrDigit = new TzqNumEdit(tabStr);
    t->addWidget(new QLabel(QStringLiteral("设置内容"), tabStr), 0, 0);
    t->addWidget(cmbStrType, 0, 1);
    t->addWidget(chkStrFull, 1, 1);
    t->addWidget(lblStrDigit, 2, 0);
    t->addWidget(txtStrDigit, 2, 1);
    t->setRowStretch(3, 1);
    t->setColumnStretch(2, 1);

    tabDate = page();
    auto* d = new QGridLayout(tabDate);
    dtpDateFrom = new QDateTimeEdit(tabDate);
    dtpDateTo = new QDateTimeEdit(tabDate);
    // The boxes display days, but StoreRule takes the whole date-time. ResetEditor therefore
    // starts both at midnight, so that no unseen time of day gets into a new rule.
    for (QDateTimeEdit* e : {dtpDateFrom, dtpDateTo}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        e->setDate(QDate::currentDate());
    }
    cmbDateType = new TzqComboBox(tabDate);
    cmbDateType->setEditable(false);
    cmbDateType->addItems(DateTypeCaptions);
    d->addWidget(new QLabel(QStringLiteral("值的范围"), tabDate), 0, 0);
    d->addWidget(dtpDateFrom, 0, 1);
    d->addWidget(new QLabel(QStringLiteral("～"), tabDate), 0, 2);
    d->addWidget(dtpDateTo, 0, 3);
    d->addWidget(new QLabel(QStringLiteral("设定内容"), tabDate), 1, 0);
    d->addWidget(cmbDateType, 1, 1, 1, 3);
    d->setRowStretch(2, 1);
    d->setColumnStretch(4, 1);

    tabTemplate = page();
    auto* tm = new QGridLayout(tabTemplate);
    cmbTemplate1 = new TzqComboBox(tabTemplate);
    cmbTemplate2 = new TzqComboBox(tabTemplate);
    cmbTemplate1->setEditable(false);
    cmbTemplate2->setEditable(false);
    txtTemplateSep = new TzqStrEdit(tabTemplate);
    tm->addWidget(new QLabel(QStringLiteral("模板1"), tabTemplate), 0, 0);
    tm->addWidget(cmbTemplate1, 0, 1);
    tm->addWidget(new QLabel(QStringLiteral("模板2"), tabTemplate), 1, 0);
    tm->addWidget(cmbTemplate2, 1, 1);
    tm->addWidget(new QLabel(QStringLiteral("分割字符"), tabTemplate), 2, 0);
    tm->addWidget(txtTemplateSep, 2, 1);
    tm->setRowStretch(3, 1);
    tm->setColumnStretch(2, 1);

    tabIn = page();
    auto* in = new QVBoxLayout(tabIn);
    in->setContentsMargins(0, 0, 0, 0);
    in->addWidget(new QLabel(QStringLiteral("请制作项目设定值一览。"), tabIn));
    grdIn = new TzqStringGrid(tabIn);
    // One column of values without headers. Its last row is the blank one for the next value, and
    // typing there adds another below it.
    grdIn->SetFixedCols(0);
    grdIn->SetFixedRows(0);
    grdIn->SetColCount(1);
    grdIn->SetRowCount(1);
    grdIn->SetOptions(goEditing | goAlwaysShowEditor);
    grdIn->horizontalHeader()->setStretchLastSection(true);
    in->addWidget(grdIn, 1);

    tabLinkColumn = page();
    auto* l = new QGridLayout(tabLinkColumn);
    cmbLinkOwner = new TzqComboBox(tabLinkColumn);
    cmbLinkTable = new TzqComboBox(tabLinkColumn);
    cmbLinkColumn = new TzqComboBox(tabLinkColumn);
    for (TzqComboBox* box : {cmbLinkOwner, cmbLinkTable, cmbLinkColumn}) {
        box->setEditable(true);
        box->SetCharCase(ecUpperCase);
        box->setMaxVisibleItems(20);
    }
    l->addWidget(new QLabel(QStringLiteral("链接表名"), tabLinkColumn), 0, 0);
    l->addWidget(cmbLinkOwner, 0, 1);
    l->addWidget(cmbLinkTable, 0, 2);
    l->addWidget(new QLabel(QStringLiteral("项目名"), tabLinkColumn), 1, 0);
    l->addWidget(cmbLinkColumn, 1, 1, 1, 2);
    l->setRowStretch(2, 1);
    l->setColumnStretch(3, 1);
}

// Routes the editor's signals to EditorChange or StoreRule. Signals such as textChanged,
// valueChanged and dateTimeChanged also come when code fills a control, which is why filling has
// to happen under FChanging; clicked and activated do not come from setChecked and
// setCurrentIndex.
void TfrmDataGenerate::ConnectRuleEditor()
{
    const auto change = [this] { Guarded([this] { EditorChange(); }); };
    connect(lstColumn, &TzqListView::OnSelectItem, this,
            [this](int row, bool selected) { Guarded([=, this] { lstColumnSelectItem(row, selected); }); });
    connect(cmbSetType, &QComboBox::activated, this, [this] { Guarded([this] { cmbSetTypeSelect(); }); });
    connect(txtNull, &QSpinBox::valueChanged, this, [this] { Guarded([this] { StoreRule(); }); });
    for (TzqNumEdit* e : {txtNumFrom, txtNumTo, txtMarume})
        connect(e, &QLineEdit::textChanged, this, change);
    for (TzqStrEdit* e : {txtPrefix, txtTemplateSep})
        connect(e, &QLineEdit::textChanged, this, change);
    for (TzqCheckBox* c : {chkZeros, chkPrefix, chkStrFull})
        connect(c, &QAbstractButton::clicked, this, change);
    for (TzqComboBox* c : {cmbColumn, cmbStrType, cmbDateType, cmbTemplate1, cmbTemplate2})
        connect(c, &QComboBox::activated, this, change);
    for (TzqComboBox* c : {cmbLinkOwner, cmbLinkTable, cmbLinkColumn})
        connect(c, &QComboBox::currentTextChanged, this, change);
    for (QDateTimeEdit* e : {dtpDateFrom, dtpDateTo})
        connect(e, &QDateTimeEdit::dateTimeChanged, this, change);
    connect(txtVariable, &TzqMemo::textChanged, this, change);
    // A lone "0" is wiped at once, leaving the box empty. The test is on the whole text, so "10"
    // can be typed.
    connect(txtStrDigit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text == QLatin1String("0"))
            txtStrDigit->clear();
    });
    // Typing a length does not store it digit by digit; the rule follows when the box is left.
    connect(txtStrDigit, &QLineEdit::editingFinished, this, [this] { Guarded([this] { StoreRule(); }); });
    connect(grdIn, &TzqStringGrid::OnSetEditText, this, [this](int, int row, const QString&) {
        Guarded([=, this] {
            // With three rows, an edit in row 2 makes a fourth. While FChanging is set the grid is
            // being filled by ShowRule, which sizes it itself.
            if (row == grdIn->RowCount() - 1 && !FChanging)
                grdIn->SetRowCount(grdIn->RowCount() + 1);
            StoreRule();
        });
    });
    RefillComboOnDropDown(cmbMasterSchema, [this] {
        QStringList users;
        FOwner->GetUser(users, false);
        return users;
    });
    // The schema is read when the list is asked for, so the tables offered belong to the schema in
    // the box at that moment.
    RefillComboOnDropDown(cmbMasterTable, [this] {
        QStringList tables;
        FOwner->GetObject(tables, cmbMasterSchema->currentText(), QStringLiteral("TABLE"));
        return tables;
    });
    RefillComboOnDropDown(cmbLinkOwner, [this] {
        QStringList users;
        FOwner->GetUser(users, false);
        return users;
    });
    // Tables come first and views after them; for the master table above, tables alone are
    // offered.
    RefillComboOnDropDown(cmbLinkTable, [this] {
        QStringList tables, views;
        FOwner->GetObject(tables, cmbLinkOwner->currentText(), QStringLiteral("TABLE"));
        FOwner->GetObject(views, cmbLinkOwner->currentText(), QStringLiteral("VIEW"));
        return tables + views;
    });
    RefillComboOnDropDown(cmbLinkColumn, [this] {
        return LoadColumnNames(ConnectionQuery(FOwner), FOwner->DBVer, cmbLinkOwner->currentText(),
                               cmbLinkTable->currentText());
    });
}

TfrmDataGenerate::~TfrmDataGenerate()
{
    // An exception that left the destructor would end the program, so a failed save has to stop
    // here.
    try {
        SaveFormSettings();
    } catch (const std::exception&) {
        // The window's size is a convenience: a settings store that refuses it loses nothing.
    }
}

// The order of the steps matters. The columns come first, because the rule file and the default
// rules fill in ColParams. LoadRuleFile may switch the mode without a clicked signal, so
// rdoNormalClick follows it to bring the enabled fields in line. The window is freed when
// ExecDialog returns.
void TfrmDataGenerate::ShowWindow(TzqSession* AOwner, const QString& Schema, const QString& ObjectName)
{
    std::unique_ptr<TfrmDataGenerate> w(new TfrmDataGenerate(AOwner, Schema, ObjectName));
    w->LoadColumns();
    if (w->ColParams.empty()) {
        MsgBox(QStringLiteral("表“%1.%2”没有可以生成数据的列，或者该表已不存在。").arg(Schema, ObjectName),
               MB_ICONWARNING);
        return;
    }
    w->LoadFormSettings();
    try {
        const TzqQueryRows rows = ConnectionQuery(AOwner)(
            QStringLiteral("select * from nls_database_parameters where parameter ='NLS_CHARACTERSET'"), {});
        // Column 1 of the first row is the parameter's value. A name such as JA16SJIS has "SJIS"
        // at position 4, which passes; a name without it gives -1.
        w->IsSJIS = rows.value(0).value(1).toString().indexOf(QStringLiteral("SJIS")) > 0;
    } catch (const std::exception&) {
        // Not told: full-width characters count three bytes.
    }
    w->LoadRuleFile();
    w->rdoNormalClick();
    ExecDialog(w.get());
}

void TfrmDataGenerate::LoadFormSettings()
{
    LoadPlacement(this, kDataGenerateKey, ppSize | ppNormalOnly);
}

void TfrmDataGenerate::SaveFormSettings()
{
    SavePlacement(this, kDataGenerateKey, ppSize | ppNormalOnly);
}

void TfrmDataGenerate::ClearColParams()
{
    ColParams.clear();
}

// Reads the table's columns and keys and fills the list and the template boxes. The columns
// replace ColParams together with any rules in it, so SetDefaultRules or ReadRuleFile has to
// follow. A table with a master switches the window to master mode.
void TfrmDataGenerate::LoadColumns()
{
    TWaitCursor wait;
    ClearColParams();
    lstColumn->Clear();
    TDataGenTable t = ::LoadColumns(ConnectionQuery(FOwner), FOwner->DBVer, cmbSchema->currentText(),
                                    txtName->text(), rdoMaster->isChecked());
    ColParams = std::move(t.Columns);
    FPrimary = t.Primary;
    FUnique = t.Unique;
    // In master mode the foreign keys and the master boxes stay as they are, so loading does not
    // overwrite a master table already chosen.
    if (!rdoMaster->isChecked()) {
        FForeign1 = t.Foreign1;
        FForeign2 = t.Foreign2;
        // The master table of a foreign key; without one the boxes keep the table's schema.
        if (t.Master || !t.MasterTable.isEmpty()) {
            cmbMasterSchema->setEditText(t.MasterSchema);
            cmbMasterTable->setEditText(t.MasterTable);
        }
        if (t.Master) {
            // setChecked sends no clicked signal and setEditText no activated, so the master's
            // columns are fetched by hand. SetDefaultRules reads them later from cmbColumn.
            rdoMaster->setChecked(true);
            cmbMasterTableSelect();
        }
    }
    std::vector<TzqListItem> items;
    for (size_t i = 0; i < ColParams.size(); ++i) {
        const TColParams& c = ColParams[i];
        TzqListItem item;
        item.Caption = c.ColumnName;
        // The last two texts wait for SetRuleTexts. Image 46 marks a column of the primary key;
        // the others get -1.
        item.SubItems = {t.TypeTexts.value(qsizetype(i)), c.NotNull ? QStringLiteral("Y") : QString(), QString(), QString()};
        item.ImageIndex = FPrimary.contains(c.ColumnName) ? 46 : -1;
        item.Data = int(i);
        items.push_back(std::move(item));
    }
    lstColumn->SetItems(std::move(items));
    Templates = TemplateNames();
    for (TzqComboBox* box : {cmbTemplate1, cmbTemplate2}) {
        box->clear();
        // The blank entry lets one of the two templates be left out; InputCheck asks for at least
        // one.
        box->addItem(QString());
        box->addItems(Templates);
    }
}

// Refills the box of master columns, which is more than a list to pick from: SetDefaultRules and
// RuleChoices read its items as the columns the master table has. It has to run after code changes
// the master schema or table.
void TfrmDataGenerate::cmbMasterTableSelect()
{
    cmbColumn->clear();
    cmbColumn->addItems(LoadColumnNames(ConnectionQuery(FOwner), FOwner->DBVer, cmbMasterSchema->currentText(),
                                        cmbMasterTable->currentText()));
}

// The columns are moved into a temporary table and back, so ColParams is empty while the free
// function works and nothing may read it before the last line. Keys and master columns go along as
// its input.
void TfrmDataGenerate::SetDefaultRules()
{
    TDataGenTable t;
    t.Columns = std::move(ColParams);
    t.Primary = FPrimary;
    t.Unique = FUnique;
    t.Foreign1 = FForeign1;
    t.Foreign2 = FForeign2;
    QStringList masterColumns;
    for (int i = 0; i < cmbColumn->count(); ++i)
        masterColumns << cmbColumn->itemText(i);
    ::SetDefaultRules(t, rdoMaster->isChecked(), masterColumns, QDateTime::currentDateTime());
    ColParams = std::move(t.Columns);
}

// Finds the row by the index in its Data, so a row's position need not equal the column's place in
// ColParams. Gives -1 when no row carries the index.
int TfrmDataGenerate::RowOfColumn(int index) const
{
    for (int row = 0; row < lstColumn->Count(); ++row)
        if (lstColumn->Item(row).Data.toInt() == index)
            return row;
    return -1;
}

// Rebuilds the four SubItems: type and mandatory mark are kept, and the kind of value and its
// parameters are replaced. A column without a row is skipped.
void TfrmDataGenerate::SetRuleTexts(int index, const QString& caption, const QString& text)
{
    const int row = RowOfColumn(index);
    if (row < 0)
        return;
    TzqListItem item = lstColumn->Item(row);
    item.SubItems = {item.SubItems.value(0), item.SubItems.value(1), caption, text};
    lstColumn->SetItem(row, item);
}

// Enables the fields of the chosen mode and disables those of the other two. Beyond the user's
// click it has to be called after code switched the mode, as ShowWindow does.
void TfrmDataGenerate::rdoNormalClick()
{
    const bool normal = rdoNormal->isChecked(), master = rdoMaster->isChecked();
    lblCount->setEnabled(normal);
    txtCount->setEnabled(normal);
    for (QWidget* w : std::initializer_list<QWidget*>{lblMaster, cmbMasterSchema, cmbMasterTable, lblCount2, lblCount3,
                                                      txtCountFrom, txtCountTo})
        w->setEnabled(master);
    txtWhere->setEnabled(rdoUpdate->isChecked());
    // Master values have no master row in normal mode: such a rule is dropped, not left to bind
    // what no query reads.
    if (normal)
        for (int i = 0; i < int(ColParams.size()); ++i)
            if (ColParams[size_t(i)].SetType == stMaster) {
                ColParams[size_t(i)].ClearRule();
                SetRuleTexts(i, QString(), QString());
            }
}

// Collects what a column's rule may refer to at this moment: the kinds offered, the templates, the
// master's columns and today at midnight. Columns of a primary or unique key are flagged to
// OfferedSetTypes, since their values must not repeat. The result goes stale when the mode or the
// master table changes.
TRuleChoices TfrmDataGenerate::RuleChoices(int index) const
{
    const TColParams& c = ColParams[size_t(index)];
    TRuleChoices choices;
    choices.Offered = OfferedSetTypes(c, FPrimary.contains(c.ColumnName) || FUnique.contains(c.ColumnName),
                                      rdoMaster->isChecked());
    choices.Schema = cmbSchema->currentText();
    choices.Today = QDateTime(QDate::currentDate(), QTime(0, 0));
    choices.Templates = Templates;
    for (int i = 0; i < cmbColumn->count(); ++i)
        choices.MasterColumns << cmbColumn->itemText(i);
    return choices;
}

void TfrmDataGenerate::ShowRules()
{
    for (int i = 0; i < int(ColParams.size()); ++i) {
        TColParams& c = ColParams[size_t(i)];
        const TRuleChoices choices = RuleChoices(i);
        // Asked before NormalizeRule, so it judges the kind as it was loaded. A kind that is not
        // offered shows no caption, whatever the rule holds afterwards.
        const bool offered = choices.Offered.contains(c.SetType);
        NormalizeRule(c, choices);
        SetRuleTexts(i, offered ? SetTypeCaptions[size_t(c.SetType)] : QString(), RuleText(c));
    }
}

// Gives the index into ColParams, not the row number, or -1 when no row is selected. With several
// rows selected the first one counts.
int TfrmDataGenerate::SelectedColumn() const
{
    const QList<int> rows = lstColumn->SelectedRows();
    return rows.isEmpty() ? -1 : lstColumn->Item(rows.first()).Data.toInt();
}

// Offers the kinds this column may have and then shows its rule. The box has to be filled before
// ShowRule, which finds the rule's kind by its caption there. The message that a row lost the
// selection is ignored.
void TfrmDataGenerate::lstColumnSelectItem(int row, bool selected)
{
    if (!selected || row < 0)
        return;
    const TColParams& c = ColParams[size_t(lstColumn->Item(row).Data.toInt())];
    lblSetType->setEnabled(true);
    cmbSetType->setEnabled(true);
    cmbSetType->clear();
    for (TSetType t : OfferedSetTypes(c, FPrimary.contains(c.ColumnName) || FUnique.contains(c.ColumnName),
                                      rdoMaster->isChecked()))
        cmbSetType->addItem(SetTypeCaptions[size_t(t)]);
    const bool ratio = !c.NotNull && c.SetType != stNone && c.SetType != stVar;
    for (QWidget* w : std::initializer_list<QWidget*>{lblNull, txtNull})
        w->setEnabled(ratio);
    ShowRule();
}

// Empties the pages, so that no field of the last column's rule shows through in the next one,
// whose kind fills a single page. The caller must have set FChanging: these changes send the
// editor's signals, and StoreRule would otherwise write the blanks into the selected column's
// rule.
void TfrmDataGenerate::ResetEditor()
{
    for (TzqNumEdit* e : {txtNumFrom, txtNumTo, txtMarume, txtStrDigit})
        e->clear();
    for (TzqCheckBox* c : {chkZeros, chkStrFull, chkPrefix})
        c->setChecked(false);
    txtVariable->setText(QString());
    cmbColumn->setCurrentIndex(-1);
    cmbStrType->setCurrentIndex(0);
    txtPrefix->clear();
    cmbDateType->setCurrentIndex(0);
    dtpDateFrom->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    dtpDateTo->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    grdIn->SetRowCount(1);
    grdIn->SetCells(0, 0, QString());
    cmbTemplate1->setCurrentIndex(-1);
    cmbTemplate2->setCurrentIndex(-1);
    txtTemplateSep->clear();
    for (TzqComboBox* box : {cmbLinkOwner, cmbLinkTable, cmbLinkColumn})
        box->setEditText(QString());
}

// Loads the selected column's rule into the editor, or an empty editor when no column is selected.
// FChanging stays set for the whole of it, the closing cmbSetTypeSelect included, so that call
// sets up the page and the enabled fields without storing anything.
void TfrmDataGenerate::ShowRule()
{
    FChanging = true;
    // Clears the flag on an exception too; if it stayed set, StoreRule would ignore the edits that
    // follow.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{FChanging};
    ResetEditor();
    const int index = SelectedColumn();
    if (index < 0) {
        cmbSetType->setCurrentIndex(-1);
        txtNull->setValue(0);
    } else {
        const TColParams& c = ColParams[size_t(index)];
        cmbSetType->setCurrentIndex(cmbSetType->findText(SetTypeCaptions[size_t(c.SetType)]));
        switch (c.SetType) {
        case stSeqNum:
        case stRandNum:
            txtNumFrom->setText(RuleNumberText(c.NumFrom));
            txtNumTo->setText(RuleNumberText(c.NumTo));
            txtMarume->setText(RuleNumberText(c.Marume));
            chkPrefix->setChecked(c.FlgPrefix);
            if (c.FlgPrefix)
                txtPrefix->setText(c.StrPrefix);
            chkZeros->setChecked(c.StrFull);
            // Leading zeros survive in text alone, so the box is off for number columns.
            chkZeros->setEnabled(!IsNumberType(c.DataType));
            break;
        case stSeqDate:
        case stRandDate:
            // A sequential date always shows entry 1. For a random one a stored DateType is
            // brought into the range 0 to 1, so 5 becomes 1.
            cmbDateType->setCurrentIndex(c.SetType == stSeqDate ? 1 : std::clamp(c.DateType, 0, 1));
            if (c.DateFrom.isValid())
                dtpDateFrom->setDateTime(c.DateFrom);
            if (c.DateTo.isValid())
                dtpDateTo->setDateTime(c.DateTo);
            break;
        case stRandStr:
            cmbStrType->setCurrentIndex(c.StrType);
            chkStrFull->setChecked(c.StrFull);
            txtStrDigit->setText(c.StrDigit);
            break;
        case stIn:
            // One row more than there are values: three values fill rows 0 to 2, and row 3 stays
            // blank for the next.
            grdIn->SetRowCount(int(c.Variable.size()) + 1);
            for (int i = 0; i < c.Variable.size(); ++i)
                grdIn->SetCells(0, i, c.Variable[i]);
            grdIn->SetCells(0, int(c.Variable.size()), QString());
            break;
        case stVar:
            txtVariable->setText(c.Variable.join(u'\n'));
            break;
        case stTemplate:
            // findText would find the blank first entry for an empty name, so that case is set to
            // no selection. currentText is empty either way, and StoreRule stores the same.
            cmbTemplate1->setCurrentIndex(c.TemplateName1.isEmpty() ? -1 : cmbTemplate1->findText(c.TemplateName1));
            cmbTemplate2->setCurrentIndex(c.TemplateName2.isEmpty() ? -1 : cmbTemplate2->findText(c.TemplateName2));
            txtTemplateSep->setText(c.TemplateSep);
            break;
        case stLink:
            // An empty owner is shown as the schema of the table being filled.
            cmbLinkOwner->setEditText(c.LinkOwner.isEmpty() ? cmbSchema->currentText() : c.LinkOwner);
            cmbLinkTable->setEditText(c.LinkTable);
            cmbLinkColumn->setEditText(c.LinkColumn);
            break;
        case stMaster:
            cmbColumn->setCurrentIndex(cmbColumn->findText(c.LinkColumn));
            break;
        case stNone:
            break;
        }
        txtNull->setValue(std::clamp(c.NullPar, 0, 100));
    }
    cmbSetTypeSelect();
}

// Shows the page for the chosen kind, settles which fields are enabled or visible, and stores the
// rule. It serves the user's choice as well as the end of ShowRule, where FChanging makes the
// store do nothing. The enabled state of lblNull collects the decision about the NULL ratio, and
// txtNull copies it once all conditions have been applied.
void TfrmDataGenerate::cmbSetTypeSelect()
{
    lblNull->setEnabled(true);
    const int kind = cmbSetType->currentIndex() < 0 ? -1 : SetTypeOfCaption(cmbSetType->currentText());
    QWidget* page = tabNone;
    switch (kind) {
    case stSeqNum:
    case stRandNum:
        page = tabNumber;
        // A sequence has a start and a step but no end. Its end box is therefore off, and the
        // third box, a rounding unit for random numbers, is labelled as the step.
        txtNumTo->setEnabled(kind == stRandNum);
        lblMarume->setText(kind == stSeqNum ? QStringLiteral("增量值") : QStringLiteral("化整单位"));
        break;
    case stSeqDate:
    case stRandDate:
        page = tabDate;
        // A sequence of dates has no choice of content and no end date: entry 1 is forced, the box
        // is locked and the second date is hidden.
        if (kind == stSeqDate)
            cmbDateType->setCurrentIndex(1);
        cmbDateType->setEnabled(kind == stRandDate);
        dtpDateTo->setVisible(kind == stRandDate);
        break;
    case stRandStr:
        page = tabStr;
        if (cmbStrType->currentIndex() < 0)
            cmbStrType->setCurrentIndex(0);
        break;
    case stIn: page = tabIn; break;
    case stVar: page = tabVariable; break;
    case stTemplate: page = tabTemplate; break;
    case stLink:
        page = tabLinkColumn;
        if (cmbLinkOwner->currentText().isEmpty())
            cmbLinkOwner->setEditText(cmbSchema->currentText());
        break;
    case stMaster: page = tabMasterColumn; break;
    default: break;
    }
    // A fixed expression, like a column without a rule, takes no share of NULLs. The ratio is set
    // to 0 so that the value of the kind chosen before is not stored with it.
    if (kind < 0 || kind == stNone || kind == stVar) {
        txtNull->setValue(0);
        lblNull->setEnabled(false);
    }
    pagSetType->setCurrentWidget(page);
    const int index = SelectedColumn();
    if (index >= 0) {
        const TColParams& c = ColParams[size_t(index)];
        // A NOT NULL column cannot take NULLs, and a column of a unique key is not offered any.
        if (c.NotNull || FUnique.contains(c.ColumnName))
            lblNull->setEnabled(false);
        txtNull->setEnabled(lblNull->isEnabled());
        const bool digits = !chkStrFull->isChecked();
        lblStrDigit->setEnabled(digits);
        txtStrDigit->setEnabled(digits);
        // The list position is the text kind; from rtUrl on the kinds have no length to set.
        lblStrDigit->setVisible(cmbStrType->currentIndex() < rtUrl);
        txtStrDigit->setVisible(cmbStrType->currentIndex() < rtUrl);
        const bool prefix = cmbStrType->currentIndex() == 0 && IsCharType(c.DataType);
        chkPrefix->setVisible(prefix);
        txtPrefix->setVisible(prefix);
        txtPrefix->setEnabled(chkPrefix->isChecked());
        // A field that is switched off is emptied, so that StoreRule does not keep a value that no
        // longer applies.
        if (!txtStrDigit->isEnabled())
            txtStrDigit->clear();
        if (!txtPrefix->isEnabled())
            txtPrefix->clear();
    }
    StoreRule();
}

// Common handler of the simple editor fields: it first settles the fields that hang on a check
// box, then stores. Filling to the full width leaves no use for a largest length, so that box is
// emptied before StoreRule reads it.
void TfrmDataGenerate::EditorChange()
{
    if (chkStrFull->isChecked())
        txtStrDigit->clear();
    lblStrDigit->setEnabled(!chkStrFull->isChecked());
    txtStrDigit->setEnabled(!chkStrFull->isChecked());
    txtPrefix->setEnabled(chkPrefix->isChecked());
    StoreRule();
}

// Writes the editor into the selected column's rule and its list row. It starts from a cleared
// rule, so nothing of the former kind stays behind, and fills in the fields of the chosen kind;
// without a kind the rule stays cleared. While ShowRule fills the editor, or with no column
// selected, it does nothing. A call that gets through marks the rules as edited, and done() then
// saves them.
void TfrmDataGenerate::StoreRule()
{
    const int index = SelectedColumn();
    if (FChanging || index < 0)
        return;
    const QString caption = cmbSetType->currentIndex() < 0 ? QString() : cmbSetType->currentText();
    TColParams& c = ColParams[size_t(index)];
    c.ClearRule();
    const int kind = SetTypeOfCaption(caption);
    switch (kind) {
    case stSeqNum:
    case stRandNum:
        c.SetType = TSetType(kind);
        c.NumFrom = txtNumFrom->ValueFloat();
        c.NumTo = txtNumTo->ValueFloat();
        c.Marume = txtMarume->ValueFloat();
        c.StrFull = chkZeros->isChecked();
        chkZeros->setEnabled(!IsNumberType(c.DataType));
        c.FlgPrefix = chkPrefix->isChecked();
        c.StrPrefix = txtPrefix->text();
        break;
    case stRandStr:
        c.SetType = stRandStr;
        // A box without a selection gives -1, which is stored as the first entry, 0.
        c.StrType = std::max(cmbStrType->currentIndex(), 0);
        c.StrFull = chkStrFull->isChecked();
        c.StrDigit = txtStrDigit->text();
        break;
    case stSeqDate:
    case stRandDate:
        c.SetType = TSetType(kind);
        c.DateType = std::max(cmbDateType->currentIndex(), 0);
        c.DateFrom = dtpDateFrom->dateTime();
        c.DateTo = dtpDateTo->dateTime();
        break;
    case stIn:
        c.SetType = stIn;
        for (int row = 0; row < grdIn->RowCount(); ++row)
            c.Variable << grdIn->Cells(0, row);
        // Empty rows at the end go, the blank entry row among them, but those between values stay:
        // "A", "", "B", "" is stored as "A", "", "B".
        while (!c.Variable.isEmpty() && c.Variable.last().isEmpty())
            c.Variable.removeLast();
        break;
    case stVar: {
        c.SetType = stVar;
        QString text = txtVariable->text();
        // The rule holds lines without breaks, and ShowRule joins them again by LF. A closing
        // break would leave an empty piece at the end: "1\n" splits into "1" and "", and the last
        // one is removed.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (!text.isEmpty())
            c.Variable = text.split(u'\n');
        if (text.endsWith(u'\n'))
            c.Variable.removeLast();
        break;
    }
    case stTemplate:
        c.SetType = stTemplate;
        c.TemplateName1 = cmbTemplate1->currentText();
        c.TemplateName2 = cmbTemplate2->currentText();
        c.TemplateSep = txtTemplateSep->text();
        break;
    case stMaster:
        c.SetType = stMaster;
        c.LinkColumn = cmbColumn->currentText();
        break;
    case stLink:
        c.SetType = stLink;
        c.LinkOwner = cmbLinkOwner->currentText();
        c.LinkTable = cmbLinkTable->currentText();
        c.LinkColumn = cmbLinkColumn->currentText();
        break;
    default:
        break;
    }
    c.NullPar = txtNull->value();
    SetRuleTexts(index, caption, RuleText(c));
    FRulesEdited = true;
}

// QDialog brings accept, reject and the closing of a visible window through here, so edited rules
// are saved however the window ends. SaveRuleFile catches an EzqError itself, and such a failure
// does not stop the closing.
void TfrmDataGenerate::done(int result)
{
    if (FRulesEdited)
        SaveRuleFile();
    QDialog::done(result);
}

// Mode is 0 for plain rows, 1 for rows under a master table, 2 for updating, and -1 when no button
// is checked. The fields of the modes not chosen are collected as well, and SetOptions puts them
// all back.
TDataGenOptions TfrmDataGenerate::Options() const
{
    TDataGenOptions o;
    o.Mode = rdoNormal->isChecked() ? 0 : rdoMaster->isChecked() ? 1 : rdoUpdate->isChecked() ? 2 : -1;
    o.Count = txtCount->ValueInt();
    o.MastOwner = cmbMasterSchema->currentText();
    o.MastTable = cmbMasterTable->currentText();
    o.CountFrom = txtCountFrom->ValueInt();
    o.CountTo = txtCountTo->ValueInt();
    o.UpdWhere = txtWhere->text();
    return o;
}

// A Mode other than 1 or 2 falls back to plain rows. The buttons and boxes change without the
// user's signals, so the caller still has to run cmbMasterTableSelect and rdoNormalClick;
// LoadRuleFile does the first and ShowWindow the second.
void TfrmDataGenerate::SetOptions(const TDataGenOptions& o)
{
    (o.Mode == 1 ? rdoMaster : o.Mode == 2 ? rdoUpdate : rdoNormal)->setChecked(true);
    // A count is never negative, whatever a file says.
    txtCount->SetValueInt(std::abs(o.Count));
    cmbMasterSchema->setEditText(o.MastOwner);
    cmbMasterTable->setEditText(o.MastTable);
    txtCountFrom->SetValueInt(std::abs(o.CountFrom));
    txtCountTo->SetValueInt(std::abs(o.CountTo));
    txtWhere->setText(o.UpdWhere);
}

// Offers the rules kept under the table's name. Without a file, after a "no", or when reading
// fails, the default rules are set instead, and a failure is told in the status bar. The columns
// have to be loaded already, since both ways fill in ColParams.
void TfrmDataGenerate::LoadRuleFile()
{
    QString path;
    try {
        path = RuleFilePath(txtName->text());
    } catch (const EzqError& e) {
        stsDatagen->showMessage(e.message());
    }
    bool read = false;
    if (!path.isEmpty() && QFileInfo::exists(path) &&
        MsgBox(QStringLiteral("读取上一次的设置值吗？"), MB_ICONQUESTION | MB_YESNO) == IDYES) {
        TDataGenOptions options = Options();
        QString error;
        if (ReadRuleFile(path, options, ColParams, &error) == rfRead) {
            SetOptions(options);
            // SetOptions changed the master table without a signal, and ShowRules needs the
            // columns of the new one.
            cmbMasterTableSelect();
            read = true;
        } else {
            stsDatagen->showMessage(
                QStringLiteral("没有读取规则文件“%1”：%2").arg(QDir::toNativeSeparators(path), error));
        }
    }
    if (!read)
        SetDefaultRules();
    ShowRules();
    // Selected after ShowRules, so that the editor opens on a rule that has been normalized.
    if (lstColumn->Count() > 0)
        lstColumn->SetItemIndex(0);
}

void TfrmDataGenerate::SaveRuleFile()
{
    try {
        ::SaveRuleFile(RuleFilePath(txtName->text()), Options(), ColParams);
        // Cleared after a save that worked; after a failed one the flag stays as it was, and
        // done() tries again if it was set.
        FRulesEdited = false;
    } catch (const EzqError& e) {
        // The run goes on: the rules are only not kept for the next time.
        stsDatagen->showMessage(e.message());
    }
}

// Selects the column's row first, so that the user sees which rule is meant. InputCheck has no
// return after its refusals and counts on this call not coming back.
void TfrmDataGenerate::RefuseColumn(int index, const QString& message, QWidget* control)
{
    lstColumn->SetItemIndex(RowOfColumn(index));
    RefuseInput(control, message);
}

// Checks the inputs of the chosen mode, then each column that has a rule, and leaves by an
// exception at the first problem; a normal return means nothing was refused. Updating needs a
// primary key, plain rows a count, and rows under a master its table and both counts. It checks
// what is stored in ColParams, not what the editor shows.
void TfrmDataGenerate::InputCheck()
{
    const bool normal = rdoNormal->isChecked(), master = rdoMaster->isChecked(), update = rdoUpdate->isChecked();
    if (normal && txtCount->ValueInt() < 1)
        RefuseInput(txtCount, QStringLiteral("请输入创建件数。"));
    if (master && IsBlankText(cmbMasterSchema->currentText()))
        RefuseInput(cmbMasterSchema, QStringLiteral("请指定主表。"));
    if (master && IsBlankText(cmbMasterTable->currentText()))
        RefuseInput(cmbMasterTable, QStringLiteral("请指定主表。"));
    if (master && txtCountFrom->ValueInt() < 1)
        RefuseInput(txtCountFrom, QStringLiteral("请输入创建件数。"));
    if (master && txtCountTo->ValueInt() < 1)
        RefuseInput(txtCountTo, QStringLiteral("请输入创建件数。"));
    if (update && FPrimary.isEmpty()) {
        pagGenerate->setCurrentWidget(tabOption);
        MsgBox(QStringLiteral("没有主KEY的表不能更新。。"), MB_ICONWARNING);
        Abort();
    }
    bool any = false;
    for (int i = 0; i < int(ColParams.size()); ++i) {
        const TColParams& c = ColParams[size_t(i)];
        // When updating, a rule on a primary-key column is passed over and does not count as a
        // rule: if it is the only one, the check at the end refuses the run.
        if ((update && FPrimary.contains(c.ColumnName)) || c.SetType == stNone)
            continue;
        any = true;
        // A value must stay below the precision's whole digits: NUMBER(5,2) holds less than 1000.
        const double bound = std::pow(10.0, c.Length - c.Scale);
        switch (c.SetType) {
        case stSeqNum:
        case stRandNum:
            // For NUMBER(5,2) the bound is 10 to the power 3: a start of 999.99 passes, while 1000
            // and -1000 are refused. A Length of 0 skips the check.
            if (c.Length > 0 && std::fabs(c.NumFrom) >= bound)
                RefuseColumn(i, QStringLiteral("开始值过大。"), lstColumn);
            if (c.SetType == stRandNum && c.Length > 0 && c.NumTo > bound)
                RefuseColumn(i, QStringLiteral("结束值过大。"), lstColumn);
            // An end of 0 skips the comparison, so 5 with an end of 0 passes, while 5 with an end
            // of 5 is refused.
            if (c.SetType == stRandNum && c.NumTo != 0 && c.NumFrom >= c.NumTo)
                RefuseColumn(i, QStringLiteral("开始值必须小于结束值。"), lstColumn);
            // With a step of 0 a sequence would never leave its start value.
            if (c.SetType == stSeqNum && c.Marume == 0)
                RefuseColumn(i, QStringLiteral("未指定增量值。"), lstColumn);
            if (c.FlgPrefix && c.StrPrefix.isEmpty())
                RefuseColumn(i, QStringLiteral("未指定接头句。"), lstColumn);
            break;
        case stRandStr:
            if (c.StrType < 0)
                RefuseColumn(i, QStringLiteral("位指定设置内容"), lstColumn);
            // An empty length reads as 0 and passes. For a column of length 20, "21" is refused,
            // and the focus goes to the length box instead of the list.
            if (c.StrDigit.trimmed().toInt() > c.Length) {
                lstColumn->SetItemIndex(RowOfColumn(i));
                MsgBox(QStringLiteral("指定长度超出了列长。"), MB_ICONWARNING);
                txtStrDigit->setFocus();
                Abort();
            }
            break;
        case stRandDate:
            if (c.DateFrom.isValid() && c.DateTo.isValid() && c.DateFrom > c.DateTo)
                RefuseColumn(i, QStringLiteral("From ＞ To ，不可指定。"), lstColumn);
            break;
        case stIn:
            if (c.Variable.isEmpty())
                RefuseColumn(i, QStringLiteral("未指定选择值。"), lstColumn);
            break;
        case stVar: {
            if (c.Variable.isEmpty())
                RefuseColumn(i, QStringLiteral("未指定固定值。"), lstColumn);
            bool valid = true;
            // The server itself judges the expression: 'abc' is tried as SELECT 'abc' FROM DUAL,
            // and function calls and bracketed queries go the same way. The savepoint bounds the
            // trial, so that it can be undone without ending the user's open transaction, and the
            // rollback is made after a failure too.
            DbWait(FOwner->dbsMain, [&] {
                try {
                    FOwner->ExecuteSQL(QStringLiteral("SAVEPOINT SV1"));
                    FOwner->ExecuteSQL(QStringLiteral("SELECT ") + c.Variable.join(u'\n') + QStringLiteral(" FROM DUAL"));
                } catch (const EDatabaseError&) {
                    valid = false;
                }
                try {
                    FOwner->ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV1"));
                } catch (const EDatabaseError&) {
                    // A savepoint that could not be taken has nothing to roll back to.
                }
            });
            // Refused out here, once the rollback is done, since refusing leaves the function.
            if (!valid)
                RefuseColumn(i, QStringLiteral("作为固定值设置的值无效。"), lstColumn);
            break;
        }
        case stTemplate:
            if (c.TemplateName1.isEmpty() && c.TemplateName2.isEmpty())
                RefuseColumn(i, QStringLiteral("未指定模板文件。"), lstColumn);
            break;
        case stLink:
            if (c.LinkColumn.isEmpty())
                RefuseColumn(i, QStringLiteral("未指定连接表。"), lstColumn);
            break;
        case stMaster:
            if (c.LinkColumn.isEmpty())
                RefuseColumn(i, QStringLiteral("未指定主表列。"), lstColumn);
            break;
        case stNone:
        case stSeqDate:
            break;
        }
    }
    if (!any)
        RefuseInput(lstColumn, QStringLiteral("指定任意项目的设置值。"));
}

// Runs the rules on the real table in the main session. The rules are saved after the user agrees
// and before the run starts, so a run that fails does not lose them. The question has "no" as its
// default button.
void TfrmDataGenerate::btnExecClick()
{
    // The largest length is stored when its edit is left: a value still being typed counts too.
    StoreRule();
    InputCheck();
    if (MsgBox(QStringLiteral("要更新数据,确定吗？"), MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    SaveRuleFile();
    pagGenerate->setCurrentWidget(tabLog);
    fraData->hide();
    txtLog->show();
    txtLog->setText(QString());

    TDataGenRunHooks hooks;
    hooks.Log = [this](const QString& line) {
        txtLog->append(line + QLatin1Char('\n'));
        // Moves the cursor to the last line, so that the newest message stays in view.
        txtLog->setCursorPosition(txtLog->lines() - 1, 0);
    };
    hooks.Stop = [] { return EscPressed(); };
    // The check box writes straight into the run's ignore flag; any answer but "yes" ends the run.
    hooks.AskGoOn = [](const QString& question, const QString& check, bool& ignore) {
        return MsgDlgChecks(question, MB_YESNO | MB_ICONWARNING, {{check, &ignore}}) == IDYES;
    };
    TDataGenRun run(FOwner->dbsMain, ColParams, DataGenRandom(), hooks);
    // A negative setting is raised to 0, because -1 is what the test passes when it must not
    // commit.
    run.CommitEvery = std::max(zqOption.DataGenCommit, 0);
    RunMode(run, txtCount->ValueInt(), [&] {
        // A failing key query gets its own message, and Abort() then ends the click without a
        // second one.
        try {
            run.ExecuteUpdate(txtWhere->text());
        } catch (const EDataGenKeyQuery& e) {
            MsgBox(e.message(), MB_ICONERROR);
            Abort();
        }
    });
}

// The part that execution and test share: it names the table and its keys and starts the chosen
// mode. The caller sets Target, CommitEvery and MaxRows beforehand. The update comes in as a
// function because the two callers prepare it and report its errors differently; count matters for
// plain rows alone.
void TfrmDataGenerate::RunMode(TDataGenRun& run, int count, const std::function<void()>& update)
{
    run.Schema = cmbSchema->currentText();
    run.Table = txtName->text();
    run.Primary = FPrimary;
    run.IsSJIS = IsSJIS;
    TWaitCursor wait;
    if (frmMain)
        frmMain->SetLoopMessage(0, 0);
    // Puts the main window's message back on an exception as well.
    const auto restore = qScopeGuard([] {
        if (frmMain)
            frmMain->SetDefMessage();
    });
    if (rdoMaster->isChecked())
        run.ExecuteMaster(cmbMasterSchema->currentText(), cmbMasterTable->currentText(), txtCountFrom->ValueInt(),
                          txtCountTo->ValueInt());
    else if (rdoUpdate->isChecked())
        update();
    else
        run.ExecuteNormal(count);
}

// Chooses the session for a test. The test creates and drops a table, and such statements make
// Oracle commit the open transaction, so the background session is preferred and opened if need
// be. The main session serves when it has no transaction open; otherwise the user is told and the
// test ends by Abort().
TADConnection& TfrmDataGenerate::TestConnection()
{
    if (!FOwner->dbsBG.Connected()) {
        try {
            TWaitCursor wait;
            const TzqDbWait logon(FOwner->dbsBG);
            FOwner->dbsBG.Open();
        } catch (const std::exception&) {
            // The main session serves when it holds no work of the user's.
        }
    }
    if (FOwner->dbsBG.Connected())
        return FOwner->dbsBG;
    TADConnection& main = FOwner->dbsMain;
    if (DbWait(main, [&main] { return main.InTransaction(); })) {
        MsgBox(QStringLiteral("连接中有尚未提交的数据更改：测试会提交它们，所以没有执行。请先提交或回滚，然后再测试。"),
               MB_ICONWARNING);
        Abort();
    }
    return FOwner->dbsMain;
}

// Generates at most 100 rows into a scratch table shaped like the real one, shows them and drops
// the table again. The connection is settled before anything is created, and the guards clean up
// on every way out. Auto-commit is off while the rows are needed, and they are fetched completely
// before the drop.
void TfrmDataGenerate::btnTestClick()
{
    InputCheck();
    if (MsgBox(QStringLiteral("进行数据生成测试、显示被生成的数据。\r\n(实际应用表里不生成数据。)确定吗？"),
               MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    TADConnection& connection = TestConnection();
    SaveRuleFile();
    txtLog->hide();
    fraData->show();

    // At most 19 characters of the name plus 10 digits of month, day and time make 29, within the
    // 30 that older Oracle servers allow. The time keeps repeated tests apart.
    const QString name = DoubleQuoted(txtName->text().left(19) + QDateTime::currentDateTime().toString(QStringLiteral("MMddHHmmss")));
    const QString source = DoubleQuoted(cmbSchema->currentText()) + QLatin1Char('.') + DoubleQuoted(txtName->text());
    const auto execute = [&connection](const QString& sql) {
        DbWait(connection, [&] {
            TADQuery q(&connection);
            // Keeps a colon inside a quoted name from being read as a parameter.
            q.ResourceOptions.ParamCreate = false;
            q.SetSQL(sql);
            q.ExecSQL();
        });
    };
    // The test's rows live until the table is read: no statement may commit them away.
    const bool autoCommit = connection.AutoCommit();
    connection.SetAutoCommit(false);
    // Guards run in reverse order, so the table is dropped first and auto-commit comes back after
    // that.
    const auto restoreCommit = qScopeGuard([&] { connection.SetAutoCommit(autoCommit); });
    // Set up before the table is created, so that a stop, a refusal or an exception from here on
    // still drops it.
    const auto drop = qScopeGuard([&] {
        try {
            execute(QStringLiteral("DROP TABLE ") + name);
        } catch (const std::exception&) {
            // A table that was never made needs no drop.
        }
    });
    // Global temporary tables came with Oracle 8.1. An older server gets an ordinary copy that is
    // emptied at once. On a newer one the creating statement commits by itself, which deletes the
    // copied rows, so both ways end with an empty table.
    if (FOwner->DBVer < 80100) {
        execute(QStringLiteral("CREATE TABLE ") + name + QStringLiteral("AS SELECT * FROM ") + source);
        execute(QStringLiteral("TRUNCATE TABLE ") + name);
    } else {
        execute(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ") + name +
                QStringLiteral(" ON COMMIT DELETE ROWS AS SELECT * FROM ") + source);
    }

    QStringList error;
    TDataGenRunHooks hooks;
    // Only a failing row's message is wanted: the lines after its "第N行：".
    hooks.Log = [&error](const QString& line) {
        // A heading such as "第3行：" opens a new row and throws away what the row before left, so
        // error holds the messages of the latest row when AskGoOn joins them.
        if (line.startsWith(u'第') && line.endsWith(QStringLiteral("行：")))
            error.clear();
        else
            error << line;
    };
    hooks.Stop = [] { return EscPressed(); };
    const bool update = rdoUpdate->isChecked();
    hooks.AskGoOn = [&error, update](const QString&, const QString&, bool&) {
        // The first failing row ends the test; the rows before it are shown.
        MsgBox(update ? QStringLiteral("测试失败。") : error.join(QStringLiteral("\r\n")),
               update ? MB_ICONERROR : MB_OK);
        return false;
    };
    TDataGenRun run(connection, ColParams, DataGenRandom(), hooks);
    // Sends the rows to the scratch table, while Schema and Table, set in RunMode, still name the
    // real one.
    run.Target = name;
    // A commit would empty the temporary table before its rows are shown, so the interval of the
    // settings is not used here.
    run.CommitEvery = -1;
    // RunMode passes its count to plain rows alone; this limit is for the other modes too.
    run.MaxRows = 100;
    RunMode(run, std::min(txtCount->ValueInt(), 100), [&] {
        try {
            // An update needs rows to work on, so up to 100 real ones are copied in first and the
            // changes are made to the copies.
            execute(QStringLiteral("INSERT INTO ") + name + QStringLiteral(" SELECT * FROM ") + source +
                    QStringLiteral(" WHERE ROWNUM <= 100"));
            run.ExecuteUpdate(txtWhere->text());
        } catch (const EAbort&) {
            // EAbort is a std::exception too; without this handler in front, the one below would
            // show a message for a silent abort.
            throw;
        } catch (const std::exception&) {
            MsgBox(QStringLiteral("测试失败。"), MB_ICONERROR);
        }
    });
    // A stopped test shows no rows; the guards still drop the table and restore auto-commit.
    if (run.Stopped())
        return;

    // Closed before the connection changes, since the query may still be open from an earlier test
    // that ran on the other session.
    fraData->qryData->Close();
    fraData->qryData->SetConnection(&connection);
    fraData->btnUpdate->setChecked(false);
    fraData->SetSQL(QStringLiteral("SELECT * FROM ") + name);
    fraData->Prepare();
    // Every row is read before the table goes.
    DbWait(connection, [&] {
        fraData->Open();
        fraData->qryData->FetchAll();
    });
    pagGenerate->setCurrentWidget(tabLog);
}

#include "moc_fdatagen.cpp"
