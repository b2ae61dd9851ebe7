#pragma once
// The parameter files of the Data Pump programs: EXPDP.PRM of the Data Pump export, IMPDP.PRM of
// the Data Pump import and the lines of the probe, an SQL-file run of the import that writes the
// DDL of a whole dump into a file of the dump's directory object. Files are named by a directory
// object and a file name, as the database server writes them.

#include <QString>
#include <QStringList>

// A file value in double quotes: the directory object and ":" when it is not empty, then the
// file name; both as typed, checked by ParamValue as the value of key.
QString DpFileValue(const QString& key, const QString& dirObj, const QString& file);

// The server folder of a directory object as the workstation reads it: DIRECTORY_PATH with a
// separator added unless it ends with one.
QString DpServerFolder(const QString& directoryPath);

// What both programs' files begin with: the dump, the log, what goes with the data.
struct TDpCommonParams {
    QString DirObj;           // the dump file's directory object
    QString File;
    bool Log = false;
    QString LogDirObj;
    QString LogFile;
    bool Grants = true;
    bool Indexes = true;
    bool Rows = true;
    bool Constraints = true;
};

struct TExpdpParams : TDpCommonParams {
    int Mode = -1;            // 0 whole database, 1 users, 2 tables, 3 tablespaces
    QStringList Items;        // the chosen users, "OWNER.TABLE" entries or tablespaces, in list order
};

QStringList ExpdpParamLines(const TExpdpParams& p);

// Mode 1 of the import names its users in a SCHEMAS list as well as in the REMAP_SCHEMA lines:
// without it the import program takes every schema of the dump.
inline constexpr bool kImpdpSchemasOfUsers = true;

struct TImpdpParams : TDpCommonParams {
    int Mode = -1;            // 0 whole dump, 1 users, 2 tables
    QStringList Mapping;      // mapping lines (MappingLine), in list order
    QStringList Tables;       // table entries, in list order
    QString InfoDirObj;       // the SQL file of the definitions: blank name for none
    QString IndexFile;
    bool TableExists = false; // the action box ticked and enabled (never in mode 2)
    int TableExistsItem = 0;  // 0 SKIP, 1 APPEND, 2 TRUNCATE, 3 REPLACE
    bool ReuseDatafiles = false;
};

QStringList ImpdpParamLines(const TImpdpParams& p);

// The probe's SQL file: the dump file's name up to its first "." (all of it without one) and
// ".SQL".
QString ProbeSqlFileName(const QString& dumpFile);

// The probe's parameter lines: the dump and the SQL file, both in the dump's directory object.
QStringList ProbeParamLines(const QString& dirObj, const QString& dumpFile);

// The connect string of the probe, from the connection's own logon: "/" for an operating-system
// logon, else user "/" password; "@" and the database ("@<LOCAL>" for the local one, which
// UtilQuotedUserID takes out); " AS SYSDBA" or " AS SYSOPER" for a privileged logon.
QString ProbeConnectString(const QString& user, const QString& password, const QString& database,
                           const QString& authMode, bool osAuthent);
