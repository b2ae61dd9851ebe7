#pragma once
// LOAD.PRM, the parameter file of the loader, from the values of the load page; and the rule that
// names the data and log files after the control file.

#include <QString>
#include <QStringList>

struct TLoadParams {
    // The file edits as typed; a blank one gives no line (the control file always gives one).
    QString ControlFile;
    QString DataFile;
    QString LogFile;
    QString BadFile;
    QString DiscardFile;
    // The number edits as typed; a blank one gives no line.
    QString Discard;
    QString Skip;
    QString Load;
    QString Errors;
    QString Rows;
    QString BindSize;
    bool Direct = false;
};

QStringList LoadParamLines(const TLoadParams& p);

// The data file of a control file: its extension (from the last "." of the name) replaced by
// ".DAT", or ".DAT" appended when the name has none.
QString LoaderDataFileOf(const QString& controlFile);
// The log file of a control file: the folder of lastLog (the log of the last load), or tempDir
// when lastLog names no folder, then the control file's name with the extension ".LOG".
QString LoaderLogFileOf(const QString& controlFile, const QString& lastLog, const QString& tempDir);
