#pragma once
// The lines of Imp.PRM, the parameter file of the import program, from the import window's
// values; and the user mapping lines the import windows list ("SCOTT" padded to 30, " → ",
// "BLAKE").

#include <QString>
#include <QStringList>

// The mapping line of a source user to a target user; a blank target maps the user to itself.
QString MappingLine(const QString& source, const QString& target);
// The source part (before the first "→") and the target part (after " → ") of a line, trimmed.
QString MappingSource(const QString& line);
QString MappingTarget(const QString& line);

struct TImpParams {
    int Mode = -1;            // 0 whole database, 1 users, 2 tables
    QStringList Mapping;      // mapping lines
    QStringList Tables;       // table lines
    QString File;             // the dump file as typed
    bool Log = false;
    QString LogFile;
    int BufSize = 0;
    int RecSize = 0;
    bool Grants = false;
    bool Indexes = false;
    bool Rows = false;
    bool Constraints = false;
    int IncType = 0;          // 0 none, 1 RESTORE, 2 SYSTEM
    QString IndexFile;        // as typed; blank: none
    bool Ignore = false;
    bool Commit = false;
    bool Destroy = false;
};

QStringList ImpParamLines(const TImpParams& p);
