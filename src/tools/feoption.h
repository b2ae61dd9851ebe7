#pragma once
// The editor options dialog: the code editors' shared settings (the main window's prpEditor) and
// the reserved-word list, edited on a disabled sample editor that shows every change at once. OK
// gives the settings to the code editors created afterwards; Cancel drops them. The colour
// element editor (a 16-colour grid and the "no colour" panel) is TEditorColorManager.

#include "core/zqeditopt.h"

#include <QDialog>
#include <QFrame>
#include <QList>
#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
struct TEditorProp;
class TzqCheckBox;
class TzqMemo;
class TzqNumEdit;
class TzqRadioGroup;

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4 };

// A colour element of the colouring: foreground, background, font style (TFontStyle bits).
struct TFountainColor {
    TColor Color = clNone;
    TColor BkColor = clNone;
    int Style = 0;
};

// A mark of the editor (line ends, blanks, ...): shown in its colour unless that is clNone.
struct TEditorMark {
    TColor Color = clNone;
    bool Visible = false;
};

// The grid of the 16 palette colours, 4 by 4. A left click moves the foreground mark "FG" to the
// cell, a right click the background mark "BG" (each while enabled); MouseUp follows. From the
// keyboard the arrows move the cursor, Space acts as a left click and Shift+Space or the menu key
// as a right click. An index outside 0 to 15 shows no mark.
class TColorGrid : public QWidget {
    Q_OBJECT
public:
    explicit TColorGrid(const QList<TColor>& colors, QWidget* parent = nullptr);

    int ForegroundIndex() const { return FForeground; }
    void SetForegroundIndex(int index);
    int BackgroundIndex() const { return FBackground; }
    void SetBackgroundIndex(int index);
    bool ForegroundEnabled() const { return FForegroundEnabled; }
    void SetForegroundEnabled(bool on);
    bool BackgroundEnabled() const { return FBackgroundEnabled; }
    void SetBackgroundEnabled(bool on);
    QRect CellRect(int index) const;

    QSize sizeHint() const override;

signals:
    void MouseUp(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    int CellAt(const QPoint& p) const;
    void Click(int cell, Qt::MouseButton button);

    QList<TColor> FColors;
    int FForeground = 16;
    int FBackground = 16;
    bool FForegroundEnabled = true;
    bool FBackgroundEnabled = true;
    int FCursor = 0;
    Qt::MouseButton FPressed = Qt::NoButton;
};

// The "无指定" panel: a click means no colour. Its labels "FG" and "BG" leave the clicks to it; from
// the keyboard Space acts as a left click and Shift+Space or the menu key as a right click.
class TNoneColorPanel : public QFrame {
    Q_OBJECT
public:
    explicit TNoneColorPanel(QWidget* parent = nullptr);
    QLabel* FGLabel() const { return FFG; }
    QLabel* BGLabel() const { return FBG; }

signals:
    void MouseUp(Qt::MouseButton button);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLabel* FFG;
    QLabel* FBG;
};

enum TColorEditState { csFountainColor, csEditorMark };

// Edits one colour element or one mark through a colour grid and a "no colour" panel: a colour
// element takes its foreground from left clicks and its background from right clicks; a mark
// takes its colour from left clicks only. OnChange follows every colour it writes. The style check
// boxes may be absent; the elements are the caller's.
class TEditorColorManager : public QObject {
    Q_OBJECT
public:
    TEditorColorManager(TColorGrid* ColorGrid, QWidget* clNonePanel, QLabel* BGLabel, QLabel* FGLabel,
                        QAbstractButton* BoldCheckBox, QAbstractButton* UnderlineCheckBox,
                        QAbstractButton* ItalicCheckBox);

    // The 16 palette colours in the grid's order, then clNone at index 16.
    static const QList<TColor>& ColorList();

    TColorEditState State() const { return FState; }
    TFountainColor* FountainColor() const { return FFountainColor; }
    void SetFountainColor(TFountainColor* value);
    TEditorMark* EditorMark() const { return FEditorMark; }
    void SetEditorMark(TEditorMark* value);
    std::function<void()> OnChange;

    void ColorGridMouseUp(Qt::MouseButton button);
    void NoneColorMouseUp(Qt::MouseButton button);
    void StyleCheckClick(QAbstractButton* sender);

private:
    void SetState(TColorEditState value);
    void Changed();
    void EnableStyles(bool on, int style);

    TColorEditState FState = csFountainColor;
    TFountainColor* FFountainColor = nullptr;
    TEditorMark* FEditorMark = nullptr;
    TColorGrid* FColorGrid;
    QWidget* FclNonePanel;
    QLabel* FBGLabel;
    QLabel* FFGLabel;
    QAbstractButton* FBoldCheckBox;
    QAbstractButton* FUnderlineCheckBox;
    QAbstractButton* FItalicCheckBox;
};

class TfrmEditorOption : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorOption(QWidget* parent = nullptr);
    ~TfrmEditorOption() override;

    // Runs the dialog on EditorProp; true when it closed with OK. None gives false at once.
    static bool ShowWindow(TEditorProp* EditorProp);
    bool EditEditorProp(TEditorProp* Prop);

    void btnOkClick();
    void btnInitReservewordClick();

    // The colour elements of lstColors, by item index: a colour element or a mark.
    TFountainColor* ColorElement(int index);
    TEditorMark* MarkElement(int index);

    QTabWidget* pagEditor = nullptr;
    QWidget* tabGeneral = nullptr;
    QWidget* tabColor = nullptr;
    QWidget* tabReserve = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

    // 常规
    TzqCheckBox* chkFreeCaret = nullptr;
    TzqCheckBox* chkAutoIndent = nullptr;
    TzqCheckBox* chkBackSpaceUnIndent = nullptr;
    TzqCheckBox* chkInTab = nullptr;
    TzqCheckBox* chkNextLine = nullptr;
    TzqCheckBox* chkTabIndent = nullptr;
    TzqCheckBox* chkSoftTab = nullptr;
    QSpinBox* spnTabSize = nullptr;
    TzqCheckBox* chkSelMove = nullptr;

    // 颜色/字体
    QListWidget* lstColors = nullptr;
    TColorGrid* grdColors = nullptr;
    TNoneColorPanel* pnlColors = nullptr;
    QLabel* lblFG = nullptr;
    QLabel* lblBG = nullptr;
    TzqMemo* txtSample = nullptr;
    TzqCheckBox* chkLeftBarVisible = nullptr;
    TzqCheckBox* chkRulerVisible = nullptr;
    TzqRadioGroup* rdoRulerRange = nullptr;
    QListWidget* lstFontName = nullptr;
    QListWidget* lstFontSize = nullptr;
    TzqNumEdit* txtFontSize = nullptr;

    // 保留字
    QPushButton* btnInitReserveword = nullptr;
    QPlainTextEdit* txtReserve = nullptr;

    std::unique_ptr<TEditorColorManager> FViewColorManager;

private:
    void CreateGeneralPage();
    void CreateColorPage();
    void CreateReservePage();
    void FormShow();
    void FillFontList();
    void lstColorsClick();
    void DoColorChange();
    // The sample's settings changed by change, shown at once.
    void ChangeSample(const std::function<void(TEditorProp&)>& change);

    TEditorProp* FEditorProp = nullptr;
    TFountainColor FFontFountain;     // the basic colours: font colour and background
    TFountainColor FFountains[4];     // comment, string, reserved word, found text
    TEditorMark FMarks[5];            // EOF, line end, blank, full-width blank, underline
};
