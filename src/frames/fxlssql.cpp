/*
 * Builds the dialog that asks where and in what shape a query result goes into a workbook. The
 * constructor lays out the controls and fills them from zqOption, the two file buttons put a
 * picked path into their edit boxes, and OK checks the input, copies the choices back to zqOption
 * and accepts. The target file name is not kept in the options: the caller sets txtSaveFile before
 * showing the dialog and reads it back afterwards.
 */
#include "frames/fxlssql.h"

#include "app/zqhhelp.h"
#include "app/zqdialogs.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "frames/flob.h"
#include "frames/fmemo.h"
#include "platform/workbook.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QStringList ExcelNameFilters()
{
    QStringList filters;
    const QStringList parts = ExcelFileFilter.split(QLatin1Char('|'));
    // Takes the parts at positions 0, 2, 4 and so on, the first of each pair: four parts give two
    // filters. A last part without a partner is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i];
    // Without a pair there would be nothing but the all-files entry to choose, so one workbook
    // filter is put in.
    if (filters.isEmpty())
        filters << QStringLiteral("Excel文件(*.xlsx)");
    filters << QStringLiteral("所有文件(*.*)");
    return filters;
}

namespace {

QButtonGroup* Radios(QWidget* parent, const QString& caption, const QStringList& items, QBoxLayout* into)
{
    auto* box = new QGroupBox(caption, parent);
    auto* row = new QHBoxLayout(box);
    auto* group = new QButtonGroup(parent);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        // The id is the item's position in the list, so checkedId() gives a number that can be
        // stored in the options as it is.
        group->addButton(b, i);
        row->addWidget(b);
    }
    into->addWidget(box);
    return group;
}

QString WithoutTrailingSeparator(QString s)
{
    // Loops, so several separators at the end all go. A lone "/" stays, since cutting it would
    // turn the root folder into an empty path.
    while (s.endsWith(QLatin1Char('\\')) || (s.size() > 1 && s.endsWith(QLatin1Char('/'))))
        s.chop(1);
    return s;
}

} // namespace

TfrmXlsSQL::TfrmXlsSQL(QWidget* AOwner) : QDialog(AOwner)
{
    setWindowTitle(QStringLiteral("EXCEL输出(SQL結果)"));
    SetHelpContext(this, 21400);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    rdoExcel = Radios(this, QStringLiteral("导出方向"), {QStringLiteral("纵向"), QStringLiteral("横向")}, layout);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto* fileRow = new QHBoxLayout;
    txtSaveFile = new QLineEdit(this);
    btnSaveFile = new QPushButton(QStringLiteral("..."), this);
    fileRow->addWidget(txtSaveFile, 1);
    fileRow->addWidget(btnSaveFile);
    form->addRow(QStringLiteral("保存文件名"), fileRow);
    auto* home = new QGroupBox(QStringLiteral("开始位置"), this);
    auto* homeRow = new QHBoxLayout(home);
    cmbColumn = new QComboBox(home);
    cmbColumn->setMaxVisibleItems(20);
    // The item index is the zero-based column number, the same value ExcelLeft holds, so it is
    // stored and restored without conversion.
    for (int c = 0; c < 256; ++c)
        cmbColumn->addItem(zq::ColumnLetters(c));
    txtRow = new TzqNumEdit(home);
    homeRow->addWidget(new QLabel(QStringLiteral("位"), home));
    homeRow->addWidget(cmbColumn);
    homeRow->addWidget(new QLabel(QStringLiteral("行"), home));
    homeRow->addWidget(txtRow);
    form->addRow(home);
    txtSheet = new QLineEdit(this);
    form->addRow(QStringLiteral("表单名"), txtSheet);
    auto* formRow = new QHBoxLayout;
    txtFormFile = new QLineEdit(this);
    btnFormFile = new QPushButton(QStringLiteral("..."), this);
    formRow->addWidget(txtFormFile, 1);
    formRow->addWidget(btnFormFile);
    form->addRow(QStringLiteral("框架文件"), formRow);
    chkRefresh = new QCheckBox(QStringLiteral("读出最新的数据之后导出"), this);
    layout->addWidget(chkRefresh);
    rdoExcelTitle = Radios(this, QStringLiteral(" 导出列标题"),
                           {QStringLiteral("使用项目名"), QStringLiteral("使用注释"), QStringLiteral("不输出")}, layout);
    AddButtonRow(this, layout, QStringLiteral("开始"), btnOk, btnCancel, false);
    connect(btnSaveFile, &QPushButton::clicked, this, [this] { btnSaveFileClick(); });
    connect(btnFormFile, &QPushButton::clicked, this, [this] { btnFormFileClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    txtSheet->setText(zqOption.ExcelSheet);
    txtFormFile->setText(zqOption.ExcelForm);
    if (QAbstractButton* b = rdoExcel->button(zqOption.ExcelMode == 1 ? 1 : 0))
        b->setChecked(true);
    // An option value outside 0 to 2 is brought to the nearest valid id, so that one title button
    // is down at the start.
    if (QAbstractButton* b = rdoExcelTitle->button(std::clamp(int(zqOption.ExcelTitle), 0, 2)))
        b->setChecked(true);
    chkRefresh->setChecked(zqOption.ExcelRefresh);
    // The option counts rows from 0, the box from 1. btnOkClick takes the 1 off again.
    txtRow->setText(QString::number(zqOption.ExcelTop + 1));
    cmbColumn->setCurrentIndex(std::clamp(zqOption.ExcelLeft, 0, 255));
}

void TfrmXlsSQL::btnSaveFileClick()
{
    QString name = AskFileName(this, QStringLiteral("保存文件名"), ExcelNameFilters(), true,
                               WithoutTrailingSeparator(txtSaveFile->text()));
    if (name.isEmpty())
        return;
    const QString ext = QLatin1Char('.') + QFileInfo(name).suffix().trimmed().toUpper();
    // Any other ending counts as part of the name: with ".xlsx" as the option, "report.v2" becomes
    // "report.v2.xlsx", while "report.xls" stays as typed.
    if (QFileInfo(name).suffix().isEmpty() || (ext != QLatin1String(".XLSX") && ext != QLatin1String(".XLS")))
        name += zqOption.ExcelExt;
    txtSaveFile->setText(name);
}

void TfrmXlsSQL::btnFormFileClick()
{
    const QString name = AskFileName(this, QStringLiteral("框架文件"), ExcelNameFilters(), false,
                                     WithoutTrailingSeparator(txtFormFile->text()));
    if (!name.isEmpty())
        txtFormFile->setText(name);
}

void TfrmXlsSQL::btnOkClick()
{
    bool ok = false;
    const int row = txtRow->text().trimmed().toInt(&ok);
    // The checks come before the first write to zqOption, so a refused input leaves the stored
    // choices as they were and the dialog open.
    if (!ok || row < 1 || row > 65536) {
        MsgBox(QStringLiteral("请将行指定在1-65536范围内。"), MB_ICONWARNING);
        txtRow->setFocus();
        return;
    }
    // An empty form file is allowed and means that no template is used.
    if (!txtFormFile->text().isEmpty() && !QFileInfo::exists(txtFormFile->text())) {
        MsgBox(txtFormFile->text() + QStringLiteral(" 不存在。"), MB_ICONWARNING);
        txtFormFile->setFocus();
        return;
    }
    // "No" is the default button, so pressing Enter by habit does not overwrite the file.
    if (QFileInfo::exists(txtSaveFile->text()) &&
        MsgBox(txtSaveFile->text() + QStringLiteral(" 已存在。\r\n覆盖保存吗？"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) !=
            IDYES)
        return;
    zqOption.ExcelSheet = txtSheet->text();
    zqOption.ExcelForm = txtFormFile->text();
    zqOption.ExcelMode = rdoExcel->checkedId() == 1 ? 1 : 0;
    // checkedId() is -1 when no button is down; max turns that into 0, the first choice.
    zqOption.ExcelTitle = TTitleMode(std::max(rdoExcelTitle->checkedId(), 0));
    zqOption.ExcelRefresh = chkRefresh->isChecked();
    zqOption.ExcelTop = row - 1;
    zqOption.ExcelLeft = cmbColumn->currentIndex();
    accept();
}

#include "moc_fxlssql.cpp"
