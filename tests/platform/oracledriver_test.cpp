// The Oracle driver over the stand-in client library: handles, binds, defines, the fetch loop,
// LOBs, errors and breaks, and the errors of a client that cannot be used.

#include "platform/oranumber.h"
#include "platform/zqdb.h"
#include "support/oraclestub.h"
#include "support/zqtest.h"

#include <QFile>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

using zqtest::OracleStub;
using zqtest::TestServer;

TEST(OracleNumber, EncodesAndDecodesAsOracleKeepsNumbers)
{
    // Byte values as Oracle's DUMP shows them.
    const std::vector<std::pair<QString, QByteArray>> cases{
        {"0", QByteArray("\x80", 1)},
        {"1", QByteArray("\xc1\x02", 2)},
        {"100", QByteArray("\xc2\x02", 2)},
        {"123.45", QByteArray("\xc2\x02\x18\x2e", 4)},
        {"0.5", QByteArray("\xc0\x33", 2)},
        {"-1", QByteArray("\x3e\x64\x66", 3)},
        {"-123.45", QByteArray("\x3d\x64\x4e\x38\x66", 5)},
    };
    for (const auto& [text, bytes] : cases) {
        const QByteArray vnu = zq::EncodeOracleNumber(text);
        EXPECT_EQ(vnu.mid(1), bytes) << text.toStdString();
        EXPECT_EQ(zq::DecodeOracleNumber(reinterpret_cast<const unsigned char*>(vnu.constData())), text);
    }
    for (const char* exact : {"12345678901234567890123456789012345678", "-0.000000001234", "9.99",
                                 "1000000000000000000000", "123456789.987654321"}) {
        const QByteArray vnu = zq::EncodeOracleNumber(exact);
        EXPECT_EQ(zq::DecodeOracleNumber(reinterpret_cast<const unsigned char*>(vnu.constData())), QString(exact));
    }
    EXPECT_EQ(zq::DecodeOracleNumber(reinterpret_cast<const unsigned char*>(zq::EncodeOracleNumber("1.5e3").constData())),
              "1500");
    EXPECT_TRUE(zq::EncodeOracleNumber("12a").isEmpty());
    EXPECT_TRUE(zq::EncodeOracleNumber("").isEmpty());
}

namespace {

class Driver : public ::testing::Test {
protected:
    void SetUp() override
    {
        baseline = stub.LiveHandles();
        db.Params().Add("DriverID=Ora");
        db.Params().Add("User_Name=scott");
        db.Params().Add("Password=tiger");
        db.Params().Add("Database=db.example.com:1521/ORCL");
        db.Open();
    }

    TestServer server;
    OracleStub stub{server};
    int baseline = 0;
    TADConnection db;
};

const QString kAll = "S VARCHAR2(20), NS NVARCHAR2(5), C CHAR(3), I NUMBER(9), BIG NUMBER(38), D NUMBER(20,5), "
                     "F BINARY_DOUBLE, DT DATE, TS TIMESTAMP(6), R RAW(8), CL CLOB, BL BLOB, RID ROWID";

TEST_F(Driver, ConnectsWithTheSessionsOwnHandles)
{
    EXPECT_EQ(server.Journal(), QStringList({"CONNECT SCOTT@db.example.com:1521/ORCL"}));
    EXPECT_EQ(server.Logons().back().password, "tiger");
    EXPECT_EQ(stub.StatementCacheSize(), 20);
    EXPECT_TRUE(db.ServerVersion().contains("11.2.0.1.0"));

    TADConnection sys;
    sys.Params().Add("User_Name=sys");
    sys.Params().Add("Password=x");
    sys.Params().Add("Database=ORCL");
    sys.Params().Add("AuthMode=SysDBA");
    sys.Open();
    EXPECT_EQ(server.Journal(2), QStringList({"CONNECT SYS@ORCL AS SYSDBA"}));
    sys.Close();

    server.FailLogon(1017, "invalid username/password; logon denied");
    TADConnection bad;
    bad.Params() = db.Params();
    try {
        bad.Open();
        FAIL();
    } catch (const EOCINativeException& e) {
        EXPECT_EQ(e.ErrorCode(), 1017);
        EXPECT_EQ(e.message(), "ORA-01017: invalid username/password; logon denied");
    }
    EXPECT_EQ(stub.LiveHandles(), baseline + 5); // db's error, break error, server, service context, session
    db.Close();
    EXPECT_EQ(stub.LiveHandles(), baseline);
}

TEST_F(Driver, EveryKindOfValueArrivesThroughTheDefines)
{
    const QByteArray raw("\x00\x01\xfe\xff", 4);
    const QByteArray blob(70000, '\x5a');
    server.On("SELECT * FROM T").Returns(
        kAll, {{"中文字符", "ñ", "AB ", 123456789, "12345678901234567890123456789012345678", "-123456789012345.12345",
                0.25, QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)),
                QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678)), raw, QString(5000, QChar(u'长')), blob,
                "AAAR3sAAEAAAACXAAA"},
               {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}});
    TADQuery q(&db);
    q.SetSQL("SELECT * FROM T");
    q.Open();
    const std::vector<TFieldType> types{ftString, ftWideString, ftFixedChar, ftInteger, ftBCD,      ftBCD,    ftFloat,
                                        ftDateTime, ftTimeStamp, ftVarBytes, ftOraClob, ftOraBlob, ftString};
    for (int i = 0; i < q.FieldCount(); ++i)
        EXPECT_EQ(q.Fields(i)->DataType(), types[size_t(i)]) << i;
    EXPECT_EQ(q.FieldByName("S")->Size(), 20);
    EXPECT_EQ(q.FieldByName("D")->Precision(), 20);
    EXPECT_EQ(q.FieldByName("D")->Scale(), 5);
    EXPECT_EQ(q.FieldByName("NS")->OracleType(), "NVARCHAR2");
    EXPECT_EQ(q.FieldByName("TS")->OracleType(), "TIMESTAMP");

    EXPECT_EQ(q.FieldByName("S")->AsString(), "中文字符");
    EXPECT_EQ(q.FieldByName("NS")->AsString(), "ñ");
    EXPECT_EQ(q.FieldByName("C")->AsString(), "AB ");
    EXPECT_EQ(q.FieldByName("I")->AsInteger(), 123456789);
    EXPECT_EQ(q.FieldByName("BIG")->AsString(), "12345678901234567890123456789012345678");
    EXPECT_EQ(q.FieldByName("D")->AsString(), "-123456789012345.12345");
    EXPECT_EQ(q.FieldByName("F")->AsFloat(), 0.25);
    EXPECT_EQ(q.FieldByName("DT")->AsDateTime(), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)));
    EXPECT_EQ(q.FieldByName("TS")->AsString(), "2024/01/02 03:04:05.678000");
    EXPECT_EQ(q.FieldByName("R")->AsBytes(), raw);
    EXPECT_EQ(q.FieldByName("CL")->AsString(), QString(5000, QChar(u'长')));
    EXPECT_EQ(q.FieldByName("BL")->AsBytes(), blob);
    EXPECT_EQ(q.FieldByName("RID")->AsString(), "AAAR3sAAEAAAACXAAA");
    q.Next();
    for (int i = 0; i < q.FieldCount(); ++i)
        EXPECT_TRUE(q.Fields(i)->IsNull()) << i;
    q.Close();
    q.Unprepare();
    EXPECT_EQ(stub.LiveHandles(), baseline + 5);
}

TEST_F(Driver, FetchesInArraysAndLongValuesInPieces)
{
    server.On("SELECT N FROM T").Returns(zqtest::ResultSet::Generated(
        "N NUMBER(9)", 250, [](qint64 r, zq::RowBuilder& o) { o.setInt(0, r + 1); }));
    TADQuery q(&db);
    q.SetSQL("SELECT N FROM T");
    const int before = stub.FetchCalls();
    q.Open();
    q.Last();
    EXPECT_EQ(q.RecordCount(), 250);
    EXPECT_EQ(q.Fields(0)->AsInteger(), 250);
    EXPECT_EQ(stub.FetchCalls() - before, 3);
    EXPECT_EQ(stub.LastFetchRows(), 100);

    const QString text = QString(200000, QChar(u'x')) + "尾";
    server.On("SELECT L, N FROM T").Returns("L LONG, N NUMBER(2)", {{text, 1}, {QVariant(), 2}, {"short", 3}});
    q.SetSQL("SELECT L, N FROM T");
    q.Open();
    q.FetchAll();
    ASSERT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(stub.LastFetchRows(), 1); // one row at a time
    q.First();
    EXPECT_EQ(q.Fields(0)->AsString(), text);
    q.Next();
    EXPECT_TRUE(q.Fields(0)->IsNull());
    EXPECT_EQ(q.Fields(1)->AsInteger(), 2);
    q.Next();
    EXPECT_EQ(q.Fields(0)->AsString(), "short");
}

TEST_F(Driver, InValuesOfEveryTypeReachTheServer)
{
    TADQuery q(&db);
    q.SetSQL("INSERT INTO T VALUES (:I, :F, :N, :D, :TS, :R, :S, :CL, :BL, :NUL, :LNG)");
    q.ParamByName("I")->SetAsInteger(-42);
    q.ParamByName("F")->SetAsFloat(2.5);
    q.ParamByName("N")->DataType = ftBCD;
    q.ParamByName("N")->Value = "98765432109876543210.0123";
    q.ParamByName("D")->SetAsDateTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    q.ParamByName("TS")->SetAsTimeStamp(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 789)));
    q.ParamByName("R")->SetAsBytes(QByteArray("\x00\xff", 2));
    q.ParamByName("S")->SetAsWideString("中文 ' \" ;");
    q.ParamByName("CL")->LoadFromBytes(QByteArray("\x2d\x4e\x87\x65", 4), ftOraClob); // 中文 in UTF-16LE
    q.ParamByName("BL")->LoadFromBytes(QByteArray(40000, '\x01'), ftOraBlob);
    q.ParamByName("NUL")->DataType = ftString;
    q.ParamByName("LNG")->DataType = ftMemo;
    q.ParamByName("LNG")->Value = QString(40000, u'L');
    const int lobWrites = stub.LobWrites();
    q.ExecSQL();
    const QVariantMap b = server.LastCall().binds;
    EXPECT_EQ(b["I"].toLongLong(), -42);
    EXPECT_EQ(b["F"].toDouble(), 2.5);
    EXPECT_EQ(b["N"].toString(), "98765432109876543210.0123");
    EXPECT_EQ(b["D"].toDateTime(), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    EXPECT_EQ(b["TS"].toDateTime(), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 789)));
    EXPECT_EQ(b["R"].toByteArray(), QByteArray("\x00\xff", 2));
    EXPECT_EQ(b["S"].toString(), "中文 ' \" ;");
    EXPECT_EQ(b["CL"].toString(), "中文");
    EXPECT_EQ(b["BL"].toByteArray(), QByteArray(40000, '\x01'));
    EXPECT_TRUE(b["NUL"].isNull());
    EXPECT_EQ(b["LNG"].toString(), QString(40000, u'L'));
    EXPECT_EQ(stub.LobWrites() - lobWrites, 2); // both LOBs went through temporary LOBs
    EXPECT_EQ(server.Journal().last(), "COMMIT");

    q.ParamByName("N")->Value = "not a number";
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
}

TEST_F(Driver, OutValuesRefCursorsAndWarnings)
{
    server.On("BEGIN P(:S, :I, :N, :D, :C); END;")
        .SetsOut("S", "返回")
        .SetsOut("I", 7)
        .SetsOut("N", "1.25")
        .SetsOut("D", QDateTime(QDate(2020, 1, 1), QTime(0, 0)))
        .SetsOut("C", "长文本");
    TADQuery q(&db);
    q.SetSQL("BEGIN P(:S, :I, :N, :D, :C); END;");
    const std::vector<std::pair<QString, TFieldType>> outs{
        {"S", ftWideString}, {"I", ftInteger}, {"N", ftBCD}, {"D", ftDateTime}, {"C", ftOraClob}};
    for (const auto& [name, type] : outs) {
        q.ParamByName(name)->ParamType = ptOutput;
        q.ParamByName(name)->DataType = type;
    }
    q.ParamByName("S")->Size = 10;
    q.ExecSQL();
    EXPECT_EQ(q.ParamByName("S")->AsString(), "返回");
    EXPECT_EQ(q.ParamByName("I")->AsInteger(), 7);
    EXPECT_EQ(q.ParamByName("N")->AsString(), "1.25");
    EXPECT_EQ(q.ParamByName("D")->AsDateTime(), QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    EXPECT_EQ(q.ParamByName("C")->AsString(), "长文本");

    server.On("BEGIN OPEN :RC FOR SELECT A FROM T; END;").Returns("A VARCHAR2(3)", {{"x"}, {"y"}});
    q.SetSQL("BEGIN OPEN :RC FOR SELECT A FROM T; END;");
    q.ParamByName("RC")->DataType = ftCursor;
    q.ParamByName("RC")->ParamType = ptOutput;
    q.Open();
    q.FetchAll();
    EXPECT_EQ(q.RecordCount(), 2);
    q.Close();

    server.On("ALTER PROCEDURE P COMPILE").Warns("ORA-24344: success with compilation error");
    q.ResourceOptions.ParamCreate = false;
    q.SetSQL("ALTER PROCEDURE P COMPILE");
    q.ExecSQL();
    EXPECT_EQ(q.Warning(), "ORA-24344: success with compilation error");
    q.Unprepare();
    EXPECT_EQ(stub.LiveHandles(), baseline + 5);
}

TEST_F(Driver, ErrorsDescribeOnlyAndTransactions)
{
    server.On("DROP TABLE X").Fails(942, "table or view does not exist");
    server.On("SELECT A, B FROM T").Returns("A NUMBER(5,2) NOT NULL, B VARCHAR2(7)", {{1, "x"}});
    server.OnMatch("^UPDATE").Affects(4);
    TADQuery q(&db);
    q.SetSQL("DROP TABLE X");
    try {
        q.ExecSQL();
        FAIL();
    } catch (const EOCINativeException& e) {
        EXPECT_EQ(e.ErrorCode(), 942);
        EXPECT_EQ(e.message(), "ORA-00942: table or view does not exist");
    }
    q.SetSQL("SELECT A, B FROM T");
    const std::vector<zq::ColumnDesc> cols = q.Describe();
    ASSERT_EQ(cols.size(), 2u);
    EXPECT_EQ(cols[0].precision, 5);
    EXPECT_EQ(cols[0].scale, 2);
    EXPECT_FALSE(cols[0].nullable);
    EXPECT_EQ(cols[1].size, 7);
    EXPECT_FALSE(server.Statements().contains("SELECT A, B FROM T"));

    db.SetAutoCommit(false);
    q.SetSQL("UPDATE T SET A = 1");
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 4);
    db.Rollback();
    db.Commit();
    EXPECT_EQ(server.Journal().mid(server.Journal().size() - 3),
              QStringList({"UPDATE T SET A = 1", "ROLLBACK", "COMMIT"}));
}

// The client library's orderly end of a session commits what is open; a session abandoned is
// detached without that end, and the server rolls back. The connection rolls back before either.
TEST_F(Driver, AnAbandonedSessionEndsWithoutItsCommittingEnd)
{
    zq::ConnectParams p;
    p.user = "scott";
    p.password = "tiger";
    p.database = "ORCL";
    for (const bool abandoned : {false, true}) {
        std::unique_ptr<zq::DbSession> s = zq::FindDriver("Ora").connect(p);
        std::vector<zq::BindValue> none;
        s->prepare("UPDATE T SET A = 1")->execute(none, false, false);
        server.ClearJournal();
        if (abandoned)
            s->abandon();
        s.reset();
        EXPECT_EQ(server.Journal(), QStringList({abandoned ? "IMPLICIT ROLLBACK" : "IMPLICIT COMMIT", "DISCONNECT"}));
    }

    db.SetAutoCommit(false);
    TADQuery q(&db);
    q.SetSQL("UPDATE T SET A = 1");
    q.ExecSQL();
    server.ClearJournal();
    db.Close();
    EXPECT_EQ(server.Journal(), QStringList({"ROLLBACK", "DISCONNECT"}));
    EXPECT_EQ(stub.LiveHandles(), baseline);
}

TEST_F(Driver, EditsGoBackWithTheirOldValuesBound)
{
    server.On("SELECT * FROM T").Returns("N NUMBER(10,3), D DATE, S VARCHAR2(5), C CLOB",
                                         {{"12.5", QDateTime(QDate(2022, 2, 2), QTime(1, 2, 3)), "a", "old"}});
    server.OnMatch("^UPDATE T").Affects(1);
    TADQuery q(&db);
    q.SetSQL("SELECT * FROM T");
    q.Open();
    q.Edit();
    q.FieldByName("S")->SetAsString("b");
    q.FieldByName("C")->SetBytes(QByteArray("n\0e\0w\0", 6));
    q.Post();
    const zqtest::Call update = server.LastCall();
    EXPECT_EQ(update.sql, "UPDATE T SET \"S\" = :N3, \"C\" = :N4 WHERE \"N\" = :O1 AND \"D\" = :O2 AND \"S\" = :O3 "
                          "AND ROWNUM = 1");
    EXPECT_EQ(update.binds["O1"].toString(), "12.5");
    EXPECT_EQ(update.binds["O2"].toDateTime(), QDateTime(QDate(2022, 2, 2), QTime(1, 2, 3)));
    EXPECT_EQ(update.binds["N4"].toString(), "new");
}

TEST_F(Driver, ABreakFromAnotherThreadEndsTheCall)
{
    server.On("BEGIN DBMS_LOCK.SLEEP(600); END;").WaitsFor("never");
    int code = 0;
    std::thread worker([&] {
        TADQuery q(&db);
        q.SetSQL("BEGIN DBMS_LOCK.SLEEP(600); END;");
        try {
            q.ExecSQL();
        } catch (const EOCINativeException& e) {
            code = e.ErrorCode();
        }
    });
    while (server.Statements().isEmpty())
        std::this_thread::yield();
    db.AbortJob();
    worker.join();
    EXPECT_EQ(code, 1013);
}

TEST_F(Driver, AConnectionLostInAFetchKeepsTheRowsRead)
{
    server.On("SELECT N FROM T")
        .Returns(zqtest::ResultSet::Generated("N NUMBER(9)", 1000, [](qint64 r, zq::RowBuilder& o) { o.setInt(0, r); }))
        .DropsAfterRows(250);
    TADQuery q(&db);
    q.SetSQL("SELECT N FROM T");
    q.Open();
    try {
        q.FetchAll();
        FAIL();
    } catch (const EOCINativeException& e) {
        EXPECT_EQ(e.ErrorCode(), 3113);
    }
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.RecordCount(), 250);
    EXPECT_TRUE(q.Incomplete());
    EXPECT_FALSE(db.Connected());
    db.Open();
    EXPECT_TRUE(db.Connected());
}

TEST_F(Driver, ABreakEndsAFetchBlockedInTheClient)
{
    server.On("SELECT N FROM T")
        .Returns(zqtest::ResultSet::Generated("N NUMBER(9)", 1000, [](qint64 r, zq::RowBuilder& o) { o.setInt(0, r); }))
        .BlocksAfterRows(300);
    TADQuery q(&db);
    q.SetSQL("SELECT N FROM T");
    q.Open();
    // Rows 0-99 came with the opening; the third fetch after it blocks at row 300. A break that
    // comes before the call blocks is lost, as in the client, so it is sent until the call ends.
    const int blocking = stub.FetchCalls() + 3;
    std::atomic<bool> ended = false;
    std::thread breaker([&] {
        while (!ended) {
            if (stub.FetchCalls() >= blocking)
                db.AbortJob();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    try {
        q.FetchAll();
        ADD_FAILURE() << "not broken";
    } catch (const EOCINativeException& e) {
        EXPECT_EQ(e.ErrorCode(), 1013);
    }
    ended = true;
    breaker.join();
    EXPECT_EQ(q.RecordCount(), 300);
    EXPECT_TRUE(q.Incomplete());
    EXPECT_TRUE(db.Connected());
}

TEST_F(Driver, ACancelStopsAFetchBetweenRoundTrips)
{
    // LONG values come one row per round trip, and one fetch of the data set asks for them all.
    const int rows = 200000;
    server.On("SELECT L FROM T")
        .Returns(zqtest::ResultSet::Generated("L LONG", rows, [](qint64, zq::RowBuilder& o) { o.setText(0, u"x"); }));
    TADQuery q(&db);
    q.SetSQL("SELECT L FROM T");
    q.FetchOptions.RowsetSize = rows + 1;
    const int before = stub.FetchCalls();
    std::thread canceller([&] {
        while (stub.FetchCalls() < before + 100)
            std::this_thread::yield();
        db.AbortJob();
    });
    try {
        q.Open();
        ADD_FAILURE() << "not cancelled";
    } catch (const EOCINativeException& e) {
        EXPECT_EQ(e.ErrorCode(), 1013);
    }
    canceller.join();
    EXPECT_TRUE(q.Active());
    EXPECT_GE(q.RecordCount(), 99);
    EXPECT_LT(q.RecordCount(), rows);
    EXPECT_TRUE(q.Incomplete());
}

TEST(DriverLibrary, AClientThatCannotBeUsedSaysWhereItLooked)
{
    TestServer server;
    const QString missing = zqtest::TestDir() + "/nowhere/libclntsh.so";
    {
        OracleStub stub(server);
        OracleDriverLink.VendorLib = missing;
        TADConnection db;
        db.Params().Add("User_Name=a");
        try {
            db.Open();
            FAIL();
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
        }
        OracleDriverLink.VendorLib = OracleStub::PartialPath();
        try {
            db.Open();
            FAIL();
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains("OCIStmtPrepare2")) << e.message().toStdString();
        }
    }
    // An old client: a copy of the stand-in that reports version 9.2.
    const QString old = zqtest::TestDir() + "/libclntsh.so";
    ASSERT_TRUE(QFile::copy(OracleStub::Path(), old));
    OracleStub stub(server, old);
    stub.SetClientVersion(9, 2);
    EXPECT_EQ(zq::OracleClientVersion(old), "9.2.0.0.0");
    TADConnection db;
    db.Params().Add("User_Name=a");
    try {
        db.Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains("9.2.0.0.0") && e.message().contains(old)) << e.message().toStdString();
    }
    stub.SetClientVersion(23, 4, 0, 24, 5);
    EXPECT_EQ(zq::OracleClientVersion(old), "23.4.0.24.5");
    db.Open();
    EXPECT_TRUE(db.Connected());
}

} // namespace
