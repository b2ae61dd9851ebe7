// The table's script output with its rows: a table of 10 columns (numbers, texts with quotes,
// dates, time stamps, a binary double) and 1,000,000 rows from the scripted test server, written
// by the script output as INSERT statements into a data file, once with a tenth of the rows first:
// rows per second and the peak memory after each, which stays flat when one round trip of rows is
// held at a time. Then the CREATE script of a table of 1,000 columns and 300 constraints: the
// median time of the text.
// Usage: bench_tablescript [rows] [columns of the wide table] [runs]

#include "main/fmain.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "objects/fobject.h"
#include "app/zqdispatch.h"
#include "platform/recordstore.h"
#include "support/objectlists.h"
#include "support/testserver.h"
#include "tables/zqtablerows.h"
#include "tables/zqtableddl.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>
#include "benchenv.h"
#include "benchtime.h"

#include <cstdio>

namespace {

const char* const kColumns = "ID NUMBER(10), NAME VARCHAR2(30), CODE CHAR(4), AMOUNT NUMBER(12,2), CREATED DATE, "
                             "UPDATED TIMESTAMP(6), NOTE VARCHAR2(100), QTY NUMBER(9), RATE BINARY_DOUBLE, FLAG VARCHAR2(1)";

void Generate(qint64 row, zq::RowBuilder& out)
{
    static const qint64 day = zq::ToMicros(QDate(2020, 1, 1), QTime(0, 0));
    out.setInt(0, row + 1);
    out.setText(1, QStringLiteral("客户 O'Brien %1").arg(row));
    out.setText(2, QStringLiteral("C%1").arg(row % 1000, 3, 10, QLatin1Char('0')));
    out.setText(3, QString::number(row % 100000) + QStringLiteral(".25"));
    out.setMicros(4, day + (row % 3650) * 86400000000LL);
    out.setMicros(5, day + row * 1000123LL);
    if (row % 4)
        out.setText(6, QStringLiteral("a note of some length for row %1, with a comma").arg(row));
    out.setInt(7, row % 97);
    out.setFloat(8, row / 7.0);
    out.setText(9, row % 2 ? QStringLiteral("Y") : QStringLiteral("N"));
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const qint64 rows = argc > 1 ? atoll(argv[1]) : 1000000;
    const int wide = argc > 2 ? atoi(argv[2]) : 1000;
    const int runs = argc > 3 ? atoi(argv[3]) : 20;
    OciClientVersion = 1102000000;

    zqtest::TestServer server;
    zqtest::AnswerEmptyObjectLists(server);
    server.Dictionary().Define("USER_TABLESPACES", "TABLESPACE_NAME VARCHAR2(30)", {{"USERS"}});
    server.Dictionary().User("SCOTT").Table("BIG", kColumns).Table("SMALL", kColumns);
    server.OnMatch("FROM ALL_LOBS A").Returns("COLUMN_NAME VARCHAR2(30)");
    server.On("SELECT * FROM SCOTT.BIG").Returns(zqtest::ResultSet::Generated(kColumns, rows, Generate));
    server.On("SELECT * FROM SCOTT.SMALL").Returns(zqtest::ResultSet::Generated(kColumns, rows / 10, Generate));

    TfrmMain main;
    auto* conn = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    QApplication::processEvents();

    QTemporaryDir out;
    ScriptOption.Insert = true;
    ScriptOption.InsertMode = 1;
    ScriptOption.Path = out.path() + QLatin1Char('/');
    bool ok = true;
    printf("script output of a table of 10 columns into a data file:\n");
    for (const char* table : {"SMALL", "BIG"}) {
        const qint64 count = QString::fromLatin1(table) == u"BIG" ? rows : rows / 10;
        QBuffer script;
        script.open(QIODevice::WriteOnly);
        const double ms = bench::timed([&] { OutputScript(conn->Session(), 45, "SCOTT", table, &script, {}, {}); });
        const bool byUser = conn->btnTree1 && conn->btnTree1->isChecked();
        const QFileInfo file(TableDataFile(ScriptOption, byUser, QStringLiteral("SCOTT"), table).File);
        ok = ok && file.exists() && script.size() > 0;
        printf("  %lld rows: %.0f ms, %.0f rows/s, data file %.1f MB, peak memory %.1f MB\n", count, ms,
               count / (ms / 1000.0), file.size() / 1048576.0, bench::peakMemoryMB());
    }
    if (!server.Unanswered().isEmpty())
        printf("  unanswered: %s\n", qPrintable(server.Unanswered().join(QStringLiteral("; "))));

    // The CREATE script of a wide table, without a window.
    TTableSpec spec;
    spec.Schema = QStringLiteral("SCOTT");
    spec.Name = QStringLiteral("WIDE");
    spec.DBVer = 110200;
    spec.UsingIndex = true;
    for (int i = 1; i <= wide; ++i)
        spec.Columns << TTableColumn{QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')),
                                     i % 3 ? QStringLiteral("NUMBER") : QStringLiteral("VARCHAR2"),
                                     i % 3 ? QStringLiteral("10,2") : QStringLiteral("40 CHAR"), i % 5 == 0,
                                     i % 7 ? QString() : QStringLiteral("0"), QStringLiteral("列 %1").arg(i)};
    spec.Constraints << TTableConstraint{QStringLiteral("PK_WIDE"), QStringLiteral("PRIMARY KEY"), QStringLiteral("(C0001)"),
                                         QStringLiteral("ENABLED"),
                                         {QStringLiteral("        TABLESPACE USERS"), QStringLiteral("        ENABLE")}};
    for (int i = 1; i < 300; ++i)
        spec.Constraints << TTableConstraint{QStringLiteral("CK_%1").arg(i), QStringLiteral("CHECK"),
                                             QStringLiteral("(C%1 > 0)").arg(i, 4, 10, QLatin1Char('0')),
                                             QStringLiteral("ENABLED"),
                                             {}};
    std::vector<double> times;
    qsizetype lines = 0;
    for (int run = 0; run < runs; ++run) {
        QStringList text;
        times.push_back(bench::timed([&] { TableCreateSQL(spec, text); }));
        lines = text.size();
    }
    printf("CREATE script of %d columns and 300 constraints (%lld lines): median %.2f ms (best %.2f)\n", wide,
           qlonglong(lines), bench::median(times), bench::best(times));

    conn->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ok ? 0 : 1;
}
