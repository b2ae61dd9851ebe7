/*
 * Builds the selection part of the import windows and keeps its two lists in step with the mode
 * and the dump file. The lists are filled by typing, by the picker through ApplyPick or from saved
 * text through LoadLists; Validate checks them before a run and StoreLists turns them back into
 * text. A user row is a mapping line made and read by the Mapping functions, and its source part
 * serves as the key. Changing the mode or the dump's file name empties both lists, so whatever
 * fills them has to come after that.
 */
#include "datamove/zqimpform.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqmainframe.h"
#include "app/zqsession.h"
#include "app/zqstsbar.h"
#include "controls/zqstdctl.h"
#include "datamove/zqdumpscan.h"
#include "datamove/zqimpprm.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPushButton* Button(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // In a dialog, Enter presses an auto-default button; with this off, Enter in a name field does
    // not set off an add or a delete.
    button->setAutoDefault(false);
    return button;
}

void DeleteSelected(QListWidget* list)
{
    // Runs from the last row up, because takeItem moves the rows below the taken one. takeItem
    // also hands the item to the caller, hence the delete.
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->item(i)->isSelected())
            delete list->takeItem(i);
}

} // namespace

TzqImportForm::TzqImportForm(TzqSession* AOwner, const TUtilMember& member, const TUtilFields& fields,
                             const QString& modeTitle, const QStringList& modes, const QString& userTitle,
                             const QString& tableTitle)
    : TzqUtilForm(AOwner, member, fields, false)
{
    grpMode->setTitle(modeTitle);
    RadioGroup(grpMode, modes, 3, rdoMode);
    // rdoModeClick uses both lists and both groups, which are still null at this point, so it must
    // not run before the rest of the constructor has created them.
    rdoMode->button(2)->setChecked(true);
    btnList = new QAction(QStringLiteral("一览"), this);
    btnList->setObjectName(QStringLiteral("btnList"));
    auto* listButton = new QToolButton(tabSelect);
    // The button takes its text and enabled state from the action, so rdoModeClick has to switch
    // only btnList.
    listButton->setDefaultAction(btnList);
    fileRow->addWidget(listButton);

    // Users: the mapping of source users to target users.
    grpUser = new QGroupBox(userTitle, pnlSelect);
    grpUser->setObjectName(QStringLiteral("grpUser"));
    txtFromUser = new TzqStrEdit(grpUser);
    txtFromUser->setObjectName(QStringLiteral("txtFromUser"));
    txtFromUser->SetCharCase(ecUpperCase);
    cmbToUser = new TzqComboBox(grpUser);
    cmbToUser->setObjectName(QStringLiteral("cmbToUser"));
    cmbToUser->SetCharCase(ecUpperCase);
    cmbToUser->setMaxVisibleItems(20);
    FitFieldToName(txtFromUser);
    FitFieldToName(cmbToUser);
    QPushButton* btnAddUser = Button("btnAddUser", QStringLiteral("追加"), grpUser);
    QPushButton* btnDelUser = Button("btnDelUser", QStringLiteral("取消"), grpUser);
    lstUser = new QListWidget(grpUser);
    lstUser->setObjectName(QStringLiteral("lstUser"));
    lstUser->setSortingEnabled(true);
    lstUser->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // MappingLine pads the source name with blanks to 30 characters; the arrows line up in the
    // list only if the characters have equal width.
    QFont fixed = lstUser->font();
    fixed.setStyleHint(QFont::Monospace);
    fixed.setFamily(QStringLiteral("Monospace"));
    lstUser->setFont(fixed);
    // The buttons under the names, so that both groups fit side by side with their long names.
    auto* userRow = new QHBoxLayout;
    userRow->addWidget(txtFromUser, 1);
    userRow->addWidget(new QLabel(QStringLiteral("→"), grpUser));
    userRow->addWidget(cmbToUser, 1);
    auto* userButtons = new QHBoxLayout;
    userButtons->addStretch(1);
    userButtons->addWidget(btnAddUser);
    userButtons->addWidget(btnDelUser);
    auto* userLayout = new QVBoxLayout(grpUser);
    userLayout->addLayout(userRow);
    userLayout->addLayout(userButtons);
    userLayout->addWidget(lstUser, 1);

    // Tables.
    grpTable = new QGroupBox(tableTitle, pnlSelect);
    grpTable->setObjectName(QStringLiteral("grpTable"));
    txtFromTable = new QPlainTextEdit(grpTable);
    txtFromTable->setObjectName(QStringLiteral("txtFromTable"));
    // Tab moves on to the next control instead of putting a tab character into a table name.
    txtFromTable->setTabChangesFocus(true);
    txtFromTable->setFixedHeight(txtFromTable->fontMetrics().lineSpacing() * 2 + 10);
    FitFieldToName(txtFromTable);
    QPushButton* btnAddTable = Button("btnAddTable", QStringLiteral("追加"), grpTable);
    QPushButton* btnDelTable = Button("btnDelTable", QStringLiteral("取消"), grpTable);
    lstTable = new QListWidget(grpTable);
    lstTable->setObjectName(QStringLiteral("lstTable"));
    lstTable->setSortingEnabled(true);
    lstTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* tableButtons = new QHBoxLayout;
    tableButtons->addStretch(1);
    tableButtons->addWidget(btnAddTable);
    tableButtons->addWidget(btnDelTable);
    auto* tableLayout = new QVBoxLayout(grpTable);
    tableLayout->addWidget(txtFromTable);
    tableLayout->addLayout(tableButtons);
    tableLayout->addWidget(lstTable, 1);
    auto* selectLayout = new QHBoxLayout(pnlSelect);
    selectLayout->setContentsMargins(0, 0, 0, 0);
    selectLayout->addWidget(grpUser, 1);
    selectLayout->addWidget(grpTable, 1);

    // Wraps a handler so that it runs inside Guarded. The call goes through a member pointer, so
    // for the virtual btnListClick the derived window's version runs.
    const auto guarded = [this](void (TzqImportForm::*f)()) { return [this, f] { Guarded([this, f] { (this->*f)(); }); }; };
    connect(btnList, &QAction::triggered, this, guarded(&TzqImportForm::btnListClick));
    connect(btnAddUser, &QPushButton::clicked, this, guarded(&TzqImportForm::btnAddUserClick));
    connect(btnDelUser, &QPushButton::clicked, this, guarded(&TzqImportForm::btnDelUserClick));
    // activated comes from the user's choice only, not from setCurrentIndex. So ConnectionChanged
    // and lstUserClick can set the box without rewriting a mapping.
    connect(cmbToUser, &QComboBox::activated, this, guarded(&TzqImportForm::cmbToUserChange));
    connect(lstUser, &QListWidget::itemClicked, this, guarded(&TzqImportForm::lstUserClick));
    connect(btnAddTable, &QPushButton::clicked, this, guarded(&TzqImportForm::btnAddTableClick));
    connect(btnDelTable, &QPushButton::clicked, this, guarded(&TzqImportForm::btnDelTableClick));
    // Another dump: the lists were for the last one.
    connect(txtExpFile, &QLineEdit::textChanged, this, [this] {
        lstUser->clear();
        lstTable->clear();
    });
}

void TzqImportForm::Validate()
{
    if (Mode() < 0)
        RefuseInput(rdoMode->buttons().first(), QStringLiteral("请选择导入方法。"));
    if (txtExpFile->text().trimmed().isEmpty())
        RefuseInput(txtExpFile, QStringLiteral("请指定输入文件的文件名。"));
    // A list is required just in the modes that show it: mode 0 needs none, mode 1 the users, mode
    // 2 users and tables.
    if ((Mode() == 1 || Mode() == 2) && lstUser->count() == 0)
        RefuseInput(lstUser, QStringLiteral("请选择目标用户。"));
    if (Mode() == 2 && lstTable->count() == 0)
        RefuseInput(lstTable, QStringLiteral("请选择目标表。"));
    // A name of blanks would be stored as no log at all: refused like an empty one.
    if (chkLog->isChecked() && txtLogFile->text().trimmed().isEmpty())
        RefuseInput(txtLogFile, QStringLiteral("请输入日志导出目录。"));
    RefuseMissingFolder(txtExpFile);
    if (chkLog->isChecked())
        RefuseMissingFolder(txtLogFile);
    // Comes after the checks, so the user confirms input that has passed them. The second button,
    // No, is the default, and an answer other than Yes aborts.
    if (MsgBox(QStringLiteral("现在开始导入，请确认。"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        Abort();
}

void TzqImportForm::ConnectionChanged()
{
    QStringList users;
    OwnerForm()->GetUser(users, true);
    cmbToUser->clear();
    cmbToUser->addItems(users);
    // Adding items to an empty combo box selects the first one. Without this reset that user would
    // become the target of the next mapping; with a blank target MappingLine maps the source to
    // itself.
    cmbToUser->setCurrentIndex(-1);
}

// Call it after the file name and the mode are set, since a change of either empties the lists. It
// adds to what the lists hold. SkipEmptyParts drops the piece after the last line end:
// "A\r\nB\r\n" gives two rows.
void TzqImportForm::LoadLists(const QString& users, const QString& tables)
{
    lstUser->addItems(users.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    lstTable->addItems(tables.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
}

void TzqImportForm::StoreLists(QString& users, QString& tables) const
{
    // Cleared first because the loops append. Each row gets its own line end, the last one too,
    // which is the form LoadLists splits.
    users.clear();
    tables.clear();
    for (const QString& line : ListLines(lstUser))
        users += line + QStringLiteral("\r\n");
    for (const QString& line : ListLines(lstTable))
        tables += line + QStringLiteral("\r\n");
}

bool TzqImportForm::RunScan(const std::function<bool()>& scan, const QString& interrupted)
{
    TWaitCursor wait;
    frmMain->SetLoopMessage(0, 0);
    bool complete = false;
    // A scan that throws must not leave the loop message standing, so the default message is put
    // back before the exception goes on to the caller.
    try {
        complete = scan();
    } catch (...) {
        frmMain->SetDefMessage();
        throw;
    }
    frmMain->SetDefMessage();
    // Set after the default message, which would otherwise replace it.
    if (!complete)
        frmMain->SetStatusText(this, interrupted);
    return complete;
}

void TzqImportForm::rdoModeClick()
{
    // Rows chosen for one mode are not carried into another, so a hidden list cannot hold entries
    // the user no longer sees.
    lstUser->clear();
    lstTable->clear();
    grpUser->setVisible(Mode() == 1 || Mode() == 2);
    grpTable->setVisible(Mode() == 2);
    btnList->setEnabled(Mode() == 1 || Mode() == 2);
}

// Keeps one row per source user. If SCOTT → SCOTT is listed and the line is SCOTT → BLAKE, that
// row is rewritten rather than a second one added. The comparison is case-sensitive and ignores
// the padding.
void TzqImportForm::PutMapping(const QString& line, bool addWhenMissing)
{
    const QString source = MappingSource(line);
    for (int i = 0; i < lstUser->count(); ++i)
        if (MappingSource(lstUser->item(i)->text()) == source) {
            lstUser->item(i)->setText(line);
            lstUser->sortItems();
            // The new text can move the row in the sorted list, so the loop must not go on with
            // its old index.
            return;
        }
    if (addWhenMissing)
        lstUser->addItem(line);
}

void TzqImportForm::btnAddUserClick()
{
    if (txtFromUser->text().trimmed().isEmpty())
        RefuseInput(txtFromUser, QStringLiteral("请指定用户名。"));
    PutMapping(MappingLine(txtFromUser->text(), cmbToUser->currentText()), true);
}

void TzqImportForm::cmbToUserChange()
{
    // Choosing a target changes a source that is already listed; a new source waits for the add
    // button, and a blank one is passed over without a message.
    if (!txtFromUser->text().trimmed().isEmpty())
        PutMapping(MappingLine(txtFromUser->text(), cmbToUser->currentText()), false);
}

void TzqImportForm::lstUserClick()
{
    const QListWidgetItem* item = lstUser->currentItem();
    if (!item)
        return;
    txtFromUser->setText(MappingSource(item->text()));
    // MatchFixedString compares the whole text without regard to case. A target that the box does
    // not offer gives -1, which leaves no target selected.
    cmbToUser->setCurrentIndex(cmbToUser->findText(MappingTarget(item->text()), Qt::MatchFixedString));
}

void TzqImportForm::btnDelUserClick()
{
    DeleteSelected(lstUser);
}

void TzqImportForm::btnAddTableClick()
{
    const QString text = txtFromTable->toPlainText();
    if (text.trimmed().isEmpty())
        RefuseInput(txtFromTable, QStringLiteral("请指定表的名字。"));
    for (int i = 0; i < lstTable->count(); ++i)
        if (lstTable->item(i)->text().trimmed() == text.trimmed())
            return;
    // toPlainText separates lines with "\n", and each line that is not blank becomes a row:
    // "EMP\n\nDEPT" adds EMP and DEPT.
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lstTable->addItem(line);
}

void TzqImportForm::btnDelTableClick()
{
    DeleteSelected(lstTable);
}

void TzqImportForm::ApplyPick(const QStringList& picked)
{
    lstUser->clear();
    if (Mode() == 1) {
        for (const QString& user : picked)
            lstUser->addItem(MappingLine(user, user));
        return;
    }
    lstTable->clear();
    // Collects owners and tables apart. SCOTT.EMP and SCOTT.DEPT give the tables EMP and DEPT and
    // a single mapping of SCOTT to itself.
    TDistinctList owners, tables;
    for (const QString& entry : picked) {
        // Without a point the index is -1. It is raised to 0 for the owner because left(-1)
        // returns the whole string, which would make the table EMP a user; mid(0) still gives the
        // full table name.
        const qsizetype dot = entry.indexOf(QLatin1Char('.'));
        // A table without a schema names no user to map.
        if (const QString owner = entry.left(std::max<qsizetype>(dot, 0)).trimmed(); !owner.isEmpty())
            owners.Add(owner);
        tables.Add(entry.mid(dot + 1).trimmed());
    }
    lstTable->addItems(tables.Items());
    for (const QString& user : owners.Items())
        lstUser->addItem(MappingLine(user, user));
}

#include "moc_zqimpform.cpp"
