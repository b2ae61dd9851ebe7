#pragma once
// The test server's data dictionary: a few schemas described in a line or two, answering the
// simple queries windows run on the dictionary views without a scripted answer for each.
//
//   server.Dictionary().User("SCOTT")
//       .Table("EMP", "EMPNO NUMBER(4) NOT NULL, ENAME VARCHAR2(10)")
//       .Index("PK_EMP", "EMP", {"EMPNO"}, true)
//       .Object("PROCEDURE", "RAISE_SAL")
//       .User("HR").View("V_JOBS", "JOB_ID VARCHAR2(10)", "SELECT JOB_ID FROM JOBS");
//   server.Dictionary().Define("V$SESSION", "SID NUMBER, USERNAME VARCHAR2(30)", {{7, "SCOTT"}});
//
// A query is answered when it reads one known view and uses no more than: a select list of
// columns, *, COUNT, MAX, MIN and UPPER (with aliases); WHERE conditions joined by AND with =, <>,
// <, >, <=, >=, [NOT] LIKE, IS [NOT] NULL and [NOT] IN over columns, UPPER(column), literals and
// bind parameters; ORDER BY positions or names. Anything else is left to scripted rules.

#include "platform/dbdriver.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace zqtest {

// Columns as CREATE TABLE writes them: "EMPNO NUMBER(4) NOT NULL, ENAME VARCHAR2(10)".
std::vector<zq::ColumnDesc> ParseColumns(const QString& columns);

// A result: its columns and rows of values (QVariant() is NULL).
struct ResultSet {
    ResultSet() = default;
    ResultSet(const QString& columns, std::vector<QVariantList> rows = {});
    ResultSet(std::vector<zq::ColumnDesc> columns, std::vector<QVariantList> rows);
    // count rows written by a generator straight into the fetching data set (large results).
    static ResultSet Generated(const QString& columns, qint64 count,
                               std::function<void(qint64 row, zq::RowBuilder& out)> generator);
    qint64 RowCount() const { return generator ? generatedRows : qint64(rows.size()); }

    std::vector<zq::ColumnDesc> columns;
    std::vector<QVariantList> rows;
    qint64 generatedRows = 0;
    std::function<void(qint64, zq::RowBuilder&)> generator;
};

// What the facts views show to one session.
struct SessionFacts {
    QString user, version, banner, instance;
    int sid = 0;
    bool dba = false;
};

class TestDictionary {
public:
    TestDictionary();

    // Later objects belong to this user; the user is listed in ALL_USERS.
    TestDictionary& User(const QString& name);
    TestDictionary& Table(const QString& name, const QString& columns);
    TestDictionary& View(const QString& name, const QString& columns, const QString& text = {});
    TestDictionary& Index(const QString& name, const QString& table, const QStringList& columns,
                          bool unique = false);
    // Partitioning (ALL_PART_TABLES, ALL_PART_INDEXES, the key columns): a table partitioned by
    // type ("RANGE", "LIST", "HASH") on keys, subpartitioned by subType on subKeys when given; an
    // index of table partitioned the same way, LOCAL or GLOBAL. Partition and SubPartition then
    // add the partitions of the object named last, in position order.
    TestDictionary& PartitionedTable(const QString& name, const QString& columns, const QString& type,
                                     const QStringList& keys, const QString& subType = {},
                                     const QStringList& subKeys = {});
    TestDictionary& PartitionedIndex(const QString& name, const QString& table, const QStringList& columns,
                                     const QString& type, const QString& locality, const QStringList& keys,
                                     const QString& subType = {}, const QStringList& subKeys = {});
    TestDictionary& Partition(const QString& name, const QString& highValue,
                              const QString& tablespace = QStringLiteral("USERS"));
    TestDictionary& SubPartition(const QString& partition, const QString& name, const QString& highValue,
                                 const QString& tablespace = QStringLiteral("USERS"));
    // An index-organized table with its top index; with an overflow tablespace also its overflow
    // segment (PCT_THRESHOLD pctThreshold), with mapping its mapping table.
    TestDictionary& IndexOrganizedTable(const QString& name, const QString& columns, const QString& overflowTablespace = {},
                                        int pctThreshold = 50, bool mapping = false);
    // A global temporary table (no tablespace; DURATION SYS$TRANSACTION or SYS$SESSION).
    TestDictionary& TemporaryTable(const QString& name, const QString& columns, bool onCommitDelete = true);
    // A cluster with its key columns (listed in ALL_TAB_COLUMNS, as Oracle lists them).
    TestDictionary& Cluster(const QString& name, const QString& columns);
    // A table stored in a cluster.
    TestDictionary& ClusteredTable(const QString& name, const QString& columns, const QString& cluster);
    // The table editor's views. Table() lists a NOT NULL column's check as the server names it
    // (SYS_C..., condition "COL" IS NOT NULL, GENERATED NAME).
    TestDictionary& PrimaryKey(const QString& name, const QString& table, const QStringList& columns);
    TestDictionary& UniqueKey(const QString& name, const QString& table, const QStringList& columns);
    TestDictionary& ForeignKey(const QString& name, const QString& table, const QStringList& columns,
                               const QString& refOwner, const QString& refConstraint,
                               const QString& deleteRule = QStringLiteral("NO ACTION"));
    TestDictionary& Check(const QString& name, const QString& table, const QString& condition, bool userNamed = true);
    // A comment of a table (no column) or of one of its columns.
    TestDictionary& Comment(const QString& table, const QString& column, const QString& text);
    // A value of a column's row in ALL_TAB_COLS: "DATA_DEFAULT", "VIRTUAL_COLUMN", "DATA_TYPE_OWNER", ...
    TestDictionary& ColumnAttr(const QString& table, const QString& column, const QString& attr, const QVariant& value);
    // A value of the rows of a view whose first two columns are the current user and name
    // (Set("ALL_INDEXES", "EMP_IX", "VISIBILITY", "INVISIBLE")).
    TestDictionary& Set(const QString& view, const QString& name, const QString& attr, const QVariant& value);
    // A table of an object type, listed in ALL_OBJECT_TABLES and not in ALL_TABLES.
    TestDictionary& ObjectTable(const QString& name, const QString& typeOwner, const QString& typeName,
                                const QString& columns);
    // A function-based index; each part a column or an expression, " DESC" at its end for a
    // descending one (an expression, and a descending column, get a hidden SYS_NC column).
    TestDictionary& FunctionIndex(const QString& name, const QString& table, const QStringList& parts);
    TestDictionary& Trigger(const QString& name, const QString& table, const QString& status = QStringLiteral("ENABLED"));
    TestDictionary& NestedTable(const QString& table, const QString& column, const QString& storeTable,
                                const QString& typeOwner, const QString& typeName);
    // Stored code of a kind ("PROCEDURE", "PACKAGE BODY", "TYPE", "JAVA SOURCE", ...) with its text
    // line by line in ALL_SOURCE, compiled without errors (ALL_ERRORS).
    TestDictionary& Source(const QString& type, const QString& name, const QString& text);
    // A synonym of an object, over a database link when given.
    TestDictionary& Synonym(const QString& name, const QString& tableOwner, const QString& table,
                            const QString& dbLink = {});
    // Any other kind: "SEQUENCE", "JAVA CLASS", ...
    TestDictionary& Object(const QString& type, const QString& name, const QString& status = QStringLiteral("VALID"));
    // A view of its own ("V$SESSION", ...), or replaces a built-in one.
    TestDictionary& Define(const QString& view, const QString& columns, std::vector<QVariantList> rows = {});
    TestDictionary& AddRows(const QString& view, std::vector<QVariantList> rows);

    // The answer to a simple query of a known view; nothing for any other statement.
    std::optional<ResultSet> Answer(const QString& sql, const QVariantMap& binds, const SessionFacts& facts) const;

private:
    // The rows of a view that hold each text in one column, in order, and those that hold a value
    // of another kind or none there (a query tests those itself).
    struct ColumnIndex {
        QHash<QString, std::vector<int>> texts;
        std::vector<int> others;
    };
    struct ViewData {
        ViewData() = default;
        ViewData(std::vector<zq::ColumnDesc> c, std::vector<QVariantList> r) : columns(std::move(c)), rows(std::move(r)) {}
        std::vector<zq::ColumnDesc> columns;
        std::vector<QVariantList> rows;
        // The rows a query's equality finds, in order, from an index of the column built on the
        // first such query: a query for one object costs its rows, not the view's. The index is
        // built again once rows were added, or changed in place (Changed).
        std::vector<int> RowsHolding(int column, const QString& text) const;
        void Changed() { index.clear(); }

    private:
        mutable std::map<int, ColumnIndex> index;
        mutable size_t indexed = 0; // the row count the index was built on
    };
    // A view as a query reads it: a view of the dictionary, or one made for the session; a USER_
    // view shows only the rows whose owner column holds the session's user.
    struct Resolved {
        const ViewData* view = nullptr;
        std::optional<ViewData> made;
        int ownerColumn = -1;
        QString owner;
    };
    void AddColumns(const QString& owner, const QString& table, const std::vector<zq::ColumnDesc>& columns);
    void AddObject(const QString& type, const QString& name, const QString& status);
    // A view of the dictionary, defined empty the first time a builder adds to it.
    ViewData& Rows(const QString& view, const char* columns);
    std::optional<Resolved> Resolve(const QString& view, const SessionFacts& facts) const;

    void AddTable(const QString& name, const QString& columns, const QVariantList& extra);
    void AddTableColumns(const QString& name, const QString& columns);
    void AddConstraint(const QString& name, const QString& table, const QString& type, const QStringList& columns,
                       const QString& condition, const QString& generated, const QString& refOwner = {},
                       const QString& refConstraint = {}, const QString& deleteRule = {});
    static void SetIndexVisible(QVariantList& index);
    void AddPartitioning(const QString& name, bool index, const QStringList& keys, const QStringList& subKeys);

    std::map<QString, ViewData> tables_;
    QString owner_;
    // The object Partition and SubPartition add to, and how many each has.
    QString partObject_;
    bool partIndex_ = false;
    int partCount_ = 0;
    int subPartCount_ = 0;
    int nextId_ = 1000;
};

} // namespace zqtest
