// The user editor through the dispatch table, from the scripted test server: a user holding many
// roles, system privileges, quotas and object privileges, opened again and again; and a compile
// that changes one mark. Prints the median time to a loaded window and to a compiled change.
// Usage: bench_usereditor [roles] [sysprivs] [quotas] [objprivs] [runs]

#include "admin/fuser.h"
#include "admin/zqusersql.h"
#include "app/zqdispatch.h"
#include "controls/zqchklst.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "main/fmain.h"
#include "objects/fobject.h"
#include "support/objectlists.h"
#include "support/testserver.h"

#include <QApplication>
#include <QTest>
#include "benchenv.h"
#include "benchtime.h"

#include <cstdio>

// The server's answers are set up first, then the main window and one connection, which stays open
// for all runs. Each run opens the editor, changes one mark, compiles and closes the window again.
int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int roles = argc > 1 ? atoi(argv[1]) : 2000;
    const int sysprivs = argc > 2 ? atoi(argv[2]) : 200;
    const int quotas = argc > 3 ? atoi(argv[3]) : 100;
    const int objprivs = argc > 4 ? atoi(argv[4]) : 100000;
    const int runs = argc > 5 ? atoi(argv[5]) : 50;
    OciClientVersion = 1102000000;
    zqOption.ShowDDL = false;
    zqOption.CloseDDL = true;

    zqtest::TestServer server;
    zqtest::AnswerEmptyObjectLists(server);
    auto& d = server.Dictionary();
    // The grants below name APP as grantee and the loop opens APP, so the three must stay the same
    // for the editor to have anything to load.
    d.Define("DBA_USERS",
             "USERNAME VARCHAR2(30), USER_ID NUMBER, DEFAULT_TABLESPACE VARCHAR2(30), TEMPORARY_TABLESPACE "
             "VARCHAR2(30), PROFILE VARCHAR2(30), PASSWORD VARCHAR2(30), EXTERNAL_NAME VARCHAR2(4000), "
             "ACCOUNT_STATUS VARCHAR2(32)",
             {{"APP", 50, "USERS", "TEMP", "DEFAULT", "X", QVariant(), "OPEN"}});
    std::vector<QVariantList> roleRows, grantedRoles, sysRows, grantedSys;
    // Each role is both listed and granted to APP, the odd ones with the admin option. The padding
    // gives names of equal length, such as ROLE00007, which sort in number order up to 99999.
    for (int i = 0; i < roles; ++i) {
        const QString name = QStringLiteral("ROLE%1").arg(i, 5, 10, QLatin1Char('0'));
        roleRows.push_back({name, "NO"});
        grantedRoles.push_back({"APP", name, i % 2 ? "YES" : "NO"});
    }
    for (int i = 0; i < sysprivs; ++i) {
        const QString name = QStringLiteral("PRIVILEGE %1").arg(i, 4, 10, QLatin1Char('0'));
        // The privilege numbers run downwards from 0 (0, -1, -2), and the name is shared by the
        // map and the grant so that the two rows match.
        sysRows.push_back({-i, name});
        grantedSys.push_back({"APP", name, "NO"});
    }
    d.Define("DBA_ROLES", "ROLE VARCHAR2(30), PASSWORD_REQUIRED VARCHAR2(8)", roleRows);
    d.Define("SYSTEM_PRIVILEGE_MAP", "PRIVILEGE NUMBER, NAME VARCHAR2(40)", sysRows);
    d.Define("DBA_ROLE_PRIVS", "GRANTEE VARCHAR2(30), GRANTED_ROLE VARCHAR2(30), ADMIN_OPTION VARCHAR2(3)", grantedRoles);
    d.Define("DBA_SYS_PRIVS", "GRANTEE VARCHAR2(30), PRIVILEGE VARCHAR2(40), ADMIN_OPTION VARCHAR2(3)", grantedSys);
    // Defined without rows, so a query on it finds the view but no entry for APP.
    d.Define("V$PWFILE_USERS", "USERNAME VARCHAR2(30), SYSDBA VARCHAR2(5), SYSOPER VARCHAR2(5)");
    d.Define("V$PARAMETER", "NAME VARCHAR2(80), VALUE VARCHAR2(512)", {{"os_authent_prefix", "ops$"}});
    std::vector<QVariantList> quotaRows;
    // The limit grows with the index while the used size stays 512: TS0000 gets 0, TS0003 gets
    // 3072.
    for (int i = 0; i < quotas; ++i)
        quotaRows.push_back({QStringLiteral("TS%1").arg(i, 4, 10, QLatin1Char('0')), 1024 * i, 512});
    server.OnMatch("FROM SYS\\.TS\\$ TS").Returns("NAME VARCHAR2(30), MAXKB NUMBER, USEDKB NUMBER", quotaRows);
    // The rows are made by the function below from their number, so even 100000 of them need no
    // list built up beforehand.
    server.OnMatch(" FROM DBA_TAB_PRIVS ")
        .Returns(zqtest::ResultSet::Generated(
            "OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30), PRIVILEGE VARCHAR2(40), GRANTABLE VARCHAR2(3), "
            "DIRECTORY_NAME VARCHAR2(30)",
            objprivs,
            [](qint64 row, zq::RowBuilder& out) {
                out.setUtf8(0, "SCOTT", 5);
                out.setText(1, QString(QStringLiteral("T%1")).arg(row));
                // The length passed must match the text, here SELECT with four trailing blanks, 10
                // bytes. The next line picks its length with the same test as its text: rows 0, 7
                // and 14 give YES with 3, the others NO with 2.
                out.setUtf8(2, "SELECT    ", 10);
                out.setUtf8(3, row % 7 ? "NO" : "YES", row % 7 ? 2 : 3);
                out.setNull(4);
            }));

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    QApplication::processEvents();
    auto* conn = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    QApplication::processEvents();

    std::vector<double> open, compile;
    int failed = 0;
    for (int run = 0; run < runs; ++run) {
        TfrmUser* user = nullptr;
        // The events are processed inside the timed part, so work the opening leaves queued counts
        // towards the time to a loaded window.
        open.push_back(bench::timed([&] {
            user = dynamic_cast<TfrmUser*>(OpenObject(conn->Session(), 3, QString(), "APP", omDefine, false, 0));
            QApplication::processEvents();
        }));
        // The cast gives null when no user editor came back. The time of such an open is already
        // recorded, so the open median includes failed runs while the compile median does not.
        if (!user) {
            ++failed;
            continue;
        }
        // The mark is changed by a key press on the first role, outside the timed part, so only
        // the compile itself is measured.
        user->chkRole->setCurrentRow(0);
        QTest::keyClick(user->chkRole, Qt::Key_Space);
        compile.push_back(bench::timed([&] { user->Compile(); }));
        user->SetModified(false);
        user->close();
        // No event loop runs through exec here, so deletes deferred by the close are carried out
        // explicitly. This keeps closed editors from piling up over the runs and stays outside
        // both timings.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Emptied after each completed run, so the journal does not grow with the number of runs
        // and weigh on the later ones.
        server.ClearJournal();
    }
    printf("user editor: %d roles, %d system privileges, %d quotas, %d object privileges, %d opens (%d failed):\n",
           roles, sysprivs, quotas, objprivs, runs, failed);
    printf("  median open to a loaded window: %.2f ms\n", open.empty() ? 0.0 : bench::median(open));
    // The list is empty when every open failed, and then 0 is printed instead of asking for the
    // median of nothing.
    printf("  median compile of one changed mark (script, run, reload): %.2f ms\n",
           compile.empty() ? 0.0 : bench::median(compile));
    // The connection window is closed through its parent widget, and its deferred delete is
    // carried out while the server and the main window still exist, since both are locals that
    // outlive this call.
    conn->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return failed == 0 ? 0 : 1;
}
