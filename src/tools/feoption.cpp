/*
 * Runs a settings dialog whose working copy lives in the sample editor: a changed control goes
 * through ChangeSample into the sample's TEditorProp, and btnOkClick copies that to the caller's
 * object. Colours take a longer path: a click in the grid or the panel reaches
 * TEditorColorManager, which writes the selected element and calls OnChange, and DoColorChange
 * then moves the elements into the sample. EditEditorProp must load the sample before it fills the
 * controls, since their signals write to it. FormShow must build the colour elements and the
 * manager before a list row is selected. The reserved words stay in their text box until OK.
 */
#include "tools/feoption.h"

#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqsub.h"
#include "sqltext/zqreserved.h"
#include "tools/foption.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace optctl;

namespace {

constexpr int kCellSize = 22;
// The colour list has one entry more, clNone at index 16, so an index equal to this constant
// stands for no colour and matches no cell.
constexpr int kPaletteSize = 16;

// Space is a left click, Shift+Space and the menu key a right click; anything else is no click.
Qt::MouseButton ClickOfKey(const QKeyEvent* e)
{
    // Shift+Space must be tested before plain Space, because the next test does not look at Shift.
    if (e->key() == Qt::Key_Menu || (e->key() == Qt::Key_Space && (e->modifiers() & Qt::ShiftModifier)))
        return Qt::RightButton;
    // Space with Ctrl or Alt is no click, so the callers hand it on to their base class.
    if (e->key() == Qt::Key_Space && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return Qt::LeftButton;
    return Qt::NoButton;
}

} // namespace

// ---- TColorGrid ----

TColorGrid::TColorGrid(const QList<TColor>& colors, QWidget* parent) : QWidget(parent), FColors(colors)
{
    // A plain QWidget takes no focus by default, and without focus keyPressEvent would never run.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TColorGrid::sizeHint() const
{
    // Four cells of 22 pixels and a margin of one pixel on each side give 90 by 90.
    return QSize(4 * kCellSize + 2, 4 * kCellSize + 2);
}

QRect TColorGrid::CellRect(int index) const
{
    // Cells run row by row. Index 6 is column 2, row 1, so its corner is at x = 1 + 44 = 45 and y
    // = 1 + 22 = 23.
    return QRect(1 + (index % 4) * kCellSize, 1 + (index / 4) * kCellSize, kCellSize, kCellSize);
}

int TColorGrid::CellAt(const QPoint& p) const
{
    // The cells touch without overlapping, so at most one contains the point. A point on the outer
    // margin lies in none and gives -1.
    for (int i = 0; i < kPaletteSize; ++i)
        if (CellRect(i).contains(p))
            return i;
    return -1;
}

void TColorGrid::SetForegroundIndex(int index)
{
    // The index is stored unchecked; values such as 16 or -1 match no cell when painting. No
    // MouseUp is emitted, so the colour manager can place the marks without a write coming back to
    // it.
    FForeground = index;
    update();
}

void TColorGrid::SetBackgroundIndex(int index)
{
    FBackground = index;
    update();
}

void TColorGrid::SetForegroundEnabled(bool on)
{
    // The index survives while the mark is disabled: it is neither drawn nor moved by clicks, and
    // reappears where it was when enabled again.
    FForegroundEnabled = on;
    update();
}

void TColorGrid::SetBackgroundEnabled(bool on)
{
    FBackgroundEnabled = on;
    update();
}

void TColorGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int i = 0; i < kPaletteSize; ++i) {
        // One pixel less on each side leaves a visible gap between neighbouring cells.
        const QRect r = CellRect(i).adjusted(1, 1, -1, -1);
        // A list shorter than the palette falls back to clNone for the cells it does not cover.
        const QColor colour = ColorToQColor(FColors.value(i, clNone));
        p.fillRect(r, isEnabled() ? colour : colour.lighter(130));
        const bool fg = FForegroundEnabled && i == FForeground;
        const bool bg = FBackgroundEnabled && i == FBackground;
        if (fg || bg) {
            // The letters contrast with the cell. Yellow (255, 255, 0) has a grey value of 215 and
            // gets black letters, navy (0, 0, 128) has 20 and gets white ones.
            p.setPen(qGray(colour.rgb()) < 128 ? Qt::white : Qt::black);
            // Both marks can sit on one cell, which then shows the combined "FB".
            p.drawText(r, Qt::AlignCenter, fg && bg ? QStringLiteral("FB") : fg ? QStringLiteral("FG") : QStringLiteral("BG"));
        }
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawRect(CellRect(FCursor).adjusted(1, 1, -1, -1));
    }
}

// Moves the mark but emits nothing. The callers emit MouseUp after it, so a listener already reads
// the new index from the grid.
void TColorGrid::Click(int cell, Qt::MouseButton button)
{
    // The keyboard cursor follows the mouse, even when the mark of that button is disabled.
    FCursor = cell;
    if (button == Qt::LeftButton && FForegroundEnabled)
        FForeground = cell;
    else if (button == Qt::RightButton && FBackgroundEnabled)
        FBackground = cell;
    update();
}

void TColorGrid::mousePressEvent(QMouseEvent* e)
{
    // Forgetting the last press first means that a press on the margin or with another button
    // leaves nothing for the release to report.
    FPressed = Qt::NoButton;
    const int cell = CellAt(e->position().toPoint());
    if (cell < 0 || (e->button() != Qt::LeftButton && e->button() != Qt::RightButton))
        return;
    FPressed = e->button();
    Click(cell, e->button());
}

void TColorGrid::mouseReleaseEvent(QMouseEvent* e)
{
    // Only a click that pressed a cell chose a colour.
    if (e->button() == FPressed) {
        // The release need not be over the pressed cell, or over the grid at all: the cell was
        // fixed at the press.
        FPressed = Qt::NoButton;
        emit MouseUp(e->button());
    }
}

void TColorGrid::keyPressEvent(QKeyEvent* e)
{
    int cursor = FCursor;
    switch (e->key()) {
    // Adding 16 before the remainder keeps the value from going negative, so the cursor wraps:
    // left from 0 gives 15, up from 2 gives 14, down from 14 gives 2.
    case Qt::Key_Left: cursor = (cursor + kPaletteSize - 1) % kPaletteSize; break;
    case Qt::Key_Right: cursor = (cursor + 1) % kPaletteSize; break;
    case Qt::Key_Up: cursor = (cursor + kPaletteSize - 4) % kPaletteSize; break;
    case Qt::Key_Down: cursor = (cursor + 4) % kPaletteSize; break;
    default: {
        const Qt::MouseButton button = ClickOfKey(e);
        if (button == Qt::NoButton) {
            // Unused keys go to the base class, which ignores them, so the dialog still gets Enter
            // and Escape.
            QWidget::keyPressEvent(e);
            return;
        }
        // A key has no separate release step here: the mark moves and MouseUp follows at once, in
        // the same order as with the mouse.
        Click(FCursor, button);
        emit MouseUp(button);
        return;
    }
    }
    // An arrow moves just the cursor; the chosen colours stay until Space or the menu key is
    // pressed.
    FCursor = cursor;
    update();
}

// ---- TNoneColorPanel ----

TNoneColorPanel::TNoneColorPanel(QWidget* parent) : QFrame(parent), FFG(new QLabel(QStringLiteral("FG"))), FBG(new QLabel(QStringLiteral("BG")))
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    // Without this a child widget does not paint its Window colour, and the silver set below would
    // not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorToQColor(clSilver));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    auto* caption = new QLabel(QStringLiteral("无指定"));
    // Installing the layout on the panel makes the panel the parent and owner of the labels, which
    // were created without one.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(FFG);
    layout->addStretch();
    layout->addWidget(caption);
    layout->addStretch();
    layout->addWidget(FBG);
    for (QLabel* label : {FFG, FBG, caption}) {
        // Clicks on the labels are the panel's.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // "FG" and "BG" are shown and hidden all the time; keeping their space when hidden stops
        // the caption from shifting.
        QSizePolicy policy = label->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        label->setSizePolicy(policy);
    }
}

void TNoneColorPanel::mouseReleaseEvent(QMouseEvent* e)
{
    // Letting go of the button outside the panel cancels the click.
    if (rect().contains(e->position().toPoint()))
        emit MouseUp(e->button());
}

void TNoneColorPanel::keyPressEvent(QKeyEvent* e)
{
    const Qt::MouseButton button = ClickOfKey(e);
    if (button == Qt::NoButton) {
        QFrame::keyPressEvent(e);
        return;
    }
    emit MouseUp(button);
}

// ---- TEditorColorManager ----

TEditorColorManager::TEditorColorManager(TColorGrid* ColorGrid, QWidget* clNonePanel, QLabel* BGLabel, QLabel* FGLabel,
                                         QAbstractButton* BoldCheckBox, QAbstractButton* UnderlineCheckBox,
                                         QAbstractButton* ItalicCheckBox)
    : FColorGrid(ColorGrid), FclNonePanel(clNonePanel), FBGLabel(BGLabel), FFGLabel(FGLabel),
      FBoldCheckBox(BoldCheckBox), FUnderlineCheckBox(UnderlineCheckBox), FItalicCheckBox(ItalicCheckBox)
{
    // The manager is the context object of these connections, so they end with it. A manager that
    // replaces another on the same grid therefore does not leave two of them answering one click.
    connect(FColorGrid, &TColorGrid::MouseUp, this, [this](Qt::MouseButton b) { ColorGridMouseUp(b); });
    // Another kind of widget may stand in for the panel; its clicks are then not connected here,
    // and its owner has to call NoneColorMouseUp.
    if (auto* panel = qobject_cast<TNoneColorPanel*>(FclNonePanel))
        connect(panel, &TNoneColorPanel::MouseUp, this, [this](Qt::MouseButton b) { NoneColorMouseUp(b); });
    for (QAbstractButton* box : {FBoldCheckBox, FUnderlineCheckBox, FItalicCheckBox})
        if (box)
            connect(box, &QAbstractButton::clicked, this, [this, box] { StyleCheckClick(box); });
}

// The position is what links a colour to its cell: indexOf turns a stored colour into a grid index
// and value turns it back. Reordering the entries moves the cells with them, but clNone has to
// stay at 16. The lowest byte is red, so 0x0000FF is red and 0xFF0000 blue.
const QList<TColor>& TEditorColorManager::ColorList()
{
    // The 16 named colours in the order the palette lists them, silver before gray, then none.
    static const QList<TColor> list = {
        0x000000, // black
        0x000080, // maroon
        0x008000, // green
        0x008080, // olive
        0x800000, // navy
        0x800080, // purple
        0x808000, // teal
        0xC0C0C0, // silver
        0x808080, // gray
        0x0000FF, // red
        0x00FF00, // lime
        0x00FFFF, // yellow
        0xFF0000, // blue
        0xFF00FF, // fuchsia
        0xFFFF00, // aqua
        0xFFFFFF, // white
        clNone,
    };
    return list;
}

void TEditorColorManager::Changed()
{
    // Calling an empty std::function throws, so an unset OnChange is skipped.
    if (OnChange)
        OnChange();
}

// Switching the boxes off also clears their ticks. setChecked does not emit clicked, so loading a
// style here never reaches StyleCheckClick and writes nothing back.
void TEditorColorManager::EnableStyles(bool on, int style)
{
    const std::pair<QAbstractButton*, int> boxes[] = {
        {FBoldCheckBox, fsBold}, {FUnderlineCheckBox, fsUnderline}, {FItalicCheckBox, fsItalic}};
    for (const auto& [box, bit] : boxes) {
        if (!box)
            continue;
        box->setChecked(on && (style & bit));
        box->setEnabled(on);
    }
}

void TEditorColorManager::SetState(TColorEditState value)
{
    FState = value;
    FColorGrid->SetForegroundEnabled(true);
    // A mark has a single colour, so the background mark and right clicks are off while one is
    // edited.
    FColorGrid->SetBackgroundEnabled(value == csFountainColor);
    if (value == csEditorMark) {
        FBGLabel->hide();
        EnableStyles(false, 0);
    } else {
        // Reads the style from FFountainColor, so SetFountainColor has to store its pointer before
        // it calls this.
        EnableStyles(true, FFountainColor ? FFountainColor->Style : 0);
    }
}

// Loads an element into the controls without writing to it. The pointer is kept for later clicks,
// so the element must outlive its selection; null turns all the controls off.
void TEditorColorManager::SetFountainColor(TFountainColor* value)
{
    FFountainColor = value;
    SetState(csFountainColor);
    if (!value) {
        // 16 lies outside the cells, so no mark stays behind in the disabled grid.
        FColorGrid->SetForegroundIndex(16);
        FColorGrid->SetBackgroundIndex(16);
        FColorGrid->setEnabled(false);
        FBGLabel->hide();
        FFGLabel->hide();
        FclNonePanel->setEnabled(false);
        EnableStyles(false, 0);
        return;
    }
    // The lookup gives 0 to 15 for a palette colour, 16 for clNone and -1 for a colour outside the
    // palette. 0x0000FF gives 9, so its mark appears in row 2, column 1.
    const int bg = int(ColorList().indexOf(value->BkColor));
    const int fg = int(ColorList().indexOf(value->Color));
    FColorGrid->setEnabled(true);
    FColorGrid->SetBackgroundIndex(bg);
    FColorGrid->SetForegroundIndex(fg);
    FclNonePanel->setEnabled(true);
    // The panel's label stands in for the grid's mark whenever the index hits no cell. A colour
    // outside the palette shows it too, and keeps its value until a click replaces it.
    FBGLabel->setVisible(bg < 0 || bg >= kPaletteSize);
    FFGLabel->setVisible(fg < 0 || fg >= kPaletteSize);
    EnableStyles(true, value->Style);
}

void TEditorColorManager::SetEditorMark(TEditorMark* value)
{
    FEditorMark = value;
    // This also hides "BG" and disables the style boxes, so below just the foreground side needs
    // setting.
    SetState(csEditorMark);
    if (!value) {
        FColorGrid->SetForegroundIndex(16);
        FColorGrid->setEnabled(false);
        FFGLabel->hide();
        FclNonePanel->setEnabled(false);
        return;
    }
    const int fg = int(ColorList().indexOf(value->Color));
    FColorGrid->setEnabled(true);
    FclNonePanel->setEnabled(true);
    FColorGrid->SetForegroundIndex(fg);
    FFGLabel->setVisible(fg < 0 || fg >= kPaletteSize);
}

void TEditorColorManager::ColorGridMouseUp(Qt::MouseButton button)
{
    const QList<TColor>& list = ColorList();
    // The lookup checks the range: an index without a cell yields clNone instead of reading past
    // the list.
    auto colourAt = [&list](int index) { return list.value(index, clNone); };
    // The state decides which pointer counts. The other one may still hold the element selected
    // earlier, and must not be written.
    if (FState == csFountainColor && FFountainColor) {
        if (button == Qt::LeftButton) {
            // The colour now has a cell, so the panel's label gives way to the mark in the grid.
            FFGLabel->hide();
            FFountainColor->Color = colourAt(FColorGrid->ForegroundIndex());
            Changed();
        } else if (button == Qt::RightButton) {
            FBGLabel->hide();
            FFountainColor->BkColor = colourAt(FColorGrid->BackgroundIndex());
            Changed();
        }
    } else if (FState == csEditorMark && FEditorMark && button == Qt::LeftButton) {
        // Right clicks fall through without effect here, as a mark has no background.
        FFGLabel->hide();
        FEditorMark->Color = colourAt(FColorGrid->ForegroundIndex());
        Changed();
    }
}

void TEditorColorManager::NoneColorMouseUp(Qt::MouseButton button)
{
    if (FState == csFountainColor && FFountainColor) {
        if (button == Qt::LeftButton) {
            // The reverse of a grid click: the panel's label appears, index 16 takes the mark out
            // of the grid, and the element gets clNone.
            FFGLabel->show();
            FColorGrid->SetForegroundIndex(16);
            FFountainColor->Color = clNone;
            Changed();
        } else if (button == Qt::RightButton) {
            FBGLabel->show();
            FColorGrid->SetBackgroundIndex(16);
            FFountainColor->BkColor = clNone;
            Changed();
        }
    } else if (FState == csEditorMark && FEditorMark && button == Qt::LeftButton) {
        FFGLabel->show();
        FColorGrid->SetForegroundIndex(16);
        FEditorMark->Color = clNone;
        Changed();
    }
}

void TEditorColorManager::StyleCheckClick(QAbstractButton* sender)
{
    if (FState != csFountainColor || !FFountainColor || !sender)
        return;
    // An unknown sender gives 0, which leaves Style as it is in both branches. With bold (1) set,
    // ticking underline (4) gives 5; clearing bold then leaves 4.
    const int bit = sender == FBoldCheckBox ? fsBold : sender == FUnderlineCheckBox ? fsUnderline : sender == FItalicCheckBox ? fsItalic : 0;
    if (sender->isChecked())
        FFountainColor->Style |= bit;
    else
        FFountainColor->Style &= ~bit;
}

// ---- TfrmEditorOption ----

TfrmEditorOption::TfrmEditorOption(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorOption"));
    SetHelpContext(this, 50200);
    setWindowTitle(QStringLiteral("编辑器选项"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    pagEditor = Named(new QTabWidget(this), "pagEditor");
    tabGeneral = Named(new QWidget, "tabGeneral");
    tabColor = Named(new QWidget, "tabColor");
    tabReserve = Named(new QWidget, "tabReserve");
    pagEditor->addTab(tabGeneral, QStringLiteral("常规"));
    pagEditor->addTab(tabColor, QStringLiteral("颜色/字体"));
    pagEditor->addTab(tabReserve, QStringLiteral("保留字"));
    // The pages are filled after they have become tabs, since each of these methods puts its
    // layout on a page that must already exist.
    CreateGeneralPage();
    CreateColorPage();
    CreateReservePage();

    const TOptionButtons buttons = LayOutOptionDialog(this, pagEditor, [this] { btnOkClick(); });
    btnOk = buttons.Ok;
    btnCancel = buttons.Cancel;
    btnHelp = buttons.Help;
    // The dialog has a layout only after LayOutOptionDialog, so this has to follow it. The
    // constraint holds the window at the size its contents ask for.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// The colour manager is a member and goes before the child widgets, which the base class deletes,
// so its connections have ended by the time the grid is destroyed.
TfrmEditorOption::~TfrmEditorOption() = default;

void TfrmEditorOption::CreateGeneralPage()
{
    chkFreeCaret = Check("chkFreeCaret", QStringLiteral("自由光标（超过换行符位置可移动光标）"));
    chkAutoIndent = Check("chkAutoIndent", QStringLiteral("自动缩进"));
    chkBackSpaceUnIndent = Check("chkBackSpaceUnIndent", QStringLiteral("退格键取消自动缩进"));
    chkInTab = Check("chkInTab", QStringLiteral("在Tab字符上可以移动光标"));
    chkNextLine = Check("chkNextLine", QStringLiteral("把光标从行尾移动到下一行的开头"));
    chkTabIndent = Check("chkTabIndent", QStringLiteral("用Tab字符缩进"));
    chkSoftTab = Check("chkSoftTab", QStringLiteral("将Tab字符置换为空白"));
    spnTabSize = Named(new QSpinBox, "spnTabSize");
    spnTabSize->setRange(2, 8);
    // The arrows visit 2, 4, 6 and 8. A stored odd size such as 3 is within the range and is shown
    // as it is; the arrow then goes on to 5.
    spnTabSize->setSingleStep(2);
    // Arrows only: the size cannot be typed.
    spnTabSize->findChild<QLineEdit*>()->setReadOnly(true);
    chkSelMove = Check("chkSelMove", QStringLiteral("允许鼠标拖拽选中的文字块"));

    struct Flag {
        TzqCheckBox* box;
        bool TEditorProp::*field;
    };
    const Flag flags[] = {{chkFreeCaret, &TEditorProp::FreeCaret},   {chkAutoIndent, &TEditorProp::AutoIndent},
                          {chkBackSpaceUnIndent, &TEditorProp::BackSpaceUnIndent},
                          {chkInTab, &TEditorProp::InTab},           {chkNextLine, &TEditorProp::NextLine},
                          {chkTabIndent, &TEditorProp::TabIndent},   {chkSoftTab, &TEditorProp::SoftTab},
                          {chkSelMove, &TEditorProp::SelMove}};
    // The member pointer is copied into the handler because the local table is gone when the
    // signal fires. The inner function may capture by reference, as ChangeSample calls it before
    // returning.
    for (const Flag& f : flags)
        connect(f.box, &QCheckBox::toggled, this,
                [this, field = f.field](bool on) { ChangeSample([&](TEditorProp& p) { p.*field = on; }); });
    connect(spnTabSize, &QSpinBox::valueChanged, this,
            [this](int value) { ChangeSample([&](TEditorProp& p) { p.TabSpaceCount = value; }); });

    auto* grpCaret = Named(new QGroupBox(QStringLiteral("\u3000编辑时的运行状况 ")), "grpCaret");
    auto* caret = new QVBoxLayout(grpCaret);
    for (QWidget* w : std::initializer_list<QWidget*>{chkFreeCaret, chkAutoIndent, chkBackSpaceUnIndent, chkInTab,
                                                      chkNextLine, chkTabIndent, chkSoftTab})
        caret->addWidget(w);
    auto* tabRow = new QHBoxLayout;
    tabRow->addWidget(Label(QStringLiteral("Tab字符数"), spnTabSize));
    tabRow->addWidget(spnTabSize);
    tabRow->addStretch();
    caret->addLayout(tabRow);
    caret->addWidget(chkSelMove);
    auto* layout = new QVBoxLayout(tabGeneral);
    layout->addWidget(grpCaret);
    layout->addStretch();
}

void TfrmEditorOption::CreateColorPage()
{
    lstColors = Named(new QListWidget, "lstColors");
    // The order is fixed by ColorElement and MarkElement, which go by row: 0 to 3 and 9 are colour
    // elements, 4 to 8 marks. Inserting an entry means changing both.
    lstColors->addItems({QStringLiteral("基本颜色"), QStringLiteral("注释"), QStringLiteral("常量值"), QStringLiteral("保留字"),
                         QStringLiteral("EOF记号"), QStringLiteral("换行记号"), QStringLiteral("半角空格记号"),
                         QStringLiteral("全角空格记号"), QStringLiteral("下划线"), QStringLiteral("查找结果")});
    // The width comes from the widest entry, so the entries must be in the list first.
    lstColors->setFixedWidth(lstColors->sizeHintForColumn(0) + 2 * lstColors->frameWidth() + 8);
    connect(lstColors, &QListWidget::currentRowChanged, this, [this] { Guarded([this] { lstColorsClick(); }); });

    grdColors = Named(new TColorGrid(TEditorColorManager::ColorList()), "grdColors");
    grdColors->setToolTip(QStringLiteral("左键：文字颜色　右键：背景颜色"));
    pnlColors = Named(new TNoneColorPanel, "pnlColors");
    pnlColors->setFixedWidth(grdColors->sizeHint().width());
    // These labels belong to the panel; the dialog just keeps pointers to them for the manager.
    lblFG = Named(pnlColors->FGLabel(), "lblFG");
    lblBG = Named(pnlColors->BGLabel(), "lblBG");

    txtSample = Named(new TzqMemo, "txtSample");
    txtSample->setEnabled(false);
    txtSample->setFixedHeight(90);
    txtSample->setMinimumWidth(460);

    chkLeftBarVisible = Check("chkLeftBarVisible", QStringLiteral("显示行号"));
    chkRulerVisible = Check("chkRulerVisible", QStringLiteral("显示标尺"));
    rdoRulerRange = Named(new TzqRadioGroup(QStringLiteral("标尺单位"), {QStringLiteral("10"), QStringLiteral("8")}), "rdoRulerRange");
    connect(chkLeftBarVisible, &QCheckBox::toggled, this,
            [this](bool on) { ChangeSample([&](TEditorProp& p) { p.ShowRecNo = on; }); });
    connect(chkRulerVisible, &QCheckBox::toggled, this,
            [this](bool on) { ChangeSample([&](TEditorProp& p) { p.ShowRuler = on; }); });
    connect(rdoRulerRange, &TzqRadioGroup::Click, this, [this] {
        // Item 1 is "8"; everything else, including no selection, counts as 10. EditEditorProp
        // uses the reverse mapping.
        const int range = rdoRulerRange->ItemIndex() == 1 ? 8 : 10;
        ChangeSample([&](TEditorProp& p) { p.RulerGaugeRange = range; });
    });

    lstFontName = Named(new QListWidget, "lstFontName");
    lstFontSize = Named(new QListWidget, "lstFontSize");
    lstFontSize->setFixedWidth(lstFontSize->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 30);
    txtFontSize = Named(new TzqNumEdit, "txtFontSize");
    txtFontSize->setMaxLength(2);
    txtFontSize->setFixedWidth(lstFontSize->width());
    connect(lstFontName, &QListWidget::currentTextChanged, this, [this](const QString& name) {
        // The text is empty when the list has no current item; the sample then keeps its font.
        if (!name.isEmpty())
            ChangeSample([&](TEditorProp& p) { p.FontName = name; });
    });
    // The list does not touch the sample itself: it fills the size box, whose own handler makes
    // the change, so picking and typing share one path.
    connect(lstFontSize, &QListWidget::currentTextChanged, this, [this](const QString& size) {
        if (!size.isEmpty())
            txtFontSize->setText(size);
    });
    connect(txtFontSize, &QLineEdit::textChanged, this, [this](const QString& text) {
        bool ok = false;
        const int size = text.toInt(&ok);
        // Text that is no number, such as an empty box in the middle of typing, shows the sample
        // at size 10. The box keeps its text, and the check on OK looks at the box.
        ChangeSample([&](TEditorProp& p) { p.FontSize = ok ? size : 10; });
    });

    auto* colours = new QGridLayout;
    colours->addWidget(lstColors, 0, 0, 3, 1);
    colours->addWidget(grdColors, 0, 1);
    colours->addWidget(pnlColors, 1, 1);
    // The empty third row takes up spare height, so the grid and the panel stay together at the
    // top.
    colours->setRowStretch(2, 1);
    auto* bars = new QVBoxLayout;
    bars->addWidget(chkLeftBarVisible);
    bars->addWidget(chkRulerVisible);
    bars->addWidget(rdoRulerRange);
    bars->addStretch();
    colours->addLayout(bars, 0, 2, 3, 1);

    auto* fonts = new QGridLayout;
    fonts->addWidget(Label(QStringLiteral("字体"), lstFontName), 0, 0);
    fonts->addWidget(Label(QStringLiteral("大小"), txtFontSize), 0, 1);
    fonts->addWidget(lstFontName, 1, 0, 2, 1);
    fonts->addWidget(txtFontSize, 1, 1);
    fonts->addWidget(lstFontSize, 2, 1);
    fonts->setColumnStretch(0, 1);

    auto* layout = new QVBoxLayout(tabColor);
    layout->addLayout(colours);
    layout->addWidget(txtSample);
    layout->addLayout(fonts);
    // The size box was created after the size list but stands above it, so the order is set by
    // hand. Both calls need the widgets in one window, hence after the layouts are in place.
    setTabOrder(lstFontName, txtFontSize);
    setTabOrder(txtFontSize, lstFontSize);
    lstFontName->setFixedHeight(110);
    // Makes both columns end level: with a box 22 high and a spacing of 6, the list gets 110 - 28
    // = 82.
    lstFontSize->setFixedHeight(110 - txtFontSize->sizeHint().height() - fonts->verticalSpacing());
}

void TfrmEditorOption::CreateReservePage()
{
    btnInitReserveword = Named(new QPushButton(QStringLiteral("初始值")), "btnInitReserveword");
    txtReserve = Named(new QPlainTextEdit, "txtReserve");
    txtReserve->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtReserve->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on, as in every other control of the dialog.
    txtReserve->setTabChangesFocus(true);
    connect(btnInitReserveword, &QPushButton::clicked, this, [this] { Guarded([this] { btnInitReservewordClick(); }); });
    auto* layout = new QVBoxLayout(tabReserve);
    auto* top = new QHBoxLayout;
    top->addWidget(btnInitReserveword);
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(txtReserve);
}

void TfrmEditorOption::ChangeSample(const std::function<void(TEditorProp&)>& change)
{
    // Changes a copy and applies the whole set again, so a caller needs to touch just its own
    // field and the others keep their values.
    TEditorProp p = txtSample->Prop();
    change(p);
    p.AssignTo(*txtSample);
}

// Returns pointers into the dialog's own members, valid as long as the dialog. Row 9 maps to slot
// 3 because the marks take up rows 4 to 8; a mark's row or -1 gives null, which switches the
// colour controls off.
TFountainColor* TfrmEditorOption::ColorElement(int index)
{
    switch (index) {
    case 0: return &FFontFountain;
    case 1: return &FFountains[0];
    case 2: return &FFountains[1];
    case 3: return &FFountains[2];
    case 9: return &FFountains[3];
    default: return nullptr;
    }
}

TEditorMark* TfrmEditorOption::MarkElement(int index)
{
    // Row 6, for example, is FMarks[2].
    return index >= 4 && index <= 8 ? &FMarks[index - 4] : nullptr;
}

namespace {

// The colour fields of the property set behind the colour elements and the marks.
struct TColourFields {
    TColor TEditorProp::*Fore;
    TColor TEditorProp::*Back;
};
// Entry i belongs to FFountains[i]. The basic colours are not in the table, since FormShow and
// DoColorChange handle FontColor and Color by name.
const TColourFields kFountainFields[] = {{&TEditorProp::CommentColor, &TEditorProp::CommentBkColor},
                                         {&TEditorProp::StrColor, &TEditorProp::StrBkColor},
                                         {&TEditorProp::ReserveColor, &TEditorProp::ReserveBkColor},
                                         {&TEditorProp::HitColor, &TEditorProp::HitBkColor}};
// Entry i belongs to FMarks[i], which is row i + 4 of the colour list.
TColor TEditorProp::*const kMarkFields[] = {&TEditorProp::EofMarkColor, &TEditorProp::RetMarkColor,
                                            &TEditorProp::SemiSpaceMarkColor, &TEditorProp::SpaceMarkColor,
                                            &TEditorProp::UnderlineColor};

} // namespace

bool TfrmEditorOption::EditEditorProp(TEditorProp* Prop)
{
    if (!Prop)
        return false;
    // Kept for btnOkClick, the one place that writes to the caller's settings; after Cancel they
    // are unchanged.
    FEditorProp = Prop;
    Prop->AssignTo(*txtSample);
    const TEditorProp& p = txtSample->Prop();

    // Filling the controls writes back what the sample holds, except a tab size out of range.
    chkFreeCaret->setChecked(p.FreeCaret);
    chkAutoIndent->setChecked(p.AutoIndent);
    chkBackSpaceUnIndent->setChecked(p.BackSpaceUnIndent);
    chkInTab->setChecked(p.InTab);
    chkNextLine->setChecked(p.NextLine);
    chkTabIndent->setChecked(p.TabIndent);
    chkSoftTab->setChecked(p.SoftTab);
    spnTabSize->setValue(p.TabSpaceCount);
    // The box clamps without always signalling: a stored 1 becomes 2, which a new box already
    // holds, so valueChanged stays silent and the sample has to be told here.
    if (spnTabSize->value() != txtSample->Prop().TabSpaceCount)
        ChangeSample([this](TEditorProp& q) { q.TabSpaceCount = spnTabSize->value(); });
    chkSelMove->setChecked(p.SelMove);
    chkLeftBarVisible->setChecked(p.ShowRecNo);
    chkRulerVisible->setChecked(p.ShowRuler);
    rdoRulerRange->SetItemIndex(p.RulerGaugeRange == 8 ? 1 : 0);
    // One word per line. The box is not connected to the sample, so edits reach the settings on
    // OK.
    txtReserve->setPlainText(p.ReserveWordList.join(u'\n'));

    FormShow();
    pagEditor->setCurrentWidget(tabGeneral);
    return ExecDialog(this) == QDialog::Accepted;
}

void TfrmEditorOption::FormShow()
{
    // The text contains both comment forms, a string, reserved words, a tab and line ends, so that
    // changes to those colours have something to show on.
    txtSample->setText(QStringLiteral("/* 显示样品 */\nSELECT COL01, 'ABC' FROM SAMPLE01\n\tORDER BY 1; -- COL01 で排序"));

    const TEditorProp& p = txtSample->Prop();
    // The elements must be loaded before lstColorsClick hands out pointers to them, and before
    // DoColorChange can run, as it writes all of them back.
    FFontFountain = {p.FontColor, p.Color, 0};
    for (int i = 0; i < 4; ++i)
        FFountains[i] = {p.*kFountainFields[i].Fore, p.*kFountainFields[i].Back, 0};
    for (int i = 0; i < 5; ++i)
        FMarks[i] = {p.*kMarkFields[i], p.*kMarkFields[i] != clNone};

    // The style boxes are left out: the settings carry no font style to pass through.
    FViewColorManager = std::make_unique<TEditorColorManager>(grdColors, pnlColors, lblBG, lblFG, nullptr, nullptr, nullptr);
    FViewColorManager->OnChange = [this] { DoColorChange(); };

    // Copies taken before the lists are filled, because selecting an entry below makes the
    // handlers write the font and the size into the sample.
    const QString fontName = txtSample->Prop().FontName;
    const int fontSize = txtSample->Prop().FontSize;
    FillFontList();
    const QList<QListWidgetItem*> named = lstFontName->findItems(fontName, Qt::MatchExactly);
    if (!named.isEmpty())
        lstFontName->setCurrentItem(named.first());
    else if (lstFontName->count() > 0)
        lstFontName->setCurrentRow(0); // the sample takes it

    {
        // Keeps clearing and refilling the list from reaching the handler that rewrites the size
        // box.
        const QSignalBlocker blocker(lstFontSize);
        lstFontSize->clear();
        for (int size = 8; size <= 50; ++size)
            lstFontSize->addItem(QString::number(size));
    }
    const QList<QListWidgetItem*> sized = lstFontSize->findItems(QString::number(fontSize), Qt::MatchExactly);
    // The selection passes through the size box into the sample. A stored 9 selects the second
    // entry; a size not in the list selects the first, 8.
    lstFontSize->setCurrentItem(sized.isEmpty() ? lstFontSize->item(0) : sized.first());

    txtSample->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtSample->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtSample->SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, 0L);
    txtSample->SendScintilla(QsciScintillaBase::SCI_SETVSCROLLBAR, 0L);
    txtFontSize->setText(QString::number(txtSample->Prop().FontSize));

    lstColors->setCurrentRow(0);
    // The list signals just when the row changes, so the direct call makes sure the manager gets
    // the element even if row 0 was already current.
    lstColorsClick();
}

void TfrmEditorOption::FillFontList()
{
    const QSignalBlocker blocker(lstFontName);
    lstFontName->clear();
    // Names starting with "@" are the variants for vertical writing on Windows. They are left out,
    // as are proportional fonts.
    for (const QString& family : QFontDatabase::families())
        if (!family.startsWith(u'@') && QFontDatabase::isFixedPitch(family))
            lstFontName->addItem(family);
}

void TfrmEditorOption::lstColorsClick()
{
    // The list is connected in the constructor but the manager is made in FormShow, so a row
    // change before that has nothing to act on.
    if (!FViewColorManager)
        return;
    const int index = lstColors->currentRow();
    if (TEditorMark* mark = MarkElement(index))
        FViewColorManager->SetEditorMark(mark);
    else
        FViewColorManager->SetFountainColor(ColorElement(index));
}

void TfrmEditorOption::DoColorChange()
{
    // Visible depends on the colour alone and is worked out again after each change, as the
    // manager writes just Color.
    for (TEditorMark& mark : FMarks)
        mark.Visible = mark.Color != clNone;
    // Writes all ten elements, not just the edited one. The others still hold what FormShow loaded
    // or an earlier click set, so they come out unchanged.
    ChangeSample([this](TEditorProp& p) {
        p.FontColor = FFontFountain.Color;
        p.Color = FFontFountain.BkColor;
        for (int i = 0; i < 4; ++i) {
            p.*kFountainFields[i].Fore = FFountains[i].Color;
            p.*kFountainFields[i].Back = FFountains[i].BkColor;
        }
        for (int i = 0; i < 5; ++i)
            p.*kMarkFields[i] = FMarks[i].Color;
    });
}

void TfrmEditorOption::btnInitReservewordClick()
{
    // "No" is the default button, so pressing Enter by habit does not replace the edited list.
    if (MsgBox(QStringLiteral("将保留字返回到初始值吗？"), MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    QStringList words;
    AddReservedWords(words);
    SortReservedWords(words);
    // Replaces the text in the box alone; the settings follow on OK, and Cancel still drops it.
    txtReserve->setPlainText(words.join(u'\n'));
}

void TfrmEditorOption::btnOkClick()
{
    // The checks stand before the writes to the sample, the shared word list and the caller's
    // settings.
    if (txtFontSize->ValueInt() == 0)
        RefuseInput(txtFontSize, QStringLiteral("请输入大小大于1的整数。"));
    QStringList words = txtReserve->toPlainText().split(u'\n');
    for (QString& word : words) {
        // Trimming comes before the test, so blanks around a word are accepted while "ORDER BY" is
        // refused for the blank inside it.
        word = TrimBlanks(word);
        if (word.contains(u' '))
            RefuseInput(txtReserve, QStringLiteral("保留字中包含空白不能登录。(") + word + u')', MB_OK);
    }
    // Empty lines hold no word.
    words.removeIf([](const QString& word) { return word.isEmpty(); });
    txtReserve->setPlainText(words.join(u'\n'));
    ChangeSample([&](TEditorProp& p) { p.ReserveWordList = words; });
    // The words go to two places, the shared list and the caller's settings, and both must receive
    // the same cleaned list.
    ReservedWordList = words;
    *FEditorProp = txtSample->Prop();
    accept();
}

bool TfrmEditorOption::ShowWindow(TEditorProp* EditorProp)
{
    if (!EditorProp)
        return false;
    // Each call builds a new dialog on the stack, so no control state carries over from one run to
    // the next.
    TfrmEditorOption dialog(frmMain);
    return dialog.EditEditorProp(EditorProp);
}

#include "moc_feoption.cpp"
