/*
 * Shows and edits one LOB or LONG value, held as bytes in FStream while the dialog is open.
 * ShowWindow loads the bytes, ChoosePage decides which pages exist and which opens first, and
 * ShowValue fills the page in front from FStream. The text memo may run ahead of the bytes:
 * FShownPage and FTextEdited record that, and StoreText must bring the text back before FStream is
 * used elsewhere. FLoading marks changes made by the code itself. The result goes to the caller's
 * byte array; the field is only read.
 */
#include "frames/flob.h"
#include "app/zqhhelp.h"
#include "controls/zqfiledialog.h"
#include "frames/fmemo.h"
#include "core/zqtextfile.h"
#include "platform/regularfile.h"

#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "controls/zqmemo.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "platform/zqdataset.h"
#include "platform/savefile.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString kMemoKey = kRegRoot + QStringLiteral("\\GUI\\MEMO");

QStringList LobFileFilters()
{
    return {QStringLiteral("BMP文件(*.bmp)"), QStringLiteral("JPEG文件(*.jpg)"), QStringLiteral("文本文件(*.txt)"),
            QStringLiteral("所有文件(*.*)")};
}

} // namespace

QString AskFileName(QWidget* parent, const QString& caption, const QStringList& filters, bool save,
                    const QString& initial)
{
    TzqFileDialog dialog(parent, caption);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (!initial.isEmpty())
        dialog.selectFile(initial);
    // An empty result is the one sign for "no file", whether the user cancelled or accepted
    // without a selection.
    if (ExecDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString LobHexDump(const QByteArray& bytes)
{
    QString text;
    // Two digits and a blank per byte plus a line end per full row cover the whole text: 17 bytes
    // need 47 + 1 + 2 = 50 characters, and 17 * 3 + 1 + 1 = 53 are reserved.
    text.reserve(bytes.size() * 3 + bytes.size() / 16 + 1);
    static const char digits[] = "0123456789ABCDEF";
    // The end is included, so a full last row is followed by an empty one: 16 bytes run with i = 0
    // and again with i = 16 and n = 0. No bytes give an empty text, since the line end is added
    // only from the second row on.
    for (qsizetype i = 0; i <= bytes.size(); i += 16) {
        const qsizetype n = std::min<qsizetype>(16, bytes.size() - i);
        if (i > 0)
            text += QLatin1Char('\n');
        for (qsizetype k = 0; k < n; ++k) {
            if (k > 0)
                text += QLatin1Char(' ');
            // Without the cast a byte from 0x80 up could be negative and index outside digits.
            // 0xA7 gives 10 and 7, shown as A7.
            const uchar b = uchar(bytes[i + k]);
            text += QLatin1Char(digits[b >> 4]);
            text += QLatin1Char(digits[b & 15]);
        }
        if (n < 16)
            break;
    }
    return text;
}

// Joins two bytes into one UTF-16 unit, high byte first for isLong and low byte first otherwise:
// "A" is 00 41 in the former and 41 00 in the latter. A single byte left at the end yields no
// character, so 5 bytes give 2 characters.
QString LobText(const QByteArray& bytes, bool isLong)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const uchar a = uchar(bytes[i]), b = uchar(bytes[i + 1]);
        text[i / 2] = QChar(isLong ? ushort(a << 8 | b) : ushort(b << 8 | a));
    }
    return text;
}

// The inverse of LobText, and the byte order must match it: U+4E2D becomes 4E 2D for isLong and 2D
// 4E otherwise. A character outside the basic plane is two units and so takes four bytes.
QByteArray LobBytes(const QString& text, bool isLong)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const ushort u = text[i].unicode();
        bytes[2 * i] = char(isLong ? u >> 8 : u & 0xFF);
        bytes[2 * i + 1] = char(isLong ? u & 0xFF : u >> 8);
    }
    return bytes;
}

TfrmLob::TfrmLob(QWidget* owner, TField* field, bool isLong) : QDialog(owner), FField(field), FIsLong(isLong)
{
    setWindowTitle(QStringLiteral("输入值"));
    SetHelpContext(this, 50900);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    if (frmMain && frmMain->imgMain.size() > 86)
        setWindowIcon(frmMain->imgMain.value(86));
    auto* layout = new QVBoxLayout(this);
    pagData = new QTabWidget(this);
    layout->addWidget(pagData, 1);
    tabText = new QWidget;
    txtData = new TzqMemo(tabText);
    txtData->setWrapMode(QsciScintilla::WrapNone);
    (new QVBoxLayout(tabText))->addWidget(txtData);
    tabBinary = new QWidget;
    txtBinary = new TzqMemo(tabBinary);
    txtBinary->setReadOnly(true);
    (new QVBoxLayout(tabBinary))->addWidget(txtBinary);
    tabBMPImage = new QWidget;
    auto* bmpLayout = new QVBoxLayout(tabBMPImage);
    auto* edit = new QHBoxLayout;
    edit->addWidget(new QLabel(QStringLiteral("编辑"), tabBMPImage));
    btnEditCopy = new QToolButton(tabBMPImage);
    btnEditCopy->setToolTip(QStringLiteral("复制"));
    btnEditCopy->setText(QStringLiteral("复制"));
    btnEditPaste = new QToolButton(tabBMPImage);
    btnEditPaste->setToolTip(QStringLiteral("粘贴"));
    btnEditPaste->setText(QStringLiteral("粘贴"));
    if (frmMain && frmMain->imgMain.size() > 22) {
        btnEditCopy->setIcon(frmMain->imgMain.value(21));
        btnEditPaste->setIcon(frmMain->imgMain.value(22));
    }
    edit->addWidget(btnEditCopy);
    edit->addWidget(btnEditPaste);
    edit->addStretch();
    bmpLayout->addLayout(edit);
    imgBmp = new QLabel(tabBMPImage);
    bmpLayout->addWidget(imgBmp, 1);
    tabJpegImage = new QWidget;
    imgJpeg = new QLabel(tabJpegImage);
    (new QVBoxLayout(tabJpegImage))->addWidget(imgJpeg);
    tabOther = new QWidget;
    auto* other = new QVBoxLayout(tabOther);
    other->addWidget(new QLabel(QStringLiteral("相关特殊形式的数据、转送文件，"), tabOther));
    other->addWidget(new QLabel(QStringLiteral("从其他的应用里确认和修改内容。"), tabOther));
    btnSaveToFile = new QPushButton(QStringLiteral("保存内容到文件里"), tabOther);
    btnLoadFromFile = new QPushButton(QStringLiteral("固定文件内容"), tabOther);
    other->addWidget(btnSaveToFile);
    other->addWidget(btnLoadFromFile);
    other->addStretch();
    // Every page goes into the tabs once, so that the tabs own it also while it is taken out.
    for (QWidget* page : {tabText, tabBinary, tabBMPImage, tabJpegImage, tabOther})
        SetPageShown(page, true);
    layout->addWidget(new QLabel(QStringLiteral("BLOB / CLOB 项目的值，OK 按钮按下时 即时被提交。"), this));
    AddButtonRow(this, layout, QStringLiteral("OK"), btnOk, btnCancel, true);
    connect(btnOk, &QPushButton::clicked, this, [this] { accept(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnSaveToFile, &QPushButton::clicked, this, [this] { Guarded([this] { btnSaveToFileClick(); }); });
    connect(btnLoadFromFile, &QPushButton::clicked, this, [this] { Guarded([this] { btnLoadFromFileClick(); }); });
    connect(btnEditCopy, &QToolButton::clicked, this, [this] { btnEditCopyClick(); });
    connect(btnEditPaste, &QToolButton::clicked, this, [this] { Guarded([this] { btnEditPasteClick(); }); });
    // The signal also comes when ShowValue fills the memo; FLoading keeps that from counting as
    // the user's edit.
    connect(txtData, &QsciScintilla::textChanged, this, [this] {
        if (!FLoading)
            FTextEdited = true;
    });
    resize(412, 366);
}

void TfrmLob::SetPageShown(QWidget* page, bool shown)
{
    // Runs parallel to order below: a page and its caption share an index, and both follow the
    // order of the tabs.
    static const char* captions[] = {"字符串", "二进制值", "BMP图像", "JPEG图像", "其他"};
    QWidget* order[] = {tabText, tabBinary, tabBMPImage, tabJpegImage, tabOther};
    const int at = pagData->indexOf(page);
    if (shown == (at >= 0))
        return;
    if (!shown) {
        // removeTab takes the page out without deleting it, so it can be inserted again later.
        pagData->removeTab(at);
        return;
    }
    // Counts the pages shown ahead of this one, which gives its place whatever else is hidden.
    // With text, binary and other pages shown, the BMP page gets index 2 and so stands before the
    // last.
    int index = 0;
    for (int i = 0; i < 5; ++i) {
        if (order[i] == page) {
            pagData->insertTab(index, page, QString::fromUtf8(captions[i]));
            return;
        }
        if (pagData->indexOf(order[i]) >= 0)
            ++index;
    }
}

void TfrmLob::ChoosePage()
{
    // Adding and removing tabs can change the current one. The flag keeps PageChanged from
    // reacting halfway through, and restoring the earlier value leaves a caller's own setting
    // intact.
    const bool wasLoading = FLoading;
    FLoading = true;
    for (QWidget* p : {tabText, tabBinary})
        SetPageShown(p, true);
    SetPageShown(tabBMPImage, false);
    SetPageShown(tabJpegImage, false);
    // A value without a field is treated as a BLOB, so the page for saving and loading files is
    // there for it.
    const TFieldType t = FField ? FField->DataType() : ftOraBlob;
    SetPageShown(tabOther, t == ftBlob || t == ftOraBlob);
    QWidget* active;
    // The leading bytes are tested before the field type, so an image opens as an image in a field
    // of any type. Only the signature counts here; whether the data can be decoded shows later in
    // ShowValue.
    if (FStream.startsWith("BM")) {
        SetPageShown(tabBMPImage, true);
        active = tabBMPImage;
    } else if (FStream.startsWith("\xFF\xD8")) {
        SetPageShown(tabJpegImage, true);
        active = tabJpegImage;
    } else if (t == ftWideMemo || t == ftOraClob || t == ftMemo || FStream.isEmpty()) {
        // Text values (CLOB, NCLOB, LONG) open as text.
        active = tabText;
    } else {
        active = tabBinary;
    }
    pagData->setCurrentWidget(active);
    FLoading = wasLoading;
}

// Fills only the page in front; the others are filled when the user turns to them, from the bytes
// as they are then. The page without a display of its own needs nothing but the note in
// FShownPage.
void TfrmLob::ShowValue()
{
    FLoading = true;
    QWidget* page = pagData->currentWidget();
    if (page == tabText) {
        txtData->setText(LobText(FStream, FIsLong));
        FTextEdited = false;
    } else if (page == tabBinary) {
        txtBinary->setText(LobHexDump(FStream));
    } else if (page == tabBMPImage) {
        // Cleared first because the copy button uses FBMP: an empty or unreadable value must not
        // leave the previous picture in it.
        FBMP = QImage();
        if (!FStream.isEmpty())
            FBMP.loadFromData(FStream, "BMP");
        imgBmp->setPixmap(QPixmap::fromImage(FBMP));
    } else if (page == tabJpegImage) {
        QImage jpeg;
        if (!FStream.isEmpty())
            jpeg.loadFromData(FStream, "JPEG");
        imgJpeg->setPixmap(QPixmap::fromImage(jpeg));
    }
    FShownPage = page;
    FLoading = false;
}

// Runs when the tabs have already switched, while FShownPage still names the page being left.
// Storing has to come first, because ShowValue reads FStream and then overwrites FShownPage.
void TfrmLob::PageChanged()
{
    // A text edit survives the page change.
    if (FShownPage == tabText && FTextEdited)
        StoreText();
    ShowValue();
}

// Replaces the whole value. Callers check FTextEdited first, so a value that was only looked at
// keeps its exact bytes, including an odd last one that the text cannot show.
void TfrmLob::StoreText()
{
    FStream = LobBytes(txtData->text(), FIsLong);
    FTextEdited = false;
}

void TfrmLob::btnSaveToFileClick()
{
    const QString name = AskFileName(this, QStringLiteral("保存内容到文件里"), LobFileFilters(), true);
    if (name.isEmpty())
        return;
    if (FShownPage == tabText && FTextEdited)
        StoreText();
    zq::SaveFile file(name);
    // The steps depend on each other from left to right: a failed open or a short write stops
    // before commit, and errorString then tells the cause.
    if (!file.open(QIODevice::WriteOnly) || file.write(FStream) != FStream.size() || !file.commit())
        throw EzqError(QStringLiteral("无法写入文件 %1：%2").arg(name, file.errorString()));
    MsgBox(QStringLiteral("已经输出到文件。"), MB_ICONINFORMATION);
}

void TfrmLob::btnLoadFromFileClick()
{
    const QString name = AskFileName(this, QStringLiteral("固定文件内容"), LobFileFilters(), false);
    if (name.isEmpty())
        return;
    QFile file(name);
    QString error;
    if (!zq::OpenRegularFile(file, &error, kTextFileLimit))
        throw EzqError(error);
    FStream = file.readAll();
    // The file's bytes are now the value. Clearing both marks stops ShowWindow from storing the
    // memo's older text over them after the dialog ends.
    FTextEdited = false;
    FShownPage = nullptr;
    MsgBox(QStringLiteral("已从文件中读取数据。"), MB_ICONINFORMATION);
    // Ends the dialog as if OK had been pressed, so a loaded file becomes the result at once.
    done(QDialog::Accepted);
}

void TfrmLob::btnEditCopyClick()
{
    QApplication::clipboard()->setImage(FBMP);
}

void TfrmLob::btnEditPasteClick()
{
    const QImage image = QApplication::clipboard()->image();
    if (image.isNull())
        throw EzqError(QStringLiteral("剪贴板上没有图像。"));
    FBMP = image;
    imgBmp->setPixmap(QPixmap::fromImage(FBMP));
    // The picture is encoded as BMP whatever its clipboard format was, so the bytes again match
    // the page they were pasted on.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    FBMP.save(&buffer, "BMP");
    FStream = buffer.data();
}

void TfrmLob::LoadFormSettings()
{
    TzqRegistry reg;
    // Without a stored key the size set in the constructor stays; a single missing number falls
    // back to the current width or height.
    if (!reg.OpenKey(kMemoKey, false))
        return;
    resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
}

void TfrmLob::SaveFormSettings()
{
    // The size of a maximized or minimized window would come back as that of a normal one, so the
    // stored size is kept instead.
    if (isMaximized() || isMinimized())
        return;
    TzqRegistry reg;
    if (!reg.OpenKey(kMemoKey, true))
        return;
    reg.WriteInteger(QStringLiteral("Width"), width());
    reg.WriteInteger(QStringLiteral("Height"), height());
}

bool TfrmLob::ShowWindow(TField* AField, QByteArray& value, bool ReadOnly, bool IsLong, bool* changed)
{
    std::unique_ptr<TfrmLob> w(new TfrmLob(frmMain, AField, IsLong));
    w->LoadFormSettings();
    ApplyControlFont(w->txtData);
    ApplyControlFont(w->txtBinary);
    // Set after ApplyControlFont so that it wins for the text page; the binary page keeps the font
    // applied above.
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    w->txtData->setFont(fixed);
    // These two buttons are the ways to an accepted dialog, so with both disabled value stays as
    // it was.
    if (ReadOnly || (AField && AField->ReadOnly())) {
        w->btnOk->setEnabled(false);
        w->btnLoadFromFile->setEnabled(false);
        w->txtData->setReadOnly(true);
    }
    QByteArray old;
    try {
        // With a field its bytes are the start value, and value serves only as output; without one
        // value is both.
        old = AField ? AField->AsBytes() : value;
        // The incoming units are in the machine's own byte order and are rewritten high byte
        // first, as LobText expects for isLong: on a little-endian machine 41 00 becomes 00 41.
        // The result in value keeps that order.
        if (IsLong)
            old = LobBytes(QString::fromUtf16(reinterpret_cast<const char16_t*>(old.constData()), old.size() / 2), true);
    } catch (const std::exception&) {
        w->SaveFormSettings();
        MsgBox(QStringLiteral("无法取得LOB信息。\n请重新取得数据。"), MB_ICONWARNING);
        Abort();
    }
    w->FStream = old;
    w->ChoosePage();
    w->ShowValue();
    // Connected after the first fill, so the tab changes made while building the window do not
    // count as the user turning a page.
    connect(w->pagData, &QTabWidget::currentChanged, w.get(), [p = w.get()] {
        if (!p->FLoading)
            p->PageChanged();
    });
    const int result = ExecDialog(w.get());
    // Pressing OK on the text page involves no page change, so the last edit is fetched here.
    // After Cancel it is dropped and value is not touched.
    if (result == QDialog::Accepted && w->FShownPage == w->tabText && w->FTextEdited)
        w->StoreText();
    w->SaveFormSettings();
    if (result != QDialog::Accepted)
        return false;
    value = w->FStream;
    // Compares bytes, not actions: text edited and then typed back as it was reports false, though
    // the method still returns true.
    if (changed)
        *changed = value != old;
    return true;
}

#include "moc_flob.cpp"
