// The object privilege frame with a large database: 20,000 users, 2,000 roles and 50,000 grants
// on one table, loaded from the scripted test server (offscreen) in both display modes. Grantees
// and privileges are found by hash, so the load grows with the rows, not with rows times grants.
// Usage: bench_grant [users] [roles] [grants] [runs]

#include "main/fmain.h"
#include "app/zqforms.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "controls/zqlistview.h"
#include "frames/rgrant.h"
#include "objects/fobject.h"
#include "support/testserver.h"

#include <QApplication>
#include <QRadioButton>
#include <QVBoxLayout>
#include "benchenv.h"
#include "benchtime.h"

#include <cstdio>
#include <vector>

namespace {

// A bare form around the privilege frame, so that the frame can be timed without a real table
// window. It works on the session of the connection window it is given, so that window must exist
// first and stay open while the form is used.
class Host : public TzqForm {
public:
    explicit Host(TfrmObject* owner) : TzqForm(owner->Session())
    {
        SetObjType(45);
        fraGrant = new TfraGrant(this);
        (new QVBoxLayout(this))->addWidget(fraGrant);
        CreateTaskButton();
        setWindowTitle("TABLE - SCOTT.EMP");
        // Comes last, when the frame, the button and the title are all in place.
        Loaded();
    }
    // Owned by the form as its child widget; this pointer only gives the benchmark access to the
    // frame's controls.
    TfraGrant* fraGrant;
};

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int users = argc > 1 ? atoi(argv[1]) : 20000;
    const int roles = argc > 2 ? atoi(argv[2]) : 2000;
    const int grants = argc > 3 ? atoi(argv[3]) : 50000;
    const int runs = argc > 4 ? atoi(argv[4]) : 5;
    OciClientVersion = 1902000000;

    zqtest::TestServer server;
    // The role and grant queries answered below read DBA_ views, so the server has to present the
    // user as a DBA.
    server.SetDba(true);
    // The connection window lists its user's objects when it opens: an empty list.
    server.OnMatch("^SELECT OBJECT_TYPE, OBJECT_NAME")
        .Returns("OBJECT_TYPE VARCHAR2(30), OBJECT_NAME VARCHAR2(30), OWNER VARCHAR2(30), T VARCHAR2(30), "
                 "STATUS VARCHAR2(1), CREATED DATE, LAST_DDL DATE");
    std::vector<QVariantList> userRows, roleRows, grantRows;
    for (int i = 0; i < users; ++i)
        userRows.push_back({QStringLiteral("USER_%1").arg(i, 5, 10, QLatin1Char('0'))});
    // SCOTT is added after the loop so that index i still means USER_i. The grants pick an index
    // below the user count, so SCOTT never receives one.
    userRows.push_back({"SCOTT"});
    for (int i = 0; i < roles; ++i)
        roleRows.push_back({QStringLiteral("ROLE_%1").arg(i, 4, 10, QLatin1Char('0'))});
    static const char* const privileges[] = {"ALTER", "DELETE", "INDEX", "INSERT", "REFERENCES", "SELECT", "UPDATE"};
    // Every tenth grant goes to a role, the others to users. Grant 1 gives USER_07919 DELETE
    // without the grant option; grant 10 gives ROLE_1190 (79,190 modulo 2,000) INSERT. With the
    // default counts 45,000 grants spread over 18,000 users, while 5,000 fall on just 200 roles,
    // 25 each. As there are only seven privileges, those roles get the same privilege more than
    // once.
    for (int i = 0; i < grants; ++i) {
        const bool toRole = i % 10 == 0;
        const int who = (i * 7919) % (toRole ? roles : users);
        grantRows.push_back({toRole ? roleRows[who][0] : userRows[who][0], privileges[i % 7], i % 3 ? "NO" : "YES"});
    }
    server.On("SELECT USERNAME FROM ALL_USERS ORDER BY 1").Returns("USERNAME VARCHAR2(30)", userRows);
    server.On("SELECT ROLE FROM DBA_ROLES ORDER BY 1").Returns("ROLE VARCHAR2(30)", roleRows);
    // Matched by a fragment of the statement, while the user and role lists above must match their
    // whole text.
    server.OnMatch("FROM DBA_TAB_PRIVS").Returns("GRANTEE VARCHAR2(30), PRIVILEGE VARCHAR2(40), GRANTABLE VARCHAR2(3)",
                                                 grantRows);

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    QApplication::processEvents();
    auto* owner = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    auto* host = new Host(owner);
    TfraGrant& f = *host->fraGrant;

    std::vector<double> granted, all;
    int shownGranted = 0, shownAll = 0;
    for (int run = 0; run < runs; ++run) {
        // The mode is switched before the clock starts, so whatever the click itself sets off is
        // not counted in the load.
        f.rdoShowGranted->setChecked(true);
        granted.push_back(bench::timed([&] {
            f.ShowData("SCOTT", "EMP");
            // Kept inside the timed part so that work the load leaves to the event loop, such as
            // painting, is counted too.
            QApplication::processEvents();
        }));
        // Overwritten in each run; the report shows the row count of the last one, which is the
        // same for all because the data does not change.
        shownGranted = f.lstGrant->Count();
        f.rdoShowAll->setChecked(true);
        all.push_back(bench::timed([&] {
            f.ShowData("SCOTT", "EMP");
            QApplication::processEvents();
        }));
        shownAll = f.lstGrant->Count();
    }
    printf("privilege frame, %d users, %d roles, %d grants, median of %d runs:\n", users, roles, grants, runs);
    printf("  only grantees (%6d rows)   %8.1f ms\n", shownGranted, bench::median(granted));
    printf("  every grantee (%6d rows)   %8.1f ms\n", shownAll, bench::median(all));
    // The form's modified flag is cleared before its connection window closes, as there are no
    // edits to keep.
    host->SetModified(false);
    owner->parentWidget()->close();
    return 0;
}
