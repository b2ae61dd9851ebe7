#pragma once
// Oracle client discovery: the client's home (OracleHomePath, kept by the main window), its
// call-interface library, the library's version as one number, and the tnsnames.ora whose net
// service names fill the logon dialog's database list. Nothing is ever changed.
//
// The library is libclntsh.so: in the home's "lib" folder for a full client, in the folder itself
// for an Instant Client (which is its own home). The home is, in this order: the one already set
// (the option OracleHome), $ORACLE_HOME, the first folder of PATH or LD_LIBRARY_PATH that holds
// the library, then the Oracle homes of the machine's settings (HKEY_LOCAL_MACHINE) whose "bin"
// folder is on PATH.

#include <QString>
#include <QStringList>

extern QString OracleHomeKey;  // the machine settings key of the chosen home; empty when not from there
extern QString OciDllPath;     // the library, or the bare "libclntsh.so" for the system's search
extern bool HasLocalDatabase;  // the chosen home's value "PO8" is "YES": "<LOCAL>" is offered
extern QString TnsNamesPath;   // the tnsnames.ora of the client
// The library's version, five parts of two digits: 19.3.0.0.0 gives 1903000000; 0 before
// discovery. 64 bits, so that clients of version 22 and later compare correctly.
extern qint64 OciClientVersion;

// Locates home and library, reads the version, locates tnsnames.ora. A library whose version
// cannot be read raises EzqError "有可能OCI.DLL 的版本无效、读取失败了。".
void FindOracleClient();
// FindOracleClient, then "<LOCAL>" when HasLocalDatabase, then the net service names of
// TnsNamesPath in file order. One ")" too many raises EzqError "内部错误($156)..." naming the file
// and the line, the names read before it kept in the list.
void GetTnsNames(QStringList& list);
// Appends the net service names of a tnsnames.ora text; returns the line (from 1) of a ")" too
// many, whose names after it are not read, or 0.
int ReadTnsNames(const QString& text, QStringList& list);
// "9.2.0.1.0" gives 902000100, "11.2" 1102000000; parts that are no number count 0.
qint64 VersionToNumber(const QString& text);
// Examines one key of the machine settings as a candidate home; false when it does not exist.
bool MatchHomeKey(const QString& key);
// A program a child may be started from: an executable file named by an absolute path. A relative
// path is taken in the working folder, where any file of that name would run.
bool IsProgramFile(const QString& path);
// A program of the client ("exp", "sqlplus"): in the home's "bin" folder, or beside the library
// in an Instant Client; empty when the client has none or the home is no absolute path.
QString OracleProgramPath(const QString& program);
// Sets the option SQLPlus to the client's SQL*Plus when it names no program (IsProgramFile; empty
// when the client has none).
void GetProgramPath();
