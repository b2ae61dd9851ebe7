#pragma once
// The windows that one folder opens of another: the folder of each window sets its opener here at
// start-up (its Register function), and a window of another folder calls it, so that no folder
// includes the windows of a sibling or of a folder above it. Object editors go through the editor
// dispatch table (app/zqdispatch) instead. An opener not set (a window still to come, a test
// without it) does nothing and returns false.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class TADConnection;
class TzqForm;
class TzqSession;

struct TzqOpeners {
    // The run window of a stored procedure, function, package or package body (51 to 54; other
    // kinds are passed over); an open one comes to the front.
    std::function<void(TzqSession* owner, int objectType, const QString& schema, const QString& name)> ExecProc =
        [](TzqSession*, int, const QString&, const QString&) {};
    // A new SQL window of the connection holding text (run at once unless Explain).
    std::function<void(TzqSession* owner, const QString& text, bool explain)> SQLWindow =
        [](TzqSession*, const QString&, bool) {};
    // The editor of a new synonym of the user for schema.name of the object type text.
    std::function<void(TzqSession* owner, const QString& user, const QString& schema, const QString& name,
                       const QString& typeText)>
        NewSynonym = [](TzqSession*, const QString&, const QString&, const QString&, const QString&) {};
    // The script output options before a run of the selected objects' scripts: true with the
    // folder or file and the name table chosen, false when the user cancelled.
    std::function<bool(TzqSession* owner, QString& scriptPath, QString& nameTable)> ScriptOptions =
        [](TzqSession*, QString&, QString&) { return false; };
    // The sample of a kind beside the source editor owner, in the window of *window (made when
    // none is there yet, and kept there).
    std::function<void(TzqForm* owner, QPointer<QWidget>* window, int objectType)> Sample =
        [](TzqForm*, QPointer<QWidget>*, int) {};
    // The utility front ends of a connection, opened on a scope with entries chosen (lines ended by
    // CR LF). Unset until the folder of the windows registers them: the connection window connects
    // its actions only then.
    std::function<void(TzqSession* owner, int mode, const QString& items)> Export;
    // The loader front end of a connection with tables chosen for an unload ("OWNER.NAME" lines
    // ended by CR LF). Unset until its folder registers it, like Export.
    std::function<void(TzqSession* owner, const QString& items)> Load;
    // The same for the Data Pump export.
    std::function<void(TzqSession* owner, int mode, const QString& items)> ExportDataPump;
    // The logon dialog for a user of a database, connecting at once when autoConnect.
    std::function<bool(const QString& database, const QString& user)> Logon = [](const QString&, const QString&) {
        return false;
    };
    // The SYSDBA logon of db (the logon dialog with the mode fixed, or at once when autoConnect):
    // true when db was opened.
    std::function<bool(TADConnection& db, bool autoConnect)> SysdbaLogon = [](TADConnection&, bool) { return false; };
    // A new index adviser of the connection holding sql, analysed at once when analyse. Empty
    // until the monitor folder sets it: its callers offer it only when set.
    std::function<void(TzqSession* owner, const QString& sql, bool analyse)> IndexAdviser;
    // The SQL history list over window: the index in SQLLogList of the entry chosen, or -1.
    std::function<int(TzqForm* window)> SQLHistory = [](TzqForm*) { return -1; };
    // The statements of an SQL trace file in file order, for a folder below the trace reader's
    // (the load test's import): false when the file cannot be read. Set by the SQL folder.
    std::function<bool(const QString& fileName, QStringList& statements)> TraceStatements =
        [](const QString&, QStringList&) { return false; };
    // The test-data generator for one table or view (datamove/fdatagen sets it); while none is set
    // the editors' "生成(&W)" stays disabled.
    std::function<void(TzqSession* owner, const QString& schema, const QString& name)> DataGenerate;
    // The grant window of a connection over its object list's selection (admin/fgrant sets it);
    // while none is set the object list's "权限(&G)" stays disabled.
    std::function<void(TzqSession* owner)> GrantWindow;
    // The backups of the object's DDL before and after a change, kept by the connection window
    // (objects/ sets them); while none is set they do nothing. Their options are off by default.
    std::function<void(TzqSession* owner, const QString& schema, const QString& name, int objType)> SaveBeforeSource;
    std::function<void(TzqSession* owner, const QString& schema, const QString& name, int objType)> SaveAfterSource;
};

TzqOpeners& Openers();
