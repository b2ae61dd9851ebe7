/*
 * Builds one dialog in two forms: the replace flag decides whether the second text field and the
 * two replace buttons exist at all. The buttons do no searching; they emit Find or Replace, and
 * the receiver takes the text and the case option from the getters. With an empty search text they
 * emit nothing.
 */
#include "app/zqfinddlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFindDialog::TFindDialog(bool replace, QWidget* parent) : QDialog(parent)
{
    setObjectName(replace ? QStringLiteral("dlgReplace") : QStringLiteral("dlgFind"));
    setWindowTitle(replace ? QStringLiteral("置换") : QStringLiteral("查找"));
    setModal(false);

    auto* fields = new QGridLayout;
    edtFind = new QLineEdit(this);
    auto* findLabel = new QLabel(QStringLiteral("查找内容(&N):"), this);
    // The buddy makes Alt+N in the label move the focus to the field.
    findLabel->setBuddy(edtFind);
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(edtFind, 0, 1);
    // edtReplace stays null in the find form, which is what IsReplace and ReplaceText test.
    if (replace) {
        edtReplace = new QLineEdit(this);
        auto* replaceLabel = new QLabel(QStringLiteral("置换为(&P):"), this);
        replaceLabel->setBuddy(edtReplace);
        fields->addWidget(replaceLabel, 1, 0);
        fields->addWidget(edtReplace, 1, 1);
    }
    chkMatchCase = new QCheckBox(QStringLiteral("区分大小写(&C)"), this);
    fields->addWidget(chkMatchCase, 2, 0, 1, 2);

    auto* buttons = new QVBoxLayout;
    btnFindNext = new QPushButton(QStringLiteral("查找下一个(&F)"), this);
    // Enter in a text field clicks this button, so in the replace form too it searches and changes
    // nothing.
    btnFindNext->setDefault(true);
    buttons->addWidget(btnFindNext);
    connect(btnFindNext, &QPushButton::clicked, this, [this] {
        // Only an empty text is held back; a single blank is searched for.
        if (!FindText().isEmpty())
            emit Find();
    });
    if (replace) {
        btnReplace = new QPushButton(QStringLiteral("置换(&R)"), this);
        btnReplaceAll = new QPushButton(QStringLiteral("全部置换(&A)"), this);
        buttons->addWidget(btnReplace);
        buttons->addWidget(btnReplaceAll);
        connect(btnReplace, &QPushButton::clicked, this, [this] {
            if (!FindText().isEmpty())
                emit Replace(false);
        });
        connect(btnReplaceAll, &QPushButton::clicked, this, [this] {
            if (!FindText().isEmpty())
                emit Replace(true);
        });
    }
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    // close() hides the dialog and, unless WA_DeleteOnClose is set, keeps its texts for the next
    // showing.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    resize(420, replace ? 150 : 110);
}

QString TFindDialog::FindText() const
{
    return edtFind->text();
}

void TFindDialog::SetFindText(const QString& text)
{
    edtFind->setText(text);
    // Selected, so that typing replaces the proposed text.
    edtFind->selectAll();
}

QString TFindDialog::ReplaceText() const
{
    // An empty result can mean the find form or an empty field, which deletes what is found;
    // IsReplace tells them apart.
    return edtReplace ? edtReplace->text() : QString();
}

bool TFindDialog::MatchCase() const
{
    return chkMatchCase->isChecked();
}

#include "moc_zqfinddlg.cpp"
