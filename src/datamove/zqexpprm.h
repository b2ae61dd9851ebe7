#pragma once
// The lines of EXP.PRM, the parameter file of the export program, from the export window's
// values; and the list lines that the import's parameter file writes the same way.

#include <QString>
#include <QStringList>

struct TExpParams {
    int Mode = -1;            // 0 whole database, 1 users, 2 tables, 3 tablespaces
    QStringList Items;        // the chosen users, "OWNER.TABLE" entries or tablespaces
    QString File;             // the dump file as typed
    bool Log = false;
    QString LogFile;          // as typed
    int BufSize = 0;          // 0: no BUFFER line
    int RecSize = 0;          // 0: no RECORDLENGTH line
    bool Compress = false;
    bool Grants = false;
    bool Indexes = false;
    bool Rows = false;
    bool Constraints = false;
    int IncType = 0;          // 0 none, 1 COMPLETE, 2 CUMULATIVE, 3 INCREMENTAL
    bool Record = false;
    bool Consistent = false;
    int Statics = 0;          // 0 NONE, 1 ESTIMATE, 2 COMPUTE
};

QStringList ExpParamLines(const TExpParams& p);

// The lines both the export and the import begin with: FILE, LOG when wanted, BUFFER and
// RECORDLENGTH when not 0.
QStringList UtilHeadLines(const QString& file, bool log, const QString& logFile, int bufSize, int recSize);
// "KEY=Y" or "KEY=N".
QString YesNoLine(const char* key, bool on);

// What a list holds: names, or table entries as the export and import write them, or as the Data
// Pump programs do.
enum class TListItems { Names, Tables, DataPumpTables };

// key and "=(" ("OWNER=(", "TABLES=("), one line per item, ")"; every item line but the last ends
// with ",". A name is its trimmed text in double quotes. A table entry that holds lower-case
// letters is written as owner and name, each enclosed in \" on both sides, joined by "."; without
// an owner the name alone: the whole entry for the export and import, the part after the point for
// the Data Pump programs. Every item is checked by ParamValue as a name of key.
QStringList UtilListLines(const QString& key, const QStringList& items, TListItems kind);

// The lines of an export's mode: "FULL=Y" (0), the users (1: "OWNER=(", or "SCHEMAS=(" for the
// Data Pump export), the tables (2) or the tablespaces (3).
QStringList ExportScopeLines(int mode, const QStringList& items, bool dataPump);
