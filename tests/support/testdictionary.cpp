/*
 * Keeps an Oracle-like data dictionary in memory and answers a small part of SELECT over it. The
 * builder methods append rows to several views at once for the current owner, so the order of
 * calls matters: the user before its objects, a partitioned object before its partitions. Answer
 * cuts the statement into tokens, and Query parses them and fetches its tables through Resolve,
 * either stored views or ones made from the session's facts. Syntax or a view it does not know
 * gives no result instead of a partial one. Text look-ups use an index that each view fills on
 * demand.
 */
#include "support/testdictionary.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <iterator>

namespace zqtest {

// ----------------------------------------------------------------------------- column lists --

std::vector<zq::ColumnDesc> ParseColumns(const QString& columns)
{
    // Splits the list at the commas outside parentheses first, then reads each part as name, type
    // and an optional NOT NULL. "A NUMBER(10,2), B DATE" makes two parts, since the comma inside
    // the parentheses stands at depth 1.
    std::vector<zq::ColumnDesc> out;
    QStringList parts;
    int depth = 0;
    QString cur;
    for (QChar c : columns) {
        depth += c == u'(' ? 1 : c == u')' ? -1 : 0;
        if (c == u',' && depth == 0) {
            parts << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts << cur;
    for (QString part : parts) {
        part = part.simplified();
        // Skips empty parts, so an empty list gives no columns; the overflow and mapping tables of
        // IndexOrganizedTable rely on that.
        if (part.isEmpty())
            continue;
        zq::ColumnDesc d;
        qsizetype sp = part.indexOf(u' ');
        d.name = part.left(sp < 0 ? part.size() : sp);
        // Only the type is put in upper case below. The name stays as written, with its enclosing
        // quotes removed, so the schemas must spell names in the case that queries look for.
        if (d.name.startsWith(u'"'))
            d.name = d.name.mid(1, d.name.size() - 2);
        // A column given by its name alone is a VARCHAR2(4000).
        QString rest = sp < 0 ? QStringLiteral("VARCHAR2(4000)") : part.mid(sp + 1).toUpper();
        if (rest.endsWith(QLatin1String("NOT NULL"))) {
            d.nullable = false;
            rest = rest.chopped(8).trimmed();
        }
        QString type = rest;
        const qsizetype open = rest.indexOf(u'(');
        if (open >= 0) {
            const qsizetype close = rest.indexOf(u')', open);
            const QStringList nums = rest.mid(open + 1, close - open - 1).split(u',');
            // The type is what stands around the parentheses: "TIMESTAMP(6) WITH TIME ZONE"
            // becomes "TIMESTAMP WITH TIME ZONE" with the 6 kept as scale.
            type = (rest.left(open).trimmed() + QLatin1Char(' ') + rest.mid(close + 1).trimmed()).trimmed();
            // Takes the first word of the first number, so that "VARCHAR2(30 CHAR)" gives 30.
            // NUMBER(10,2) gives precision 10 and scale 2, NUMBER(10) precision 10 and scale 0.
            const int first = nums.value(0).simplified().section(u' ', 0, 0).toInt();
            if (type == QLatin1String("NUMBER") || type == QLatin1String("FLOAT")) {
                d.precision = first;
                d.scale = nums.size() > 1 ? nums[1].trimmed().toInt() : 0;
            } else if (type.startsWith(QLatin1String("TIMESTAMP"))) {
                d.scale = first;
            } else {
                d.size = first;
            }
        } else if (type == QLatin1String("NUMBER")) {
            // Scale -127 marks a NUMBER declared without precision; AddColumns turns it back into
            // NULL precision and scale.
            d.scale = -127;
        }
        d.oracleType = type;
        // Types whose length is implied: a bare CHAR holds one character, a DATE takes 7 bytes and
        // a ROWID is 18 characters long.
        if (d.size == 0) {
            if (type == QLatin1String("CHAR") || type == QLatin1String("NCHAR"))
                d.size = 1;
            else if (type == QLatin1String("DATE"))
                d.size = 7;
            else if (type == QLatin1String("ROWID"))
                d.size = 18;
        }
        out.push_back(d);
    }
    return out;
}

ResultSet::ResultSet(const QString& cols, std::vector<QVariantList> r)
    : columns(ParseColumns(cols)), rows(std::move(r))
{
}

ResultSet::ResultSet(std::vector<zq::ColumnDesc> cols, std::vector<QVariantList> r)
    : columns(std::move(cols)), rows(std::move(r))
{
}

// Stores only the count and the function that makes a row, not the rows, so a very large result
// costs no memory here.
ResultSet ResultSet::Generated(const QString& cols, qint64 count, std::function<void(qint64, zq::RowBuilder&)> g)
{
    ResultSet r(cols);
    r.generatedRows = count;
    r.generator = std::move(g);
    return r;
}

// ------------------------------------------------------------------------------- the schemas --

namespace {

// These lists are written for ParseColumns. Their order is also the order in which the builder
// methods fill rows, and several methods reach values by bare position (r[2], row[7], index[21]);
// a column inserted in the middle shifts all of them.
const char* const kUsers = "USERNAME VARCHAR2(30) NOT NULL, USER_ID NUMBER NOT NULL, CREATED DATE NOT NULL";
const char* const kObjects =
    "OWNER VARCHAR2(30) NOT NULL, OBJECT_NAME VARCHAR2(128) NOT NULL, SUBOBJECT_NAME VARCHAR2(30), "
    "OBJECT_ID NUMBER NOT NULL, DATA_OBJECT_ID NUMBER, OBJECT_TYPE VARCHAR2(19), CREATED DATE NOT NULL, "
    "LAST_DDL_TIME DATE NOT NULL, TIMESTAMP VARCHAR2(19), STATUS VARCHAR2(7), TEMPORARY VARCHAR2(1), "
    "GENERATED VARCHAR2(1), SECONDARY VARCHAR2(1)";
// AddTable fills this layout: owner and name, the four attributes it is given, NUM_ROWS, three
// optional names, the twelve values of kSegment and four constants.
const char* const kTables =
    "OWNER VARCHAR2(30) NOT NULL, TABLE_NAME VARCHAR2(30) NOT NULL, TABLESPACE_NAME VARCHAR2(30), "
    "IOT_TYPE VARCHAR2(12), TEMPORARY VARCHAR2(1), PARTITIONED VARCHAR2(3), NUM_ROWS NUMBER, "
    "IOT_NAME VARCHAR2(30), CLUSTER_NAME VARCHAR2(30), DURATION VARCHAR2(15), PCT_FREE NUMBER, PCT_USED NUMBER, "
    "INI_TRANS NUMBER, MAX_TRANS NUMBER, INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, "
    "MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, FREELISTS NUMBER, FREELIST_GROUPS NUMBER, BUFFER_POOL VARCHAR2(7), "
    "LOGGING VARCHAR2(3), CACHE VARCHAR2(5), ROW_MOVEMENT VARCHAR2(8), COMPRESSION VARCHAR2(8)";
// The physical attributes every segment of the test dictionary has.
const QVariantList kSegment{10, 40, 1, 255, 65536, 1048576, 1, 2147483645, QVariant(), 1, 1, QStringLiteral("DEFAULT")};
const char* const kPartTables =
    "OWNER VARCHAR2(30) NOT NULL, TABLE_NAME VARCHAR2(30) NOT NULL, PARTITIONING_TYPE VARCHAR2(9), "
    "SUBPARTITIONING_TYPE VARCHAR2(9), PARTITION_COUNT NUMBER";
const char* const kPartIndexes =
    "OWNER VARCHAR2(30) NOT NULL, INDEX_NAME VARCHAR2(30) NOT NULL, TABLE_NAME VARCHAR2(30) NOT NULL, "
    "PARTITIONING_TYPE VARCHAR2(9), SUBPARTITIONING_TYPE VARCHAR2(9), PARTITION_COUNT NUMBER, LOCALITY VARCHAR2(6)";
const char* const kKeyColumns =
    "OWNER VARCHAR2(30), NAME VARCHAR2(30), OBJECT_TYPE CHAR(11), COLUMN_NAME VARCHAR2(4000), COLUMN_POSITION NUMBER";
// The same twelve attributes in the same order as kSegment, which Partition appends as one block.
const char* const kPartitionAttrs =
    "PCT_FREE NUMBER, PCT_USED NUMBER, INI_TRANS NUMBER, MAX_TRANS NUMBER, INITIAL_EXTENT NUMBER, "
    "NEXT_EXTENT NUMBER, MIN_EXTENT NUMBER, MAX_EXTENT NUMBER, PCT_INCREASE NUMBER, FREELISTS NUMBER, "
    "FREELIST_GROUPS NUMBER, BUFFER_POOL VARCHAR2(7)";
// Ends in a comma because the constructor appends kPartitionAttrs; the index variant below does
// the same, while the subpartition lists stand alone.
const char* const kTabPartitions =
    "TABLE_OWNER VARCHAR2(30) NOT NULL, TABLE_NAME VARCHAR2(30) NOT NULL, PARTITION_NAME VARCHAR2(30), "
    "HIGH_VALUE LONG, PARTITION_POSITION NUMBER, TABLESPACE_NAME VARCHAR2(30), ";
const char* const kIndPartitions =
    "INDEX_OWNER VARCHAR2(30) NOT NULL, INDEX_NAME VARCHAR2(30) NOT NULL, PARTITION_NAME VARCHAR2(30), "
    "HIGH_VALUE LONG, PARTITION_POSITION NUMBER, TABLESPACE_NAME VARCHAR2(30), ";
const char* const kTabSubPartitions =
    "TABLE_OWNER VARCHAR2(30) NOT NULL, TABLE_NAME VARCHAR2(30) NOT NULL, PARTITION_NAME VARCHAR2(30), "
    "SUBPARTITION_NAME VARCHAR2(30), HIGH_VALUE LONG, SUBPARTITION_POSITION NUMBER, TABLESPACE_NAME VARCHAR2(30)";
const char* const kIndSubPartitions =
    "INDEX_OWNER VARCHAR2(30) NOT NULL, INDEX_NAME VARCHAR2(30) NOT NULL, PARTITION_NAME VARCHAR2(30), "
    "SUBPARTITION_NAME VARCHAR2(30), HIGH_VALUE LONG, SUBPARTITION_POSITION NUMBER, TABLESPACE_NAME VARCHAR2(30)";
const char* const kColumns =
    "OWNER VARCHAR2(30) NOT NULL, TABLE_NAME VARCHAR2(30) NOT NULL, COLUMN_NAME VARCHAR2(30) NOT NULL, "
    "DATA_TYPE VARCHAR2(106), DATA_TYPE_OWNER VARCHAR2(30), DATA_LENGTH NUMBER NOT NULL, DATA_PRECISION NUMBER, "
    "DATA_SCALE NUMBER, NULLABLE VARCHAR2(1), COLUMN_ID NUMBER, DATA_DEFAULT LONG, CHAR_LENGTH NUMBER, "
    "CHAR_USED VARCHAR2(1), HIDDEN_COLUMN VARCHAR2(3), VIRTUAL_COLUMN VARCHAR2(3)";
const char* const kViews = "OWNER VARCHAR2(30) NOT NULL, VIEW_NAME VARCHAR2(30) NOT NULL, TEXT_LENGTH NUMBER, TEXT LONG";
const char* const kIndexes =
    "OWNER VARCHAR2(30) NOT NULL, INDEX_NAME VARCHAR2(30) NOT NULL, INDEX_TYPE VARCHAR2(27), "
    "TABLE_OWNER VARCHAR2(30) NOT NULL, TABLE_NAME VARCHAR2(30) NOT NULL, UNIQUENESS VARCHAR2(9), "
    "TABLESPACE_NAME VARCHAR2(30), STATUS VARCHAR2(8), PCT_THRESHOLD NUMBER, PCT_FREE NUMBER, INI_TRANS NUMBER, "
    "MAX_TRANS NUMBER, INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, "
    "PCT_INCREASE NUMBER, FREELISTS NUMBER, FREELIST_GROUPS NUMBER, BUFFER_POOL VARCHAR2(7), LOGGING VARCHAR2(3), "
    "PARTITIONED VARCHAR2(3), VISIBILITY VARCHAR2(9)";
// The position of VISIBILITY in kIndexes counted from 0, the last column there; it must move when
// a column is added before it.
const int kIndexVisibility = 22;
const char* const kIndColumns =
    "INDEX_OWNER VARCHAR2(30) NOT NULL, INDEX_NAME VARCHAR2(30) NOT NULL, TABLE_OWNER VARCHAR2(30) NOT NULL, "
    "TABLE_NAME VARCHAR2(30) NOT NULL, COLUMN_NAME VARCHAR2(4000), COLUMN_POSITION NUMBER NOT NULL, "
    "DESCEND VARCHAR2(4)";

// A fixed time rather than the current one, so that answers are the same on every run.
const QDateTime kCreated(QDate(2010, 1, 1), QTime(0, 0));

// The table editor's views.
const char* const kTabComments =
    "OWNER VARCHAR2(30) NOT NULL, TABLE_NAME VARCHAR2(30) NOT NULL, TABLE_TYPE VARCHAR2(11), COMMENTS VARCHAR2(4000)";
const char* const kColComments =
    "OWNER VARCHAR2(30) NOT NULL, TABLE_NAME VARCHAR2(30) NOT NULL, COLUMN_NAME VARCHAR2(30) NOT NULL, "
    "COMMENTS VARCHAR2(4000)";
// Object tables have a layout of their own: here the cluster comes before IOT_NAME and the type's
// owner and name stand after CACHE, so a row built for ALL_TABLES would not fit.
const char* const kObjectTables =
    "OWNER VARCHAR2(30) NOT NULL, TABLE_NAME VARCHAR2(30) NOT NULL, TABLESPACE_NAME VARCHAR2(30), "
    "CLUSTER_NAME VARCHAR2(30), IOT_NAME VARCHAR2(30), PCT_FREE NUMBER, PCT_USED NUMBER, INI_TRANS NUMBER, "
    "MAX_TRANS NUMBER, INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, "
    "PCT_INCREASE NUMBER, FREELISTS NUMBER, FREELIST_GROUPS NUMBER, BUFFER_POOL VARCHAR2(7), LOGGING VARCHAR2(3), "
    "CACHE VARCHAR2(5), TABLE_TYPE_OWNER VARCHAR2(30), TABLE_TYPE VARCHAR2(30), ROW_MOVEMENT VARCHAR2(8), "
    "IOT_TYPE VARCHAR2(12), COMPRESSION VARCHAR2(8), TEMPORARY VARCHAR2(1), DURATION VARCHAR2(15)";
const char* const kConstraints =
    "OWNER VARCHAR2(30) NOT NULL, CONSTRAINT_NAME VARCHAR2(30) NOT NULL, CONSTRAINT_TYPE VARCHAR2(1), "
    "TABLE_NAME VARCHAR2(30) NOT NULL, SEARCH_CONDITION LONG, R_OWNER VARCHAR2(30), R_CONSTRAINT_NAME VARCHAR2(30), "
    "DELETE_RULE VARCHAR2(9), STATUS VARCHAR2(8), DEFERRABLE VARCHAR2(14), DEFERRED VARCHAR2(9), "
    "VALIDATED VARCHAR2(13), GENERATED VARCHAR2(14), INDEX_OWNER VARCHAR2(30), INDEX_NAME VARCHAR2(30)";
const char* const kConsColumns =
    "OWNER VARCHAR2(30) NOT NULL, CONSTRAINT_NAME VARCHAR2(30) NOT NULL, TABLE_NAME VARCHAR2(30) NOT NULL, "
    "COLUMN_NAME VARCHAR2(4000), POSITION NUMBER";
const char* const kIndExpressions =
    "INDEX_OWNER VARCHAR2(30) NOT NULL, INDEX_NAME VARCHAR2(30) NOT NULL, TABLE_OWNER VARCHAR2(30) NOT NULL, "
    "TABLE_NAME VARCHAR2(30) NOT NULL, COLUMN_EXPRESSION LONG, COLUMN_POSITION NUMBER";
const char* const kTriggers =
    "OWNER VARCHAR2(30), TRIGGER_NAME VARCHAR2(30), TRIGGER_TYPE VARCHAR2(16), TRIGGERING_EVENT VARCHAR2(227), "
    "TABLE_OWNER VARCHAR2(30), BASE_OBJECT_TYPE VARCHAR2(16), TABLE_NAME VARCHAR2(30), COLUMN_NAME VARCHAR2(4000), "
    "REFERENCING_NAMES VARCHAR2(128), WHEN_CLAUSE VARCHAR2(4000), STATUS VARCHAR2(8), DESCRIPTION VARCHAR2(4000), "
    "ACTION_TYPE VARCHAR2(11), TRIGGER_BODY LONG";
const char* const kNestedTables =
    "OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30), TABLE_TYPE_OWNER VARCHAR2(30), TABLE_TYPE_NAME VARCHAR2(30), "
    "PARENT_TABLE_NAME VARCHAR2(30), PARENT_TABLE_COLUMN VARCHAR2(4000)";
const char* const kLobs =
    "OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30), COLUMN_NAME VARCHAR2(4000), SEGMENT_NAME VARCHAR2(30), "
    "INDEX_NAME VARCHAR2(30), CHUNK NUMBER, PCTVERSION NUMBER, CACHE VARCHAR2(10), LOGGING VARCHAR2(7), "
    "IN_ROW VARCHAR2(3)";

// The views for sources, errors and synonyms are not defined in the constructor. Rows creates them
// when a builder first needs them; until then a query on them finds no view and gets no answer,
// unless a test defines them itself.
const char* const kSource = "OWNER VARCHAR2(30), NAME VARCHAR2(128), TYPE VARCHAR2(12), LINE NUMBER, TEXT VARCHAR2(4000)";
const char* const kErrors = "OWNER VARCHAR2(30), NAME VARCHAR2(128), TYPE VARCHAR2(12), SEQUENCE NUMBER, "
                            "LINE NUMBER, POSITION NUMBER, TEXT VARCHAR2(4000)";
const char* const kSynonyms = "OWNER VARCHAR2(30), SYNONYM_NAME VARCHAR2(30), TABLE_OWNER VARCHAR2(30), "
                              "TABLE_NAME VARCHAR2(30), DB_LINK VARCHAR2(128)";

} // namespace

// Defines the views without rows, so that a query on one that a test never fills answers with its
// columns and no rows rather than with nothing.
TestDictionary::TestDictionary()
{
    Define(QStringLiteral("ALL_USERS"), QString::fromLatin1(kUsers));
    Define(QStringLiteral("ALL_OBJECTS"), QString::fromLatin1(kObjects));
    Define(QStringLiteral("ALL_TABLES"), QString::fromLatin1(kTables));
    Define(QStringLiteral("ALL_TAB_COLS"), QString::fromLatin1(kColumns));
    Define(QStringLiteral("ALL_VIEWS"), QString::fromLatin1(kViews));
    Define(QStringLiteral("ALL_INDEXES"), QString::fromLatin1(kIndexes));
    Define(QStringLiteral("ALL_IND_COLUMNS"), QString::fromLatin1(kIndColumns));
    Define(QStringLiteral("ALL_PART_TABLES"), QString::fromLatin1(kPartTables));
    Define(QStringLiteral("ALL_PART_INDEXES"), QString::fromLatin1(kPartIndexes));
    Define(QStringLiteral("ALL_PART_KEY_COLUMNS"), QString::fromLatin1(kKeyColumns));
    Define(QStringLiteral("ALL_SUBPART_KEY_COLUMNS"), QString::fromLatin1(kKeyColumns));
    // The joined list describes rows of 18 values: six that name and place the partition, then
    // twelve physical attributes.
    Define(QStringLiteral("ALL_TAB_PARTITIONS"), QString::fromLatin1(kTabPartitions) + QString::fromLatin1(kPartitionAttrs));
    Define(QStringLiteral("ALL_IND_PARTITIONS"), QString::fromLatin1(kIndPartitions) + QString::fromLatin1(kPartitionAttrs));
    Define(QStringLiteral("ALL_TAB_SUBPARTITIONS"), QString::fromLatin1(kTabSubPartitions));
    Define(QStringLiteral("ALL_IND_SUBPARTITIONS"), QString::fromLatin1(kIndSubPartitions));
    Define(QStringLiteral("ALL_TAB_COMMENTS"), QString::fromLatin1(kTabComments));
    Define(QStringLiteral("ALL_COL_COMMENTS"), QString::fromLatin1(kColComments));
    Define(QStringLiteral("ALL_OBJECT_TABLES"), QString::fromLatin1(kObjectTables));
    Define(QStringLiteral("ALL_CONSTRAINTS"), QString::fromLatin1(kConstraints));
    Define(QStringLiteral("ALL_CONS_COLUMNS"), QString::fromLatin1(kConsColumns));
    Define(QStringLiteral("ALL_IND_EXPRESSIONS"), QString::fromLatin1(kIndExpressions));
    Define(QStringLiteral("ALL_TRIGGERS"), QString::fromLatin1(kTriggers));
    Define(QStringLiteral("ALL_NESTED_TABLES"), QString::fromLatin1(kNestedTables));
    Define(QStringLiteral("ALL_LOBS"), QString::fromLatin1(kLobs));
    // Only DBA_ and USER_ exist in Oracle; the ALL_ name serves both here.
    Define(QStringLiteral("ALL_RECYCLEBIN"),
           QStringLiteral("OWNER VARCHAR2(30), OBJECT_NAME VARCHAR2(30), ORIGINAL_NAME VARCHAR2(32), "
                          "TYPE VARCHAR2(25), PURGE_OBJECT NUMBER"));
}

TestDictionary& TestDictionary::Define(const QString& view, const QString& columns, std::vector<QVariantList> rows)
{
    // Replaces the view whole, rows included, when it was defined before. The name is stored in
    // upper case, the form Resolve looks up.
    tables_[view.toUpper()] = ViewData{ParseColumns(columns), std::move(rows)};
    return *this;
}

TestDictionary& TestDictionary::AddRows(const QString& view, std::vector<QVariantList> rows)
{
    // at() throws for a view that was never defined. The rows must follow the view's column order;
    // they may be shorter, and the values left out read as NULL.
    auto& t = tables_.at(view.toUpper());
    t.rows.insert(t.rows.end(), rows.begin(), rows.end());
    return *this;
}

TestDictionary& TestDictionary::User(const QString& name)
{
    // Whatever is added afterwards belongs to this user. Calling it again with an earlier name
    // only switches back: the row in ALL_USERS is added once, with ids 1, 2, 3 in the order of
    // first use.
    owner_ = name;
    auto& users = tables_[QStringLiteral("ALL_USERS")].rows;
    if (std::none_of(users.begin(), users.end(), [&](const QVariantList& r) { return r[0] == name; }))
        users.push_back({name, int(users.size()) + 1, kCreated});
    return *this;
}

void TestDictionary::AddObject(const QString& type, const QString& name, const QString& status)
{
    // A test that never names a user works as SCOTT. The default is set here, so a builder that
    // reads owner_ should call AddObject first, as AddTable, View and Index do.
    if (owner_.isEmpty())
        User(QStringLiteral("SCOTT"));
    // OBJECT_ID and DATA_OBJECT_ID get the same number. The counter also feeds the names generated
    // for constraints, LOB segments and hidden index columns, so adding an object earlier in a
    // test changes those names.
    tables_[QStringLiteral("ALL_OBJECTS")].rows.push_back(
        {owner_, name, QVariant(), nextId_, nextId_, type, kCreated, kCreated,
         kCreated.toString(QStringLiteral("yyyy-MM-dd:hh:mm:ss")), status, QStringLiteral("N"), QStringLiteral("N"),
         QStringLiteral("N")});
    ++nextId_;
}

void TestDictionary::AddColumns(const QString& owner, const QString& table, const std::vector<zq::ColumnDesc>& cols)
{
    auto& rows = tables_[QStringLiteral("ALL_TAB_COLS")].rows;
    int id = 1;
    for (const zq::ColumnDesc& c : cols) {
        const bool number = c.oracleType == QLatin1String("NUMBER") || c.oracleType == QLatin1String("FLOAT");
        const bool text = c.size > 0 && !c.oracleType.contains(QLatin1String("RAW"));
        // Numbers report a DATA_LENGTH of 22 and carry their digits as precision and scale:
        // NUMBER(10,2) gives 22, 10, 2 and a bare NUMBER gives 22, NULL, NULL. Other types report
        // their size, or 4000 when they have none, as a CLOB.
        rows.push_back({owner, table, c.name, c.oracleType, QVariant(),
                        number ? 22 : c.size > 0 ? c.size : c.oracleType == QLatin1String("DATE") ? 7 : 4000,
                        number && c.precision > 0 ? QVariant(c.precision) : QVariant(),
                        number && c.scale != -127 && c.precision > 0 ? QVariant(c.scale) : QVariant(),
                        c.nullable ? QStringLiteral("Y") : QStringLiteral("N"), id++, QVariant(),
                        text ? c.size : 0, text ? QVariant(QStringLiteral("B")) : QVariant(), QStringLiteral("NO"),
                        QStringLiteral("NO")});
        // Every column gets a row with a NULL comment, because Comment only changes rows that
        // exist and adds none.
        tables_[QStringLiteral("ALL_COL_COMMENTS")].rows.push_back({owner, table, c.name, QVariant()});
        // CLOB, BLOB and NCLOB all end in LOB, so one test covers the three.
        if (c.oracleType.endsWith(QLatin1String("LOB")))
            tables_[QStringLiteral("ALL_LOBS")].rows.push_back(
                {owner, table, c.name, QStringLiteral("SYS_LOB%1").arg(nextId_), QStringLiteral("SYS_IL%1").arg(nextId_),
                 8192, 10, QStringLiteral("NO"), QStringLiteral("YES"), QStringLiteral("YES")});
    }
}

TestDictionary& TestDictionary::Table(const QString& name, const QString& columns)
{
    AddTable(name, columns, {QStringLiteral("USERS"), QVariant(), QStringLiteral("N"), QStringLiteral("NO")});
    return *this;
}

// A table: extra holds TABLESPACE_NAME, IOT_TYPE, TEMPORARY, PARTITIONED and, when given, IOT_NAME,
// CLUSTER_NAME and DURATION; the segment attributes follow.
void TestDictionary::AddTable(const QString& name, const QString& columns, const QVariantList& extra)
{
    // Comes first because it sets the default owner that the row below reads.
    AddObject(QStringLiteral("TABLE"), name, QStringLiteral("VALID"));
    QVariantList row{owner_, name};
    // The first four values are required. The rest are read with value(), which gives NULL past
    // the end, so Table can pass four and leave IOT_NAME, CLUSTER_NAME and DURATION empty.
    row += extra.mid(0, 4);
    row << QVariant() << extra.value(4) << extra.value(5) << extra.value(6);
    row += kSegment;
    row << QStringLiteral("YES") << QStringLiteral("    N") << QStringLiteral("DISABLED") << QStringLiteral("DISABLED");
    tables_[QStringLiteral("ALL_TABLES")].rows.push_back(row);
    AddTableColumns(name, columns);
}

// The columns of a table with their comments, and the server's check of each NOT NULL column.
void TestDictionary::AddTableColumns(const QString& name, const QString& columns)
{
    tables_[QStringLiteral("ALL_TAB_COMMENTS")].rows.push_back({owner_, name, QStringLiteral("TABLE"), QVariant()});
    const std::vector<zq::ColumnDesc> cols = ParseColumns(columns);
    AddColumns(owner_, name, cols);
    // Each NOT NULL column makes a check constraint as the server would name it: with the counter
    // at 42, SYS_C0000042 and the condition "NAME" IS NOT NULL. It is marked GENERATED NAME and
    // lists no columns in ALL_CONS_COLUMNS.
    for (const zq::ColumnDesc& c : cols)
        if (!c.nullable)
            AddConstraint(QStringLiteral("SYS_C%1").arg(nextId_++, 7, 10, QLatin1Char('0')), name, QStringLiteral("C"),
                          {}, QLatin1Char('"') + c.name + QStringLiteral("\" IS NOT NULL"), QStringLiteral("GENERATED NAME"));
}

// One row for any kind of constraint: P primary key, U unique, R foreign key, C check. Empty texts
// are stored as NULL, the delete rule counts only for R, and P and U name an index called like the
// constraint. That index is not created here; a test that reads it adds it with Index.
void TestDictionary::AddConstraint(const QString& name, const QString& table, const QString& type,
                                   const QStringList& columns, const QString& condition, const QString& generated,
                                   const QString& refOwner, const QString& refConstraint, const QString& deleteRule)
{
    tables_[QStringLiteral("ALL_CONSTRAINTS")].rows.push_back(
        {owner_, name, type, table, condition.isEmpty() ? QVariant() : QVariant(condition),
         refOwner.isEmpty() ? QVariant() : QVariant(refOwner), refConstraint.isEmpty() ? QVariant() : QVariant(refConstraint),
         type == u"R" ? QVariant(deleteRule) : QVariant(), QStringLiteral("ENABLED"), QStringLiteral("NOT DEFERRABLE"),
         QStringLiteral("IMMEDIATE"), QStringLiteral("VALIDATED"), generated,
         type == u"P" || type == u"U" ? QVariant(owner_) : QVariant(), type == u"P" || type == u"U" ? QVariant(name) : QVariant()});
    // POSITION counts from 1 in the order the columns were given, which is the key's order.
    int pos = 1;
    for (const QString& c : columns)
        tables_[QStringLiteral("ALL_CONS_COLUMNS")].rows.push_back({owner_, name, table, c, pos++});
}

TestDictionary& TestDictionary::PrimaryKey(const QString& name, const QString& table, const QStringList& columns)
{
    AddConstraint(name, table, QStringLiteral("P"), columns, {}, QStringLiteral("USER NAME"));
    return *this;
}

TestDictionary& TestDictionary::UniqueKey(const QString& name, const QString& table, const QStringList& columns)
{
    AddConstraint(name, table, QStringLiteral("U"), columns, {}, QStringLiteral("USER NAME"));
    return *this;
}

TestDictionary& TestDictionary::ForeignKey(const QString& name, const QString& table, const QStringList& columns,
                                           const QString& refOwner, const QString& refConstraint,
                                           const QString& deleteRule)
{
    // The referenced constraint is stored by name only and not looked up, so the foreign key may
    // be added before the key it points to.
    AddConstraint(name, table, QStringLiteral("R"), columns, {}, QStringLiteral("USER NAME"), refOwner, refConstraint,
                  deleteRule);
    return *this;
}

TestDictionary& TestDictionary::Check(const QString& name, const QString& table, const QString& condition, bool userNamed)
{
    // A check has no column list: the condition text is all that ties it to its columns.
    AddConstraint(name, table, QStringLiteral("C"), {}, condition,
                  userNamed ? QStringLiteral("USER NAME") : QStringLiteral("GENERATED NAME"));
    return *this;
}

TestDictionary& TestDictionary::Comment(const QString& table, const QString& column, const QString& text)
{
    // An empty column name means the comment of the table itself, which lies in another view.
    if (column.isEmpty())
        return Set(QStringLiteral("ALL_TAB_COMMENTS"), table, QStringLiteral("COMMENTS"), text);
    ViewData& view = tables_[QStringLiteral("ALL_COL_COMMENTS")];
    for (QVariantList& r : view.rows)
        if (r[0] == owner_ && r[1] == table && r[2] == column)
            r[3] = text;
    // RowsHolding notices a new row count by itself but not a value changed in place, so every
    // edit of existing rows has to report it; otherwise a later query could follow an outdated
    // index.
    view.Changed();
    return *this;
}

TestDictionary& TestDictionary::ColumnAttr(const QString& table, const QString& column, const QString& attr,
                                           const QVariant& value)
{
    ViewData& view = tables_[QStringLiteral("ALL_TAB_COLS")];
    const auto at = std::find_if(view.columns.begin(), view.columns.end(),
                                 [&](const zq::ColumnDesc& c) { return c.name == attr; });
    // The position comes from the view's column names, so attr must be one of them exactly, in
    // upper case. A table or column that is not there leaves the view as it was.
    const qsizetype index = at - view.columns.begin();
    for (QVariantList& r : view.rows)
        if (r[0] == owner_ && r[1] == table && r[2] == column)
            r[index] = value;
    view.Changed();
    return *this;
}

TestDictionary& TestDictionary::Set(const QString& viewName, const QString& name, const QString& attr, const QVariant& value)
{
    // Unlike Define and AddRows this takes the name as it is, so it must be in upper case and
    // defined, or at() throws. It fits views whose first two columns are the owner and the name,
    // and changes each row that matches both.
    ViewData& view = tables_.at(viewName);
    const auto at = std::find_if(view.columns.begin(), view.columns.end(),
                                 [&](const zq::ColumnDesc& c) { return c.name == attr; });
    const qsizetype index = at - view.columns.begin();
    for (QVariantList& r : view.rows)
        if (r.value(0) == owner_ && r.value(1) == name) {
            // Rows may be shorter than the view. Filling up to the full width with NULLs makes the
            // position exist before it is written.
            if (r.size() <= index)
                r.resize(qsizetype(view.columns.size()));
            r[index] = value;
        }
    view.Changed();
    return *this;
}

TestDictionary& TestDictionary::ObjectTable(const QString& name, const QString& typeOwner, const QString& typeName,
                                            const QString& columns)
{
    // An object table is listed in ALL_OBJECT_TABLES and gets no row in ALL_TABLES, though its
    // columns, comments and NOT NULL checks are kept as for any other table.
    AddObject(QStringLiteral("TABLE"), name, QStringLiteral("VALID"));
    QVariantList row{owner_, name, QStringLiteral("USERS"), QVariant(), QVariant()};
    row += kSegment;
    row << QStringLiteral("YES") << QStringLiteral("    N") << typeOwner << typeName << QStringLiteral("DISABLED")
        << QVariant() << QStringLiteral("DISABLED") << QStringLiteral("N") << QVariant();
    tables_[QStringLiteral("ALL_OBJECT_TABLES")].rows.push_back(row);
    AddTableColumns(name, columns);
    return *this;
}

TestDictionary& TestDictionary::FunctionIndex(const QString& name, const QString& table, const QStringList& parts)
{
    // Splits the parts into what ALL_IND_COLUMNS and ALL_IND_EXPRESSIONS show. An expression or a
    // descending column appears as a hidden SYS_NC column, and its text goes to the expressions.
    // With the counter at 42, the parts UPPER(NAME), ID DESC and CODE become SYS_NC00043$,
    // SYS_NC00044$ and CODE, with expressions at positions 1 and 2, the second being "ID" in
    // quotes.
    QStringList columns;
    int position = 1;
    for (QString part : parts) {
        const bool descending = part.endsWith(QLatin1String(" DESC"));
        if (descending)
            part.chop(5);
        // Anything but capitals, digits, _, $ and # counts as an expression, so a plain column has
        // to be given in upper case.
        const bool plain = QRegularExpression(QStringLiteral("^[A-Z_$#0-9]+$")).match(part).hasMatch();
        const bool hidden = !plain || descending;
        columns << (hidden ? QStringLiteral("SYS_NC%1$").arg(nextId_ + position, 5, 10, QLatin1Char('0')) : part);
        if (hidden)
            tables_[QStringLiteral("ALL_IND_EXPRESSIONS")].rows.push_back(
                {owner_, name, owner_, table, descending && plain ? QLatin1Char('"') + part + QLatin1Char('"') : part, position});
        ++position;
    }
    Index(name, table, columns);
    // Index has just appended its row, so back() is the right one. No call of Changed is needed
    // after it: the row count has grown since any earlier look-up.
    tables_[QStringLiteral("ALL_INDEXES")].rows.back()[2] = QStringLiteral("FUNCTION-BASED NORMAL");
    auto& indColumns = tables_[QStringLiteral("ALL_IND_COLUMNS")].rows;
    // The index's columns are the last rows of the view, one for each part. With three parts and
    // ten rows, part 1 is row 10 - 3 + 1 = 8; value 6 is DESCEND.
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (parts[i].endsWith(QLatin1String(" DESC")))
            indColumns[indColumns.size() - size_t(parts.size()) + size_t(i)][6] = QStringLiteral("DESC");
    return *this;
}

TestDictionary& TestDictionary::Trigger(const QString& name, const QString& table, const QString& status)
{
    AddObject(QStringLiteral("TRIGGER"), name, QStringLiteral("VALID"));
    // Always the same row trigger with an empty body. The status given is the trigger's own, such
    // as ENABLED or DISABLED, and is separate from the object's, which stays VALID.
    tables_[QStringLiteral("ALL_TRIGGERS")].rows.push_back(
        {owner_, name, QStringLiteral("BEFORE EACH ROW"), QStringLiteral("INSERT OR UPDATE"), owner_,
         QStringLiteral("TABLE"), table, QVariant(), QStringLiteral("REFERENCING NEW AS NEW OLD AS OLD"), QVariant(),
         status, name + QStringLiteral(" BEFORE INSERT OR UPDATE ON ") + table + QStringLiteral(" FOR EACH ROW"),
         QStringLiteral("PL/SQL"), QStringLiteral("BEGIN NULL; END;")});
    return *this;
}

TestDictionary& TestDictionary::NestedTable(const QString& table, const QString& column, const QString& storeTable,
                                            const QString& typeOwner, const QString& typeName)
{
    // Records only the link from the parent's column to its storage table. The storage table gets
    // no object or columns here and has to be added like any other when a test needs them.
    tables_[QStringLiteral("ALL_NESTED_TABLES")].rows.push_back({owner_, storeTable, typeOwner, typeName, table, column});
    return *this;
}

// The key columns of a partitioned object, which later partitions belong to.
void TestDictionary::AddPartitioning(const QString& name, bool index, const QStringList& keys, const QStringList& subKeys)
{
    const QString type = index ? QStringLiteral("INDEX") : QStringLiteral("TABLE");
    // Both views share one layout, so one loop fills them; without subpartition keys the second
    // gets no rows.
    for (const auto& [view, columns] : {std::pair{QStringLiteral("ALL_PART_KEY_COLUMNS"), keys},
                                        std::pair{QStringLiteral("ALL_SUBPART_KEY_COLUMNS"), subKeys}}) {
        int pos = 1;
        for (const QString& k : columns)
            tables_[view].rows.push_back({owner_, name, type, k, pos++});
    }
    // Remembers which object the following Partition and SubPartition calls extend and starts
    // their numbering afresh. Partitions of one object therefore have to be added before the next
    // partitioned object is begun.
    partObject_ = name;
    partIndex_ = index;
    partCount_ = subPartCount_ = 0;
}

TestDictionary& TestDictionary::PartitionedTable(const QString& name, const QString& columns, const QString& type,
                                                 const QStringList& keys, const QString& subType,
                                                 const QStringList& subKeys)
{
    // The table has no tablespace of its own, since each partition names one.
    AddTable(name, columns, {QVariant(), QVariant(), QStringLiteral("N"), QStringLiteral("YES")});
    tables_[QStringLiteral("ALL_PART_TABLES")].rows.push_back(
        {owner_, name, type, subType.isEmpty() ? QStringLiteral("NONE") : subType, 0});
    AddPartitioning(name, false, keys, subKeys);
    return *this;
}

TestDictionary& TestDictionary::PartitionedIndex(const QString& name, const QString& table, const QStringList& columns,
                                                 const QString& type, const QString& locality, const QStringList& keys,
                                                 const QString& subType, const QStringList& subKeys)
{
    Index(name, table, columns);
    QVariantList& index = tables_[QStringLiteral("ALL_INDEXES")].rows.back();
    index[6] = QVariant(); // a partitioned index has no tablespace of its own
    // Cuts the row to end at PARTITIONED, position 21, which drops the visibility that Index had
    // set; SetIndexVisible puts it back right after.
    index.resize(22);
    index[21] = QStringLiteral("YES");
    SetIndexVisible(index);
    tables_[QStringLiteral("ALL_PART_INDEXES")].rows.push_back(
        {owner_, name, table, type, subType.isEmpty() ? QStringLiteral("NONE") : subType, 0, locality});
    AddPartitioning(name, true, keys, subKeys);
    return *this;
}

TestDictionary& TestDictionary::Partition(const QString& name, const QString& highValue, const QString& tablespace)
{
    // Six values stand before the physical attributes. The position comes from the running
    // counter, so the first call after the object gives 1 and the order of calls is the order of
    // the partitions.
    QVariantList row{owner_, partObject_, name, highValue, ++partCount_, tablespace};
    row += kSegment;
    // kSegment starts at position 6 with PCT_FREE, which puts PCT_USED at 7; an index has none.
    if (partIndex_)
        row[7] = QVariant(); // no PCT_USED
    tables_[partIndex_ ? QStringLiteral("ALL_IND_PARTITIONS") : QStringLiteral("ALL_TAB_PARTITIONS")].rows.push_back(row);
    return *this;
}

TestDictionary& TestDictionary::SubPartition(const QString& partition, const QString& name, const QString& highValue,
                                             const QString& tablespace)
{
    // The partition's name is stored as given and not checked; the numbering follows the order of
    // calls.
    tables_[partIndex_ ? QStringLiteral("ALL_IND_SUBPARTITIONS") : QStringLiteral("ALL_TAB_SUBPARTITIONS")]
        .rows.push_back({owner_, partObject_, partition, name, highValue, ++subPartCount_, tablespace});
    return *this;
}

TestDictionary& TestDictionary::IndexOrganizedTable(const QString& name, const QString& columns,
                                                    const QString& overflowTablespace, int pctThreshold, bool mapping)
{
    // The rows live in the index, so the table has no tablespace. Its primary structure is added
    // below as a unique index on the first column.
    AddTable(name, columns, {QVariant(), QStringLiteral("IOT"), QStringLiteral("N"), QStringLiteral("NO")});
    const QString top = QStringLiteral("SYS_IOT_TOP_%1").arg(nextId_);
    const std::vector<zq::ColumnDesc> cols = ParseColumns(columns);
    Index(top, name, {cols.empty() ? QString() : cols.front().name}, true);
    QVariantList& index = tables_[QStringLiteral("ALL_INDEXES")].rows.back();
    index[2] = QStringLiteral("IOT - TOP");
    // Keeps the values up to STATUS, position 7, then appends the threshold at 8 and thirteen
    // attributes at 9 to 21, ending with PARTITIONED; the visibility goes last. The numbers differ
    // on purpose of position only from kSegment: an index row has no PCT_USED.
    index.resize(8);
    index << pctThreshold;
    const QVariantList attrs{10, 2, 255, 131072, 1048576, 1, 2147483645, QVariant(), 1, 1, QStringLiteral("KEEP"),
                             QStringLiteral("YES"), QStringLiteral("NO")};
    index += attrs;
    SetIndexVisible(index);
    // The overflow segment is a table row of its own without columns, tied to its parent by
    // IOT_NAME; the mapping table below works the same way with another IOT_TYPE.
    if (!overflowTablespace.isEmpty())
        AddTable(QStringLiteral("SYS_IOT_OVER_%1").arg(nextId_), {},
                 {overflowTablespace, QStringLiteral("IOT_OVERFLOW"), QStringLiteral("N"), QStringLiteral("NO"), name});
    if (mapping)
        AddTable(QStringLiteral("SYS_IOT_MAP_%1").arg(nextId_), {},
                 {QStringLiteral("USERS"), QStringLiteral("IOT_MAPPING"), QStringLiteral("N"), QStringLiteral("NO"), name});
    return *this;
}

TestDictionary& TestDictionary::TemporaryTable(const QString& name, const QString& columns, bool onCommitDelete)
{
    // DURATION is the seventh extra value, so the two before it must be passed as NULL. It tells
    // whether rows last for the transaction or for the session.
    AddTable(name, columns,
             {QVariant(), QVariant(), QStringLiteral("Y"), QStringLiteral("NO"), QVariant(), QVariant(),
              onCommitDelete ? QStringLiteral("SYS$TRANSACTION") : QStringLiteral("SYS$SESSION")});
    return *this;
}

TestDictionary& TestDictionary::Cluster(const QString& name, const QString& columns)
{
    AddObject(QStringLiteral("CLUSTER"), name, QStringLiteral("VALID"));
    // The cluster's columns are listed under its name like a table's, but it gets no row in
    // ALL_TABLES and no NOT NULL checks.
    AddColumns(owner_, name, ParseColumns(columns));
    return *this;
}

TestDictionary& TestDictionary::ClusteredTable(const QString& name, const QString& columns, const QString& cluster)
{
    // The cluster's name is the sixth extra value, after the empty IOT_NAME.
    AddTable(name, columns, {QStringLiteral("USERS"), QVariant(), QStringLiteral("N"), QStringLiteral("NO"), QVariant(), cluster});
    return *this;
}

TestDictionary& TestDictionary::View(const QString& name, const QString& columns, const QString& text)
{
    AddObject(QStringLiteral("VIEW"), name, QStringLiteral("VALID"));
    tables_[QStringLiteral("ALL_VIEWS")].rows.push_back({owner_, name, int(text.size()), text});
    // Gives the view a comment row too, so that Comment can set its text. Its columns go through
    // AddColumns, which, unlike AddTableColumns, makes no checks for NOT NULL.
    tables_[QStringLiteral("ALL_TAB_COMMENTS")].rows.push_back({owner_, name, QStringLiteral("VIEW"), QVariant()});
    AddColumns(owner_, name, ParseColumns(columns));
    return *this;
}

TestDictionary& TestDictionary::Index(const QString& name, const QString& table, const QStringList& columns, bool unique)
{
    AddObject(QStringLiteral("INDEX"), name, QStringLiteral("VALID"));
    // The row holds values up to STATUS only. SetIndexVisible fills the gap with NULLs, so
    // threshold, storage, LOGGING and PARTITIONED read as NULL unless a special index sets them.
    tables_[QStringLiteral("ALL_INDEXES")].rows.push_back(
        {owner_, name, QStringLiteral("NORMAL"), owner_, table,
         unique ? QStringLiteral("UNIQUE") : QStringLiteral("NONUNIQUE"), QStringLiteral("USERS"),
         QStringLiteral("VALID")});
    SetIndexVisible(tables_[QStringLiteral("ALL_INDEXES")].rows.back());
    int pos = 1;
    for (const QString& c : columns)
        tables_[QStringLiteral("ALL_IND_COLUMNS")].rows.push_back(
            {owner_, name, owner_, table, c, pos++, QStringLiteral("ASC")});
    return *this;
}

void TestDictionary::SetIndexVisible(QVariantList& index)
{
    // Grows the row only when it is too short, so longer rows keep what they hold.
    if (index.size() <= kIndexVisibility)
        index.resize(kIndexVisibility + 1);
    index[kIndexVisibility] = QStringLiteral("VISIBLE");
}

TestDictionary::ViewData& TestDictionary::Rows(const QString& view, const char* columns)
{
    // An existing view keeps its columns and rows; the layout is parsed only when the view is new.
    auto [at, added] = tables_.try_emplace(view);
    if (added)
        at->second.columns = ParseColumns(QString::fromLatin1(columns));
    return at->second;
}

TestDictionary& TestDictionary::Source(const QString& type, const QString& name, const QString& text)
{
    AddObject(type, name, QStringLiteral("VALID"));
    // Makes sure that ALL_ERRORS exists, so that asking for a source's errors answers with no rows
    // rather than with no result.
    Rows(QStringLiteral("ALL_ERRORS"), kErrors);
    auto& source = Rows(QStringLiteral("ALL_SOURCE"), kSource).rows;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // One row for each line, numbered from 1. Each line but the last keeps its line break: "A\nB"
    // is stored as "A\n" and "B", and joining the texts gives back the source.
    for (qsizetype i = 0; i < lines.size(); ++i)
        source.push_back({owner_, name, type, int(i + 1), lines[i] + (i + 1 < lines.size() ? QStringLiteral("\n") : QString())});
    return *this;
}

TestDictionary& TestDictionary::Synonym(const QString& name, const QString& tableOwner, const QString& table,
                                        const QString& dbLink)
{
    AddObject(QStringLiteral("SYNONYM"), name, QStringLiteral("VALID"));
    // Neither the target nor the link is checked, so a synonym may point to nothing. An empty link
    // is stored as NULL, which is what IS NULL queries on DB_LINK look for.
    Rows(QStringLiteral("ALL_SYNONYMS"), kSynonyms)
        .rows.push_back({owner_, name, tableOwner, table, dbLink.isEmpty() ? QVariant() : QVariant(dbLink)});
    return *this;
}

TestDictionary& TestDictionary::Object(const QString& type, const QString& name, const QString& status)
{
    // Adds the object's row alone, with any status; no other view learns of it.
    AddObject(type, name, status);
    return *this;
}

std::vector<int> TestDictionary::ViewData::RowsHolding(int column, const QString& text) const
{
    // Drops all column indexes when rows were added since they were built. A change that keeps the
    // count is not seen here, which is why editors of rows call Changed.
    if (indexed != rows.size()) {
        index.clear();
        indexed = rows.size();
    }
    // Each column is indexed on its first look-up, so columns that are never asked for cost
    // nothing.
    auto [at, added] = index.try_emplace(column);
    ColumnIndex& i = at->second;
    if (added)
        for (size_t r = 0; r < rows.size(); ++r) {
            const QVariantList& row = rows[r];
            // Only texts can be filed by value. NULLs, numbers and missing values go to others and
            // come back with every answer, because a number may still equal the text once
            // converted. The cast reads the text in place instead of copying it for each row.
            if (column < row.size() && row[column].typeId() == QMetaType::QString)
                i.texts[*static_cast<const QString*>(row[column].constData())].push_back(int(r));
            else
                i.others.push_back(int(r));
        }
    const std::vector<int> none;
    const auto found = i.texts.constFind(text);
    const std::vector<int>& holding = found == i.texts.constEnd() ? none : *found;
    std::vector<int> out;
    out.reserve(holding.size() + i.others.size());
    // Both lists ascend, and the merge keeps it so: the values A, B, NULL, A searched for A give
    // rows 0 and 3 with row 2 among them, as 0, 2, 3. The result is a list of candidates in view
    // order; the caller still has to test them.
    std::merge(holding.begin(), holding.end(), i.others.begin(), i.others.end(), std::back_inserter(out));
    return out;
}

std::optional<TestDictionary::Resolved> TestDictionary::Resolve(const QString& viewName, const SessionFacts& f) const
{
    // Names are matched in upper case, and a SYS. or PUBLIC. prefix is dropped; any other owner's
    // prefix stays and finds no view.
    QString view = viewName.toUpper();
    if (view.startsWith(QLatin1String("SYS.")) || view.startsWith(QLatin1String("PUBLIC.")))
        view = view.section(u'.', 1);
    // Stored views come first, so a test that defines V$VERSION or a DBA_ view replaces what would
    // be made or mapped below. The pointer leads into the dictionary and holds only while its
    // views stay unchanged.
    if (auto it = tables_.find(view); it != tables_.end())
        return Resolved{&it->second, std::nullopt, -1, {}};
    // Views made from the session's facts are carried by value, since nothing else owns them.
    const auto made = [](ViewData data) { return Resolved{nullptr, std::move(data), -1, {}}; };
    const QVariant v = f.version;
    if (view == QLatin1String("V$INSTANCE"))
        return made({ParseColumns(QStringLiteral("INSTANCE_NAME VARCHAR2(16), HOST_NAME VARCHAR2(64), "
                                                 "VERSION VARCHAR2(17), STATUS VARCHAR2(12)")),
                     {{f.instance, QStringLiteral("localhost"), v, QStringLiteral("OPEN")}}});
    if (view == QLatin1String("PRODUCT_COMPONENT_VERSION"))
        return made({ParseColumns(QStringLiteral("PRODUCT VARCHAR2(80), VERSION VARCHAR2(80), STATUS VARCHAR2(80)")),
                     {{QStringLiteral("NLSRTL "), v, QStringLiteral("Production")},
                      {QStringLiteral("Oracle Database Enterprise Edition "), v, QStringLiteral("Production")},
                      {QStringLiteral("PL/SQL "), v, QStringLiteral("Production")}}});
    if (view == QLatin1String("V$VERSION"))
        return made({ParseColumns(QStringLiteral("BANNER VARCHAR2(80)")), {{f.banner}}});
    if (view == QLatin1String("USER_USERS"))
        return made({ParseColumns(QStringLiteral("USERNAME VARCHAR2(30) NOT NULL, USER_ID NUMBER NOT NULL, "
                                                 "DEFAULT_TABLESPACE VARCHAR2(30), TEMPORARY_TABLESPACE VARCHAR2(30)")),
                     {{f.user, 1, QStringLiteral("USERS"), QStringLiteral("TEMP")}}});
    if (view == QLatin1String("USER_ROLE_PRIVS")) {
        ViewData t(ParseColumns(QStringLiteral("USERNAME VARCHAR2(30), GRANTED_ROLE VARCHAR2(30), "
                                            "ADMIN_OPTION VARCHAR2(3), DEFAULT_ROLE VARCHAR2(3)")),
                   {{f.user, QStringLiteral("CONNECT"), QStringLiteral("NO"), QStringLiteral("YES")}});
        // A session with DBA rights shows a second role beside CONNECT.
        if (f.dba)
            t.rows.push_back({f.user, QStringLiteral("DBA"), QStringLiteral("NO"), QStringLiteral("YES")});
        return made(std::move(t));
    }
    if (view == QLatin1String("V$MYSTAT"))
        return made({ParseColumns(QStringLiteral("SID NUMBER, STATISTIC# NUMBER, VALUE NUMBER")), {{f.sid, 0, 0}}});
    if (view == QLatin1String("DUAL"))
        return made({ParseColumns(QStringLiteral("DUMMY VARCHAR2(1)")), {{QStringLiteral("X")}}});
    if (view == QLatin1String("ALL_TAB_COLUMNS"))
        return Resolve(QStringLiteral("ALL_TAB_COLS"), f);
    // DBA_TABLES reads ALL_TABLES: both show every owner's rows. The recursion also takes care of
    // the names handled above, such as DBA_TAB_COLUMNS.
    if (view.startsWith(QLatin1String("DBA_")))
        return Resolve(QStringLiteral("ALL_") + view.mid(4), f);
    if (view.startsWith(QLatin1String("USER_"))) {
        std::optional<Resolved> all = Resolve(QStringLiteral("ALL_") + view.mid(5), f);
        if (!all)
            return std::nullopt;
        const ViewData& data = all->view ? *all->view : *all->made;
        // The first column decides: OWNER, INDEX_OWNER and TABLE_OWNER all end in OWNER and limit
        // the view to the session's user. The rows are not filtered here; the query does it
        // through ownerColumn. The owner column itself stays visible.
        if (data.columns[0].name.endsWith(QLatin1String("OWNER"))) {
            all->ownerColumn = 0;
            all->owner = f.user;
        }
        return all;
    }
    return std::nullopt;
}

// ------------------------------------------------------------------------------ the queries --

namespace {

// Word covers keywords and names alike; the parser tells them apart by place.
struct Tok {
    enum Kind { Word, String, Number, Bind, Symbol, End } kind;
    QString text;
};

// Cuts the statement into tokens and ends them with End, which lets the parser look one token
// ahead without checking the length. Sets ok to false for a comment or an unclosed quoted name,
// and the query is then left unanswered.
std::vector<Tok> tokenize(const QString& s, bool* ok)
{
    std::vector<Tok> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto identChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'') {
            QString v;
            ++i;
            while (i < n) {
                if (s[i] == u'\'') {
                    // Two quotes in a row stand for one: 'O''Brien' is read as O'Brien.
                    if (i + 1 < n && s[i + 1] == u'\'') {
                        v += u'\'';
                        i += 2;
                        continue;
                    }
                    break;
                }
                v += s[i++];
            }
            ++i;
            out.push_back({Tok::String, v});
        } else if (c == u':' && i + 1 < n && identChar(s[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && identChar(s[j]))
                ++j;
            // Kept without the colon and in its own case; bindValue compares without regard to
            // case.
            out.push_back({Tok::Bind, s.mid(i + 1, j - i - 1)});
            i = j;
        } else if (c.isDigit()) {
            qsizetype j = i;
            // Numbers have no sign here: a minus becomes a symbol of its own, which no expression
            // accepts.
            while (j < n && (s[j].isDigit() || s[j] == u'.'))
                ++j;
            out.push_back({Tok::Number, s.mid(i, j - i)});
            i = j;
        } else if (identChar(c) || c == u'"') {
            QString w;
            // A dotted name is a single word. Unquoted parts are put in upper case and quoted ones
            // keep theirs: sys."My Tab" becomes SYS.My Tab.
            while (i < n && (identChar(s[i]) || s[i] == u'.' || s[i] == u'"')) {
                if (s[i] == u'"') {
                    const qsizetype e = s.indexOf(u'"', i + 1);
                    if (e < 0) {
                        *ok = false;
                        return {};
                    }
                    w += s.mid(i + 1, e - i - 1);
                    i = e + 1;
                } else {
                    w += s[i].toUpper();
                    ++i;
                }
            }
            out.push_back({Tok::Word, w});
        } else {
            const QString two = s.mid(i, 2);
            if (two == QLatin1String("<>") || two == QLatin1String("!=") || two == QLatin1String("<=") ||
                two == QLatin1String(">=")) {
                // Both spellings of "not equal" become <>, so the parser and test know only one.
                out.push_back({Tok::Symbol, two == QLatin1String("!=") ? QStringLiteral("<>") : two});
                i += 2;
            } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
                *ok = false; // comments: leave to the rules
                return {};
            } else {
                out.push_back({Tok::Symbol, QString(c)});
                ++i;
            }
        }
    }
    out.push_back({Tok::End, {}});
    return out;
}

// One item of the select list, one side of a condition or one sort key. The functions apply to a
// single column, not to other expressions, so a column number is enough.
struct Expr {
    enum Kind { Column, Literal, Bind, Count, Max, Min, Upper, Divide, Decode } kind = Literal;
    int column = -1; // -1 with Count: COUNT(*)
    // The literal, the bind's value, or the divisor of Divide.
    QVariant value;
    QString name; // as a result column
    QVariantList args; // DECODE's searches and results, then its default
};

// One condition of the WHERE clause. All of them are joined by AND, so a row is dropped at the
// first that fails.
struct Cond {
    Expr left;
    QString op; // = <> < > <= >= LIKE NOTLIKE ISNULL NOTNULL IN NOTIN
    // Empty for the NULL tests, one entry for a comparison or LIKE, and the whole list for IN.
    std::vector<Expr> right;
    // IN over texts alone: the texts, so that a row costs one look-up whatever the list's length.
    std::optional<QSet<QString>> texts;
};

bool isNumberType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: return true;
    default: return false;
    }
}

// The variant must hold a QString, as nothing is converted or checked; the reference lasts as long
// as the variant.
const QString& textOf(const QVariant& v)
{
    return *static_cast<const QString*>(v.constData());
}

// Negative, zero or positive, as a stands before, with or after b. Two texts compare by character
// code; a number beside a text compares as numbers, so "10" equals 10 and text that is no number
// counts as 0. NULL has no meaning here and would pass for 0 or an empty text, so callers sort it
// out first.
int compareValues(const QVariant& a, const QVariant& b)
{
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return QString::compare(textOf(a), textOf(b));
    if (isNumberType(a) && isNumberType(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (isNumberType(a) || isNumberType(b)) {
        const double x = a.toString().toDouble(), y = b.toString().toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() < b.toDateTime() ? -1 : a.toDateTime() > b.toDateTime() ? 1 : 0;
    return QString::compare(a.toString(), b.toString());
}

// A row's values as one text, equal for rows whose values are equal.
QString distinctKey(const QVariantList& row)
{
    QString key;
    for (const QVariant& v : row) {
        // Numbers are written alike whatever their type, so the integer 1 and the double 1.0 give
        // the same key; 17 digits keep different doubles apart.
        if (isNumberType(v))
            key += u'n' + QString::number(v.toDouble(), 'g', 17);
        else
            key += QString::number(v.typeId()) + u':' + v.toString();
        // The separator keeps "ab", "c" apart from "a", "bc".
        key += QChar(0);
    }
    return key;
}

bool like(const QString& s, const QString& pattern)
{
    // % any run, _ one character; no escape. On a mismatch the last % takes one character more.
    qsizetype i = 0, j = 0, star = -1, resume = 0;
    // For "ABCB" against "A%B", the first B after % is taken, then C finds the pattern at its end;
    // the search goes back to the %, lets it take B and then C, and ends on the last B. Only the
    // latest % has to be remembered, since an earlier one could gain nothing by taking more.
    while (i < s.size()) {
        if (j < pattern.size() && pattern[j] == u'%') {
            star = j++;
            resume = i;
        } else if (j < pattern.size() && (pattern[j] == u'_' || pattern[j] == s[i])) {
            ++i;
            ++j;
        } else if (star >= 0) {
            j = star + 1;
            i = ++resume;
        } else {
            return false;
        }
    }
    // What is left of the pattern may only be %, which matches nothing too: "A" fits "A%".
    while (j < pattern.size() && pattern[j] == u'%')
        ++j;
    return j == pattern.size();
}

// A table a query reads: a view of the dictionary (its rows not copied) or rows of its own.
struct QueryTable {
    std::vector<zq::ColumnDesc> columns;
    const std::vector<QVariantList>* viewRows = nullptr;
    std::vector<QVariantList> own;
    // A USER_ view: only the rows whose owner column holds the user.
    int ownerColumn = -1;
    QString owner;
    // The positions of the rows that may hold a text in a column (see TestDictionary::ViewData);
    // empty for rows of the query's own.
    std::function<std::vector<int>(int column, const QString& text)> rowsHolding;

    const std::vector<QVariantList>& rows() const { return viewRows ? *viewRows : own; }
    // The filter of a USER_ view; tables without an owner column show every row.
    bool shows(const QVariantList& row) const { return ownerColumn < 0 || row.value(ownerColumn).toString() == owner; }
};
using Resolver = std::function<std::optional<QueryTable>(const QString&)>;

// A parser that goes forward through the tokens and evaluates at the end. An object runs once,
// because position, alias and select list are kept in members. The tokens and binds are held by
// reference and must outlive it.
class Query {
public:
    Query(const std::vector<Tok>& t, const QVariantMap& binds, Resolver resolve)
        : t_(t), binds_(binds), resolve_(std::move(resolve))
    {
    }

    // Parses and runs against the table named in the FROM clause; nothing when out of reach.
    std::optional<ResultSet> run()
    {
        if (!word(QStringLiteral("SELECT")))
            return std::nullopt;
        const bool distinct = word(QStringLiteral("DISTINCT"));
        // The select list is read after the table is known: remember where it starts.
        const size_t listStart = p_;
        // Skips to the FROM of this query; counting parentheses keeps a FROM inside them from
        // ending the search.
        int depth = 0;
        while (t_[p_].kind != Tok::End && !(depth == 0 && isWord(QStringLiteral("FROM")))) {
            depth += t_[p_].text == QLatin1String("(") ? 1 : t_[p_].text == QLatin1String(")") ? -1 : 0;
            ++p_;
        }
        if (!word(QStringLiteral("FROM")) || t_[p_].kind != Tok::Word)
            return std::nullopt;
        const QString firstName = t_[p_].text;
        std::optional<QueryTable> table = resolve_(t_[p_++].text);
        if (!table)
            return std::nullopt;
        // Any word that is not a keyword is taken as the alias.
        if (t_[p_].kind == Tok::Word && !isKeyword(t_[p_].text))
            alias_ = t_[p_++].text;
        if (symbol(QStringLiteral(","))) {
            // Two views: their cross product, each column named by its view's alias.
            if (t_[p_].kind != Tok::Word)
                return std::nullopt;
            const QString secondName = t_[p_].text;
            const std::optional<QueryTable> second = resolve_(t_[p_++].text);
            if (!second)
                return std::nullopt;
            QString alias2 = secondName;
            if (t_[p_].kind == Tok::Word && !isKeyword(t_[p_].text))
                alias2 = t_[p_++].text;
            // The rows come once the conditions are known (fillJoin).
            joinFirst_ = std::move(*table);
            joinSecond_ = *second;
            // Stands in for the two views while names are looked up: it has all the columns but no
            // rows yet. A third view is not read; its comma is left over and the query goes
            // unanswered.
            table = joinColumns(joinFirst_, alias_.isEmpty() ? firstName : alias_, joinSecond_, alias2);
            // The joined columns carry their alias in the name, so it must not be cut off in
            // columnIndex any more.
            alias_.clear();
            joined_ = true;
        }
        table_ = &*table;
        const size_t afterFrom = p_;
        // Goes back to read the select list, whose names can only be resolved now, then on from
        // behind the FROM clause.
        p_ = listStart;
        if (!parseList())
            return std::nullopt;
        p_ = afterFrom;
        std::vector<Cond> conds;
        if (word(QStringLiteral("WHERE"))) {
            do {
                Cond c;
                if (!parseCond(c))
                    return std::nullopt;
                if ((c.op == QLatin1String("IN") || c.op == QLatin1String("NOTIN"))
                    && std::all_of(c.right.begin(), c.right.end(), [](const Expr& e) {
                           return (e.kind == Expr::Literal || e.kind == Expr::Bind) && e.value.typeId() == QMetaType::QString;
                       })) {
                    // Built once for each condition. An empty list, from a subquery without rows,
                    // gets an empty set: IN then keeps no text and NOT IN keeps every one.
                    c.texts.emplace();
                    for (const Expr& e : c.right)
                        c.texts->insert(textOf(e.value));
                }
                conds.push_back(c);
            } while (word(QStringLiteral("AND")));
        }
        // Has to wait until all conditions are parsed, because they decide which pairs are worth
        // building.
        if (joined_)
            fillJoin(*table, conds);
        std::vector<std::pair<Expr, bool>> order; // key, descending
        if (word(QStringLiteral("ORDER"))) {
            if (!word(QStringLiteral("BY")))
                return std::nullopt;
            do {
                Expr key;
                if (t_[p_].kind == Tok::Number) {
                    // ORDER BY 2 means the second item of the select list; a number outside the
                    // list ends the query without an answer.
                    const int col = t_[p_++].text.toInt() - 1;
                    if (col < 0 || col >= int(items_.size()))
                        return std::nullopt;
                    key = items_[size_t(col)];
                } else {
                    // A result column's name goes before a column of the view, so an alias can be
                    // sorted by. Columns that are not selected work too, through parseExpr.
                    const auto alias = std::find_if(items_.begin(), items_.end(), [&](const Expr& e) {
                        return t_[p_].kind == Tok::Word && e.name == t_[p_].text;
                    });
                    if (alias != items_.end()) {
                        key = *alias;
                        ++p_;
                    } else if (!parseExpr(key) || key.kind == Expr::Bind) {
                        return std::nullopt;
                    }
                }
                bool desc = word(QStringLiteral("DESC"));
                if (!desc)
                    word(QStringLiteral("ASC"));
                order.push_back({key, desc});
            } while (symbol(QStringLiteral(",")));
        }
        symbol(QStringLiteral(";"));
        // Everything has to be used up. With "WHERE A = 1 OR B = 2" the OR is left over, so the
        // whole statement is refused instead of being answered by half; GROUP BY and UNION end the
        // same way.
        if (t_[p_].kind != Tok::End)
            return std::nullopt;
        return evaluate(conds, order, distinct);
    }

private:
    bool isWord(const QString& w) const { return t_[p_].kind == Tok::Word && t_[p_].text == w; }
    bool word(const QString& w)
    {
        if (!isWord(w))
            return false;
        ++p_;
        return true;
    }
    bool symbol(const QString& s)
    {
        if (t_[p_].kind != Tok::Symbol || t_[p_].text != s)
            return false;
        ++p_;
        return true;
    }
    static bool isKeyword(const QString& w)
    {
        static const QStringList k{QStringLiteral("WHERE"), QStringLiteral("ORDER"), QStringLiteral("GROUP"),
                                   QStringLiteral("CONNECT"), QStringLiteral("START"), QStringLiteral("UNION")};
        return k.contains(w);
    }
    int columnIndex(QString name) const
    {
        // With the alias T, T.OWNER is looked up as OWNER.
        if (!alias_.isEmpty() && name.startsWith(alias_ + QLatin1Char('.')))
            name = name.mid(alias_.size() + 1);
        for (size_t i = 0; i < table_->columns.size(); ++i)
            if (table_->columns[i].name == name)
                return int(i);
        // A bare name in a join is compared with the part behind the alias. When both views have
        // the column, the first view's wins.
        if (joined_ && !name.contains(u'.'))
            for (size_t i = 0; i < table_->columns.size(); ++i)
                if (table_->columns[i].name.section(u'.', 1) == name)
                    return int(i);
        return -1;
    }

    // The columns of two views side by side, each named by its view's alias.
    static QueryTable joinColumns(const QueryTable& a, const QString& aliasA, const QueryTable& b, const QString& aliasB)
    {
        QueryTable t;
        for (zq::ColumnDesc c : a.columns) {
            // ALL_TABLES under the alias T gives T.OWNER, T.TABLE_NAME and so on; the second
            // view's columns follow, starting at the first view's width.
            c.name = aliasA + QLatin1Char('.') + c.name;
            t.columns.push_back(c);
        }
        for (zq::ColumnDesc c : b.columns) {
            c.name = aliasB + QLatin1Char('.') + c.name;
            t.columns.push_back(c);
        }
        return t;
    }

    // The cross product of the two views as its rows, leaving out the pairs that the conditions
    // would refuse anyway: rows of either view that a condition on that view alone refuses, and
    // pairs whose columns differ where a condition equates a column of each view. A join of two
    // large dictionary views for one table would otherwise cost the square of their sizes. The
    // rows kept and their order are those of the whole product filtered.
    void fillJoin(QueryTable& t, const std::vector<Cond>& conds) const
    {
        const int width = int(joinFirst_.columns.size());
        // Literals and binds have column -1 and so count as belonging to the first view; inSecond
        // has to name them explicitly.
        const auto inFirst = [&](const Expr& e) { return e.column < width; };
        const auto inSecond = [&](const Expr& e) {
            return e.kind == Expr::Literal || e.kind == Expr::Bind || e.column >= width;
        };
        std::vector<const Cond*> first, second;
        std::vector<std::pair<int, int>> equal; // a column of the first view, one of the second
        // Sorts the conditions by the view they concern. With a first view of 4 columns, column 5
        // is the second view's column 1. Conditions that fit none of the three lists are simply
        // not used to save pairs; evaluate tests every condition again on the joined rows, so
        // nothing is lost.
        for (const Cond& c : conds) {
            if (inFirst(c.left) && std::all_of(c.right.begin(), c.right.end(), inFirst))
                first.push_back(&c);
            else if (c.left.kind != Expr::Literal && c.left.kind != Expr::Bind && inSecond(c.left)
                     && std::all_of(c.right.begin(), c.right.end(), inSecond))
                second.push_back(&c);
            else if (c.op == QLatin1String("=") && c.left.kind == Expr::Column && c.right.size() == 1
                     && c.right[0].kind == Expr::Column && (c.left.column < width) != (c.right[0].column < width))
                equal.push_back(std::minmax(c.left.column, c.right[0].column));
        }
        // The first view's rows that its own conditions keep, those an equality finds through the
        // view's index first.
        std::vector<const QVariantList*> firsts;
        forEachRow(joinFirst_, first, 0, {}, [&](const QVariantList& x) {
            // A short row reads as NULLs beyond its end, as the padded row would.
            if (std::all_of(first.begin(), first.end(), [&](const Cond* c) { return test(*c, x); }))
                firsts.push_back(&x);
        });
        const auto keptBySecond = [&](const QVariantList& y) {
            // NULLs in place of the first view's columns, so that the conditions' column numbers
            // fit the row.
            QVariantList padded(width);
            padded += y;
            return std::all_of(second.begin(), second.end(), [&](const Cond* c) { return test(*c, padded); });
        };
        const auto paired = [&](const QVariantList& x, const QVariantList& y) {
            return std::all_of(equal.begin(), equal.end(), [&](const std::pair<int, int>& e) {
                const QVariant a = x.value(e.first), b = y.value(e.second - width);
                // NULL equals nothing, so such rows never pair.
                return !a.isNull() && !b.isNull() && compareValues(a, b) == 0;
            });
        };
        for (const QVariantList* x : firsts) {
            QVariantList r = *x;
            // Brings a short row to full width; otherwise the second view's values would slide
            // into the first view's columns.
            r.resize(width);
            // The second view's rows whose equated columns hold this row's texts, through its
            // index: a join for one object costs that object's rows.
            std::vector<std::pair<int, QString>> texts;
            // Only texts can be looked up in the index; equations over numbers are left to paired.
            for (const auto& [a, b] : equal)
                if (r[a].typeId() == QMetaType::QString)
                    texts.push_back({b - width, textOf(r[a])});
            forEachRow(joinSecond_, second, width, texts, [&](const QVariantList& y) {
                if (keptBySecond(y) && paired(r, y))
                    t.own.push_back(r + y);
            });
        }
    }

    // Calls f on the rows of t, in order, that the conditions and the texts (a column of t, the
    // text it must hold) may keep: when an equality of a column with a text (or the owner of a
    // USER_ view) can be looked up in the view's index, only the rows it finds. offset: where t's
    // columns start in the conditions' row.
    void forEachRow(const QueryTable& t, const std::vector<const Cond*>& conds, int offset,
                    const std::vector<std::pair<int, QString>>& texts, const std::function<void(const QVariantList&)>& f) const
    {
        const std::vector<QVariantList>& rows = t.rows();
        std::optional<std::vector<int>> found;
        // Keeps the shortest list found so far. One is enough because all conditions must hold
        // anyway: with 500 rows for an owner and 2 for a table name, only the 2 are visited. An
        // empty list cannot be beaten, so further look-ups stop.
        const auto lookUp = [&](int column, const QString& text) {
            if (found && found->empty())
                return;
            std::vector<int> holding = t.rowsHolding(column, text);
            if (!found || holding.size() < found->size())
                found = std::move(holding);
        };
        if (t.rowsHolding) {
            if (t.ownerColumn >= 0)
                lookUp(t.ownerColumn, t.owner);
            // Uses only equality with the bare column on the left and a text on the right. A
            // literal written first, or UPPER around the column, brings no look-up and no wrong
            // result, only more rows to visit.
            for (const Cond* c : conds)
                if (c->op == QLatin1String("=") && c->left.kind == Expr::Column && c->left.column >= offset
                    && c->right.size() == 1 && (c->right[0].kind == Expr::Literal || c->right[0].kind == Expr::Bind)
                    && c->right[0].value.typeId() == QMetaType::QString)
                    lookUp(c->left.column - offset, textOf(c->right[0].value));
            for (const auto& [column, text] : texts)
                lookUp(column, text);
        }
        // The owner is tested even when it was looked up, since the index also returns rows
        // without a text in that column.
        const auto visit = [&](const QVariantList& row) {
            if (t.shows(row))
                f(row);
        };
        if (!found) {
            for (const QVariantList& row : rows)
                visit(row);
            return;
        }
        for (int i : *found)
            visit(rows[size_t(i)]);
    }

    bool parseExpr(Expr& e)
    {
        // Reads one expression and moves past it. On failure the position may already have moved;
        // callers give up the whole query then, so nothing is put back.
        const Tok& t = t_[p_];
        if (t.kind == Tok::String) {
            e.kind = Expr::Literal;
            e.value = t.text;
            e.name = QLatin1Char('\'') + t.text + QLatin1Char('\'');
            ++p_;
            return true;
        }
        if (t.kind == Tok::Number) {
            e.kind = Expr::Literal;
            // Whole numbers stay integers and only those with a point become doubles.
            e.value = t.text.contains(u'.') ? QVariant(t.text.toDouble()) : QVariant(t.text.toLongLong());
            e.name = t.text;
            ++p_;
            return true;
        }
        if (t.kind == Tok::Bind) {
            e.kind = Expr::Bind;
            // The value is taken while parsing, so evaluation treats a bind like a literal. A name
            // that is not bound gives NULL, which no comparison accepts.
            e.value = bindValue(t.text);
            e.name = QLatin1Char(':') + t.text;
            ++p_;
            return true;
        }
        if (t.kind != Tok::Word)
            return false;
        static const QHash<QString, Expr::Kind> functions{{QStringLiteral("COUNT"), Expr::Count},
                                                         {QStringLiteral("MAX"), Expr::Max},
                                                         {QStringLiteral("MIN"), Expr::Min},
                                                         {QStringLiteral("UPPER"), Expr::Upper}};
        // Without a parenthesis behind it the word is an ordinary column name; the same holds for
        // the functions below.
        if (t.text == QLatin1String("DECODE") && t_[p_ + 1].text == QLatin1String("(")) {
            // DECODE(column, search, result, ... [, default]) over literals.
            p_ += 2;
            e.kind = Expr::Decode;
            if (t_[p_].kind != Tok::Word || (e.column = columnIndex(t_[p_].text)) < 0)
                return false;
            e.name = QStringLiteral("DECODE(") + t_[p_].text;
            ++p_;
            while (symbol(QStringLiteral(","))) {
                Expr arg;
                if (!parseExpr(arg) || arg.kind != Expr::Literal)
                    return false;
                // Searches, results and default go into one flat list: DECODE(TYPE,'P',1,0) keeps
                // P, 1, 0, which valueOf reads in pairs.
                e.args << arg.value;
                e.name += QLatin1Char(',') + arg.name;
            }
            e.name += QLatin1Char(')');
            return symbol(QStringLiteral(")"));
        }
        if (functions.contains(t.text) && t_[p_ + 1].text == QLatin1String("(")) {
            e.kind = functions.value(t.text);
            const QString fn = t.text;
            p_ += 2;
            if (e.kind == Expr::Count && symbol(QStringLiteral("*"))) {
                // Column -1 marks COUNT(*), which counts rows; with a column only the values that
                // are not NULL count.
                e.column = -1;
                e.name = QStringLiteral("COUNT(*)");
            } else {
                if (t_[p_].kind != Tok::Word || (e.column = columnIndex(t_[p_].text)) < 0)
                    return false;
                e.name = fn + QLatin1Char('(') + table_->columns[size_t(e.column)].name + QLatin1Char(')');
                ++p_;
            }
            return symbol(QStringLiteral(")"));
        }
        e.kind = Expr::Column;
        e.column = columnIndex(t.text);
        if (e.column < 0)
            return false;
        // The result column goes by the bare name, without the alias of a join.
        e.name = table_->columns[size_t(e.column)].name.section(u'.', -1);
        ++p_;
        // "column / number", as sizes are read in kilobytes.
        if (t_[p_].kind == Tok::Symbol && t_[p_].text == QLatin1String("/") && t_[p_ + 1].kind == Tok::Number) {
            e.kind = Expr::Divide;
            e.value = t_[p_ + 1].text.toDouble();
            e.name += QLatin1Char('/') + t_[p_ + 1].text;
            p_ += 2;
        }
        return true;
    }

    bool parseList()
    {
        do {
            if (symbol(QStringLiteral("*"))) {
                for (size_t i = 0; i < table_->columns.size(); ++i)
                    items_.push_back({Expr::Column, int(i), {}, table_->columns[i].name, {}});
                // In a do-while loop this goes to the test for a comma, not to the start, so "*"
                // may be followed by more items.
                continue;
            }
            Expr e;
            if (!parseExpr(e) || e.kind == Expr::Bind)
                return false;
            // AS is optional: any word behind an item other than FROM is its alias.
            if (word(QStringLiteral("AS")) || (t_[p_].kind == Tok::Word && t_[p_].text != QLatin1String("FROM"))) {
                if (t_[p_].kind != Tok::Word)
                    return false;
                e.name = t_[p_++].text;
            }
            items_.push_back(e);
        } while (symbol(QStringLiteral(",")));
        // The list must end exactly where run found the FROM, or something in it was not
        // understood.
        return isWord(QStringLiteral("FROM"));
    }

    bool parseCond(Cond& c)
    {
        if (!parseExpr(c.left))
            return false;
        if (word(QStringLiteral("IS"))) {
            c.op = word(QStringLiteral("NOT")) ? QStringLiteral("NOTNULL") : QStringLiteral("ISNULL");
            return word(QStringLiteral("NULL"));
        }
        // Accepted only before LIKE and IN; in front of a comparison sign it makes the condition
        // fail to parse.
        const bool negated = word(QStringLiteral("NOT"));
        if (word(QStringLiteral("LIKE"))) {
            c.op = negated ? QStringLiteral("NOTLIKE") : QStringLiteral("LIKE");
        } else if (word(QStringLiteral("IN"))) {
            c.op = negated ? QStringLiteral("NOTIN") : QStringLiteral("IN");
            if (!symbol(QStringLiteral("(")))
                return false;
            if (isWord(QStringLiteral("SELECT")))
                return parseSubquery(c);
            do {
                Expr e;
                if (!parseExpr(e))
                    return false;
                c.right.push_back(e);
            } while (symbol(QStringLiteral(",")));
            return symbol(QStringLiteral(")"));
        } else if (!negated && t_[p_].kind == Tok::Symbol &&
                   QStringList({"=", "<>", "<", ">", "<=", ">="}).contains(t_[p_].text)) {
            c.op = t_[p_++].text;
        } else {
            return false;
        }
        Expr r;
        if (!parseExpr(r))
            return false;
        c.right.push_back(r);
        return true;
    }

    // "IN (SELECT ...)" of one column and no reference to the outer query: its values.
    bool parseSubquery(Cond& c)
    {
        // Starts at the inner SELECT, behind the opening parenthesis, so the depth falls to -1 at
        // the one that closes the list.
        size_t end = p_;
        for (int depth = 0; t_[end].kind != Tok::End; ++end) {
            depth += t_[end].text == QLatin1String("(") ? 1 : t_[end].text == QLatin1String(")") ? -1 : 0;
            if (depth < 0)
                break;
        }
        if (t_[end].kind == Tok::End)
            return false;
        std::vector<Tok> inner(t_.begin() + qsizetype(p_), t_.begin() + qsizetype(end));
        // The copy needs its own End, as the inner query reads until it finds one.
        inner.push_back({Tok::End, {}});
        const std::optional<ResultSet> r = Query(inner, binds_, resolve_).run();
        if (!r || r->columns.size() != 1)
            return false;
        // The values become literals, so the IN test needs no knowledge of subqueries, and the
        // inner query runs once rather than for each row.
        for (const QVariantList& row : r->rows)
            c.right.push_back({Expr::Literal, -1, row[0], {}, {}});
        p_ = end + 1;
        return true;
    }

    QVariant valueOf(const Expr& e, const QVariantList& row) const
    {
        switch (e.kind) {
        // value() gives NULL for a position behind the end, which is how short rows are read
        // throughout.
        case Expr::Column: return row.value(e.column);
        case Expr::Divide: {
            const QVariant v = row.value(e.column);
            // Division by zero gives NULL instead of an error.
            return v.isNull() || e.value.toDouble() == 0 ? QVariant() : QVariant(v.toDouble() / e.value.toDouble());
        }
        case Expr::Upper: {
            const QVariant v = row.value(e.column);
            return v.isNull() ? v : QVariant(v.toString().toUpper());
        }
        case Expr::Decode: {
            const QVariant v = row.value(e.column);
            qsizetype i = 0;
            // With the list P, 1, 0, the value P returns 1; X leaves i at 2, where the unpaired 0
            // is the default. A list of P, 1 has nothing at 2 and gives NULL. A NULL value matches
            // no search and takes the default.
            for (; i + 1 < e.args.size(); i += 2)
                if (!v.isNull() && compareValues(v, e.args[i]) == 0)
                    return e.args[i + 1];
            return i < e.args.size() ? e.args[i] : QVariant();
        }
        default: return e.value; // a literal, or a bind's value taken when it was read
        }
    }

    QVariant bindValue(const QString& name) const
    {
        for (auto it = binds_.begin(); it != binds_.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value();
        return {};
    }

    // valueOf without a copy where the value is already held: the conditions run on every row of
    // a dictionary view.
    const QVariant& valueRef(const Expr& e, const QVariantList& row, QVariant& scratch) const
    {
        if (e.kind == Expr::Column && e.column >= 0 && e.column < row.size())
            return row[e.column];
        if (e.kind == Expr::Literal || e.kind == Expr::Bind)
            return e.value;
        // The computed value lives in the caller's scratch, so each side of a comparison needs its
        // own and it must outlast the reference.
        scratch = valueOf(e, row);
        return scratch;
    }

    bool test(const Cond& c, const QVariantList& row) const
    {
        QVariant lScratch, rScratch;
        const QVariant& l = valueRef(c.left, row, lScratch);
        // An empty text counts as NULL, as in Oracle.
        if (c.op == QLatin1String("ISNULL") || c.op == QLatin1String("NOTNULL"))
            return (l.isNull() || l.toString().isEmpty()) == (c.op == QLatin1String("ISNULL"));
        // NULL on the left fails every other test, the negated ones included: a row without a
        // value is kept neither by = nor by <>, LIKE or NOT LIKE.
        if (l.isNull())
            return false;
        if (c.op == QLatin1String("IN") || c.op == QLatin1String("NOTIN")) {
            // The set serves only when the left side is a text; a number has to be compared with
            // each entry, which converts the texts.
            if (c.texts && l.typeId() == QMetaType::QString)
                return c.texts->contains(textOf(l)) == (c.op == QLatin1String("IN"));
            bool found = false;
            for (const Expr& e : c.right) {
                const QVariant& r = valueRef(e, row, rScratch);
                found |= !r.isNull() && compareValues(l, r) == 0;
            }
            return found == (c.op == QLatin1String("IN"));
        }
        const QVariant& r = valueRef(c.right[0], row, rScratch);
        if (r.isNull())
            return false;
        if (c.op == QLatin1String("LIKE") || c.op == QLatin1String("NOTLIKE"))
            return like(l.toString(), r.toString()) == (c.op == QLatin1String("LIKE"));
        // Both sides are known not to be NULL here, as compareValues requires.
        const int k = compareValues(l, r);
        return c.op == QLatin1String("=")    ? k == 0
             : c.op == QLatin1String("<>") ? k != 0
             : c.op == QLatin1String("<")  ? k < 0
             : c.op == QLatin1String(">")  ? k > 0
             : c.op == QLatin1String("<=") ? k <= 0
                                           : k >= 0;
    }

    // Describes a result column. Counts and quotients are NUMBER without precision and DECODE is
    // always VARCHAR2(4000), whatever its results are; UPPER, MAX and MIN take over the
    // description of their column.
    zq::ColumnDesc describe(const Expr& e) const
    {
        zq::ColumnDesc d;
        if (e.kind == Expr::Count) {
            d.oracleType = QStringLiteral("NUMBER");
            d.scale = -127;
        } else if (e.kind == Expr::Divide) {
            d.oracleType = QStringLiteral("NUMBER");
            d.scale = -127;
        } else if (e.kind == Expr::Decode) {
            d.oracleType = QStringLiteral("VARCHAR2");
            d.size = 4000;
        } else if (e.kind == Expr::Literal) {
            d.oracleType = isNumberType(e.value) ? QStringLiteral("NUMBER") : QStringLiteral("CHAR");
            d.size = int(e.value.toString().size());
            d.scale = isNumberType(e.value) ? -127 : 0;
        } else {
            d = table_->columns[size_t(e.column)];
        }
        d.name = e.name;
        return d;
    }

    std::optional<ResultSet> evaluate(const std::vector<Cond>& conds, const std::vector<std::pair<Expr, bool>>& order,
                                      bool distinct) const
    {
        std::vector<const Cond*> all;
        for (const Cond& c : conds)
            all.push_back(&c);
        std::vector<QVariantList> rows;
        forEachRow(*table_, all, 0, {}, [&](const QVariantList& row) {
            // The rows that arrive are only candidates, so every condition is tested. For a join
            // it is also where the conditions that fillJoin did not use take effect.
            if (std::all_of(conds.begin(), conds.end(), [&](const Cond& c) { return test(c, row); }))
                rows.push_back(row);
        });
        // Sorts whole rows before the select list is applied, so the keys need not be selected.
        // The sort is stable: rows with equal keys, or all rows without ORDER BY, stay in the
        // view's order.
        std::stable_sort(rows.begin(), rows.end(), [&](const QVariantList& a, const QVariantList& b) {
            for (const auto& [key, desc] : order) {
                const QVariant x = valueOf(key, a), y = valueOf(key, b);
                if (x.isNull() != y.isNull())
                    return desc ? x.isNull() : y.isNull(); // NULL is the largest value
                if (x.isNull())
                    continue;
                const int k = compareValues(x, y);
                if (k != 0)
                    return desc ? k > 0 : k < 0;
            }
            return false;
        });
        std::vector<zq::ColumnDesc> cols;
        for (const Expr& e : items_)
            cols.push_back(describe(e));
        const bool aggregate = std::any_of(items_.begin(), items_.end(), [](const Expr& e) {
            return e.kind == Expr::Count || e.kind == Expr::Max || e.kind == Expr::Min;
        });
        std::vector<QVariantList> out;
        // The rows found shrink to a single one, which exists even when there are none: COUNT is
        // then 0 and MAX and MIN are NULL.
        if (aggregate) {
            QVariantList r;
            for (const Expr& e : items_) {
                if (e.kind == Expr::Count) {
                    qint64 n = 0;
                    for (const QVariantList& row : rows)
                        n += e.column < 0 || !row.value(e.column).isNull();
                    r << n;
                } else if (e.kind == Expr::Max || e.kind == Expr::Min) {
                    QVariant best;
                    for (const QVariantList& row : rows) {
                        const QVariant v = row.value(e.column);
                        // The first value that is not NULL is taken as it is; later ones replace
                        // it when they are greater for MAX, or not greater for MIN.
                        if (!v.isNull() && (best.isNull() || (compareValues(v, best) > 0) == (e.kind == Expr::Max)))
                            best = v;
                    }
                    r << best;
                } else if (e.kind == Expr::Literal) {
                    r << e.value;
                } else {
                    return std::nullopt; // a column beside an aggregate needs GROUP BY
                }
            }
            out.push_back(r);
        } else {
            QSet<QString> seen; // DISTINCT: the rows listed, by their values as one text
            for (const QVariantList& row : rows) {
                QVariantList r;
                for (const Expr& e : items_)
                    r << valueOf(e, row);
                if (distinct) {
                    // The size stays the same when the key was already in the set; the first of
                    // equal rows is kept, so the order holds.
                    const qsizetype listed = seen.size();
                    seen.insert(distinctKey(r));
                    if (seen.size() == listed)
                        continue;
                }
                out.push_back(r);
            }
        }
        return ResultSet(std::move(cols), std::move(out));
    }

    const std::vector<Tok>& t_;
    const QVariantMap& binds_;
    size_t p_ = 0;
    Resolver resolve_;
    // Points to a local variable of run, so it is valid only while run works.
    const QueryTable* table_ = nullptr;
    QString alias_;
    bool joined_ = false;
    QueryTable joinFirst_, joinSecond_;
    // The select list, filled by parseList and also used to resolve ORDER BY.
    std::vector<Expr> items_;
};

} // namespace

std::optional<ResultSet> TestDictionary::Answer(const QString& sql, const QVariantMap& binds,
                                                const SessionFacts& facts) const
{
    bool ok = true;
    // Has to stay alive as a variable of its own, because Query refers to it until run returns.
    const std::vector<Tok> tokens = tokenize(sql, &ok);
    if (!ok || tokens.empty())
        return std::nullopt;
    return Query(tokens, binds, [&](const QString& view) -> std::optional<QueryTable> {
               std::optional<Resolved> r = Resolve(view, facts);
               if (!r)
                   return std::nullopt;
               QueryTable t;
               t.ownerColumn = r->ownerColumn;
               t.owner = r->owner;
               if (const ViewData* data = r->view) {
                   t.columns = data->columns;
                   // Points at the stored rows instead of copying them, so the dictionary must not
                   // change during the query. The answer holds copies and stays valid afterwards.
                   t.viewRows = &data->rows;
                   t.rowsHolding = [data](int column, const QString& text) { return data->RowsHolding(column, text); };
               } else {
                   // Views made for the session bring their rows along and have no index; they are
                   // short enough to be read through.
                   t.columns = std::move(r->made->columns);
                   t.own = std::move(r->made->rows);
               }
               return t;
           })
        .run();
}

} // namespace zqtest
