/*
 * Builds and runs modal dialogs: message boxes, text and choice prompts, and file pickers. A call
 * turns its flags or arguments into a dialog, passes it to ExecDialog and translates the result
 * into a button id, a text, an index or an empty string. ExecDialog consults three pieces of
 * process-wide state in turn: the count of live TAskNobody objects, the hook run before a dialog,
 * and the replaceable runner. Check box states travel through pointers to the callers' variables,
 * which must stay valid until the call returns.
 */
#include "app/zqdialogs.h"

#include "controls/zqfiledialog.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "core/zqtextfile.h"
#include "controls/zqstdctl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The runner lives in a function-local static, so it is constructed on first use and
// SetDialogRunner can be called at any point of start-up. An empty one means the ordinary modal
// loop.
TDialogRunner& dialogRunner()
{
    static TDialogRunner runner;
    return runner;
}

// Button sets from the flags, each later rule overriding the earlier ones.
QList<int> buttonsOf(int flags)
{
    // The order of the tests matters because the sets share bits. MB_RETRYCANCEL (5) matches the
    // tests for 1, 4 and 5, passing through OK/Cancel and Yes/No before it ends as Retry/Cancel.
    // The list order is also the display order.
    QList<int> buttons{IDOK};
    if (flags & 1)
        buttons = {IDOK, IDCANCEL};
    if (flags & 2)
        buttons = {IDABORT, IDRETRY, IDIGNORE};
    if ((flags & 3) == 3)
        buttons = {IDYES, IDNO, IDCANCEL};
    if (flags & 4)
        buttons = {IDYES, IDNO};
    if ((flags & 5) == 5)
        buttons = {IDRETRY, IDCANCEL};
    return buttons;
}

TMsgDlgType typeOf(int flags)
{
    // MB_ICONWARNING (0x30) consists of the error bit 0x10 and the question bit 0x20, so it has to
    // be compared whole and before either of them; otherwise a warning would come out as an error.
    if ((flags & MB_ICONWARNING) == MB_ICONWARNING)
        return mtWarning;
    if (flags & MB_ICONERROR)
        return mtError;
    if (flags & MB_ICONQUESTION)
        return mtConfirmation;
    return mtInformation;
}

QString buttonCaption(int id)
{
    switch (id) {
    case IDOK:
        return QStringLiteral("确定");
    case IDCANCEL:
        return QStringLiteral("取消");
    case IDABORT:
        return QStringLiteral("中止(&A)");
    case IDRETRY:
        return QStringLiteral("重试(&R)");
    case IDIGNORE:
        return QStringLiteral("忽略(&I)");
    case IDYES:
        return QStringLiteral("是(&Y)");
    default:
        return QStringLiteral("否(&N)");
    }
}

QStyle::StandardPixmap iconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case mtError:
        return QStyle::SP_MessageBoxCritical;
    case mtConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

int mulDiv(int n, int numerator, int denominator)
{
    // Adding half the denominator rounds to the nearest integer for the non-negative values used
    // here: mulDiv(14, 15, 8) is (210 + 4) / 8 = 26. The product is formed in 64 bits so that it
    // cannot overflow an int.
    return int((qint64(n) * numerator + denominator / 2) / denominator);
}

void centreOnScreen(QWidget* w)
{
    // The size must be final before the move, since half of it is subtracted from the screen's
    // centre. The available geometry leaves out areas such as the task bar.
    w->adjustSize();
    QScreen* screen = w->parentWidget() ? w->parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        w->move(screen->availableGeometry().center() - w->rect().center());
}

// Expands the format in one pass, taking the next argument at each %s or %d. "%d%%" with 5 gives
// "5%". An unknown letter, a lone percent sign at the end or too few arguments raise EzqError;
// surplus arguments are ignored.
QString formatText(const QString& fmt, const QVariantList& args)
{
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != u'%') {
            out += fmt[i];
            continue;
        }
        // At the end of the string kind is a null character, which matches no branch below and so
        // ends in the error.
        const QChar kind = i + 1 < fmt.size() ? fmt[i + 1] : QChar();
        ++i;
        if (kind == u'%') {
            out += QLatin1Char('%');
        } else if ((kind == u's' || kind == u'd') && next < args.size()) {
            const QVariant& arg = args[next++];
            out += kind == u's' ? arg.toString() : QString::number(arg.toLongLong());
        } else {
            throw EzqError(QStringLiteral("格式字符串“%1”无效或与参数不符。").arg(fmt));
        }
    }
    return out;
}

// The boxes are children of the dialog, which frees them. They keep the order of checks, and
// writeBack relies on that to pair them by index.
QList<QCheckBox*> addCheckBoxes(QWidget* dialog, const TCheckList& checks)
{
    QList<QCheckBox*> boxes;
    for (qsizetype i = 0; i < checks.size(); ++i) {
        auto* box = new QCheckBox(checks[i].Caption, dialog);
        box->setObjectName(QStringLiteral("Check%1").arg(i));
        box->setChecked(*checks[i].Value);
        boxes << box;
    }
    return boxes;
}

void writeBack(const QList<QCheckBox*>& boxes, const TCheckList& checks)
{
    for (qsizetype i = 0; i < checks.size(); ++i)
        *checks[i].Value = boxes[i]->isChecked();
}

} // namespace

namespace {

std::function<void()>& beforeDialogHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void SetBeforeDialogHook(std::function<void()> hook)
{
    beforeDialogHook() = std::move(hook);
}

namespace {

// A counter rather than a flag, so that when TAskNobody objects nest, the end of an inner one does
// not allow dialogs again while an outer one lives.
int g_askNobody = 0;

// What a dialog answers when nobody may be asked: the choice that starts nothing.
int NoActionResult(const QDialog& dialog)
{
    if (const auto* message = qobject_cast<const TzqMessageDialog*>(&dialog)) {
        const QList<int> buttons = message->Buttons();
        // The order decides when several ids are present: Yes/No/Cancel gives IDCANCEL, Yes/No
        // gives IDNO and Abort/Retry/Ignore gives IDABORT. Each set from buttonsOf contains at
        // least one of the four.
        for (int id : {IDCANCEL, IDNO, IDABORT, IDOK})
            if (buttons.contains(id))
                return id;
    }
    return QDialog::Rejected;
}

} // namespace

TAskNobody::TAskNobody()
{
    ++g_askNobody;
}

TAskNobody::~TAskNobody()
{
    --g_askNobody;
}

void CancelModalDialogs()
{
    while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        const QPointer<QDialog> dialog(modal);
        // done() is called directly because TzqMessageDialog::reject() does nothing when the box
        // has no close result. The QPointer notices if ending the dialog also deletes it.
        dialog->done(NoActionResult(*dialog));
        if (dialog && dialog->isVisible())
            break; // one that stays up would be met again and again
    }
}

int ExecDialog(QDialog* dialog)
{
    // This test comes before the hook, so a suppressed dialog neither runs the hook nor reaches
    // the runner.
    if (g_askNobody > 0)
        return NoActionResult(*dialog);
    if (beforeDialogHook())
        beforeDialogHook()();
    // The runner is copied before the call, so that a SetDialogRunner made while the dialog is up
    // does not destroy the function being executed.
    const TDialogRunner runner = dialogRunner();
    return runner ? runner(dialog) : dialog->exec();
}

namespace {

QString RunFileDialog(QFileDialog& dialog)
{
    dialog.setSizeGripEnabled(true);
    if (ExecDialog(&dialog) != QDialog::Accepted)
        return QString();
    // value(0) gives an empty string for an empty selection, the same answer as a cancelled
    // dialog.
    return dialog.selectedFiles().value(0);
}

} // namespace

QString SelectFolderDialog(QWidget* parent, const QString& caption, const QString& start)
{
    TzqFileDialog dialog(parent, caption, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return RunFileDialog(dialog);
}

QString OpenFileDialog(QWidget* parent, const QString& caption, const QString& start, const QString& filter)
{
    const QFileInfo info(start);
    // The start path is split between the directory and the preselected name: "/a/b.sql" opens
    // "/a" with "b.sql" chosen. An empty start passes an empty directory and preselects nothing.
    TzqFileDialog dialog(parent, caption, start.isEmpty() ? QString() : info.absolutePath(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!start.isEmpty())
        dialog.selectFile(info.fileName());
    return RunFileDialog(dialog);
}

QString SaveFileDialog(QWidget* parent, const QString& caption, const QString& start, const QString& filter)
{
    const QFileInfo info(start);
    TzqFileDialog dialog(parent, caption, start.isEmpty() ? QString() : info.absolutePath(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!start.isEmpty())
        dialog.selectFile(info.fileName());
    return RunFileDialog(dialog);
}

bool SaveUserTextFile(const QString& fileName, const QString& text, TzqTextFormat& format)
{
    if (!TextFitsFormat(text, format)) {
        // Any answer but Yes counts as a refusal, including the IDNO that a live TAskNobody gives.
        // The function then returns before format is changed or the file is written.
        if (MsgBox(TextFileWidenQuestion(fileName), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
            MsgBox(QStringLiteral("没有输出到文件。"), MB_ICONINFORMATION);
            return false;
        }
        format.Kind = zq::TextEncoding::Utf8;
        format.Mark = true;
    }
    // UTF-8 goes without a mark, as Oracle's tools want their scripts, while the reader takes the
    // bytes for UTF-8 without one.
    if (format.Kind == zq::TextEncoding::Utf8 && !format.Mark
        && DecodeTextFile(EncodeTextFile(text, format), GetTextEncoding()).Format.Kind != zq::TextEncoding::Utf8)
        format.Mark = true;
    WriteTextFile(fileName, text, format);
    return true;
}

TDialogRunner SetDialogRunner(TDialogRunner runner)
{
    // After the swap the parameter holds the previous runner, which lets a caller put it back
    // later.
    std::swap(dialogRunner(), runner);
    return runner;
}

int CaptionWidth(const QWidget* dialog)
{
    // The title is measured in bold, so a caption drawn in bold also fits. With a text height of
    // 16 the allowance added to it is 6 * 16 + 16 = 112 pixels.
    QFont font = dialog->font();
    font.setBold(true);
    // The title bar's icon and its three buttons take about six text lines' height.
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(dialog->windowTitle()) + 6 * metrics.height() + 16;
}

QSize AvgCharWidth(const QFontMetrics& metrics)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // 52 is the number of letters in the string. The integer division drops the fraction, so a
    // total of 380 pixels gives a width of 7.
    return QSize(metrics.horizontalAdvance(letters) / 52, metrics.height());
}

int MsgBox(const QString& text, int flags)
{
    flags &= 0xFFFF;
    // Pending events are handled first, so the active window that becomes the parent is looked up
    // after they have taken effect.
    QCoreApplication::processEvents();
    // Without icon bits the box has no icon at all. MsgDlgChecks calls typeOf directly and shows
    // the information icon in that case.
    const TMsgDlgType type = (flags & 0xF0) ? typeOf(flags) : mtCustom;
    // Without a Cancel button Esc does nothing: the user has to choose. The window the box stands
    // over may be freed while it is up (one of its own, deleted on close), taking the box along.
    const QPointer<TzqMessageDialog> dialog = new TzqMessageDialog(text, flags, {}, type, 0, QApplication::activeWindow());
    const int result = ExecDialog(dialog);
    // If the parent has already freed the box, the pointer is null and the delete does nothing.
    // The ordinary modal loop then returns QDialog::Rejected, 0, which is no button id.
    delete dialog.data();
    return result;
}

void RefuseInput(QWidget* control, const QString& message, int flags)
{
    // Climbs from the control to the window. A tab widget keeps its pages in an inner stacked
    // widget, so when the parent is such a stack, w is the page to bring forward. The climb goes
    // on after a match, which covers nested tab widgets.
    for (QWidget* w = control; w && w->parentWidget(); w = w->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
    MsgBox(message, flags);
    // The focus is set after the message has closed and before Abort(), which does not return.
    control->setFocus();
    Abort();
}

int MsgBoxFmt(const QString& fmt, const QVariantList& args, int flags)
{
    // The text is expanded before the box is created, so a bad format raises its error without
    // showing anything.
    return MsgBox(formatText(fmt, args), flags);
}

int MsgDlgChecks(const QString& text, int flags, const TCheckList& checks)
{
    flags &= 0xFFFF;
    QCoreApplication::processEvents();
    const QPointer<TzqMessageDialog> dialog =
        new TzqMessageDialog(text, flags, checks, typeOf(flags), IDCLOSE, QApplication::activeWindow());
    const int result = ExecDialog(dialog);
    // A box destroyed while it was up has no states left to read, so the callers' variables keep
    // their values.
    if (!dialog)
        return IDCLOSE;
    writeBack(dialog->CheckBoxes(), checks);
    delete dialog.data();
    // Button ids run from 1 to 7. Any other result, such as 0 from a replaced runner, becomes
    // IDCLOSE.
    return result >= IDOK && result <= IDNO ? result : IDCLOSE;
}

bool InputBoxChecks(const QString& caption, const QString& prompt, QString& value, const TCheckList& checks,
                    bool numeric)
{
    TzqInputDialog dialog(caption, prompt, value, checks, numeric, QApplication::activeWindow());
    if (ExecDialog(&dialog) != QDialog::Accepted)
        return false;
    value = dialog.Edit()->text();
    writeBack(dialog.CheckBoxes(), checks);
    return true;
}

int ChooseDialog(const QString& caption, const QString& prompt, int defaultIndex, const QStringList& items)
{
    TzqInputDialog dialog(caption, prompt, defaultIndex, items, QApplication::activeWindow());
    if (ExecDialog(&dialog) != QDialog::Accepted)
        return -1;
    // This is also -1 when the user presses OK with no item selected, so a caller cannot tell that
    // from a cancel.
    return dialog.Combo()->currentIndex();
}

// TzqMessageDialog

TzqMessageDialog::TzqMessageDialog(const QString& text, int flags, const TCheckList& checks, TMsgDlgType type,
                                   int closeResult, QWidget* parent)
    : QDialog(parent), FFlags(flags), FType(type)
{
    setWindowTitle(kAppTitle);
    const QList<int> ids = buttonsOf(flags);
    // Cancel wins if there is such a button, then a sole OK, then the caller's value. A Yes/No box
    // thus gets 0 from MsgBox and ignores Esc, but IDCLOSE from MsgDlgChecks.
    FCloseResult = ids.contains(IDCANCEL) ? IDCANCEL : ids == QList<int>{IDOK} ? IDOK : closeResult;

    auto* top = new QHBoxLayout;
    if (type != mtCustom) {
        auto* icon = new QLabel(this);
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(iconOf(type), nullptr, this).pixmap(size, size));
        icon->setAlignment(Qt::AlignTop);
        top->addWidget(icon);
    }
    FMessage = new QLabel(text, this);
    FMessage->setObjectName(QStringLiteral("Message"));
    FMessage->setTextFormat(Qt::PlainText);
    FMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FMessage->setWordWrap(true);
    // The label is as wide as its longest line plus 4 pixels, up to 600; longer lines wrap.
    // Without this minimum a word-wrapped label could break short lines too.
    int width = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        width = std::max(width, FMessage->fontMetrics().horizontalAdvance(line));
    FMessage->setMinimumWidth(std::min(width + 4, 600));
    top->addWidget(FMessage, 1);

    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    FChecks = addCheckBoxes(this, checks);
    for (QCheckBox* box : FChecks)
        column->addWidget(box);

    auto* row = new QHBoxLayout;
    row->addStretch();
    for (int id : ids) {
        auto* button = new QPushButton(buttonCaption(id), this);
        // Qt makes a focused auto-default button the default one. Turning this off keeps the
        // default on the button chosen by the flags while the focus moves.
        button->setAutoDefault(false);
        // Uses done() with the id instead of accept() or reject(), so a button ends the dialog
        // whatever FCloseResult is.
        connect(button, &QPushButton::clicked, this, [this, id] { done(id); });
        row->addWidget(button);
        FButtons << button;
    }
    row->addStretch();
    column->addLayout(row);
    // Wide enough for the caption besides the title bar's icon and buttons.
    column->addItem(new QSpacerItem(CaptionWidth(this), 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    // The dialog follows the layout's size hint and cannot be resized by the user.
    column->setSizeConstraint(QLayout::SetFixedSize);

    // The chosen default button takes the focus first; the buttons before it come last.
    const int chosen = (flags & MB_DEFBUTTON4) >> 8;
    const int defaultIndex = chosen < FButtons.size() ? chosen : 0;
    QPushButton* def = FButtons[defaultIndex];
    def->setDefault(true);
    def->setFocus();
    QWidget* previous = def;
    for (qsizetype i = 1; i < FButtons.size(); ++i) {
        // The modulo wraps round the row: with three buttons and the second as default, the tab
        // order is 1, 2, 0.
        QWidget* next = FButtons[(defaultIndex + i) % FButtons.size()];
        setTabOrder(previous, next);
        previous = next;
    }
    centreOnScreen(this);
}

QString TzqMessageDialog::Text() const
{
    return FMessage->text();
}

QList<int> TzqMessageDialog::Buttons() const
{
    return buttonsOf(FFlags);
}

int TzqMessageDialog::DefaultButton() const
{
    // FButtons was filled in the order buttonsOf gives for the same flags, so an index in one list
    // is valid in the other. Button() depends on this as well.
    for (qsizetype i = 0; i < FButtons.size(); ++i)
        if (FButtons[i]->isDefault())
            return Buttons()[i];
    return 0;
}

QPushButton* TzqMessageDialog::Button(int id) const
{
    const qsizetype i = Buttons().indexOf(id);
    return i < 0 ? nullptr : FButtons[i];
}

// Qt sends both Esc and the window's close button here. With a close result of 0 the dialog simply
// stays open.
void TzqMessageDialog::reject()
{
    if (FCloseResult)
        done(FCloseResult);
}

void TzqMessageDialog::keyPressEvent(QKeyEvent* e)
{
    // A button's letter alone presses it, as in the desktop's own questions (with Alt it is the
    // button's mnemonic).
    if (!(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)))
        for (QPushButton* button : std::as_const(FButtons)) {
            // The mnemonic of "是(&Y)" is Alt+Y, and key() drops the Alt, leaving the plain letter
            // to compare. The captions of OK and Cancel have no ampersand, so their sequence is
            // empty and they are skipped.
            const QKeySequence letter = QKeySequence::mnemonic(button->text());
            if (!letter.isEmpty() && letter[0].key() == e->key()) {
                button->click();
                return;
            }
        }
    QDialog::keyPressEvent(e);
}

// TzqInputDialog

TzqInputDialog::TzqInputDialog(const QString& caption, const QString& prompt, const QString& value,
                               const TCheckList& checks, bool numeric, QWidget* parent)
    : QDialog(parent)
{
    FEdit = numeric ? new TzqNumEdit(this) : new QLineEdit(this);
    // Set before the text, since setText cuts a longer value to the limit. Nine digits reach at
    // most 999999999, which fits a 32-bit int.
    FEdit->setMaxLength(numeric ? 9 : 255);
    FEdit->setText(value);
    FEdit->selectAll();
    Layout(caption, prompt, FEdit, checks);
}

TzqInputDialog::TzqInputDialog(const QString& caption, const QString& prompt, int defaultIndex,
                               const QStringList& items, QWidget* parent)
    : QDialog(parent)
{
    FCombo = new QComboBox(this);
    FCombo->setMaxVisibleItems(20);
    FCombo->addItems(items);
    // Adding items to an empty combo box selects the first one, so the index is set afterwards, to
    // -1 when the default is out of range.
    FCombo->setCurrentIndex(defaultIndex >= 0 && defaultIndex < items.size() ? defaultIndex : -1);
    Layout(caption, prompt, FCombo, {});
}

QString TzqInputDialog::Prompt() const
{
    return FPrompt->text();
}

// Sizes in dialog units: n horizontal units are n/4 of the average letter width, n vertical
// units n/8 of the text height.
void TzqInputDialog::Layout(const QString& caption, const QString& prompt, QWidget* field, const TCheckList& checks)
{
    setWindowTitle(caption);
    const QSize unit = AvgCharWidth(fontMetrics());
    auto X = [&](int n) { return mulDiv(n, unit.width(), 4); };
    auto Y = [&](int n) { return mulDiv(n, unit.height(), 8); };
    const int left = X(8);

    FPrompt = new QLabel(prompt, this);
    FPrompt->setTextFormat(Qt::PlainText);
    QSize promptSize = FPrompt->sizeHint();
    // A prompt wider than 164 units is wrapped at that width and takes the height it then needs.
    // With an average letter width of 7 the limit is (164 * 7 + 2) / 4 = 287 pixels.
    if (promptSize.width() > X(164)) {
        FPrompt->setWordWrap(true);
        promptSize = QSize(X(164), FPrompt->heightForWidth(X(164)));
    }
    FPrompt->setGeometry(left, Y(8), promptSize.width(), promptSize.height());

    field->setGeometry(left, Y(8) + promptSize.height() + 5, X(164), 20);
    field->setFocus();
    // From here y is the top of the next row. With a text height of 16 and a prompt 16 pixels
    // high, the field starts at 16 + 16 + 5 = 37 and y becomes 59.
    int y = field->y() + field->height() + 2;
    FChecks = addCheckBoxes(this, checks);
    for (QCheckBox* box : FChecks) {
        box->setGeometry(left, y, X(180) - left, box->sizeHint().height());
        y += box->height();
    }
    if (!FChecks.isEmpty())
        y -= 9;

    FOk = new QPushButton(QStringLiteral("OK"), this);
    FOk->setDefault(true);
    // The buttons cover units 38 to 88 and 92 to 142 of the dialog's 180, leaving 38 on either
    // side.
    FOk->setGeometry(X(38), y + 14, X(50), Y(14));
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    FCancel = new QPushButton(QStringLiteral("取消"), this);
    FCancel->setAutoDefault(false);
    FCancel->setGeometry(X(92), y + 14, X(50), Y(14));
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Continuing the example without check boxes, the buttons start at 59 + 14 = 73 and are 28
    // high, so the dialog is 73 + 28 + 13 = 114 pixels high. The fixed size also holds against the
    // adjustSize in centreOnScreen.
    setFixedSize(X(180), y + 14 + Y(14) + 13);
    centreOnScreen(this);
}

#include "moc_zqdialogs.cpp"
