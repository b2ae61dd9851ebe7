#pragma once
// Where a window stands, kept in its settings key: "Left", "Top", "Width", "Height" and
// "WindowState" (0 normal, 1 minimised, 2 maximised).

#include <QFlags>

class QAbstractItemView;
class QSize;
class QString;
class QWidget;
class TzqRegistry;

enum TPlacementPart {
    ppPosition = 0x1, // "Left", "Top"
    ppSize = 0x2,     // "Width", "Height"
    // "WindowState": a window closed maximised opens maximised, any other opens normal; the
    // bounds are kept of a normal window only.
    ppState = 0x4,
    // The bounds are kept of a normal window only, and no state.
    ppNormalOnly = 0x8,
    // With ppState: a window both minimised and maximised is kept as minimised.
    ppMinimizedFirst = 0x10,
};
Q_DECLARE_FLAGS(TPlacementParts, TPlacementPart)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPlacementParts)

// Places window as the open key of reg says; a value that is missing leaves that bound as it is.
// A window of its own that takes a position is kept whole on the screen (KeepOnScreen). True when
// the window opens maximised (and takes no bounds).
bool LoadPlacement(QWidget* window, const TzqRegistry& reg, TPlacementParts parts);
// Writes the parts of window's placement into the open key of reg; true when the bounds were
// written (never of a window that is not normal, with ppState or ppNormalOnly).
bool SavePlacement(const QWidget* window, TzqRegistry& reg, TPlacementParts parts);

// The same through the settings key named key: loading neither creates it nor moves a window
// when it is missing.
void LoadPlacement(QWidget* window, const QString& key, TPlacementParts parts);
void SavePlacement(const QWidget* window, const QString& key, TPlacementParts parts);

// Keeps a window of its own whole inside the available area of the screen that holds its middle,
// or of the primary screen when none does: a saved position may lie off the screens there are
// now. A window larger than the area takes the area's size, as far as its minimum allows.
void KeepOnScreen(QWidget* window);
// Places a window of its own one caption height above and left of the mouse, whole inside the
// available area of the mouse's screen.
void PlaceAtMouse(QWidget* window);

// Fits a child window's sub-window that has just taken its saved or design size into room (the
// area it stands in): never larger than the room nor smaller than its own minimum, wholly
// inside it, and no splitter of it leaving a shown pane below that pane's minimum.
void FitChildWindow(QWidget* sub, const QSize& room);

// Gives a child window's sub-window its saved frame size: a normal one at once; a maximized one (a
// window opens maximized beside maximized ones) keeps filling the area and comes back to the size
// when restored. Nothing for an empty size.
void SetChildFrameSize(QWidget* sub, const QSize& size);

// The height a list or tree view needs to show rows rows (at least one) whole: its rows, its
// header and frame, and its horizontal scroll bar while it may show one. Panes are split by it.
int ViewHeightForRows(const QAbstractItemView* view, int rows);
