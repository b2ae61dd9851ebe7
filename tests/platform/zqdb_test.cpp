// The data-access layer against the scripted test server.

#include "platform/zqdb.h"
#include "platform/zqdbmodel.h"
#include "support/testserver.h"

#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <set>
#include <thread>

using zqtest::TestServer;

namespace {

// Gives each test its own scripted server and a connection already logged on to it. That logon is
// session 1, so tests that open a second connection read their lines with an index of 2. A script
// must be registered before the statement it answers runs, which is why the `server.On` calls come
// before `open`.
class Db : public ::testing::Test {
protected:
    // The logon is itself journalled as "CONNECT SCOTT@ORCL". A test that compares the whole
    // journal has to expect that line first, or call `ClearJournal` beforehand.
    void SetUp() override
    {
        db.Params().Add("DriverID=Ora");
        db.Params().Add("User_Name=scott");
        db.Params().Add("Password=tiger");
        db.Params().Add("Database=ORCL");
        db.Open();
    }

    // A query on db, open on the given text.
    std::unique_ptr<TADQuery> open(const QString& sql)
    {
        // The query keeps working through `db`, so the caller's pointer must go before the fixture
        // does; a local in the test body does that. Open also fetches the first rowset, so an
        // error in that fetch comes out of this helper.
        auto q = std::make_unique<TADQuery>(&db);
        q->SetSQL(sql);
        q->Open();
        return q;
    }

    // Declared before `db` because members are destroyed in reverse order: the connection goes
    // first, while the server it talks to still exists.
    TestServer server;
    TADConnection db;
};

// Column positions matter to the write-back tests, since bind names are built from them: EMPNO is
// 1, ENAME 2, SAL 3 and HIREDATE 4, so a new HIREDATE is bound as :N4 and the old EMPNO as :O1.
const QString kEmp = "EMPNO NUMBER(4) NOT NULL, ENAME VARCHAR2(10), SAL NUMBER(7,2), HIREDATE DATE";

TEST(SqlText, ParameterMarkersOutsideQuotesAndComments)
{
    // The first case has three markers but two names: :a is the same parameter as :A, and the
    // first spelling is the one kept. In the fourth, the apostrophe of "it's" does not end the
    // literal, because a q'[ literal closes only at ]'. The last shows that a doubled quote stays
    // inside its literal and that $ and # belong to a name. The := of a block is no marker.
    const std::vector<std::pair<QString, QStringList>> cases{
        {"SELECT * FROM T WHERE A = :A AND B = :b AND C = :a", {"A", "b"}},
        {"SELECT ':X', \":Y\" FROM T -- :Z\n WHERE /* :W */ D = :D", {"D"}},
        {"BEGIN X := :1; Y := :NEW_VAL; END;", {"1", "NEW_VAL"}},
        {"SELECT q'[it's :no]' FROM T WHERE E = :E", {"E"}},
        {"SELECT TO_CHAR(D, 'hh24:mi:ss') FROM T", {}},
        {"SELECT 'a''b :c' FROM T WHERE X=:X$1#", {"X$1#"}},
    };
    for (const auto& [sql, names] : cases)
        EXPECT_EQ(ParamNamesOf(sql), names) << sql.toStdString();
}

TEST(SqlText, CommandKindFromTheText)
{
    // Leading blanks, comments and an opening parenthesis are passed over before the first word
    // decides. A WITH counts as a query, and FOR UPDATE turns a query into a locking one unless
    // the words stand in a literal. Blank text is skUnknown, whereas a statement that is
    // recognised as none of the listed kinds, such as GRANT, is skOther.
    const std::vector<std::pair<QString, TADPhysCommandKind>> cases{
        {"select 1 from dual", skSelect},
        {"  /* c */ (SELECT 1 FROM DUAL)", skSelect},
        {"WITH A AS (SELECT 1 X FROM DUAL) SELECT X FROM A", skSelect},
        {"SELECT * FROM T FOR UPDATE NOWAIT", skSelectForLock},
        {"SELECT 'FOR UPDATE' FROM T", skSelect},
        {"-- note\nINSERT INTO T VALUES (1)", skInsert},
        {"UPDATE T SET A = 1", skUpdate},
        {"DELETE T", skDelete},
        {"MERGE INTO T USING S ON (1=1) WHEN MATCHED THEN UPDATE SET A=1", skMerge},
        {"CREATE TABLE T (A NUMBER)", skCreate},
        {"ALTER TABLE T ADD B NUMBER", skAlter},
        {"DROP TABLE T", skDrop},
        {"BEGIN NULL; END;", skExecute},
        {"DECLARE X NUMBER; BEGIN NULL; END;", skExecute},
        {"CALL P()", skStoredProc},
        {"COMMIT", skCommit},
        {"ROLLBACK WORK TO SV1", skRollback},
        {"SET TRANSACTION READ ONLY", skStartTransaction},
        {"GRANT SELECT ON T TO U", skOther},
        {"  ", skUnknown},
    };
    for (const auto& [sql, kind] : cases)
        EXPECT_EQ(CommandKindOf(sql), kind) << sql.toStdString();
}

TEST(SqlText, OnlySingleTableQueriesHaveAnUpdateTable)
{
    // The name comes back exactly as written, with its schema, quotes and case, because it is put
    // into the generated UPDATE, INSERT and DELETE texts as it stands. An empty result means the
    // query cannot be edited. The comma in 'x, y' and the table inside the EXISTS subquery must
    // not count as a second table, while DISTINCT, GROUP BY, UNION and an inline view each rule a
    // table out.
    const std::vector<std::pair<QString, QString>> cases{
        {"SELECT * FROM SCOTT.EMP", "SCOTT.EMP"},
        {"SELECT T.*, ROWID FROM \"Scott\".\"Emp\" T WHERE A = 'x, y' ORDER BY 1", "\"Scott\".\"Emp\""},
        {"select a from emp e where exists (select 1 from dept d where d.x = e.x)", "emp"},
        {"SELECT * FROM EMP, DEPT", ""},
        {"SELECT * FROM EMP E JOIN DEPT D ON E.D = D.D", ""},
        {"SELECT DISTINCT A FROM EMP", ""},
        {"SELECT A, COUNT(*) FROM EMP GROUP BY A", ""},
        {"SELECT A FROM EMP UNION SELECT A FROM DEPT", ""},
        {"SELECT * FROM (SELECT * FROM EMP)", ""},
        {"UPDATE EMP SET A = 1", ""},
    };
    for (const auto& [sql, table] : cases)
        EXPECT_EQ(UpdateTableOf(sql), table) << sql.toStdString();
}

TEST(FieldTypes, TextTypesAreTheStringsAndLongTextsButNoLobOrBinary)
{
    // LONG columns are described as ftMemo and CLOB columns as ftOraClob (see
    // FieldsDescribeTheColumns), so of the two long character types only LONG counts as text here.
    const std::vector<std::pair<TFieldType, bool>> cases{
        {ftString, true},     {ftWideString, true}, {ftFixedChar, true}, {ftFixedWideChar, true},
        {ftMemo, true},       {ftWideMemo, true},   {ftFmtMemo, true},   {ftOraClob, false},
        {ftOraBlob, false},   {ftBlob, false},      {ftBytes, false},    {ftInteger, false},
        {ftDateTime, false},  {ftFMTBcd, false},    {ftUnknown, false},
    };
    for (const auto& [type, text] : cases)
        EXPECT_EQ(IsTextFieldType(type), text) << int(type);
}

TEST(RecordStore, KeepsEveryKindOfValueAndNull)
{
    using zq::Storage;
    // One column for each kind of storage, so column c in the checks below also stands for one
    // kind: 0 Int, 1 Float, 2 DateTime, 3 Text, 4 Bytes.
    zq::RecordStore s({Storage::Int, Storage::Float, Storage::DateTime, Storage::Text, Storage::Bytes});
    zq::RowBuilder b(s);
    const QDateTime when(QDate(1999, 12, 31), QTime(23, 59, 58, 123));
    b.setInt(0, -5);
    b.setFloat(1, 2.5);
    // The time carries 123 ms and the last argument adds 456 microseconds, so the stored fraction
    // is 123 * 1000 + 456 = 123456. Converting back to QDateTime keeps milliseconds only, which is
    // why the result still equals `when`.
    b.setMicros(2, zq::ToMicros(when.date(), when.time(), 456));
    b.setText(3, u"中文 text");
    b.setBytes(4, "\x00\xff", 2);
    // The length is passed because the value starts with a zero byte, which would end a C string
    // at once.
    b.append();
    // Appending also empties the builder. With no setter called in between, this second row must
    // be NULL throughout and not a copy of the first.
    b.append(); // all NULL
    b.setUtf8(0, " 42 ", 4); // converted to the column's kind
    b.setInt(3, 7);
    b.append();

    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s.intAt(0, 0), -5);
    EXPECT_EQ(s.floatAt(0, 1), 2.5);
    EXPECT_EQ(zq::FromMicros(s.microsAt(0, 2)), when);
    EXPECT_EQ(zq::MicrosFraction(s.microsAt(0, 2)), 123456);
    EXPECT_EQ(s.valueAt(0, 3).toString(), QString("中文 text"));
    EXPECT_EQ(s.valueAt(0, 4).toByteArray(), QByteArray("\x00\xff", 2));
    // NULL has to show both ways, through the flag and as a null QVariant, in each kind of column.
    for (int c = 0; c < 5; ++c)
        EXPECT_TRUE(s.isNull(1, c) && s.valueAt(1, c).isNull());
    EXPECT_EQ(s.intAt(2, 0), 42);
    EXPECT_EQ(s.valueAt(2, 3).toString(), "7");

    // A date that is no date is kept as NULL (under UBSan its day number overflowed).
    s.insertRow(3, {QVariant(), QVariant(), QDateTime(), QVariant(), QVariant()});
    // A null QDate goes by another QVariant type than the null QDateTime above, and both have to
    // end as NULL. The two extra rows are then removed from the higher position down, leaving rows
    // 0 to 2 as they were.
    s.insertRow(4, {QVariant(), QVariant(), QDate(), QVariant(), QVariant()});
    EXPECT_TRUE(s.isNull(3, 2) && s.isNull(4, 2));
    s.removeRow(4);
    s.removeRow(3);

    // The id is that of the row holding 42, now at position 2. The insert at 0 moves it to 3, and
    // removing row 1 (the former row 0) brings it back to 2, so the index must have followed two
    // shifts to answer 2 again.
    const quint32 id = s.id(2);
    s.insertRow(0, {1, 1.0, QVariant(), "x", QVariant()});
    s.removeRow(1);
    EXPECT_EQ(s.indexOf(id), 2);
    EXPECT_EQ(s.intAt(0, 0), 1);
}

TEST(RecordStore, TakesRowsFilledElsewhereWithoutLosingAny)
{
    using zq::Storage;
    // Both stores are built from the same layout, since rows are handed over whole and read
    // afterwards by the receiving store's column numbers.
    const std::vector<Storage> layout{Storage::Int, Storage::Text, Storage::DateTime};
    zq::RecordStore store(layout);
    auto fetched = std::make_unique<zq::RecordStore>(layout);
    zq::RowBuilder own(store), other(*fetched);
    own.setInt(0, 0);
    own.setText(1, u"own");
    own.append();
    const quint32 firstId = store.id(0);
    EXPECT_EQ(store.indexOf(firstId), 0); // the index exists before rows join
    // Rounds of rows, each taken while the other store keeps filling its chunk, and some long
    // enough to need a block of their own.
    int n = 1;
    // The counter n is kept equal to the position the next row will have in `store`. Row 0 is the
    // first own row, round one fills 1 to 2000, the own row after it sits at 2001, and the second
    // n step moves on to 2002. The final size is therefore 1 + 3 * 2001 = 6004, and each taken
    // row's value is its own position.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 2000; ++i, ++n) {
            other.setInt(0, n);
            // The length and the letter both follow from n, so the content can be checked from the
            // value alone: row 27 is twenty letters "b", and row 500 is 70000 letters "g".
            other.setText(1, QString(n % 500 == 0 ? 70000 : 20, QChar(u'a' + n % 26)));
            // Each third row leaves its date unset, so NULLs have to survive the handover too.
            if (n % 3)
                other.setMicros(2, n);
            other.append();
        }
        // Taking the rows empties the other store but leaves it and its builder usable, as the
        // next round goes on filling it without making a new one.
        store.takeRows(*fetched);
        EXPECT_EQ(fetched->size(), 0);
        // Own rows hold 0, -1 and -2. Being zero or less, they are told apart from the taken rows
        // in the check loop, which skips them after testing their ids.
        own.setInt(0, -round); // the store's own rows go on beside the taken ones
        own.append();
        ++n;
    }
    const qint64 held = store.bytesHeld();
    fetched.reset(); // the chunk both held stays with the rows
    EXPECT_EQ(store.bytesHeld(), held);
    ASSERT_EQ(store.size(), n);
    std::set<quint32> ids;
    for (int r = 0; r < store.size(); ++r) {
        ids.insert(store.id(r));
        EXPECT_EQ(store.indexOf(store.id(r)), r);
        const qint64 v = store.intAt(r, 0);
        if (v <= 0)
            continue; // an own row
        // Fails at the first row lost, doubled or out of order, since a taken row's value must
        // equal its position. It is an ASSERT because the checks after it would only repeat the
        // same failure for each later row.
        ASSERT_EQ(v, r) << r;
        const QByteArrayView text = store.bytesAt(r, 1);
        ASSERT_EQ(text.size(), v % 500 == 0 ? 70000 : 20) << r;
        EXPECT_TRUE(text.front() == 'a' + v % 26 && text.back() == 'a' + v % 26) << r;
        EXPECT_EQ(store.isNull(r, 2), v % 3 == 0) << r;
        // Reading a NULL date directly gives 0, so a caller has to ask isNull first to tell it
        // from a real 0.
        EXPECT_EQ(store.microsAt(r, 2), v % 3 ? v : 0) << r;
    }
    // A set drops duplicates, so equal sizes prove that no taken row kept an id already in use in
    // this store.
    EXPECT_EQ(int(ids.size()), store.size());
}

// A fetched result keeps no id per row: they follow from the positions until an edit. After
// whatever edit, the id of a row gone (a bookmark to it) finds no row that comes later.
TEST(RecordStore, AnIdIsNeverGivenTwice)
{
    // Each edit leaves the store in another state before new rows arrive: shortened at the end,
    // emptied row by row, emptied at once, and shifted at the front. The first is the hardest for
    // ids derived from positions, because the next row appended lands exactly where the removed
    // one was.
    const std::vector<std::pair<const char*, std::function<void(zq::RecordStore&)>>> edits{
        {"last row removed", [](zq::RecordStore& s) { s.removeRow(s.size() - 1); }},
        {"every row removed", [](zq::RecordStore& s) { while (s.size() > 0) s.removeRow(0); }},
        {"cleared", [](zq::RecordStore& s) { s.clear(); }},
        {"first row removed", [](zq::RecordStore& s) { s.removeRow(0); }},
    };
    for (const auto& [what, edit] : edits) {
        zq::RecordStore store({zq::Storage::Int});
        // The builder is made before the edit and used again after it, even after `clear`.
        zq::RowBuilder rows(store);
        for (int v = 0; v < 3; ++v) {
            rows.setInt(0, v);
            rows.append();
        }
        std::vector<quint32> before;
        for (int r = 0; r < store.size(); ++r)
            before.push_back(store.id(r));
        edit(store);
        // Ids still in the store after the edit. The remaining ones from `before` must be found
        // again, and the others must not.
        std::set<quint32> alive;
        for (int r = 0; r < store.size(); ++r)
            alive.insert(store.id(r));
        // New rows, appended and taken from another store.
        rows.setInt(0, 10);
        rows.append();
        // This store starts its own ids from scratch, so its row would clash with one already
        // given here if takeRows kept the id it came with.
        zq::RecordStore other({zq::Storage::Int});
        zq::RowBuilder more(other);
        more.setInt(0, 11);
        more.append();
        store.takeRows(other);
        for (const quint32 id : before) {
            // Example for "last row removed": the third id was that of position 2, where the new
            // row of value 10 now stands. The lookup must give -1 and not 2, or an old bookmark
            // would jump to a different record.
            const int at = store.indexOf(id);
            if (alive.count(id))
                EXPECT_EQ(store.id(at), id) << what;
            else
                EXPECT_EQ(at, -1) << what << ": the id of a row gone finds row " << at;
        }
        EXPECT_EQ(store.intAt(store.size() - 1, 0), 11) << what;
        EXPECT_EQ(store.indexOf(store.id(store.size() - 2)), store.size() - 2) << what;
    }
}

// Rows are kept in blocks of 65,536: inserts and removes across block ends keep every row in its
// place and every id found, against a plain list of the same edits.
TEST(RecordStore, InsertsAndRemovesAcrossBlocks)
{
    zq::RecordStore store({zq::Storage::Int});
    zq::RowBuilder rows(store);
    std::vector<qint64> model;
    // 140000 rows make two full blocks (131072 rows) and a third holding 8928, so there are two
    // block ends to work across.
    for (qint64 v = 0; v < 140000; ++v) {
        rows.setInt(0, v);
        rows.append();
        model.push_back(v);
    }
    const quint32 keptId = store.id(100000); // the row of value 100000
    // The positions lie on, just before and just after both block ends, then inside a block and
    // near the end. The list is built before the loop starts, so its last entry stays 140000,
    // although seven inserts have made the store 140007 rows long by then.
    for (const int at : {0, 65535, 65536, 65537, 131071, 131072, 70000, int(model.size())}) {
        rows.setInt(0, -at);
        // Inserts the builder's row at a position instead of at the end; the rows from there on
        // move up by one, as in the plain list.
        rows.insertAt(at);
        model.insert(model.begin() + at, -at);
    }
    // Each removal shifts what follows, so later positions refer to the already shortened list.
    // Both lists take the same steps in the same order, which is all the comparison relies on.
    for (const int at : {0, 65535, 65536, 131072}) {
        store.removeRow(at);
        model.erase(model.begin() + at);
    }
    store.removeRow(store.size() - 1);
    model.pop_back();
    ASSERT_EQ(store.size(), int(model.size()));
    for (int r = 0; r < store.size(); ++r)
        ASSERT_EQ(store.intAt(r, 0), model[size_t(r)]) << r;
    // Five of the inserts fall before the row of value 100000 and three of the removals do, so its
    // id must now be found at 100002.
    EXPECT_EQ(store.indexOf(keptId), int(std::find(model.begin(), model.end(), 100000) - model.begin()));
    for (int r : {0, 65536, 100000, store.size() - 1})
        EXPECT_EQ(store.indexOf(store.id(r)), r);
    // Removing rows down to the start of a block gives the empty block back.
    const qint64 held = store.bytesHeld();
    while (store.size() > 65536)
        store.removeRow(store.size() - 1);
    EXPECT_LT(store.bytesHeld(), held);
}

TEST_F(Db, FieldsDescribeTheColumns)
{
    // No rows are given: the fields must come from the column descriptions alone, as they do for
    // an empty result.
    server.On("SELECT * FROM T")
        .Returns("V VARCHAR2(20) NOT NULL, N NVARCHAR2(5), C CHAR(3), I NUMBER(4), L NUMBER(15), D NUMBER(12,2), "
                 "F NUMBER, B BINARY_DOUBLE, DT DATE, TS TIMESTAMP(6), R RAW(4), CL CLOB, BL BLOB, LG LONG, "
                 "RID ROWID");
    auto q = open("SELECT * FROM T");
    // The precision of a NUMBER picks its type. NUMBER(4) fits an integer and NUMBER(15) needs a
    // large one, while NUMBER(12,2) and a NUMBER without precision become ftBCD so that decimals
    // stay exact. Only BINARY_DOUBLE is ftFloat.
    const std::vector<TFieldType> types{ftString, ftWideString, ftFixedChar, ftInteger, ftLargeint,
                                        ftBCD,    ftBCD,        ftFloat,     ftDateTime, ftTimeStamp,
                                        ftVarBytes, ftOraClob,  ftOraBlob,   ftMemo,    ftString};
    ASSERT_EQ(q->FieldCount(), int(types.size()));
    for (int i = 0; i < q->FieldCount(); ++i)
        EXPECT_EQ(q->Fields(i)->DataType(), types[size_t(i)]) << q->Fields(i)->FieldName().toStdString();
    // Field names are looked up without regard to case: "v" finds the column V.
    const TField* v = q->FieldByName("v");
    EXPECT_EQ(v->Size(), 20);
    EXPECT_TRUE(v->Required());
    EXPECT_EQ(v->DisplayWidth(), 20);
    EXPECT_EQ(q->FieldByName("D")->Precision(), 12);
    EXPECT_EQ(q->FieldByName("D")->Scale(), 2);
    EXPECT_EQ(q->FieldByName("D")->Alignment(), taRightJustify);
    EXPECT_FALSE(q->FieldByName("N")->Required());
    EXPECT_TRUE(q->FieldByName("CL")->IsBlob());
    EXPECT_EQ(q->FieldByName("CL")->OracleType(), "CLOB");
    // The two lookups differ for an unknown name: FindField returns a null pointer to be tested,
    // FieldByName throws.
    EXPECT_EQ(q->FindField("nope"), nullptr);
    EXPECT_THROW(q->FieldByName("nope"), EDatabaseError);
}

TEST_F(Db, ValuesAndTheirText)
{
    server.On("SELECT * FROM T")
        .Returns("S VARCHAR2(10), I NUMBER(9), D NUMBER(10,2), F BINARY_DOUBLE, DT DATE, TS TIMESTAMP, R RAW(2), "
                 "C CLOB",
                 {{"中文", 42, "12345678.91", 0.1, QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)),
                   QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 600)), QByteArray("\x0a\xff", 2), "长文本"},
                  {QVariant(), QVariant(), QVariant(), QVariant(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)),
                   QVariant(), QVariant(), QVariant()}});
    auto q = open("SELECT * FROM T");
    EXPECT_EQ(q->Fields(0)->AsString(), "中文");
    EXPECT_EQ(q->Fields(1)->AsInteger(), 42);
    EXPECT_EQ(q->Fields(2)->AsString(), "12345678.91"); // exact
    EXPECT_DOUBLE_EQ(q->Fields(2)->AsFloat(), 12345678.91);
    EXPECT_EQ(q->Fields(3)->AsString(), "0.1");
    EXPECT_EQ(q->Fields(4)->AsString(), "2024/02/29 13:05:09");
    // A TIMESTAMP shows its fraction with six digits, so 600 ms reads .600000, whereas the DATE
    // above has no fraction at all.
    EXPECT_EQ(q->Fields(5)->AsString(), "2024/01/02 03:04:05.600000");
    EXPECT_EQ(q->Fields(6)->AsString(), "0AFF");
    EXPECT_EQ(q->Fields(6)->AsBytes(), QByteArray("\x0a\xff", 2));
    // AsBytes of a CLOB gives its characters as UTF-16 with the low byte first: 长 is U+957F and
    // comes out as 7F 95. Three characters make six bytes.
    EXPECT_EQ(q->Fields(7)->AsBytes(), QByteArray("\x7f\x95\x87\x65\x2c\x67", 6)); // UTF-16LE
    q->Next();
    // Column 4 is left out because the second row does hold a date there. For the others NULL must
    // show as empty text, so AsString alone cannot tell NULL from an empty value.
    for (int i : {0, 1, 2, 3, 5, 6, 7})
        EXPECT_TRUE(q->Fields(i)->IsNull() && q->Fields(i)->AsString().isEmpty()) << i;
    EXPECT_EQ(q->Fields(4)->AsString(), "2024/03/01"); // midnight shows the date alone
}

TEST_F(Db, FetchesOnDemandInRowsetsUpToTheLimit)
{
    server.On("SELECT N FROM T").Returns(zqtest::ResultSet::Generated(
        "N NUMBER(9)", 250, [](qint64 row, zq::RowBuilder& out) { out.setInt(0, row + 1); }));
    TADQuery q(&db);
    q.SetSQL("SELECT N FROM T");
    q.Open();
    // Opening fetches one rowset, 100 rows by default, so RecordCount is the number of rows
    // fetched so far and not the size of the result.
    EXPECT_EQ(q.RecordCount(), 100);
    EXPECT_FALSE(q.FetchedAll());
    // Moves to the last row fetched. The Next after it has no row to go to and must fetch the
    // second rowset itself, which brings the count to 200 and the cursor to value 101.
    q.SetRecNo(100);
    q.Next();
    EXPECT_EQ(q.RecordCount(), 200);
    EXPECT_EQ(q.Fields(0)->AsInteger(), 101);
    // Going to the last record has to fetch all that is left, here the short rowset of 50.
    q.Last();
    EXPECT_EQ(q.RecordCount(), 250);
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.Fields(0)->AsInteger(), 250);

    q.Close();
    // The options are changed while the query is closed and take effect as it opens again. With
    // rowsets of 30 and a limit of 70 the fetches bring 30, 30 and then only 10, although the
    // server has 250 rows.
    q.FetchOptions.RowsetSize = 30;
    q.FetchOptions.RecsMax = 70;
    q.Open();
    EXPECT_EQ(q.RecordCount(), 30);
    q.FetchAll();
    EXPECT_EQ(q.RecordCount(), 70);
}

TEST_F(Db, AForwardOnlyWalkHoldsOneRowsetAtATime)
{
    server.On("SELECT N FROM T").Returns(zqtest::ResultSet::Generated(
        "N NUMBER(9)", 250, [](qint64 row, zq::RowBuilder& out) { out.setInt(0, row + 1); }));
    TADQuery q(&db);
    q.SetSQL("SELECT N FROM T");
    // Rows already passed are given up when the next rowset arrives, so a walk over a large result
    // needs the memory of one rowset. RecordCount then tells what is held now and not what was
    // read.
    q.FetchOptions.Unidirectional = true;
    q.Open();
    qint64 expected = 1;
    int most = 0;
    for (; !q.Eof(); q.Next(), ++expected) {
        ASSERT_EQ(q.Fields(0)->AsLargeInt(), expected);
        most = std::max(most, q.RecordCount());
    }
    // The counter is raised once after each row, so 250 rows leave it at 251.
    EXPECT_EQ(expected, 251) << "every row once, in order";
    EXPECT_EQ(most, 100);
}

TEST_F(Db, NavigationAndBookmarks)
{
    server.On("SELECT N FROM T").Returns("N NUMBER(9)", {{1}, {2}, {3}, {4}});
    auto q = open("SELECT N FROM T");
    EXPECT_TRUE(q->Bof());
    int sum = 0;
    for (; !q->Eof(); q->Next())
        sum += q->Fields(0)->AsInteger();
    EXPECT_EQ(sum, 10);
    // Running past the end sets Eof but leaves the cursor on the last row, number 4. That is why
    // the Prior below lands on 3 and not on 4.
    EXPECT_EQ(q->RecNo(), 4);
    q->Prior();
    EXPECT_EQ(q->Fields(0)->AsInteger(), 3);
    // MoveBy returns the distance really moved. From row 3 only two rows lie before, so -5 becomes
    // -2 and Bof is set; the 2 after it leads back to row 3, where the bookmark is taken.
    EXPECT_EQ(q->MoveBy(-5), -2);
    EXPECT_TRUE(q->Bof());
    EXPECT_EQ(q->MoveBy(2), 2);
    const TBookmark third = q->GetBookmark();
    q->First();
    const TBookmark first = q->GetBookmark();
    EXPECT_LT(q->CompareBookmarks(first, third), 0);
    EXPECT_GT(q->CompareBookmarks(third, first), 0);
    q->GotoBookmark(third);
    EXPECT_EQ(q->Fields(0)->AsInteger(), 3);

    TADQuery empty(&db);
    server.On("SELECT N FROM E").Returns("N NUMBER");
    empty.SetSQL("SELECT N FROM E");
    empty.Open();
    // An empty result is at both ends at once, has record number 0 and gives an empty bookmark, so
    // loops on Eof do not run and there is no row to return to.
    EXPECT_TRUE(empty.IsEmpty() && empty.Eof() && empty.Bof());
    EXPECT_EQ(empty.RecNo(), 0);
    EXPECT_TRUE(empty.GetBookmark().isEmpty());
}

TEST_F(Db, ParametersBindByNameAndPositionAndKeepTheirValues)
{
    server.On("SELECT * FROM T WHERE A = :A AND B = :B OR A = :A").Returns("X NUMBER");
    TADQuery q(&db);
    q.SetSQL("SELECT * FROM T WHERE A = :A AND B = :B OR A = :A");
    // Three markers but two parameters, as :A occurs twice. Setting it once serves both places,
    // and index 0 is the name met first.
    ASSERT_EQ(q.Params().Count(), 2);
    q.Params()[0]->SetAsInteger(7);
    q.ParamByName("b")->SetAsWideString("x'); DROP TABLE T; --");
    q.Open();
    const zqtest::Call call = server.LastCall();
    EXPECT_EQ(call.sql, "SELECT * FROM T WHERE A = :A AND B = :B OR A = :A"); // values never in the text
    EXPECT_EQ(call.binds["A"].toInt(), 7);
    EXPECT_EQ(call.binds["B"].toString(), "x'); DROP TABLE T; --");

    // The same names keep their values across a new text; a new name starts empty.
    q.SetSQL("SELECT * FROM T WHERE B = :B AND C = :C");
    EXPECT_EQ(q.ParamByName("B")->AsString(), "x'); DROP TABLE T; --");
    EXPECT_TRUE(q.ParamByName("C")->IsNull());
    // Preparing and unpreparing concern the statement on the server; the values belong to the
    // query and must outlast them.
    q.Prepare();
    q.Unprepare();
    q.Prepare();
    EXPECT_EQ(q.ParamByName("B")->AsString(), "x'); DROP TABLE T; --");

    // Without parameter creation ":x" stays text and nothing is bound.
    q.Params().Clear();
    // Has to be off before SetSQL, since that call is what reads the text and creates the
    // parameters. Triggers need this, because their :NEW and :OLD are part of the code and not
    // binds.
    q.ResourceOptions.ParamCreate = false;
    q.SetSQL("BEGIN :NEW.X := 1; END;");
    EXPECT_EQ(q.Params().Count(), 0);
    q.ExecSQL();
    EXPECT_TRUE(server.LastCall().binds.isEmpty());
}

TEST_F(Db, PlsqlBlocksWithOutAndInOutParameters)
{
    server.On("BEGIN DBMS_OUTPUT.GET_LINE(:LINE, :STATUS); END;").SetsOut("LINE", "hello").SetsOut("STATUS", 0);
    server.On("BEGIN :X := :X * 2; END;").SetsOut("X", 42);
    TADQuery q(&db);
    q.SetSQL("BEGIN DBMS_OUTPUT.GET_LINE(:LINE, :STATUS); END;");
    // The kind is not known from setting the text alone; it is worked out on Prepare.
    EXPECT_EQ(q.CommandKind(), skUnknown);
    q.Prepare();
    EXPECT_EQ(q.CommandKind(), skExecute);
    // An output parameter is given no value from which its type could be seen, so direction, type
    // and, for text, the room for the result are set by hand before the call.
    q.ParamByName("LINE")->ParamType = ptOutput;
    q.ParamByName("LINE")->DataType = ftWideString;
    q.ParamByName("LINE")->Size = 255;
    q.ParamByName("STATUS")->ParamType = ptOutput;
    q.ParamByName("STATUS")->DataType = ftInteger;
    q.ExecSQL();
    EXPECT_EQ(q.ParamByName("LINE")->AsString(), "hello");
    EXPECT_EQ(q.ParamByName("STATUS")->AsInteger(), 0);

    // X stands twice in the text but is one parameter: 21 goes in through it and 42 comes back
    // into it, replacing the value sent.
    q.SetSQL("BEGIN :X := :X * 2; END;");
    q.ParamByName("X")->ParamType = ptInputOutput;
    q.ParamByName("X")->SetAsInteger(21);
    q.ExecSQL();
    EXPECT_EQ(server.LastCall().binds["X"].toInt(), 21);
    EXPECT_EQ(q.ParamByName("X")->AsInteger(), 42);
}

TEST_F(Db, ARefCursorParameterOpensAsTheResult)
{
    server.On("BEGIN OPEN :C FOR SELECT ENAME FROM EMP; END;").Returns("ENAME VARCHAR2(10)", {{"KING"}, {"FORD"}});
    TADQuery q(&db);
    q.SetSQL("BEGIN OPEN :C FOR SELECT ENAME FROM EMP; END;");
    // Marking the parameter as an output cursor is what lets a block be opened like a query. Open
    // then runs the block and takes the rows of the cursor as the result, with fields described
    // from the cursor's columns.
    q.ParamByName("C")->DataType = ftCursor;
    q.ParamByName("C")->ParamType = ptOutput;
    q.Open();
    q.FetchAll();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.Fields(0)->AsString(), "KING");
}

TEST_F(Db, ErrorsCarryTheOracleNumberAndTextAndWarningsAreNoErrors)
{
    server.On("DROP TABLE X").Fails(942, "table or view does not exist");
    server.On("CREATE PROCEDURE P AS BEGIN X; END;").Warns("ORA-24344: success with compilation error");
    TADQuery q(&db);
    q.SetSQL("DROP TABLE X");
    try {
        q.ExecSQL();
        FAIL() << "no error";
    } catch (const EOCINativeException& e) {
        EXPECT_EQ(e.ErrorCode(), 942);
        // The number is padded to five digits, so 942 reads ORA-00942, the form in which users
        // look an error up.
        EXPECT_EQ(e.message(), "ORA-00942: table or view does not exist");
    }
    q.ResourceOptions.ParamCreate = false;
    q.SetSQL("CREATE PROCEDURE P AS BEGIN X; END;");
    // The statement succeeded although the procedure has errors, so nothing is thrown; a caller
    // that wants to know has to read Warning afterwards.
    EXPECT_NO_THROW(q.ExecSQL());
    EXPECT_EQ(q.Warning(), "ORA-24344: success with compilation error");

    q.SetSQL("UPDATE T SET A = 1");
    EXPECT_THROW(q.Open(), EDatabaseError); // not a query
    EXPECT_FALSE(q.Active());
}

TEST_F(Db, RowsAffectedAndAutoCommit)
{
    // Matched as a pattern, so the script answers both runs of the statement below.
    server.OnMatch("^DELETE FROM EMP").Affects(3);
    TADQuery q(&db);
    q.SetSQL("DELETE FROM EMP WHERE DEPTNO = :D");
    q.ParamByName("D")->SetAsInteger(10);
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 3);
    // From here the second DELETE is followed by no COMMIT and the Rollback can undo it. The
    // journal shows the difference: the first DELETE has its own COMMIT line, while the second has
    // none before ROLLBACK. The value of :D stays set between the two runs.
    db.SetAutoCommit(false);
    q.ExecSQL();
    db.Rollback();
    db.SetAutoCommit(true);
    db.Commit();
    EXPECT_EQ(server.Journal(), QStringList({"CONNECT SCOTT@ORCL", "DELETE FROM EMP WHERE DEPTNO = :D", "COMMIT",
                                             "AUTOCOMMIT OFF", "DELETE FROM EMP WHERE DEPTNO = :D", "ROLLBACK",
                                             "AUTOCOMMIT ON", "COMMIT"}));
}

TEST_F(Db, DescribeGivesTheColumnsWithoutRunningTheQuery)
{
    TADQuery q(&db);
    server.On("SELECT * FROM EMP").Returns(kEmp, {{1, "A", 1, QVariant()}});
    q.SetSQL("SELECT * FROM EMP");
    const std::vector<zq::ColumnDesc> cols = q.Describe();
    ASSERT_EQ(cols.size(), 4u);
    EXPECT_EQ(cols[3].name, "HIREDATE");
    EXPECT_EQ(cols[3].oracleType, "DATE");
    EXPECT_FALSE(q.Active());
    // The statement has a script with a row, so this list would hold it had it been executed. The
    // logon is no statement and does not count here, though the journal has a line for it.
    EXPECT_TRUE(server.Statements().isEmpty());
}

TEST_F(Db, EditsAreWrittenBackLocatingTheRowByItsValuesAsRead)
{
    server.On("SELECT * FROM EMP").Returns(kEmp, {{7839, "KING", "5000", QVariant()}, {7902, "FORD", "3000", QVariant()}});
    // A write must report one row affected, or Post treats it as failed (see
    // AFailedWriteKeepsTheEditAndNothingChanges).
    server.OnMatch("^(UPDATE|DELETE)").Affects(1);
    auto q = open("SELECT * FROM EMP");
    ASSERT_TRUE(q->CanModify());
    q->Edit();
    q->FieldByName("ENAME")->SetAsString("KONG");
    q->FieldByName("SAL")->SetAsString("5000.5");
    q->Post();
    const zqtest::Call update = server.LastCall();
    // Only changed columns are set (:N2, :N3), but the row is found by the old values of all four.
    // The empty HIREDATE is tested with IS NULL and has no :O4, since in SQL a comparison with
    // NULL is not true and would find no row. ROWNUM = 1 keeps the change to one row if others
    // hold the same values.
    EXPECT_EQ(update.sql, "UPDATE EMP SET \"ENAME\" = :N2, \"SAL\" = :N3 WHERE \"EMPNO\" = :O1 AND \"ENAME\" = :O2 "
                          "AND \"SAL\" = :O3 AND \"HIREDATE\" IS NULL AND ROWNUM = 1");
    EXPECT_EQ(update.binds["N2"].toString(), "KONG");
    EXPECT_EQ(update.binds["N3"].toString(), "5000.5");
    EXPECT_EQ(update.binds["O2"].toString(), "KING");
    EXPECT_EQ(update.binds["O1"].toInt(), 7839);
    EXPECT_EQ(q->FieldByName("ENAME")->AsString(), "KONG");
    EXPECT_EQ(server.Journal().last(), "COMMIT"); // auto-commit is on

    // Moves to FORD, so the DELETE is built from that row's values and not from the row edited
    // before.
    q->Next();
    q->Delete();
    EXPECT_EQ(server.LastCall().sql, "DELETE FROM EMP WHERE \"EMPNO\" = :O1 AND \"ENAME\" = :O2 AND \"SAL\" = :O3 "
                                     "AND \"HIREDATE\" IS NULL AND ROWNUM = 1");
    EXPECT_EQ(q->RecordCount(), 1);

    server.OnMatch("^INSERT INTO EMP").Affects(1);
    // Only the fields given a value go into the INSERT, which leaves ENAME and SAL to the defaults
    // of the table. The bind names keep the column positions, hence :N1 and :N4 with a gap
    // between.
    q->Append();
    q->FieldByName("EMPNO")->SetAsInteger(1);
    q->FieldByName("HIREDATE")->SetAsString("2020/05/06");
    q->Post();
    const zqtest::Call insert = server.LastCall();
    EXPECT_EQ(insert.sql, "INSERT INTO EMP (\"EMPNO\", \"HIREDATE\") VALUES (:N1, :N4)");
    // Text typed without a time gives midnight, and it is bound as a date value, so the server's
    // own date format has no part in it.
    EXPECT_EQ(insert.binds["N4"].toDateTime(), QDateTime(QDate(2020, 5, 6), QTime(0, 0)));
    EXPECT_EQ(q->RecordCount(), 2);
}

// A date typed with a two-digit year in the display format takes the century the server's RR
// gives it, not Qt's 19xx.
TEST_F(Db, ATwoDigitYearTypedIntoADateKeepsTheServersCentury)
{
    server.On("SELECT * FROM EMP").Returns(kEmp, {{1, "A", "1", QVariant()}});
    auto q = open("SELECT * FROM EMP");
    // DbFormats is shared by the whole program. It is put back at the end, and the checks between
    // are EXPECTs so that a failure still reaches that line; otherwise later tests would format
    // dates with a two-digit year.
    const TDbFormats saved = DbFormats;
    DbFormats.DateFormat = "yy/MM/dd";
    q->Edit();
    const int year = QDate::currentDate().year();
    // The year is padded to two digits: 2007 is typed as "07". Using the current year keeps the
    // expected century right whenever the test runs.
    q->FieldByName("HIREDATE")->SetAsString(QString("%1/05/06 10:00:00").arg(year % 100, 2, 10, QChar('0')));
    EXPECT_EQ(q->FieldByName("HIREDATE")->AsDateTime(), QDateTime(QDate(year, 5, 6), QTime(10, 0)));
    q->Cancel();
    DbFormats = saved;
}

TEST_F(Db, AFailedWriteKeepsTheEditAndNothingChanges)
{
    server.On("SELECT * FROM EMP").Returns(kEmp, {{1, "A", "1", QVariant()}});
    // No server error here: the UPDATE succeeds but finds no row with the values as read. The
    // count of 0 is the only sign of it, and Post has to turn it into an exception.
    server.OnMatch("^UPDATE EMP").Affects(0); // someone changed the row meanwhile
    auto q = open("SELECT * FROM EMP");
    q->Edit();
    q->FieldByName("ENAME")->SetAsString("B");
    EXPECT_THROW(q->Post(), EDatabaseError);
    // The record stays in edit state with what the user typed, so the caller can correct it and
    // post again, or cancel, which brings back the value as read.
    EXPECT_EQ(q->State(), dsEdit);
    q->Cancel();
    EXPECT_EQ(q->FieldByName("ENAME")->AsString(), "A");

    // The later script for this pattern takes over from the one above. The failure now comes from
    // the server, so it arrives as the exception that carries an Oracle number.
    server.OnMatch("^UPDATE EMP").Fails(1, "unique constraint (SCOTT.PK) violated");
    q->Edit();
    q->FieldByName("ENAME")->SetAsString("C");
    EXPECT_THROW(q->Post(), EOCINativeException);
    EXPECT_EQ(q->State(), dsEdit);
}

TEST_F(Db, WhatCannotBeWrittenIsRefused)
{
    server.On("SELECT A, B+1, ROWID FROM T").Returns("A NUMBER(2), B+1 NUMBER, ROWID ROWID", {{1, 2, "AAAx"}});
    server.On("SELECT A FROM T, U").Returns("A NUMBER(2)", {{1}});
    server.On("SELECT C, L FROM T").Returns("C CLOB, L NUMBER(2)", {{"long", 1}});
    server.OnMatch("^UPDATE").Affects(1);
    auto q = open("SELECT A, B+1, ROWID FROM T");
    // An expression has no column to write to, and a ROWID is given by the server; both can be
    // shown but not set.
    EXPECT_TRUE(q->Fields(1)->ReadOnly());
    EXPECT_TRUE(q->Fields(2)->ReadOnly());
    q->Edit();
    EXPECT_THROW(q->Fields(1)->SetAsInteger(3), EDatabaseError);
    EXPECT_THROW(q->Fields(0)->SetAsString("x"), EDatabaseError); // not a number
    // The refused values above left the record in edit state and unharmed, so a valid value can
    // still be set and posted.
    q->Fields(0)->SetAsInteger(5);
    q->Post();
    // ROWID is compared along with the old value of A. The expression B+1 is left out of the
    // condition, which shows in the numbering: :O1 is followed by :O3.
    EXPECT_EQ(server.LastCall().sql, "UPDATE T SET \"A\" = :N1 WHERE \"A\" = :O1 AND ROWID = :O3 AND ROWNUM = 1");

    auto joined = open("SELECT A FROM T, U");
    EXPECT_FALSE(joined->CanModify());
    EXPECT_THROW(joined->Edit(), EDatabaseError);
    q->Close();
    // Set while closed and tested after opening again. The query itself could be edited, so it is
    // this option alone that refuses it.
    q->UpdateOptions.ReadOnly = true;
    q->Open();
    EXPECT_FALSE(q->CanModify());

    auto lob = open("SELECT C, L FROM T");
    lob->Edit();
    lob->Fields(1)->SetAsInteger(2);
    lob->Post();
    EXPECT_EQ(server.LastCall().sql, "UPDATE T SET \"L\" = :N2 WHERE \"L\" = :O2 AND ROWNUM = 1"); // no LOB compare
}

TEST_F(Db, ANewRecordGetsItsRowid)
{
    server.On("SELECT T.*, ROWID FROM T").Returns("A NUMBER(2), ROWID ROWID");
    // Because the query selects ROWID, the INSERT asks for it back through :RID and Post puts it
    // into the new record. Without a second query the record can then be located by it in later
    // edits. The EMP query above selects no ROWID, and its INSERT has no RETURNING.
    server.OnMatch("^INSERT INTO T").Affects(1).SetsOut("RID", "AAAnew");
    auto q = open("SELECT T.*, ROWID FROM T");
    q->Insert();
    q->Fields(0)->SetAsInteger(1);
    q->Post();
    EXPECT_EQ(server.LastCall().sql, "INSERT INTO T (\"A\") VALUES (:N1) RETURNING ROWID INTO :RID");
    EXPECT_EQ(q->FieldByName("ROWID")->AsString(), "AAAnew");
}

TEST_F(Db, AnUnchangedNewRecordIsDroppedWhenLeft)
{
    server.On("SELECT N FROM T").Returns("N NUMBER(9)", {{1}, {2}});
    auto q = open("SELECT N FROM T");
    q->Next();
    // Insert puts the new record at the cursor's position, so it becomes number 2 and the former
    // row 2 moves to 3. Append would put it at the end.
    q->Insert();
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(q->RecNo(), 2);
    // Leaving a record in which nothing was set cancels it instead of posting it. A record with
    // changes is a different case, which this test does not cover.
    q->First();
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_TRUE(server.Statements().filter("INSERT").isEmpty());
}

// A result of n numbered rows.
zqtest::ResultSet Numbers(int n)
{
    // The server counts rows from 0 and the values from 1, so in these results N is always equal
    // to the record number, and a row can be checked by its position.
    return zqtest::ResultSet::Generated("N NUMBER(9)", n, [](qint64 r, zq::RowBuilder& o) { o.setInt(0, r + 1); });
}

TEST_F(Db, AFetchBrokenAfterAThousandRowsKeepsThem)
{
    const std::vector<std::pair<int, QString>> faults{
        {3113, "ORA-03113: end-of-file on communication channel"},
        {1555, "ORA-01555: snapshot too old"},
        {1013, "ORA-01013: user requested cancel of current operation"},
    };
    for (const auto& [code, text] : faults) {
        SCOPED_TRACE(text.toStdString());
        // The 3113 round loses the connection, so the next round must log on again; the other two
        // codes leave it open.
        if (!db.Connected())
            db.Open();
        // mid(11) cuts off "ORA-03113: ", which is eleven characters, since the server adds the
        // prefix from the code itself. The script is registered anew in each round, with that
        // round's fault.
        server.On("SELECT N FROM T").Returns(Numbers(5000)).FailsAfterRows(1000, code, text.mid(11));
        TADQuery q(&db);
        q.SetSQL("SELECT N FROM T");
        // Opening fetches only the first 100 rows, far from the break at 1000, so the error has to
        // come out of the Last below.
        q.Open();
        EXPECT_FALSE(q.Incomplete());
        try {
            q.Last();
            ADD_FAILURE() << "no error";
        } catch (const EOCINativeException& e) {
            EXPECT_EQ(e.ErrorCode(), code);
        }
        EXPECT_TRUE(q.Active());
        EXPECT_EQ(q.RecordCount(), 1000);
        // The fault is thrown once and then remembered here. Code that catches the exception, or
        // looks at the data set later, can still tell that the rows are not the whole result.
        EXPECT_TRUE(q.Incomplete());
        EXPECT_EQ(q.IncompleteReason(), text);
        // True in the sense that no more can be had. Callers looping until FetchedAll therefore
        // end, and the second Last below moves to row 1000 without throwing again.
        EXPECT_TRUE(q.FetchedAll());
        EXPECT_FALSE(q.FetchNext()) << "no further fetch";
        q.Last();
        EXPECT_EQ(q.FieldByName("N")->AsInteger(), 1000);
        q.SetRecNo(500);
        EXPECT_EQ(q.FieldByName("N")->AsInteger(), 500);
        EXPECT_EQ(db.Connected(), code != 3113);
    }
    // Both open again.
    db.Open();
    server.On("SELECT N FROM T").Returns(Numbers(1));
    TADQuery q(&db);
    q.SetSQL("SELECT N FROM T");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_FALSE(q.Incomplete());
    // Neither the session lost in the first round nor the extra Open on a live connection has left
    // a second session behind.
    EXPECT_EQ(server.SessionCount(), 1);
}

TEST_F(Db, AFailedFirstFetchStillOpensTheDataSet)
{
    // The break at 40 falls inside the first rowset of 100, so it is Open itself that fails.
    server.On("SELECT N FROM T").Returns(Numbers(500)).FailsAfterRows(40, 1555, "snapshot too old");
    TADQuery q(&db);
    q.SetSQL("SELECT N FROM T");
    bool opened = false;
    q.AfterOpen = [&](TDataSet&) { opened = true; };
    EXPECT_THROW(q.Open(), EOCINativeException);
    // The exception does not mean that the data set is closed: it is active, stands on row 1 of
    // the 40 rows received, and AfterOpen has run. A caller that catches it must close the query
    // if it does not want those rows.
    EXPECT_TRUE(opened);
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.RecordCount(), 40);
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_TRUE(q.Incomplete());
}

TEST_F(Db, TheTableModelKeepsTheRowsOfABrokenFetch)
{
    server.On("SELECT N FROM T").Returns(Numbers(5000)).DropsAfterRows(1000);
    TADQuery q(&db);
    q.SetSQL("SELECT N FROM T");
    TzqDataSetModel model(&q);
    std::vector<QString> errors;
    // The model hands errors of a fetch to this handler, since a view asks for more rows from
    // inside Qt's event handling, where an exception must not pass through. The pointer is thrown
    // again here only to get at its message.
    model.ErrorHandler = [&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const EDatabaseError& x) {
            errors.push_back(x.message());
        }
    };
    q.Open();
    // Asks for rows as a view does when scrolled. The loop ends only because canFetchMore turns
    // false after the break; the single error shows that the fetch was not tried again.
    while (model.canFetchMore({}))
        model.fetchMore({});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith("ORA-03113"));
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.data(model.index(999, 0)).toString(), "1000");
    EXPECT_TRUE(q.Active());
}

TEST_F(Db, ACancelFromAnotherThreadStopsALongFetch)
{
    // Large enough that the fetch is still running when the cancel arrives from the other thread.
    const int rows = 2000000;
    std::atomic<bool> midway = false;
    server.On("SELECT N FROM T").Returns(zqtest::ResultSet::Generated("N NUMBER(9)", rows, [&](qint64 r, zq::RowBuilder& o) {
        o.setInt(0, r + 1);
        // Raised while row 5001 is made, well after the 100 rows of Open, so the cancel strikes
        // during FetchAll. The flag is atomic because the other thread reads it while waiting.
        if (r == 5000)
            midway = true;
    }));
    TADQuery q(&db);
    q.SetSQL("SELECT N FROM T");
    q.Open();
    std::thread canceller([&] {
        while (!midway)
            std::this_thread::yield();
        // Called while the main thread is busy in a fetch on the same connection, so AbortJob must
        // be callable from another thread at that moment.
        db.AbortJob();
    });
    try {
        q.FetchAll();
        ADD_FAILURE() << "not cancelled";
    } catch (const EOCINativeException& e) {
        EXPECT_EQ(e.ErrorCode(), 1013);
    }
    // The thread has to be joined before it goes out of scope, as destroying a running std::thread
    // ends the program.
    canceller.join();
    EXPECT_TRUE(q.Incomplete());
    EXPECT_GT(q.RecordCount(), 5000);
    EXPECT_LT(q.RecordCount(), rows);
    EXPECT_TRUE(db.Connected());

    // The cancel is spent: the next work runs.
    q.Close();
    q.Open();
    EXPECT_EQ(q.RecordCount(), 100);
}

TEST_F(Db, AConnectionLostBetweenCallsReportsItOnce)
{
    // The client is told nothing of this; it learns of the loss from the first call that fails.
    server.DropConnections();
    TADQuery q(&db);
    q.SetSQL("UPDATE T SET A = 1");
    try {
        q.ExecSQL();
        FAIL();
    } catch (const EOCINativeException& e) {
        EXPECT_EQ(e.ErrorCode(), 3113);
    }
    // That failure marks the connection as closed, and the next run is refused too: nothing
    // reconnects on its own, as work done before in the session would be gone unnoticed.
    EXPECT_FALSE(db.Connected());
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
}

// The server says whether a transaction is open, and closing never commits one: it is rolled back
// before the session ends, and a session that cannot roll back (lost) is dropped, not ended.
TEST_F(Db, ClosingRollsBackWhatIsOpenAndALostSessionIsDropped)
{
    TADQuery q(&db);
    q.SetSQL("UPDATE EMP SET SAL = 1");
    q.ExecSQL();
    EXPECT_FALSE(db.InTransaction()) << "auto-committed";
    db.SetAutoCommit(false);
    q.ExecSQL();
    EXPECT_TRUE(db.InTransaction());
    server.ClearJournal();
    db.Close();
    EXPECT_EQ(server.Journal(), QStringList({"ROLLBACK", "DISCONNECT"}));

    db.Open();
    // Auto-commit is still off after the new logon, so this run leaves a transaction open again,
    // and the query made on the earlier session works on the new one.
    q.ExecSQL();
    server.DropConnections();
    server.ClearJournal();
    db.Close();
    EXPECT_EQ(server.Journal(), QStringList({"IMPLICIT ROLLBACK", "DISCONNECT"}));

    // Known lost before: nothing is tried, the session is dropped as a new logon replaces it.
    db.Open();
    q.ExecSQL();
    server.DropConnections();
    // The state is asked of the server, so on a dead session the question itself throws. It also
    // marks the connection as lost, without closing it.
    EXPECT_THROW(db.InTransaction(), EOCINativeException);
    EXPECT_TRUE(db.Lost());
    server.ClearJournal();
    db.Open();
    // The old session goes before the new one is made. Only the first three lines are compared, so
    // what the new logon sends afterwards is left open.
    EXPECT_EQ(server.Journal().mid(0, 3), QStringList({"IMPLICIT ROLLBACK", "DISCONNECT", "CONNECT SCOTT@ORCL"}));
    EXPECT_FALSE(db.Lost());
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(Db, LogonParametersAndRefusal)
{
    TADConnection sys;
    sys.Params().Add("DriverID=Ora");
    sys.Params().Add("User_Name=sys");
    sys.Params().Add("Database=ORCL");
    sys.Params().Add("AuthMode=SysDBA");
    sys.Params().Add("OSAuthent=Yes");
    // The name is matched without regard to case and the entry replaced, so the count stays at 5
    // and SysDBA is gone. A second AuthMode entry would leave it open which one holds.
    sys.Params().SetValues("authmode", "SysOper");
    EXPECT_EQ(sys.Params().Count(), 5);
    sys.Open();
    const zq::ConnectParams p = server.Logons().back();
    EXPECT_EQ(p.authMode, amSysOper);
    EXPECT_TRUE(p.osAuthent);
    // Index 2 is this connection's session, as the fixture's own logon was the first. No password
    // was given, since OSAuthent takes its place.
    EXPECT_EQ(server.Journal(2), QStringList({"CONNECT SYS@ORCL AS SYSOPER"}));
    EXPECT_TRUE(sys.ServerVersion().contains("11.2.0.1.0"));

    // Set after the fixture and `sys` have logged on, so it meets only the connection below.
    server.FailLogon(1017, "invalid username/password; logon denied");
    TADConnection bad;
    bad.Params() = db.Params();
    try {
        bad.Open();
        FAIL();
    } catch (const EOCINativeException& e) {
        EXPECT_EQ(e.ErrorCode(), 1017);
    }
    EXPECT_FALSE(bad.Connected());
}

TEST_F(Db, ClosingTheConnectionClosesItsQueries)
{
    server.On("SELECT N FROM T").Returns("N NUMBER(9)", {{1}});
    auto q = open("SELECT N FROM T");
    db.Close();
    // The query object stays alive and belongs to the test; it is only closed and unprepared,
    // since its statement cannot outlive the session.
    EXPECT_FALSE(q->Active());
    EXPECT_FALSE(q->Prepared());
    EXPECT_EQ(server.SessionCount(), 0);
}

TEST_F(Db, AbortJobBreaksACallThatWaitsInTheServer)
{
    // Nothing releases "never", so the call can end only through the break.
    server.On("BEGIN DBMS_LOCK.SLEEP(60); END;").WaitsFor("never");
    // An exception that leaves a thread's function ends the program, so it is carried over in this
    // pointer. It is read only after the join, when the worker can no longer write it.
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            TADQuery q(&db);
            q.SetSQL("BEGIN DBMS_LOCK.SLEEP(60); END;");
            q.ExecSQL();
        } catch (...) {
            error = std::current_exception();
        }
    });
    // Waits until the statement has reached the server. A break sent earlier would find no call to
    // stop, and the worker would then wait for good.
    while (server.Statements().isEmpty())
        std::this_thread::yield();
    db.AbortJob();
    worker.join();
    ASSERT_TRUE(error);
    try {
        std::rethrow_exception(error);
    } catch (const EOCINativeException& e) {
        EXPECT_EQ(e.ErrorCode(), 1013);
    }
    EXPECT_TRUE(db.Connected());
}

TEST_F(Db, ACallOnOneSessionWaitsForACallOnAnother)
{
    // The debugger's dance: the target session blocks until the controlling session lets it go.
    server.On("BEGIN RUN_TARGET; END;").WaitsFor("continue");
    server.On("BEGIN DBMS_DEBUG.CONTINUE(:INFO, 0); END;").Releases("continue").SetsOut("INFO", 1);
    TADConnection target;
    target.Params() = db.Params();
    target.Open();
    std::thread worker([&] {
        TADQuery q(&target);
        q.SetSQL("BEGIN RUN_TARGET; END;");
        q.ExecSQL();
    });
    // Session 2 is the target. Its block must have reached the server before the controlling call
    // is made, so that the call really has someone waiting. The target needs its own connection
    // and thread, as its session is held by the call until it is released.
    while (server.Statements(2).isEmpty())
        std::this_thread::yield();
    TADQuery control(&db);
    control.SetSQL("BEGIN DBMS_DEBUG.CONTINUE(:INFO, 0); END;");
    control.ParamByName("INFO")->ParamType = ptOutput;
    control.ExecSQL();
    worker.join();
    EXPECT_EQ(control.ParamByName("INFO")->AsInteger(), 1);
    // The COMMIT comes from the target's auto-commit, after its block was released and had ended.
    EXPECT_EQ(server.Journal(2), QStringList({"CONNECT SCOTT@ORCL", "BEGIN RUN_TARGET; END;", "COMMIT"}));
}

// A fetch with the controls disabled (to the last record) reaches the views as inserted rows,
// once per turn of the event loop and the rest when enabled: a million-row result is never read
// again whole. Any other change while disabled still resets them.
TEST_F(Db, AQuietFetchReachesTheViewsAsInsertedRows)
{
    server.On("SELECT N FROM T").Returns(Numbers(1000));
    TADQuery q(&db);
    q.SetSQL("SELECT N FROM T");
    TzqDataSetModel model(&q);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    q.Open();
    ASSERT_EQ(model.rowCount(), 100);
    ASSERT_EQ(resets.count(), 1);

    q.DisableControls();
    // Three round trips of 100 rows each. The model goes on reporting 100 rows until the event
    // loop turns, then passes on rows 101 to 400 as one insert.
    for (int i = 0; i < 3; ++i)
        q.FetchNext();
    EXPECT_EQ(model.rowCount(), 100) << "not during the fetch itself";
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 400);
    EXPECT_EQ(inserted.count(), 1) << "one insert for the three round trips";
    q.Last();
    // Enabling passes on the remaining 600 rows at once, without waiting for the event loop, so
    // the turn below must find nothing still queued.
    q.EnableControls();
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.data(model.index(999, 0)).toString(), "1000");
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(resets.count(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(inserted.count(), 2) << "nothing left for the turn";

    // Reopened while disabled: the rows fetched meanwhile are no rows of the old result.
    q.DisableControls();
    q.Close();
    q.Open();
    // This fetch belongs to the new result, while the views still show the old one. Reporting it
    // as an insert would add rows to a result that is gone, so it waits for the reset on enabling,
    // after which the model shows 100 + 100 rows.
    q.FetchNext();
    QCoreApplication::processEvents();
    EXPECT_EQ(inserted.count(), 2);
    q.EnableControls();
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(model.rowCount(), 200);
}

TEST_F(Db, ObserversAndTheTableModelFollowTheDataSet)
{
    server.On("SELECT N, S FROM T").Returns(zqtest::ResultSet::Generated(
        "N NUMBER(9), S VARCHAR2(5)", 150, [](qint64 r, zq::RowBuilder& o) {
            o.setInt(0, r + 1);
            o.setText(1, u"x");
        }));
    TADQuery q(&db);
    q.SetSQL("SELECT N, S FROM T");
    // The model is attached before the query opens, so opening must reach it as a reset; the rows
    // and columns it reports were not there when it was made.
    TzqDataSetModel model(&q);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    q.Open();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "N");
    EXPECT_EQ(model.data(model.index(99, 0)).toString(), "100");
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
    ASSERT_TRUE(model.canFetchMore({}));
    // Brings the 50 rows left as a single insert. A reset here would cost a view its scroll
    // position and selection.
    model.fetchMore({});
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 150);
    EXPECT_FALSE(model.canFetchMore({}));
    q.Close();
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
