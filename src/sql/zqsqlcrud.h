#pragma once
// The table access matrix without a window: statement texts with their literals made neutral (so
// that statements differing only in values count once), and the create, read, update and delete
// marks that one statement's execution plan gives the tables of one owner.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <unordered_map>

// Numbers become 0 (a sign, a decimal point and an exponent's letter and sign stay: -1.5E+3 gives
// -0.0E+0), string literals '' (q'[...]' keeps its delimiters), bind variables :0; comments,
// quoted names and digits inside identifiers (letters, digits, "_", "$", "#") stay. A literal or
// comment left open stays as written. The text never grows. The second form writes into out,
// whose room is kept from one statement to the next.
QString NormalizeLiterals(const QString& sql);
void NormalizeLiterals(QStringView sql, QString& out);

// Distinct statements, compared ignoring letter case, in the order first met. Found by a hash of
// the case-folded text; only a distinct statement's text is kept.
class TStatementSet {
public:
    // False when an equal text is in the set already.
    bool Add(QStringView sql);
    const QStringList& Texts() const { return FTexts; }

private:
    QStringList FTexts;
    std::unordered_multimap<size_t, qsizetype> FByHash; // text hash to its index in FTexts
};

// One row of a plan, as the plan query reads it.
struct TPlanRow {
    int Level = 0;
    QString Operation;
    QString Options;
    QString ObjectOwner;
    QString ObjectName;
};

enum TCrudKind { ckCreate, ckRead, ckUpdate, ckDelete };

// One row of the matrix: the table, its mark ("*", or "F" for a full scan read) in the column of
// Kind, and the statement.
struct TCrudRow {
    QString Table;
    TCrudKind Kind = ckRead;
    QString Mark;
    QString SQL;
};

// The tables of interest: every table (the "*" entry), or the names given (letter case ignored).
struct TCrudTables {
    bool All = true;
    QStringList Names;
    bool Contains(const QString& table) const;
};

// The target of an INSERT (after the first "INTO") or CREATE TABLE (after the first "TABLE") as the
// statement names it: upper-cased, without a schema, a quoted name without its quotes.
QString CrudTarget(const QString& sql, const QString& keyword);

// The rows one statement's plan gives: level 0 INSERT and CREATE TABLE targets (any owner) as C;
// TABLE ACCESS and VIEW of owner's tables as R (other than the statement's own UPDATE or DELETE
// target); UPDATE and DELETE of owner's tables as U and D.
QList<TCrudRow> DeriveCrudRows(const QString& sql, const QList<TPlanRow>& plan, const QString& owner,
                               const TCrudTables& tables);
