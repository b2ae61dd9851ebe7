// The values of generated rows with the random sequence seeded: every kind of rule, the NULL
// ratio drawn before each value, and linked tables read in random steps from the start again.

#include "core/zqsub.h"
#include "datamove/zqdatavalue.h"
#include "support/zqtest.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Fields not passed here keep the defaults of TColParams, so a test sets just the ones its rule
// needs. The fixed name "C" matters later: a key list holding "C" matches any column built here.
TColParams Column(const char* type, int length, TSetType setType, int scale = 0)
{
    TColParams c;
    c.ColumnName = QStringLiteral("C");
    c.DataType = type;
    c.Length = length;
    c.Scale = scale;
    c.SetType = setType;
    return c;
}

// The values of rows 0 .. count-1 of one column, with the sequence seeded.
QVariantList Values(const TColParams& column, quint32 seed, int count)
{
    // TDataGenValues takes a whole vector and works on the caller's copy of it, so a single column
    // is wrapped here and has to outlive the generator below.
    std::vector<TColParams> columns{column};
    // A new generator of random numbers per call makes the result depend on the seed alone, not on
    // what an earlier call has drawn.
    TDataGenRandom random;
    random.SetSeed(seed);
    TDataGenValues values(columns, random);
    QVariantList out;
    std::vector<QVariant> row;
    for (int i = 0; i < count; ++i) {
        values.SetParamValues(i, row);
        // An empty row means that the column was not bound at all. The marker keeps this apart
        // from a bound NULL, which Texts shows as "NULL".
        out << (row.empty() ? QVariant("<none>") : row[0]);
    }
    return out;
}

QStringList Texts(const QVariantList& values)
{
    QStringList out;
    for (const QVariant& v : values)
        out << (v.isNull() ? QStringLiteral("NULL") : v.toString());
    return out;
}

TEST(DataGenRandom, TheSequenceAndItsDraws)
{
    TDataGenRandom r;
    r.SetSeed(0);
    QList<quint64> draws;
    for (int i = 0; i < 5; ++i)
        draws << r.Random(100);
    // The draws stay below the count given, here 100. The exact numbers are pinned because the
    // expected values of the tests below rest on this same sequence.
    EXPECT_EQ(draws, QList<quint64>({0, 3, 86, 20, 27}));
    // A count of zero has no valid result to choose from and gives 0.
    EXPECT_EQ(r.Random(0), 0u);
    r.SetSeed(9);
    EXPECT_EQ(r.Random(1000000000000ull), 282419453956ull) << "a count beyond 32 bits takes two steps";
    // Seed() gives the state after the draws, not the 9 that was set, so a sequence could be
    // continued from it.
    EXPECT_EQ(r.Seed(), 2140597479u);
}

TEST(DataGenValues, RunningNumbers)
{
    TColParams filled = Column("VARCHAR2", 5, stSeqNum);
    // A running number is NumFrom plus the row index times Marume. StrFull fills it with zeros on
    // the left up to Length: row 0 gives 1 and so "00001".
    filled.NumFrom = 1;
    filled.Marume = 1;
    filled.StrFull = true;
    TColParams prefixed = filled;
    // The prefix counts towards Length: of 5 characters "AB" takes two, which leaves three digits,
    // "001".
    prefixed.FlgPrefix = true;
    prefixed.StrPrefix = "AB";
    TColParams number = Column("NUMBER", 5, stSeqNum);
    number.NumFrom = 1;
    number.Marume = 1;
    TColParams half = Column("VARCHAR2", 10, stSeqNum);
    // NumFrom is left unset and counts from 0, so a step of 0.5 gives 0, 0.5 and 1. Whole results
    // carry no decimal point.
    half.Marume = 0.5;
    const std::pair<TColParams, QStringList> cases[] = {
        {filled, {"00001", "00002", "00003"}},
        {prefixed, {"AB001", "AB002", "AB003"}},
        {number, {"1", "2", "3"}},
        {half, {"0", "0.5", "1"}},
    };
    for (const auto& [c, texts] : cases)
        EXPECT_EQ(Texts(Values(c, 1, 3)), texts);
    EXPECT_EQ(Values(number, 1, 1).first().typeId(), QMetaType::Double) << "numbers of number columns bind as numbers";
}

TEST(DataGenValues, RandomNumbers)
{
    TColParams scaled = Column("NUMBER", 5, stRandNum, 2);
    scaled.NumFrom = 10;
    scaled.NumTo = 20;
    // With bounds 10 and 20 and a scale of 2 the values carry two decimals. Both the seed and the
    // number of draws per value are fixed by these results.
    EXPECT_EQ(Values(scaled, 1234, 3), QVariantList({18.42, 10.02, 11.15}));

    // The results fit a whole draw below the span of 10, divided by a power of ten and added to
    // NumFrom: 5 / 10000 gives 10.0005, 4 / 1000 gives 10.004, 7 / 100 gives 10.07 and 2 / 10
    // gives 10.2.
    TColParams divided = Column("NUMBER", 0, stRandNum);
    divided.NumFrom = 10;
    divided.NumTo = 20;
    EXPECT_EQ(Values(divided, 3, 4), QVariantList({10.0005, 10.004, 10.07, 10.2}))
        << "a NUMBER without scale divides by 1, 10, 100, 1000 or 10000";

    TColParams fives = Column("FLOAT", 0, stRandNum);
    fives.NumTo = 100;
    // Marume is the step here: 100 / 5 leaves twenty values, 0 to 95. The upper bound itself is
    // not reached, hence the check against 95.
    fives.Marume = 5;
    for (const QVariant& v : Values(fives, 77, 200)) {
        const double d = v.toDouble();
        EXPECT_TRUE(d >= 0 && d <= 95 && std::fmod(d, 5) == 0) << d;
    }
    // Without bounds the column's own size limits the value: 5 digits with 2 of them decimals end
    // at 999.99. Two decimals are seldom exact in binary, so the check allows a small difference
    // from a whole number of hundredths.
    TColParams unbounded = Column("NUMBER", 5, stRandNum, 2);
    for (const QVariant& v : Values(unbounded, 5, 200)) {
        const double d = v.toDouble();
        EXPECT_TRUE(d >= 0 && d < 1000 && std::fabs(d * 100 - std::round(d * 100)) < 1e-6) << d;
    }
    // Twelve digits span 10^12 values, more than 32 bits can hold, so a draw cut to 32 bits would
    // not cover the column.
    TColParams wide = Column("NUMBER", 12, stRandNum);
    for (const QVariant& v : Values(wide, 5, 50))
        EXPECT_TRUE(v.toDouble() >= 0 && v.toDouble() < 1e12);

    // The same rule on a text column has to give a string, and its decimal separator must not be a
    // comma.
    TColParams text = Column("VARCHAR2", 10, stRandNum, 2);
    text.NumTo = 1;
    for (const QVariant& v : Values(text, 8, 20))
        EXPECT_TRUE(v.typeId() == QMetaType::QString && !v.toString().contains(',')) << v.toString().toStdString();
}

TEST(DataGenValues, ARandomNumberWhoseBoundsAreReversedIsRefused)
{
    std::vector<TColParams> columns{Column("NUMBER", 5, stRandNum)};
    // The rules are changed after the generator was built and CheckRules still sees them, as it
    // reads the caller's vector. An upper bound of 0 stands for none, so 20 to 0 is not a reversed
    // range.
    columns[0].NumFrom = 20;
    columns[0].NumTo = 10;
    TDataGenRandom random;
    TDataGenValues values(columns, random);
    EXPECT_THROW(values.CheckRules(), EzqError);
    columns[0].NumTo = 0;
    EXPECT_NO_THROW(values.CheckRules()) << "no upper bound";
}

TEST(DataGenValues, RandomTexts)
{
    TColParams letters = Column("VARCHAR2", 8, stRandStr);
    // Without StrFull the length is drawn as well: a column of 8 gives two letters, then six.
    EXPECT_EQ(Texts(Values(letters, 99, 2)), QStringList({"RE", "UZRKZL"}));

    TColParams tel = Column("VARCHAR2", 20, stRandStr);
    tel.StrType = rtTelephone;
    // Telephone numbers keep their own form and are not stretched to the 20 characters of the
    // column; the area part varies between two and four digits.
    EXPECT_EQ(Texts(Values(tel, 7, 3)), QStringList({"0252-69-0641", "04-6349-7463", "0645-46-3730"}));

    TColParams mail = Column("VARCHAR2", 16, stRandStr);
    mail.StrType = rtMail;
    EXPECT_EQ(Texts(Values(mail, 2024, 2)), QStringList({"doih@h.com", "bidv@v.co.jp"}));

    const struct {
        int kind;
        bool full, charUsed;
        int length;
        // StrDigit is the largest length as typed text; when it is empty, Length alone sets the
        // limit.
        const char* digits;
        const char* pattern;
    } shapes[] = {
        {rtDigits, true, false, 6, "", "^[0-9]{6}$"},
        {rtLettersDigits, false, false, 4, "", "^[0-9A-Z]{1,4}$"},
        {rtLetters, false, false, 10, "3", "^[A-Z]{1,3}$"},
        {rtLetters, false, false, 4, "90", "^[A-Z]{1,4}$"}, // a largest length above the column's is clipped
        {rtFullWidth, false, false, 10, "", "^[^\\x00-\\x7f]{1,3}$"},
        {rtFullWidth, false, true, 10, "", "^[^\\x00-\\x7f]{1,10}$"},
        {rtUrl, false, false, 30, "", "^www\\.[a-z]{3,20}\\.(com|co\\.jp|ne\\.jp|ac\\.jp|jp|net)$"},
        {rtPostalCode, false, false, 8, "", "^[0-9]{3}-[0-9]{4}$"},
    };
    for (const auto& s : shapes) {
        TColParams c = Column("VARCHAR2", s.length, stRandStr);
        c.StrType = s.kind;
        c.StrFull = s.full;
        c.CharUsed = s.charUsed;
        c.StrDigit = s.digits;
        // The patterns are anchored at both ends, so a value that is too long or has a stray
        // character fails. A hundred rows per shape give the drawn lengths room to vary.
        for (const QString& v : Texts(Values(c, 31, 100)))
            EXPECT_TRUE(QRegularExpression(s.pattern).match(v).hasMatch()) << s.kind << ": " << v.toStdString();
    }
}

TEST(DataGenValues, Dates)
{
    TColParams random = Column("DATE", 7, stRandDate);
    random.DateFrom = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    random.DateTo = QDateTime(QDate(2024, 1, 31), QTime(0, 0));
    // Random dates run down to the millisecond unless DateType says otherwise.
    EXPECT_EQ(Values(random, 77, 2),
              QVariantList({QDateTime(QDate(2024, 1, 28), QTime(3, 49, 1, 989)),
                            QDateTime(QDate(2024, 1, 30), QTime(11, 50, 37, 714))}));
    // DateType 1 drops the time of day. The end of the range is exclusive, so with DateTo at
    // midnight on 31 January the last possible day is the 30th.
    random.DateType = 1;
    for (const QVariant& v : Values(random, 4, 100)) {
        const QDateTime d = v.toDateTime();
        EXPECT_TRUE(d.time() == QTime(0, 0) && d.date() >= QDate(2024, 1, 1) && d.date() <= QDate(2024, 1, 30));
    }
    TColParams running = Column("DATE", 7, stSeqDate);
    // The running date drops the 15:00 of its start and adds one day per row. Starting on 28
    // February 2024 takes it across the leap day.
    running.DateFrom = QDateTime(QDate(2024, 2, 28), QTime(15, 0));
    EXPECT_EQ(Values(running, 0, 3), QVariantList({QDateTime(QDate(2024, 2, 28), QTime(0, 0)),
                                                   QDateTime(QDate(2024, 2, 29), QTime(0, 0)),
                                                   QDateTime(QDate(2024, 3, 1), QTime(0, 0))}));
}

TEST(DataGenValues, ChoicesTemplatesFixedValuesAndTheNullRatio)
{
    TColParams one = Column("VARCHAR2", 5, stIn);
    // A list with one entry leaves nothing to chance, so the result holds for any seed. An empty
    // list has nothing to choose and gives NULL.
    one.Variable = {"X"};
    EXPECT_EQ(Texts(Values(one, 3, 3)), QStringList({"X", "X", "X"}));
    EXPECT_EQ(Texts(Values(Column("VARCHAR2", 5, stIn), 3, 1)), QStringList({"NULL"}));

    TColParams second = Column("VARCHAR2", 20, stTemplate);
    second.Template2 = {"Smith"};
    // The separator is written only between two parts, so a missing first part leaves "Smith"
    // without a leading blank.
    second.TemplateSep = " ";
    EXPECT_EQ(Texts(Values(second, 3, 1)), QStringList({"Smith"})) << "no separator without a first value";
    TColParams both = second;
    both.Template1 = {"John"};
    EXPECT_EQ(Texts(Values(both, 3, 1)), QStringList({"John Smith"}));
    // The joined text is cut to Length: "John Smith" at 6 becomes "John S". At 0 nothing is left,
    // and the value is NULL rather than an empty text.
    both.Length = 6;
    EXPECT_EQ(Texts(Values(both, 3, 1)), QStringList({"John S"}));
    both.Length = 0;
    EXPECT_EQ(Texts(Values(both, 3, 1)), QStringList({"NULL"}));

    TColParams fixed = Column("DATE", 7, stVar);
    // A ratio of 100 would turn any bound value into NULL, so an empty row proves that the ratio
    // is not applied to a column of this kind.
    fixed.NullPar = 100;
    EXPECT_EQ(Texts(Values(fixed, 3, 1)), QStringList({"<none>"})) << "a fixed value binds nothing, never NULL";

    // The ratio is drawn first for every column, then the value: 50% on a choice, then a running number.
    std::vector<TColParams> columns{Column("VARCHAR2", 1, stIn), Column("NUMBER", 3, stSeqNum)};
    columns[0].Variable = {"A", "B", "C"};
    columns[0].NullPar = 50;
    columns[1].Marume = 1;
    TDataGenRandom random;
    random.SetSeed(5);
    TDataGenValues values(columns, random);
    QStringList got;
    std::vector<QVariant> row;
    for (int i = 0; i < 4; ++i) {
        values.SetParamValues(i, row);
        // The size is asserted, not just expected, because the next line indexes both values.
        ASSERT_EQ(row.size(), 2u);
        got << (row[0].isNull() ? "NULL" : row[0].toString()) + "/" + row[1].toString();
    }
    // The running number follows the row index, so it goes on to 1 after a NULL in the first
    // column. A change in the number or order of draws per row would shift the choices after it.
    EXPECT_EQ(got, QStringList({"NULL/0", "B/1", "B/2", "C/3"}));

    values.UpdateMode = true;
    // Both columns carry the name "C" from Column, so one key name removes them both and the row
    // ends up empty, without the values of the last call.
    values.Primary = {"C"};
    values.SetParamValues(0, row);
    EXPECT_TRUE(row.empty()) << "key columns are left out of an update";
}

// A linked table's rows in memory.
class MemoryRows : public TDataGenRows {
public:
    // The counter belongs to the test and is shared by the rows of several tables; it has to
    // outlive them, as the generator owns these objects.
    MemoryRows(QList<QVariantList> rows, int* opens) : rows_(std::move(rows)), opens_(opens) {}
    bool IsOpen() const override { return open_; }
    void Open() override
    {
        open_ = true;
        // Opening again starts at the first row, which is what lets the generator cycle through a
        // table.
        pos_ = 0;
        ++*opens_;
    }
    void Close() override { open_ = false; }
    // An empty table is at its end as soon as it is opened.
    bool Eof() const override { return pos_ >= rows_.size(); }
    void Next() override { ++pos_; }
    // QList::value gives a default value outside the list, so reading past the last row yields
    // NULL instead of failing.
    QVariant Field(int index) const override { return rows_.value(pos_).value(index); }

private:
    QList<QVariantList> rows_;
    int* opens_;
    qsizetype pos_ = 0;
    bool open_ = false;
};

TEST(DataGenValues, LinkedTablesShareOneQueryAndCycle)
{
    std::vector<TColParams> columns{Column("NUMBER", 5, stLink), Column("VARCHAR2", 5, stLink),
                                    Column("VARCHAR2", 5, stLink)};
    columns[0].LinkTable = "CUSTOMERS";
    columns[0].LinkColumn = "ID";
    columns[1].LinkTable = "CUSTOMERS";
    columns[1].LinkColumn = "NAME";
    columns[2].LinkOwner = "HR";
    columns[2].LinkTable = "EMPTY";
    columns[2].LinkColumn = "X";
    QStringList sqls;
    int opens = 0;
    TDataGenRandom random;
    random.SetSeed(11);
    TDataGenValues values(columns, random);
    values.OpenLinkQueries([&](const QString& sql) -> std::unique_ptr<TDataGenRows> {
        sqls << sql;
        QList<QVariantList> rows;
        // Only CUSTOMERS gets rows; the other query stays empty, to show that a linked table
        // without rows gives NULL.
        if (sql.contains("CUSTOMERS"))
            for (int i = 0; i < 5; ++i)
                rows << QVariantList{i, QString("N%1").arg(i)};
        return std::make_unique<MemoryRows>(rows, &opens);
    });
    // Columns of one table are gathered into one SELECT in column order, and the owner is written
    // only when given.
    EXPECT_EQ(sqls, QStringList({"SELECT ID, NAME FROM CUSTOMERS", "SELECT X FROM HR.EMPTY"}));
    // The positions are written back into the caller's columns: LinkQueryColPos is the place in
    // the SELECT list, LinkQueryTabPos the index of the query, both from 0.
    EXPECT_EQ(columns[1].LinkQueryColPos, 1);
    EXPECT_EQ(columns[2].LinkQueryTabPos, 1);
    QStringList got;
    std::vector<QVariant> row;
    for (int i = 0; i < 8; ++i) {
        values.SetParamValues(i, row);
        got << row[0].toString() + row[1].toString() + (row[2].isNull() ? "-" : "?");
    }
    // ID and NAME come from the same row and move together. A step may be zero, which repeats
    // "2N2"; after "4N4" the table is opened again and starts at "0N0".
    EXPECT_EQ(got, QStringList({"0N0-", "1N1-", "2N2-", "2N2-", "3N3-", "4N4-", "0N0-", "1N1-"}));
    EXPECT_EQ(opens, 3) << "the empty table is opened once, the other again after its end";
    values.CloseLinkQueries();
    EXPECT_EQ(values.LinkQueryCount(), 0);
}

TEST(DataGenValues, MasterValues)
{
    std::vector<TColParams> columns{Column("NUMBER", 5, stMaster)};
    columns[0].LinkColumn = "REGION";
    TDataGenRandom random;
    TDataGenValues values(columns, random);
    values.MasterColumns = {"ID", "REGION"};
    // LinkColumn is looked up in MasterColumns and its index passed here: REGION is at 1. Other
    // indexes return NULL, so a wrong position would show.
    values.MasterField = [](int index) { return index == 1 ? QVariant("EAST") : QVariant(); };
    std::vector<QVariant> row;
    values.SetParamValues(0, row);
    EXPECT_EQ(row, std::vector<QVariant>({QVariant("EAST")}));
}

} // namespace
