// The test-data generator's row values without a database: a 20-column table with every kind of
// rule (two linked columns reading a table of 1,000 rows in memory) generates its rows into one
// reused row. Prints rows per second and the memory held before and after, which must not grow
// with the row count. Aim: at least 500,000 rows per second.
// Usage: bench_datavalues [rows, 1000000 by default]

#include "core/zqsub.h"
#include "datamove/zqdatavalue.h"

#include "benchtime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Stands in for the query on the linked table: a cursor that stores no rows and makes each field
// from its position, so the benchmark measures the generator and not a database.
class MemoryRows : public TDataGenRows {
public:
    explicit MemoryRows(int count) : count_(count) {}
    bool IsOpen() const override { return open_; }
    // Goes back to the first row, so a set that was read to its end can be opened again and gives
    // the same rows.
    void Open() override
    {
        open_ = true;
        pos_ = 0;
    }
    void Close() override { open_ = false; }
    // With a count of 1000 the valid positions are 0 to 999, and position 1000 is the end. An
    // empty set is at its end at once.
    bool Eof() const override { return pos_ >= count_; }
    void Next() override { ++pos_; }
    // Field 0 differs from row to row, while any other index gives the same text.
    QVariant Field(int index) const override { return index == 0 ? QVariant(pos_) : QVariant(QStringLiteral("NAME")); }

private:
    int count_;
    int pos_ = 0;
    bool open_ = false;
};

TColParams Column(const char* type, int length, TSetType kind)
{
    TColParams c;
    // Lives across calls, so the columns are named C1, C2 and so on in the order they are created,
    // and moving a column renames those after it.
    static int number = 0;
    c.ColumnName = QStringLiteral("C%1").arg(++number);
    c.DataType = type;
    c.Length = length;
    c.SetType = kind;
    return c;
}

// Builds the 20 columns: four numeric or sequence rules, eight random strings, two dates, a list,
// a variable, a template, two links and a master.
std::vector<TColParams> Columns()
{
    std::vector<TColParams> cols;
    TColParams seq = Column("NUMBER", 10, stSeqNum);
    seq.NumFrom = 1;
    seq.Marume = 1;
    cols.push_back(seq);
    TColParams code = Column("VARCHAR2", 10, stSeqNum);
    code.Marume = 1;
    code.StrFull = true;
    code.FlgPrefix = true;
    code.StrPrefix = QStringLiteral("AB");
    cols.push_back(code);
    TColParams amount = Column("NUMBER", 10, stRandNum);
    amount.Scale = 2;
    amount.NumTo = 1000;
    amount.NullPar = 10;
    cols.push_back(amount);
    TColParams rounded = Column("FLOAT", 0, stRandNum);
    rounded.NumTo = 100;
    rounded.Marume = 5;
    cols.push_back(rounded);
    // One column for each StrType from 0 to 7, so that none of these is left out of the figure.
    for (int kind = 0; kind < 8; ++kind) {
        TColParams s = Column("VARCHAR2", 30, stRandStr);
        s.StrType = kind;
        cols.push_back(s);
    }
    TColParams day = Column("DATE", 7, stSeqDate);
    day.DateFrom = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    cols.push_back(day);
    TColParams when = Column("DATE", 7, stRandDate);
    when.DateFrom = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
    when.DateTo = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    cols.push_back(when);
    TColParams in = Column("VARCHAR2", 5, stIn);
    in.Variable = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    cols.push_back(in);
    TColParams fixed = Column("DATE", 7, stVar);
    fixed.Variable = {QStringLiteral("SYSDATE")};
    cols.push_back(fixed);
    TColParams tmpl = Column("VARCHAR2", 30, stTemplate);
    tmpl.Template1 = {QStringLiteral("John"), QStringLiteral("Mary")};
    tmpl.Template2 = {QStringLiteral("Smith"), QStringLiteral("Brown")};
    tmpl.TemplateSep = QStringLiteral(" ");
    cols.push_back(tmpl);
    // Both columns name the same table and differ only in the column they read.
    for (const char* name : {"ID", "NAME"}) {
        TColParams link = Column("VARCHAR2", 10, stLink);
        link.LinkTable = QStringLiteral("CUSTOMERS");
        link.LinkColumn = QString::fromLatin1(name);
        cols.push_back(link);
    }
    TColParams master = Column("NUMBER", 6, stMaster);
    // Must be the name listed in MasterColumns in main.
    master.LinkColumn = QStringLiteral("MID");
    cols.push_back(master);
    return cols;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QCoreApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    std::vector<TColParams> columns = Columns();
    TDataGenRandom random;
    // A fixed seed makes runs draw the same random sequence, which keeps their times comparable.
    random.SetSeed(42);
    TDataGenValues values(columns, random);
    values.MasterColumns = {QStringLiteral("MID")};
    // Answers 7 whatever the index, so the master value costs no lookup.
    values.MasterField = [](int) { return QVariant(7); };
    // The query text is ignored: each call gets its own new set of 1,000 rows, owned by the
    // caller.
    values.OpenLinkQueries([](const QString&) { return std::make_unique<MemoryRows>(1000); });
    std::vector<QVariant> row;
    // A first stretch sets up what stays: the memory held after it is the baseline.
    for (int i = 0; i < 1000; ++i)
        values.SetParamValues(i, row);
    const double before = bench::allocatedBytes();
    QElapsedTimer timer;
    timer.start();
    qint64 bound = 0;
    for (qint64 i = 0; i < rows; ++i) {
        // The remainder keeps the number within int for any row count: row 99,999,999 is passed as
        // it is, and row 100,000,000 starts again at 0.
        values.SetParamValues(int(i % 100000000), row);
        // Adds up the row's real size instead of assuming one value per column.
        bound += qint64(row.size());
    }
    // The time is taken before the memory is read, so that reading is not part of it.
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double after = bench::allocatedBytes();
    std::printf("%lld rows of %zu columns (%lld values): %.2f s, %.0f rows/s; memory held %.1f MB before, %.1f MB after\n",
                rows, columns.size(), bound, seconds, double(rows) / seconds, before / 1e6, after / 1e6);
    return 0;
}
