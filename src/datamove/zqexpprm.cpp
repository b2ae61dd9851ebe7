#include "datamove/zqexpprm.h"

#include "datamove/zqutilrun.h"

namespace {

QString TableLine(const QString& entry)
{
    if (entry == entry.toUpper())
        return QLatin1Char('"') + entry.trimmed() + QLatin1Char('"');
    const auto quoted = [](const QString& s) { return QStringLiteral("\\\"") + s.trimmed() + QStringLiteral("\\\""); };
    const qsizetype dot = entry.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return quoted(entry);
    const QString owner = entry.left(dot);
    if (owner.isEmpty())
        return quoted(entry);
    return quoted(owner) + QLatin1Char('.') + quoted(entry.mid(dot + 1));
}

} // namespace

QStringList UtilListLines(const QString& head, const QStringList& items, bool tables)
{
    QStringList lines{head};
    for (qsizetype i = 0; i < items.size(); ++i) {
        QString line = tables ? TableLine(items[i]) : QLatin1Char('"') + items[i].trimmed() + QLatin1Char('"');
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
    QStringList lines{QStringLiteral("FILE=") + UtilFileName(file)};
    if (log)
        lines << QStringLiteral("LOG=") + UtilFileName(logFile);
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
    static const char* const incTypes[] = {nullptr, "COMPLETE", "CUMULATIVE", "INCREMENTAL"};
    if (p.IncType >= 1 && p.IncType <= 3)
        lines << QStringLiteral("INCTYPE=") + QLatin1String(incTypes[p.IncType]);
    lines << YesNoLine("RECORD", p.Record) << YesNoLine("CONSISTENT", p.Consistent);
    static const char* const statistics[] = {"NONE", "ESTIMATE", "COMPUTE"};
    lines << QStringLiteral("STATISTICS=") + QLatin1String(statistics[std::clamp(p.Statics, 0, 2)]);
    switch (p.Mode) {
    case 0:
        lines << QStringLiteral("FULL=Y");
        break;
    case 1:
        lines << UtilListLines(QStringLiteral("OWNER=("), p.Items, false);
        break;
    case 2:
        lines << UtilListLines(QStringLiteral("TABLES=("), p.Items, true);
        break;
    case 3:
        lines << UtilListLines(QStringLiteral("TABLESPACES=("), p.Items, false);
        break;
    }
    return lines;
}
