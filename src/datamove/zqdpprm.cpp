/*
 * Turns the export, import and probe settings into parameter file lines for the Data Pump
 * programs, and builds the probe's logon string. Export and import both start from DpHeadLines and
 * then append what is specific to them: the scope for export; the SQL file, table action,
 * remapping and table list for import. The functions keep no state and write no file; they return
 * text for the caller. File names and remapped schema names pass through ParamValue before they
 * are set between double quotes.
 */
#include "datamove/zqdpprm.h"

#include "core/zqrunner.h"
#include "datamove/zqexpprm.h"
#include "datamove/zqimpprm.h"
#include "datamove/zqutilrun.h"

QString DpFileValue(const QString& key, const QString& dirObj, const QString& file)
{
    // The colon belongs to the checked value and lies inside the quotes: DUMPS and a.dmp give
    // "DUMPS:a.dmp", and an empty dirObj gives just "a.dmp".
    const QString value = (dirObj.isEmpty() ? QString() : dirObj + QLatin1Char(':')) + file;
    return QLatin1Char('"') + ParamValue(key, value, TParamQuoting::File) + QLatin1Char('"');
}

QString DpServerFolder(const QString& directoryPath)
{
    // Either slash counts, since the server's path may be in Windows or Unix form; /u01/dump
    // becomes /u01/dump/, and an empty path becomes a lone slash.
    if (directoryPath.endsWith(QLatin1Char('/')) || directoryPath.endsWith(QLatin1Char('\\')))
        return directoryPath;
    return directoryPath + QLatin1Char('/');
}

namespace {

// The lines both programs begin with: the dump, the log, the content switches.
QStringList DpHeadLines(const TDpCommonParams& p)
{
    QStringList lines{QStringLiteral("DUMPFILE=") + DpFileValue(QStringLiteral("DUMPFILE"), p.DirObj, p.File)};
    if (p.Log)
        lines << QStringLiteral("LOGFILE=") + DpFileValue(QStringLiteral("LOGFILE"), p.LogDirObj, p.LogFile);
    // Grants, indexes and constraints get a line only when switched off, because Data Pump
    // includes them by default.
    if (!p.Grants)
        lines << QStringLiteral("EXCLUDE=GRANT");
    if (!p.Indexes)
        lines << QStringLiteral("EXCLUDE=INDEX");
    lines << (p.Rows ? QStringLiteral("CONTENT=ALL") : QStringLiteral("CONTENT=METADATA_ONLY"));
    if (!p.Constraints)
        lines << QStringLiteral("EXCLUDE=CONSTRAINT");
    return lines;
}

} // namespace

QStringList ExpdpParamLines(const TExpdpParams& p)
{
    QStringList lines = DpHeadLines(p);
    return lines + ExportScopeLines(p.Mode, p.Items, true);
}

QStringList ImpdpParamLines(const TImpdpParams& p)
{
    QStringList lines = DpHeadLines(p);
    // Trimming serves only the blank test; the name itself is passed on as typed.
    if (!p.IndexFile.trimmed().isEmpty())
        lines << QStringLiteral("SQLFILE=") + DpFileValue(QStringLiteral("SQLFILE"), p.InfoDirObj, p.IndexFile);
    static const char* const actions[] = {"SKIP", "APPEND", "TRUNCATE", "REPLACE"};
    // The clamp keeps the index inside the four actions: -1 gives SKIP and 7 gives REPLACE.
    if (p.TableExists && p.Mode != 2)
        lines << QStringLiteral("TABLE_EXISTS_ACTION=") + QLatin1String(actions[std::clamp(p.TableExistsItem, 0, 3)]);
    lines << YesNoLine("REUSE_DATAFILES", p.ReuseDatafiles);
    if (p.Mode == 0)
        lines << QStringLiteral("FULL=Y");
    if (p.Mode == 1 || p.Mode == 2) {
        QStringList sources;
        for (const QString& line : p.Mapping)
            sources << MappingSource(line);
        if (p.Mode == 1 && kImpdpSchemasOfUsers)
            lines << UtilListLines(QStringLiteral("SCHEMAS"), sources, TListItems::Names);
        const QString remap = QStringLiteral("REMAP_SCHEMA");
        // One line per mapping, with source and target quoted separately: a mapping of A to B
        // gives REMAP_SCHEMA="A":"B".
        for (const QString& line : p.Mapping)
            lines << remap + QStringLiteral("=\"") + ParamValue(remap, MappingSource(line), TParamQuoting::Name) + QStringLiteral("\":\"")
                         + ParamValue(remap, MappingTarget(line), TParamQuoting::Name) + QLatin1Char('"');
    }
    if (p.Mode == 2)
        lines << UtilListLines(QStringLiteral("TABLES"), p.Tables, TListItems::DataPumpTables);
    return lines;
}

QString ProbeSqlFileName(const QString& dumpFile)
{
    // The first dot decides, so a.b.dmp gives a.SQL.
    const qsizetype dot = dumpFile.indexOf(QLatin1Char('.'));
    return (dot < 0 ? dumpFile : dumpFile.left(dot)) + QStringLiteral(".SQL");
}

QStringList ProbeParamLines(const QString& dirObj, const QString& dumpFile)
{
    return {QStringLiteral("DUMPFILE=") + DpFileValue(QStringLiteral("DUMPFILE"), dirObj, dumpFile),
            QStringLiteral("SQLFILE=") + DpFileValue(QStringLiteral("SQLFILE"), dirObj, ProbeSqlFileName(dumpFile))};
}

QString ProbeConnectString(const QString& user, const QString& password, const QString& database,
                           const QString& authMode, bool osAuthent)
{
    // The local database as its pseudo name, which UtilQuotedUserID takes out with its "@".
    const QString db = database.toUpper().contains(QLatin1String("<LOCAL>")) ? QStringLiteral("<LOCAL>") : database;
    const QString mode = authMode.toUpper();
    // Any other mode, such as NORMAL, leaves the privilege empty, so no AS clause is added below.
    const QString privilege = mode == QLatin1String("SYSDBA") || mode == QLatin1String("SYSOPER") ? mode : QString();
    if (!osAuthent)
        return MakeConnectString(user, password, db, privilege);
    return QStringLiteral("/@") + db + (privilege.isEmpty() ? QString() : QStringLiteral(" AS ") + privilege);
}
