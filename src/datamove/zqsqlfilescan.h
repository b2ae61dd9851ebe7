#pragma once
// The scan of the SQL file that a Data Pump probe writes (the DDL of a whole dump): the schema and
// table names of its CREATE TABLE statements, for the import's list of what the dump holds. The
// file is read in chunks with the unfinished line carried over (TLineCutter), so a statement cut
// by a chunk's edge is read whole and the result does not depend on the chunk size; only the
// names found stay in memory.

#include "datamove/zqdumpscan.h"

#include <QByteArrayView>
#include <QStringList>
#include <functional>

// The users and the "USER.TABLE" entries of the statements, each once whatever the letter case,
// sorted without regard to case.
struct TSqlFileContent {
    QStringList Users;
    QStringList Tables;
    bool Complete = false; // the scan reached the end of the file
};

// The name of a table as a statement line writes it after "CREATE TABLE ": quoted identifiers
// joined by "." ("\"SCOTT\".\"EMP\""), ended by a blank or the line's end; given without quotes
// ("SCOTT.EMP"). Empty for a name of another shape.
QString CreateTableName(QByteArrayView rest);

class TSqlFileScanner {
public:
    TSqlFileScanner();
    void Feed(QByteArrayView bytes);
    TSqlFileContent Finish();

private:
    void Line(QByteArrayView line);

    TLineCutter cutter_;
    TDistinctList users_, tables_;
};

// Sorted without regard to case, in the locale's order.
void SortNames(QStringList& names);

// Scans the SQL file fileName; stop is asked between chunks (an interrupted scan is not
// Complete). Raises EzqError naming the file when it cannot be read.
TSqlFileContent ScanProbeSqlFile(const QString& fileName, const std::function<bool()>& stop);
