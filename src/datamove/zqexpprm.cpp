/*
 * Turns the export window's values into the text lines of a parameter file. ExpParamLines puts the
 * shared head first, then the switches and choices, then the scope lines that ExportScopeLines
 * picks by mode. Lists go through UtilListLines, which leaves the quoting of table entries to
 * TableLine. No state is kept between calls.
 */
#include "datamove/zqexpprm.h"

#include "datamove/zqutilrun.h"

namespace {

// Without lower-case letters the whole entry goes into one pair of plain quotes: SCOTT.EMP gives
// "SCOTT.EMP". Otherwise owner and table are quoted apart: scott.Emp gives \"scott\".\"Emp\". The
// first point splits, so a later one stays in the table name.
QString TableLine(const QString& key, const QString& entry, bool dataPump)
{
    const auto name = [&](const QString& s) { return ParamValue(key, s.trimmed(), TParamQuoting::Name); };
    if (entry == entry.toUpper())
        return QLatin1Char('"') + name(entry) + QLatin1Char('"');
    const auto quoted = [&](const QString& s) { return QStringLiteral("\\\"") + name(s) + QStringLiteral("\\\""); };
    const qsizetype dot = entry.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return quoted(entry);
    const QString owner = entry.left(dot);
    // An entry that begins with a point: .emp gives \"emp\" for Data Pump and \".emp\" for the
    // others.
    if (owner.isEmpty())
        return quoted(dataPump ? entry.mid(dot + 1) : entry);
    return quoted(owner) + QLatin1Char('.') + quoted(entry.mid(dot + 1));
}

} // namespace

QStringList UtilListLines(const QString& key, const QStringList& items, TListItems kind)
{
    // With no items the result is just the opening and the closing line.
    QStringList lines{key + QStringLiteral("=(")};
    for (qsizetype i = 0; i < items.size(); ++i) {
        QString line = kind == TListItems::Names
            ? QLatin1Char('"') + ParamValue(key, items[i].trimmed(), TParamQuoting::Name) + QLatin1Char('"')
            : TableLine(key, items[i], kind == TListItems::DataPumpTables);
        if (i + 1 < items.size())
            line += QLatin1Char(',');
        lines << line;
    }
    lines << QStringLiteral(")");
    return lines;
}

QString YesNoLine(const char* key, bool on)
{
    return QLatin1String(key) + QLatin1Char('=') + QLatin1Char(on ? 'Y' : 'N');
}

QStringList UtilHeadLines(const QString& file, bool log, const QString& logFile, int bufSize, int recSize)
{
    QStringList lines{QStringLiteral("FILE=") + UtilFileName(QStringLiteral("FILE"), file)};
    if (log)
        lines << QStringLiteral("LOG=") + UtilFileName(QStringLiteral("LOG"), logFile);
    if (bufSize != 0)
        lines << QStringLiteral("BUFFER=%1").arg(bufSize);
    if (recSize != 0)
        lines << QStringLiteral("RECORDLENGTH=%1").arg(recSize);
    return lines;
}

QStringList ExpParamLines(const TExpParams& p)
{
    QStringList lines = UtilHeadLines(p.File, p.Log, p.LogFile, p.BufSize, p.RecSize);
    lines << YesNoLine("COMPRESS", p.Compress) << YesNoLine("GRANTS", p.Grants) << YesNoLine("INDEXES", p.Indexes)
          << YesNoLine("ROWS", p.Rows) << YesNoLine("CONSTRAINTS", p.Constraints);
    // IncType is the index, so slot 0 is a filler. The range test keeps that null pointer and
    // numbers outside the array from being read; they give no INCTYPE line.
    static const char* const incTypes[] = {nullptr, "COMPLETE", "CUMULATIVE", "INCREMENTAL"};
    if (p.IncType >= 1 && p.IncType <= 3)
        lines << QStringLiteral("INCTYPE=") + QLatin1String(incTypes[p.IncType]);
    lines << YesNoLine("RECORD", p.Record) << YesNoLine("CONSISTENT", p.Consistent);
    static const char* const statistics[] = {"NONE", "ESTIMATE", "COMPUTE"};
    // Clamped because the value indexes the array: 5 gives COMPUTE, -1 gives NONE.
    lines << QStringLiteral("STATISTICS=") + QLatin1String(statistics[std::clamp(p.Statics, 0, 2)]);
    return lines + ExportScopeLines(p.Mode, p.Items, false);
}

QStringList ExportScopeLines(int mode, const QStringList& items, bool dataPump)
{
    switch (mode) {
    case 0:
        return {QStringLiteral("FULL=Y")};
    case 1:
        return UtilListLines(dataPump ? QStringLiteral("SCHEMAS") : QStringLiteral("OWNER"), items, TListItems::Names);
    case 2:
        return UtilListLines(QStringLiteral("TABLES"), items, dataPump ? TListItems::DataPumpTables : TListItems::Tables);
    case 3:
        return UtilListLines(QStringLiteral("TABLESPACES"), items, TListItems::Names);
    // The default Mode of -1 ends here and adds no scope line.
    default:
        return {};
    }
}
