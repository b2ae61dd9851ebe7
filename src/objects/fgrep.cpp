/*
 * Asks for a search word, the range of objects to search and whether case matters. ShowWindow is
 * the way in: it fills the dialog from its arguments, runs it and writes the answers back only if
 * the user accepts. btnOkClick keeps the dialog open until a word is given. A word for a search
 * without case comes back in upper case, so the searched text has to pass through GrepText with
 * the same flag.
 */
#include "objects/fgrep.h"

#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "controls/zqstdctl.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

QString GrepText(const QString& text, bool charCase)
{
    // Ignoring case works by folding both sides: "Emp" and "emp" both become "EMP". The folding
    // follows the default locale, where letters such as the Turkish i differ, so a different
    // upper-case function on one side could miss matches.
    return charCase ? text : QLocale().toUpper(text);
}

TfrmGrep::TfrmGrep() : QDialog(frmMain)
{
    setObjectName(QStringLiteral("frmGrep"));
    setWindowTitle(QStringLiteral("GREP"));
    setWindowFlags((windowFlags() & ~Qt::WindowMinMaxButtonsHint) | Qt::WindowContextHelpButtonHint
                   | Qt::WindowStaysOnTopHint);
    SetHelpContext(this, 21100);

    auto* lblGrepWord = new QLabel(QStringLiteral("查找字符串"), this);
    txtGrepWord = new TzqStrEdit(this);
    txtGrepWord->setObjectName(QStringLiteral("txtGrepWord"));
    lblGrepWord->setBuddy(txtGrepWord);

    auto* grpObject = new QGroupBox(QStringLiteral("目标对象"), this);
    grpObject->setObjectName(QStringLiteral("rdoObject"));
    auto* objectLayout = new QVBoxLayout(grpObject);
    rdoObject = new QButtonGroup(this);
    const QString items[] = {QStringLiteral("当前选中的对象"), QStringLiteral("当前列表中显示的对象"),
                             QStringLiteral("用现在选中的Schema，类型，再次检索出的对象"), QStringLiteral("全部对象")};
    // The loop index becomes the button id, and ShowWindow hands that id out as Mode. The order of
    // the items therefore fixes the meaning of 0 to 3 for callers.
    for (int i = 0; i < 4; ++i) {
        auto* item = new TzqRadioButton(items[i], grpObject);
        item->setObjectName(QStringLiteral("rdoObject%1").arg(i));
        rdoObject->addButton(item, i);
        objectLayout->addWidget(item);
    }
    // The selection that remains when ShowWindow receives a Mode without a button.
    rdoObject->button(0)->setChecked(true);

    chkCharCase = new TzqCheckBox(QStringLiteral("区分大小写字母"), this);
    chkCharCase->setObjectName(QStringLiteral("chkCharCase"));
    btnOk = new QPushButton(QStringLiteral("开始"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* word = new QHBoxLayout;
    word->addWidget(lblGrepWord);
    word->addWidget(txtGrepWord, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(word);
    layout->addWidget(grpObject);
    layout->addWidget(chkCharCase);
    layout->addLayout(buttons);
    txtGrepWord->setMinimumWidth(fontMetrics().averageCharWidth() * 40);

    connect(btnOk, &QPushButton::clicked, this, [this] { Guarded([this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

void TfrmGrep::btnOkClick()
{
    // Returning without accept leaves the dialog open with the cursor in the field, so ShowWindow
    // does not report success without a word.
    if (txtGrepWord->IsNull()) {
        MsgBox(QStringLiteral("请指定要查找的字符串。"), MB_ICONWARNING);
        txtGrepWord->setFocus();
        return;
    }
    accept();
}

void TfrmGrep::btnCancelClick()
{
    reject();
}

bool TfrmGrep::ShowWindow(QString& GrepWord, int& Mode, bool& CharCase)
{
    TfrmGrep dialog;
    dialog.txtGrepWord->setText(GrepWord);
    // With the previous word selected, typing replaces it at once.
    dialog.txtGrepWord->selectAll();
    // button gives null for an unknown id, so a Mode of 7, say, keeps the first item checked.
    if (QAbstractButton* item = dialog.rdoObject->button(Mode))
        item->setChecked(true);
    // CharCase is output only: its incoming value is not read, and each search starts without
    // regard to case.
    dialog.chkCharCase->setChecked(false);
    dialog.txtGrepWord->setFocus();
    // On cancel the three arguments keep the caller's values.
    if (ExecDialog(&dialog) != QDialog::Accepted)
        return false;
    CharCase = dialog.chkCharCase->isChecked();
    Mode = dialog.rdoObject->checkedId();
    // CharCase has to be set before this line, as it decides the folding. Without it "emp" is
    // returned as "EMP", and a caller that passes the word in again sees it in capitals.
    GrepWord = GrepText(dialog.txtGrepWord->text(), CharCase);
    return true;
}

#include "moc_fgrep.cpp"
