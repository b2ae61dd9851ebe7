#pragma once
// The model of one logon: its three sessions, the facts about the server that every window of the
// connection consults, the SQL helpers every window runs its statements through and the dictionary
// lists. It is no widget: the connection window owns one and shows it; every other window, frame
// and editor of the connection holds the model, not the window.

#include "platform/zqdb.h"

#include <QObject>
#include <QStringList>

class QWidget;
class TzqConnectionView;

// Reads a server version text of five or more dot-separated parts: "10.2.0.4.0" gives ver 100200
// (major*10000 + minor*100 + release) and verEx 10020004 (with the patch level, major*1000000 ...).
// False when a part is empty or no number, or fewer than five parts are given.
bool ParseServerVersion(const QString& text, int& ver, int& verEx);

class TzqSession : public QObject {
    Q_OBJECT
public:
    TzqSession();
    ~TzqSession() override;

    // Logs on to the net service name SID. Mode 1 connects as SYSDBA, 2 as SYSOPER, any other as a
    // normal user; an empty user and password log on with operating-system authentication. Opens
    // dbsMain and reads the server facts; dbsBG and dbsTrace are prepared, not opened. The database
    // error of the main session propagates. Returns the user the logon continues as (a logon typed
    // as scott continues as SCOTT).
    QString Logon(const QString& SID, const QString& UserID, const QString& Password, int Mode);
    // Ends the three sessions; none commits what is open (TADConnection::Close). Errors are
    // dropped.
    void Logoff();
    // The sessions that hold an open transaction, as the server tells: their end would commit it.
    // A session the server cannot answer for (lost, or the question fails) is left out and its
    // error added to Unanswered. Esc while the server is asked ends with the silent abort.
    QList<TADConnection*> OpenTransactions(QStringList& Unanswered);

    // The sessions: dbsMain serves every window of the connection; dbsBG (same user) and dbsTrace
    // (the same user as SYSDBA) are opened by the windows that need them.
    TADConnection dbsMain;
    TADConnection dbsBG;
    TADConnection dbsTrace;
    // qryExec is the shared query of the SQL helpers; the others are for the windows that work
    // beside the main session.
    TADQuery qryExec;
    TADQuery qryExecBG;
    TADQuery qrySQL1;
    TADQuery qrySQL2;
    TADQuery qryExecTrace;

    // Server facts, read once at logon. DBVer: major*10000 + minor*100 + release; DBVerEx with
    // the patch level, major*1000000 + minor*10000 + release*100 + patch. An unreadable version
    // text gives 999999 and 99999999, a failed version query 0.
    int DBVer = 0;
    int DBVerEx = 0;
    bool DBAMODE = false; // the user holds the DBA role: dictionary lists read the DBA_ views
    int MYSID = 0;        // session id of dbsMain

    // The SQL helpers, all on qryExec: a query returned open stays valid only until the next
    // call of any of them. They catch nothing.
    // One statement: a query is opened and closed at once, anything else executed.
    void ExecuteSQL(const QString& SQLText);
    // A script: statements end at "/" lines as TStatementEnds tells them, and each runs without the
    // lines DropRemarkLinesAtEnds drops; one with nothing left is skipped. With IgnoreError every
    // statement is tried and errors are dropped.
    void ExecuteSQL(const QStringList& SQLText, bool IgnoreError);
    // A query, returned open; with values, value i is bound to the i-th parameter of the text.
    TADQuery* OpenSQL(const QString& SQLText);
    TADQuery* OpenSQL(const QString& SQLText, const QStringList& values);
    // The same with value i bound to the i-th parameter of the text.
    void ExecuteSQL(const QString& SQLText, const QStringList& values);
    // The schema the session is logged into; empty when the server names none.
    QString GetMyUserName();
    // S1 when the server is at least Version, else S2. A Version of fewer than seven digits is
    // compared with DBVer, a longer one with DBVerEx.
    QString VerStr(int Version, const QString& S1, const QString& S2) const;

    // Dictionary lists: each clears ListData and fills it in query order.
    void GetUser(QStringList& ListData, bool AddPublic);
    // Blank Schema or ObjectType match everything; others are LIKE patterns.
    void GetObject(QStringList& ListData, const QString& Schema, const QString& ObjectType);
    void GetDBLink(QStringList& ListData);
    void GetTBS(QStringList& ListData);
    void GetRBS(QStringList& ListData);
    void GetProfile(QStringList& ListData);
    void GetDirectory(QStringList& ListData);
    void GetRole(QStringList& ListData);
    // The column data types an editor of the object type code ObjType offers.
    void GetDataType(QStringList& ListData, int ObjType);

    // user " @ " database: what the workspace, stored settings and drags know the connection by.
    QString ConnectionText() const;
    // What tells a second logon of the same user to the same database apart on screen: " (2)",
    // " (3)" (the main window's connection list numbers them); empty for the first and for a
    // model of its own. Only for display: nothing stored carries it.
    const QString& DisplaySuffix() const { return FDisplaySuffix; }
    void SetDisplaySuffix(const QString& value) { FDisplaySuffix = value; }
    // The connection as every text shows it: ConnectionText and the suffix.
    QString DisplayText() const { return ConnectionText() + FDisplaySuffix; }

    // The connection window that shows this logon and owns the model; none for a model of its own
    // (tests, tools).
    TzqConnectionView* View() const { return FView; }
    void SetView(TzqConnectionView* view) { FView = view; }
    // The widget the connection's dialogs are parented on; none without a view.
    QWidget* DialogParent() const;

private:
    void ReadServerFacts();
    // Runs f with the wait cursor, filling ListData from an empty start.
    template <typename F>
    void FillList(QStringList& ListData, F&& f);
    void AddRows(QStringList& ListData, const QString& SQLText);

    TzqConnectionView* FView = nullptr;
    QString FDisplaySuffix;
};
