/*
 * Writes the import's parameter lines and defines the text form of a user mapping. MappingLine
 * builds a row, MappingSource and MappingTarget take it apart at the arrow, and ImpParamLines uses
 * these two to fill the user lists.
 */
#include "datamove/zqimpprm.h"

#include "datamove/zqexpprm.h"
#include "datamove/zqutilrun.h"

namespace {

const QChar kArrow(0x2192);

} // namespace

QString MappingLine(const QString& source, const QString& target)
{
    const QString to = target.trimmed().isEmpty() ? source.trimmed() : target.trimmed();
    // leftJustified pads but does not cut, so a name longer than 30 characters stays whole. For
    // SCOTT the arrow is at index 31 and the target starts at 33.
    return source.leftJustified(30) + QLatin1Char(' ') + kArrow + QLatin1Char(' ') + to;
}

QString MappingSource(const QString& line)
{
    return line.section(kArrow, 0, 0).trimmed();
}

QString MappingTarget(const QString& line)
{
    const qsizetype arrow = line.indexOf(kArrow);
    // Skips the arrow and the blank after it. A line without an arrow has no target.
    return arrow < 0 ? QString() : line.mid(arrow + 2).trimmed();
}

QStringList ImpParamLines(const TImpParams& p)
{
    QStringList lines = UtilHeadLines(p.File, p.Log, p.LogFile, p.BufSize, p.RecSize);
    lines << YesNoLine("GRANTS", p.Grants) << YesNoLine("INDEXES", p.Indexes) << YesNoLine("ROWS", p.Rows)
          << YesNoLine("CONSTRAINTS", p.Constraints);
    if (p.IncType == 1)
        lines << QStringLiteral("INCTYPE=RESTORE");
    else if (p.IncType == 2)
        lines << QStringLiteral("INCTYPE=SYSTEM");
    if (!p.IndexFile.trimmed().isEmpty())
        lines << QStringLiteral("INDEXFILE=\"") + ParamValue(QStringLiteral("INDEXFILE"), p.IndexFile, TParamQuoting::File)
                     + QLatin1Char('"');
    lines << YesNoLine("IGNORE", p.Ignore) << YesNoLine("COMMIT", p.Commit) << YesNoLine("DESTROY", p.Destroy);
    if (p.Mode == 0) {
        lines << QStringLiteral("FULL=Y");
    } else if (p.Mode == 1 || p.Mode == 2) {
        QStringList from, to;
        // FROMUSER and TOUSER are paired by position, so both lists are filled in one pass and
        // must stay equally long.
        for (const QString& line : p.Mapping) {
            from << MappingSource(line);
            to << MappingTarget(line);
        }
        lines << UtilListLines(QStringLiteral("FROMUSER"), from, TListItems::Names)
              << UtilListLines(QStringLiteral("TOUSER"), to, TListItems::Names);
        if (p.Mode == 2)
            lines << UtilListLines(QStringLiteral("TABLES"), p.Tables, TListItems::Tables);
    }
    return lines;
}
