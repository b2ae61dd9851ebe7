/*
 * Shows a generated script read-only in a modal dialog and tells the caller whether to go on.
 * ShowWindow builds the dialog, fills the memo with a masked copy of the statements and runs it;
 * the constructor sets up the widgets and keeps schema and name for DefaultFileName. The save
 * button takes its text from the memo and not from the caller's list, so a saved file holds what
 * the screen shows.
 */
#include "frames/fddlpreview.h"

#include "app/zqhhelp.h"
#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqplacement.h"
#include "controls/zqfiledialog.h"
#include "controls/zqmemo.h"
#include "core/zqmask.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqrunner.h"
#include "core/zqtextfile.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kPreviewKey = kRegRoot + QStringLiteral("\\GUI\\SQLPREVIEW");

} // namespace

TfrmDDLPreview::TfrmDDLPreview(const QString& Schema, const QString& ObjName, QWidget* parent)
    : QDialog(parent), FSchema(Schema), FObjName(ObjName)
{
    setObjectName(QStringLiteral("frmDDLPreview"));
    SetHelpContext(this, 50800);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // The caption uses the parameter, so replacing FObjName here changes only the file name: with
    // an empty schema DefaultFileName then gives script.sql instead of a name made from the title.
    if (ObjName == kIndexRebuildTitle) {
        FObjName = QStringLiteral("script");
        setWindowTitle(ObjName + QStringLiteral("执行"));
    } else if (!Schema.isEmpty()) {
        setWindowTitle(Schema + QLatin1Char('.') + ObjName + QStringLiteral(" 的编译"));
    } else {
        setWindowTitle(ObjName + QStringLiteral(" 的编译"));
    }
    if (frmMain)
        setWindowIcon(frmMain->imgMain.value(10));

    txtLog = new TzqMemo(this);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    btnOK = new QPushButton(QStringLiteral("开始(&E)"), this);
    btnSave = new QPushButton(QStringLiteral("&SQL输出"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnOK->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnOK, btnSave, btnCancel})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 0);
    layout->addWidget(txtLog, 1);
    layout->addLayout(buttons);
    resize(592, 366 + 37);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSave, &QPushButton::clicked, this, [this] { Guarded([this] { btnSaveClick(); }); });
}

QString TfrmDDLPreview::DefaultFileName() const
{
    // The parentheses matter: + binds tighter than ?:, so without them the suffix would go only to
    // the name with a schema. HR and EMP give HR.EMP.sql, an empty schema gives EMP.sql.
    return (FSchema.isEmpty() ? FObjName : FSchema + QLatin1Char('.') + FObjName) + QStringLiteral(".sql");
}

bool TfrmDDLPreview::ShowWindow(const QStringList& ASQL, const QString& Schema, const QString& ObjName)
{
    if (!zqOption.ShowDDL)
        return true;
    TfrmDDLPreview dialog(Schema, ObjName, frmMain);
    LoadPlacement(&dialog, kPreviewKey, ppPosition | ppSize);
    ApplyControlFont(dialog.txtLog);
    dialog.txtLog->setWrapMode(QsciScintilla::WrapNone);
    dialog.txtLog->setText(MaskPasswords(ASQL).join(QLatin1Char('\n')));
    dialog.txtLog->setReadOnly(true);
    // Filling the memo is itself an edit; dropping it from the history leaves undo nothing to take
    // the script away with.
    dialog.txtLog->ClearUndo();
    const bool confirmed = ExecDialog(&dialog) == QDialog::Accepted;
    // Reached after Cancel too, so a rejected preview still keeps its size and position for the
    // next one.
    SavePlacement(&dialog, kPreviewKey, ppPosition | ppSize);
    return confirmed;
}

void TfrmDDLPreview::btnSaveClick()
{
    TzqFileDialog dialog(this, QStringLiteral("SQL语句的保存"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("SQL"));
    dialog.setNameFilters({QStringLiteral("SQL文件(*.sql)"), QStringLiteral("所有文件(*.*)")});
    dialog.selectFile(DefaultFileName());
    if (ExecDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The memo's text is the masked script; Windows line ends, as every script file has.
    QStringList lines;
    for (int row = 0; row < txtLog->RowCount(); ++row)
        lines << txtLog->RowText(row);
    TzqTextFormat format = NewTextFormat(GetTextEncoding());
    // A false result leaves before the message below, which therefore stands only for a finished
    // save.
    if (!SaveUserTextFile(dialog.selectedFiles().first(), lines.join(u'\n') + u'\n', format))
        return;
    MsgBox(QStringLiteral("SQL语句的保存已经完成。"), MB_ICONINFORMATION);
}

#include "moc_fddlpreview.cpp"
