/*
 * Builds the loader's parameter lines from the typed values and derives default data and log names
 * from the control file. LoadParamLines skips blank fields apart from the control file, and both
 * naming functions rely on WithoutExtension.
 */
#include "datamove/zqloadprm.h"

#include "core/zqsub.h"
#include "datamove/zqutilrun.h"

namespace {

// The name of a path without its extension: cut at the last "." that follows the last "/".
QString WithoutExtension(const QString& path)
{
    // In "/a.b/emp" the point at 2 lies before the slash at 4, so the path stays whole. With
    // neither character, -1 > -1 is false and the same happens.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > path.lastIndexOf(QLatin1Char('/')) ? path.left(dot) : path;
}

} // namespace

QStringList LoadParamLines(const TLoadParams& p)
{
    QStringList lines{QStringLiteral("CONTROL=") + UtilFileName(QStringLiteral("CONTROL"), p.ControlFile.trimmed())};
    const std::pair<const char*, const QString*> files[] = {
        {"DATA", &p.DataFile}, {"LOG", &p.LogFile}, {"BAD", &p.BadFile}, {"DISCARD", &p.DiscardFile}};
    // The array order is the order of the lines; a new file setting needs just another entry.
    for (const auto& [key, value] : files)
        if (!IsBlankText(*value))
            lines << QLatin1String(key) + QLatin1Char('=') + UtilFileName(QLatin1String(key), value->trimmed());
    const std::pair<const char*, const QString*> numbers[] = {{"DISCARDMAX", &p.Discard}, {"SKIP", &p.Skip},
                                                              {"LOAD", &p.Load},          {"ERRORS", &p.Errors},
                                                              {"ROWS", &p.Rows},          {"BINDSIZE", &p.BindSize}};
    for (const auto& [key, value] : numbers)
        if (!IsBlankText(*value))
            lines << QLatin1String(key) + QLatin1Char('=') + ParamValue(QLatin1String(key), value->trimmed(), TParamQuoting::Number);
    if (p.Direct)
        lines << QStringLiteral("DIRECT=TRUE");
    return lines;
}

QString LoaderDataFileOf(const QString& controlFile)
{
    return WithoutExtension(controlFile.trimmed()) + QStringLiteral(".DAT");
}

QString LoaderLogFileOf(const QString& controlFile, const QString& lastLog, const QString& tempDir)
{
    const QString control = controlFile.trimmed();
    const QString name = WithoutExtension(control.mid(control.lastIndexOf(QLatin1Char('/')) + 1)) + QStringLiteral(".LOG");
    const qsizetype cut = lastLog.lastIndexOf(QLatin1Char('/'));
    // The cut keeps the slash, while tempDir is used as it is and so must end with one. Control
    // file "/load/emp.ctl" with last log "/logs/old.LOG" gives "/logs/emp.LOG".
    const QString folder = cut >= 0 ? lastLog.left(cut + 1) : tempDir;
    return folder + name;
}
