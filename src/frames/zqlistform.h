#pragma once
// The base of the list and monitor windows (sessions, locks, statistics, storage, users, SQL
// capture): one window per caption "kind - user @ db", a connection box "cmbDBName" that re-points
// every query of the window, closing when its connection is gone, "Width"/"Height" under
// GUI\<key> in the normal window state, 78-pixel command buttons, and the rule for reading lists:
// every statement inside DbWait, a refused read of the dictionary (a server error) a warning with
// what was read kept, any other error the application's error box.
//
//   TfrmLock::TfrmLock(TzqSession* AOwner) : TzqListForm(AOwner, "锁定信息", "LOCK")
//   {
//       AbortIfOpen<TfrmLock>(windowTitle(), OwnerForm());  // one window per caption and connection
//       ... controls; place pnlDBName in the tool row ...
//       Start(AOwner, 6, tolCmd);             // last: joins the main window, reads the list
//   }
//   void TfrmLock::Reload()
//   {
//       UpdateCaption();
//       std::vector<TzqListItem> rows;
//       ReadList([&] { ... OpenList(q); for (...) rows.push_back(...); });
//       lstLock->SetItems(std::move(rows));
//   }

#include "app/zqforms.h"
#include "controls/zqlistview.h"

#include <QColor>
#include <QElapsedTimer>
#include <functional>

class QToolBar;
class TDataSet;
class TzqDBNameBox;

// The text of field of query's current record as AsString gives it; a text that repeats down the
// column is the one copy texts keeps (a large list makes no string per cell).
QString ListFieldText(const TDataSet& query, int field, TzqListTexts& texts);
// Adds field of query's current record to column, kept by its kind: a text that repeats down the
// column is its place among texts', other texts their UTF-8 bytes, a whole number of the database
// a number, the rest their texts (ListFieldText). The column takes its kind at its first row.
void AddListField(TzqValueColumn& column, const TDataSet& query, int field, TzqListTexts& texts);
// The number in field of query's current record; 0 for none and for a text that is not a number.
double ListFieldNumber(const TDataSet& query, int field);

// Fills a list with rows of values as a query is read. Each row's values go by column, by kind:
// a text that repeats down its column is a place among the shared texts, a whole number of the
// database a number, a number put with AddNumber a double; the rest keep their texts. The rows
// join the list in batches, each at least as long as the list (every addition lays out all rows:
// all of them together lay out twice the rows at most), and every 50 ms the event loop turns, so
// that the list shows and Esc is heard. A list filled without showing its progress is not painted
// until the fill ends.
//
//   TzqListFill fill(lstJob, 8);
//   for (; !q->Eof(); q->Next()) {
//       fill.AddCaption(q->Fields(0)->AsString());
//       for (int i = 1; i <= 8; ++i)
//           fill.AddField(i - 1, *q, i);
//       if (fill.RowDone())
//           break;                            // Esc: the rows read so far stay
//   }
//   fill.Finish();
class TzqListFill {
public:
    // width: the values of a row, the sub-items and any kept past them; progress: the list shows
    // the rows as they are read.
    TzqListFill(TzqListView* list, int width, bool progress = true);
    ~TzqListFill();
    TzqListFill(const TzqListFill&) = delete;
    TzqListFill& operator=(const TzqListFill&) = delete;
    // Starts a row.
    void AddCaption(QString caption, int image = -1);
    // Starts a row captioned with field of query's current record (ListFieldText).
    void AddCaption(const TDataSet& query, int field, int image = -1);
    void AddField(int value, const TDataSet& query, int field);
    // NaN for none.
    void AddNumber(int value, double number);
    void AddValue(int value, QVariant v);
    // Ends the row: true when Esc was pressed meanwhile.
    bool RowDone();
    // Every row read joins the list.
    void Finish();

private:
    void NewBatch();
    void AddBatch();

    TzqListView* list_;
    int width_;
    bool progress_;
    TzqListRows rows_;
    size_t room_ = 0;
    TzqListTexts texts_;
    QElapsedTimer sinceLook_;
    unsigned count_ = 0;
};

class TzqListForm : public TzqForm {
    Q_OBJECT
public:
    // The caption of a window of kind for owner: kind, " - ", user " @ " database and the
    // display suffix of a second logon.
    static QString ListCaption(const QString& kind, const TzqSession* owner);

    // Follows the main window's connection list: closes when the window's connection is gone,
    // re-points the window when its entry now stands for another connection.
    void DBChange() override;
    // "Width" and "Height" under GUI\<key>; descendants that keep more call these first.
    void LoadFormSettings() override;
    void SaveFormSettings() override;

    TzqDBNameBox* cmbDBName = nullptr;
    // The labelled box "　数据库"; the descendant places it in its tool row.
    QWidget* pnlDBName = nullptr;

protected:
    // AOwner: the connection the window opens on (none: "没有连接。"). The caption is set here,
    // so that the descendant can look for an open window of its class with windowTitle().
    TzqListForm(TzqSession* AOwner, const QString& kind, const QString& key);

    // The end of the descendant's constructor: task button, icon image of the main images, the
    // command bar's buttons 78 pixels wide, the window placed in the main window at its saved
    // size, then the box filled with AOwner chosen and ConnectionChanged run.
    void Start(TzqSession* AOwner, int image, QToolBar* commandBar);
    // After the box chose another connection and the window was re-pointed to it: Reload.
    virtual void ConnectionChanged() { Reload(); }
    // The caption and task caption from the current connection.
    void UpdateCaption();
    // The check buttons that show the user and the background sessions: one of them always stays
    // down (a click that would leave both up is undone), and every click reads the list again.
    void ConnectSessionKinds(QAction* user, QAction* background);
    // Runs read inside a wait on the connection's main session. A server error (no right to read
    // a view) ends it with "由于权限不够，无法显示信息。" as a warning and false: what read put
    // aside stays for the caller to show. Other errors and the silent abort (Esc) propagate.
    bool ReadList(const std::function<void()>& read);
    // Opens a query inside ReadList's read: when the server's error comes part way through the
    // rows, those fetched before it are left to be read and the warning comes at the end.
    void OpenList(TADQuery* query);
    // A query of the window for a list read once from front to back inside ReadList: large round
    // trips, one of them held (the list keeps the values).
    TADQuery* CreateListQuery();
    // Paints every cell of list on one line, vertically centred, cut with an ellipsis, with
    // 5 pixels of margin, aligned as its column; color gives the text colour of a cell (invalid:
    // the normal one). A selected row takes the highlight colours.
    static void SetCellColors(TzqListView* list, std::function<QColor(const TzqListItem& item, int column)> color);

    const QString& Kind() const { return FKind; }

    // Moves query to its next record inside ReadList's read. When the server's error comes with a
    // round trip, the records of it that came before the error are still read, and the warning
    // comes at the end (as OpenList does for the first).
    void NextList(TADQuery* query);

private:
    void cmbDBNameChange();
    // Runs step (an open or a fetch of query): a server error part way ends the list there and is
    // warned of at the end (false). Esc is the wait's and propagates.
    bool ListStep(TADQuery* query, const std::function<void()>& step);

    bool FRefused = false;
    QString FKind;
    QString FKey;
    QSize FSavedSize;
};
