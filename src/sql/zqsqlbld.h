#pragma once
// The query builder's canvas: table boxes (title, alias edit, column list) that are moved with the
// mouse, joins made by dragging a column onto a column of another box and drawn as labelled lines,
// and the design grid and the SQL editor that the host links to it. Every change of the design
// writes the statement into the editor; turning to the canvas or the grid after the text was edited
// reads it back. What the statement is lives in the window-free model (sql/zqsqldesign).

#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "sql/zqsqldesign.h"

#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <functional>

class QLabel;
class QLineEdit;
class TADConnection;
class TzqSQLDesigner;

enum TzqDesignState { dsNormal, dsMoving };

// A box's column list: primary-key columns in bold; a drag source for joins and for the grid.
class TListBoxEx : public TzqListBox {
    Q_OBJECT
public:
    TListBoxEx(TzqSQLDesigner* owner, QWidget* parent);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    TzqSQLDesigner* FOwner;
};

class TzqSQLBuildTable : public QFrame {
    Q_OBJECT
public:
    TzqSQLBuildTable(TzqSQLDesigner* owner, TzqSQLBuildBox* box);

    TzqSQLBuildBox* Box() const { return FBox; }
    QString TableSchema() const { return FBox->TableSchema; }
    QString TableName() const { return FBox->TableName; }
    QString Alias() const { return FBox->Alias(); }
    void SetAlias(const QString& alias);
    QString GetRefName() const;
    QListWidget* ItemList() const { return FItemList; }
    // Shows the box's name and columns again.
    void Refresh();
    // The selection colours of the title bar.
    void ShowSelected(bool selected);

    QLabel* FHeaderPanel;
    QLineEdit* FAlias;
    TListBoxEx* FItemList;
    QString FPrevAliasName;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void AliasChanged();

    TzqSQLDesigner* FOwner;
    TzqSQLBuildBox* FBox;
    bool FSizing = false;
    QPoint FSizeStart;
    QSize FSizeFrom;
};

// The area the boxes stand on; it paints the join lines behind them.
class TzqGraphicControl : public QWidget {
    Q_OBJECT
public:
    explicit TzqGraphicControl(TzqSQLDesigner* owner);
    std::function<void(QPainter&)> OnPaint;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    TzqSQLDesigner* FOwner;
};

class TzqSQLDesigner : public QScrollArea {
    Q_OBJECT
public:
    explicit TzqSQLDesigner(QWidget* parent = nullptr);
    ~TzqSQLDesigner() override;

    TzqSQLBuildModel& Model() { return FModel; }
    // The boxes in creation order.
    QList<TzqSQLBuildTable*> Tables() const;
    const std::vector<std::unique_ptr<TzqSQLBuildConnect>>& Connects() const { return FModel.Connects; }
    TzqSQLBuildTable* BoxOf(const TzqSQLBuildBox* box) const;

    TzqSQLType SQLType() const { return FModel.SQLType; }
    // Another kind clears the design, the grid and the text unless SQLDesign is set; the grid's
    // titles and check box follow the kind either way.
    void SetSQLType(TzqSQLType type);
    TzqSQLBuildTable* Selected() const { return FSelected; }
    void SetSelected(TzqSQLBuildTable* box);
    QString ViewName() const { return FModel.ViewName; }
    void SetViewName(const QString& name) { FModel.ViewName = name; }
    // The busy flag: set while the designer rewrites the design, the grid or the text.
    bool SQLDesign() const { return FSQLDesign; }
    void SetSQLDesign(bool busy) { FSQLDesign = busy; }

    TADConnection* Database() const { return FDatabase; }
    void SetDatabase(TADConnection* database);
    TzqStringGrid* Grid() const { return FGrid; }
    void SetGrid(TzqStringGrid* grid);
    TzqMemo* SQLText() const { return FSQLText; }
    void SetSQLText(TzqMemo* editor);

    // Adds a box ("schema.name", "name" or "(subquery)"); the caller writes the text afterwards.
    TzqSQLBuildTable* AddTable(const QString& ATableName);
    TzqSQLBuildTable* AddTable(const QString& ATableName, const QString& AAlias);
    // Removes a box with its joins and the grid rows that name it, and writes the text.
    void DeleteTable(TzqSQLBuildTable* box);
    void DeleteConnect(TzqSQLBuildConnect* connect);
    void Clear();

    void DesignToSQL();
    void SQLToDesign();
    // SQLToDesign once the current event is over (the canvas or the grid took the focus).
    void SQLToDesignLater();

    // The join polyline of a join, in canvas coordinates, and whether a canvas point lies on it.
    void CalcLines(TzqSQLBuildConnect& connect) const;
    bool HitTest(TzqSQLBuildConnect& connect, const QPoint& canvasPos) const;
    TzqSQLBuildConnect* ConnectAt(const QPoint& canvasPos);
    TzqGraphicControl* Canvas() const { return FBackGround; }

    // Join by dragging: the source list's current column onto the target list's column at pos.
    bool ConnectDragOver(QObject* source, TListBoxEx* target, const QPoint& pos) const;
    void ConnectDragDrop(QObject* source, TListBoxEx* target, const QPoint& pos);
    // A double click on a column list, and columns dragged onto the grid.
    void ItemListDblClick(TListBoxEx* list);
    bool GridDragOver(QObject* source) const;
    void GridDragDrop(QObject* source);
    // Selected columns go to the grid.
    void AddSelectedToGrid(TzqSQLBuildTable* box, bool fromDrop);

    // The host's handlers: a join line double-clicked, objects dragged onto the canvas.
    std::function<void(TzqSQLBuildConnect*)> OnConnectDblClick;
    std::function<bool(QObject* source)> OnDragOver;
    std::function<void(QObject* source)> OnDragDrop;

    TzqDesignState FState = dsNormal;

signals:
    // Boxes were added or removed or the selection changed: the host's actions follow.
    void DesignChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class TzqSQLBuildTable;
    friend class TzqGraphicControl;
    TzqDesignRows ReadRows() const;
    void WriteRows(const TzqDesignRows& rows);
    void ShowKind();
    void SyncUser();
    void LoadColumns(TzqSQLBuildBox& box);
    void PlaceBox(TzqSQLBuildTable* table);
    void PaintConnects(QPainter& painter);
    void EnableBoxes();
    void AliasRenamed(TzqSQLBuildTable* box, const QString& oldAlias);
    void DoubleClick(const QPoint& canvasPos);
    // Grid handlers.
    void GridSelectCell(int col, int row, bool& canSelect);
    void GridDrawCell(int col, int row, QPainter* painter, const QRect& rect);
    void GridPickList(int col, int row, QStringList& items);
    void GridSetEditText(int col, int row);

    TzqSQLBuildModel FModel;
    TzqGraphicControl* FBackGround;
    TADConnection* FDatabase = nullptr;
    QPointer<TzqStringGrid> FGrid;
    QObject* FGridObject = nullptr;
    QObject* FGridViewport = nullptr;
    QPointer<TzqMemo> FSQLText;
    QString FSaveSQL;
    int FSaveLength = 0; // its length in the editor's bytes
    bool FSQLDesign = false;
    TzqSQLBuildTable* FSelected = nullptr;
    QList<QMetaObject::Connection> FGridLinks;
};
