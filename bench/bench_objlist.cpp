// The object list of a large schema: the rows of the dictionary query (answered by the scripted
// test server) converted into list rows and filled into the list, sorted by a column, and listed
// again for a find-box text the way the connection window does it (the pattern bound, the server
// filtering, the list refilled and sorted).
// Usage: bench_objlist [rows] [runs]

#include "controls/zqcomctrls.h"
#include "objects/zqobjlist.h"
#include "objects/zqobjsql.h"
#include "platform/zqdb.h"
#include "support/testserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timed(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// What the server does with a LIKE pattern.
QRegularExpression likePattern(const QString& pattern)
{
    QString rx;
    for (QChar c : pattern)
        rx += c == u'%' ? QStringLiteral(".*") : c == u'_' ? QStringLiteral(".") : QRegularExpression::escape(c);
    return QRegularExpression(QRegularExpression::anchoredPattern(rx));
}

// The window's fill: the list emptied and given the layout's columns, one row per record.
void fill(TzqListView& view, TADConnection& db, const TObjectListQuery& q)
{
    view.setUpdatesEnabled(false);
    view.Clear();
    view.ClearColumns();
    for (const TObjectColumn& column : q.Layout.Columns)
        view.AddColumn(column.Caption, column.Width, column.Alignment);
    TADQuery query(&db);
    query.SetSQL(q.SQL);
    query.Params()[0]->SetAsWideString(q.Params[0]);
    query.Open();
    for (; !query.Eof(); query.Next())
        view.AddItem(ObjectListItem(query, q.Layout));
    query.Close();
    view.CustomSort();
    view.setUpdatesEnabled(true);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    // All objects of a schema, as the general layout reads them.
    static const char* const types[] = {"TABLE", "INDEX", "VIEW", "PACKAGE", "PACKAGE BODY", "TRIGGER", "SEQUENCE"};
    std::vector<QVariantList> records;
    records.reserve(rows);
    const QDateTime created(QDate(2020, 1, 1), QTime(8, 0));
    for (int i = 0; i < rows; ++i) {
        const QString type = QLatin1String(types[i % 7]);
        records.push_back({type, QStringLiteral("OBJ_%1_%2").arg(type.left(3)).arg((i * 7919) % rows), "SCOTT", type,
                           i % 50 ? " " : "*", created.addSecs(i * 60), created.addSecs(i * 90)});
    }

    zqtest::TestServer server;
    const QString columns = "OBJECT_TYPE VARCHAR2(19), OBJECT_NAME VARCHAR2(128), OWNER VARCHAR2(30), "
                            "OBJECT_TYPE VARCHAR2(19), STATUS VARCHAR2(1), CREATED DATE, LAST_DDL_TIME DATE";
    server.OnMatch("FROM ALL_OBJECTS").Answers([&](const zqtest::Call& call) {
        const QRegularExpression like = likePattern(call.binds.value("NAME").toString());
        std::vector<QVariantList> matching;
        for (const QVariantList& record : records)
            if (like.match(record[1].toString()).hasMatch())
                matching.push_back(record);
        zqtest::Reply reply;
        reply.result = zqtest::ResultSet(columns, std::move(matching));
        return reply;
    });

    TADConnection db;
    for (const char* line : {"DriverID=Ora", "User_Name=SCOTT", "Password=tiger", "Database=ORCL"})
        db.Params().Add(QLatin1String(line));
    db.Open();

    TzqOption options;
    options.ShowLevel1 = options.Find = options.FindAuto = true;
    TObjectListInput in;
    in.Options = &options;
    in.DBVer = 90200;
    in.LoginUser = "SCOTT";
    in.Node = {1, "SCOTT", {}};

    std::vector<double> fillAll, sortByDate, find;
    int shown = 0, found = 0;
    for (int run = 0; run < runs; ++run) {
        TzqListView view;
        view.resize(800, 600);
        view.SetMultiSelect(true);
        view.show();
        QApplication::processEvents();

        in.FindText.clear();
        fillAll.push_back(timed([&] { fill(view, db, ObjectListQuery(in)); }));
        shown = view.Count();
        view.SetSortID(-6); // the update time, newest first
        sortByDate.push_back(timed([&] { view.CustomSort(); }));
        in.FindText = "PAC_1";
        find.push_back(timed([&] { fill(view, db, ObjectListQuery(in)); }));
        found = view.Count();
    }
    printf("object list, %d rows, median of %d runs:\n", shown, runs);
    printf("  query and fill         %8.1f ms\n", median(fillAll));
    printf("  sort by update time    %8.1f ms\n", median(sortByDate));
    printf("  find %%PAC_1%% (%6d)  %8.1f ms\n", found, median(find));
    return 0;
}
