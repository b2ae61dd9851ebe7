#pragma once
// The index adviser's analysis, without a window: for the tables of a parsed statement, their
// existing indexes (each marked used when the statement's plan uses it) and composite index
// proposals built from the columns its WHERE conditions name, branch by branch of its ORs. The
// dictionary is read through a query function bound to the adviser's connection.

#include "core/zqrunner.h"

#include <QList>
#include <QString>
#include <QStringList>

class TzqParseList;

// An index the statement's plan uses.
struct TzqIndexList {
    QString FIndexOwner;
    QString FIndexName;
};

// One row under a table: an existing index or a proposal.
struct TAdvIndex {
    QString Name;
    QString Type;    // "UNIQUE INDEX", "NONUNIQUE INDEX"
    QString Columns; // names or expressions joined by ", "
    QStringList ColumnNames; // a proposal's columns as the dictionary names them
    QString Status;  // "使用"/"未使用", or "未创建"/"创建完毕"
    QString Owner;   // of an existing index
    bool Invisible = false;
    bool Placeholder = false; // "(没有索引）" under a table without indexes
};

// A table and its rows; Text is the table, or owner "." table as the statement wrote it.
struct TAdvTable {
    QString Text;
    QList<TAdvIndex> Indexes;
    QString Owner{}, Table{}; // as the dictionary names them; Owner empty when the statement had none
};

// What follows ON in the CREATE INDEX of a proposal: the table and the bracketed columns, every
// name quoted as a name.
QString AdvIndexTarget(const TAdvTable& table, const TAdvIndex& proposal);

struct TIndexAnalysis {
    QList<TAdvTable> Existing;
    QList<TAdvTable> Proposals;
    // The message of an existing-index tree without tables; empty when it has some.
    QString Message;
    // A branch named more columns than kMaxProposals rotations: its later rotations were left out.
    bool Limited = false;
};

// The rotations of one branch's columns proposed at most, so that a statement with very many
// conditions does not flood the tree.
inline constexpr int kMaxProposals = 16;
inline const QString kNoIndex = QStringLiteral("(没有索引）");

// A quoted name's text with doubled quotes made single (text after the closing quote dropped);
// any other name unchanged.
QString ExtractDQuote(const QString& name);
// A name as the dictionary keeps it: a final ";" off; quoted: its text; otherwise upper case.
QString EraseStr(const QString& name);

// Both trees for the tables and WHERE tokens of ParseSQL. colCount (at least 1) caps the columns of
// a proposal. The result is filled as the analysis goes, so that a database error (which
// propagates) leaves what was found before it.
void AnalyseIndexes(const TzqParseList& tables, const QStringList& where, const QList<TzqIndexList>& used,
                    int colCount, const QString& userName, int dbVer, const TzqQueryFunc& query,
                    TIndexAnalysis& result);

// The SQL the analysis sends, for the tests and the test dictionary.
extern const QString kAdvTableSQL;
extern const QString kAdvIndexColumnsSQL;
extern const QString kAdvIndexExpressionSQL;
extern const QString kAdvColumnSQL;
QString AdvIndexesSQL(int dbVer);
