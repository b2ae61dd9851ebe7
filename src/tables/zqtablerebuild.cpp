/*
 * Turns the state of one table edit into an ordered list of script lines, with the naming, default
 * and column rules that go with it. TableCompileScript gathers the dependants' scripts and the
 * grants first but adds them last, after the DROP, the new table and its rows. HoldingName must be
 * filled before that call, and UnscriptedObjects tells which dependants the script cannot put
 * back.
 */
#include "tables/zqtablerebuild.h"

#include "core/zqsub.h"
#include "tables/zqtableddl.h"

#include <QLocale>
#include <QRegularExpression>

std::function<QDateTime()> TableCompileClock = [] { return QDateTime::currentDateTime(); };

namespace {

const QString kRebuildSlash = QStringLiteral("/");

QString KindWord(int kind)
{
    switch (kind) {
    case 46:
        return QStringLiteral("INDEX");
    case 57:
        return QStringLiteral("TRIGGER");
    default:
        return QStringLiteral("CONSTRAINT");
    }
}

// The script's lines, split at every line end.
QStringList ScriptLines(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    // A final line end leaves one empty element: "A", "/" and "" for two ended lines. Empty text
    // thus gives no lines at all.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// Trimming comes first because the ten-character cut of ON COMMIT REFRESH ends in a blank. Other
// names pass through with only the trim.
QString FullPrivilegeName(const QString& privilege)
{
    const QString p = privilege.trimmed();
    if (p == u"ON COMMIT")
        return QStringLiteral("ON COMMIT REFRESH");
    if (p == u"QUERY REWR")
        return QStringLiteral("QUERY REWRITE");
    return p;
}

TTableCompileScript TableCompileScript(const TTableCompileInput& in)
{
    TTableCompileScript out;
    const bool rebuild = !in.IsNew && in.Recreate;
    const QString table = QuoteName(in.Schema) + QLatin1Char('.') + QuoteName(in.Name);
    const QString holding = QuoteName(in.Schema) + QLatin1Char('.') + QuoteName(in.HoldingName);
    // Oracle cannot select a LONG column in CREATE TABLE AS SELECT, so such a table gets no
    // holding copy.
    const bool holdRows = in.Copy && !in.Long;
    if (rebuild) {
        for (const TCarriedObject& o : in.Dependants)
            out.Carried << ScriptLines(o.Script);
        for (const TTablePrivilege& p : in.Privileges) {
            QString grant = QStringLiteral("GRANT ") + FullPrivilegeName(p.Privilege) + QStringLiteral(" ON ") + table +
                            QStringLiteral(" TO ") + QuoteName(p.Grantee);
            if (p.Grantable)
                grant += QStringLiteral(" WITH GRANT OPTION");
            out.Carried << grant << kRebuildSlash;
        }
        if (holdRows)
            out.Script << QStringLiteral("CREATE TABLE ") + holding
                       << QStringLiteral("  AS SELECT * FROM ") + table << kRebuildSlash;
        out.Script << TableDropStatement(in.Schema, in.Name, in.Cascade, in.PurgeTable, in.DBVer) << kRebuildSlash;
    }
    out.Script << in.Body;
    if (!rebuild)
        return out;

    if (holdRows && (in.Page == tpDefine || in.Page == tpStorage)) {
        QStringList target, source;
        // Columns are paired by position, not by name, so a rename keeps its data: stored ENAME
        // with Id 2 and grid row EMP_NAME at Position 2 give target EMP_NAME, source ENAME. A
        // removed column finds no row and is left out.
        for (const TStoredColumn& stored : in.Stored)
            for (const TGridColumn& row : in.Grid)
                if (row.Position == stored.Id && !row.Name.trimmed().isEmpty()) {
                    target << QuoteName(row.Name);
                    source << QuoteName(stored.Name);
                    break;
                }
        if (!target.isEmpty())
            out.Script << QStringLiteral("INSERT INTO ") + table
                       << QStringLiteral("  (") + target.join(QStringLiteral(", ")) + QLatin1Char(')')
                       << QStringLiteral("  SELECT ") + source.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                              holding
                       << kRebuildSlash << QStringLiteral("COMMIT") << kRebuildSlash;
    }
    // Added after the copy back, so re-created triggers do not fire for the returning rows.
    out.Script << out.Carried;
    return out;
}

// A blank script adds no statement to the rebuild, so these objects would not come back after the
// DROP.
QStringList UnscriptedObjects(const QList<TCarriedObject>& dependants)
{
    QStringList names;
    for (const TCarriedObject& o : dependants)
        if (IsBlankText(o.Script))
            names << KindWord(o.Kind) + QLatin1Char(' ') + QuoteName(o.Owner) + QLatin1Char('.') + QuoteName(o.Name);
    return names;
}

QString HoldingTableName(const QString& name, const QDateTime& now, const std::function<int(const QString&)>& bytes,
                         int limit)
{
    // The suffix has 11 characters, so 19 from the name make 30, the default limit, when each
    // takes one byte.
    const QString suffix = QLatin1Char('_') + now.toString(QStringLiteral("MMddhhmmss"));
    // By characters, never inside a surrogate pair.
    QString head = name.left(19);
    if (!head.isEmpty() && head.back().isHighSurrogate())
        head.chop(1);
    // Nineteen three-byte characters make 57 + 11 = 68 bytes; the loop stops at six, 18 + 11 = 29.
    // The suffix is never cut, so an empty head ends the loop even above the limit.
    while (!head.isEmpty() && bytes(head + suffix) > limit) {
        head.chop(1);
        if (!head.isEmpty() && head.back().isHighSurrogate())
            head.chop(1);
    }
    return head + suffix;
}

int NameBytes(const QString& name, const QString& charset)
{
    const QString set = charset.toUpper();
    if (set == u"AL32UTF8")
        return int(name.toUtf8().size());
    // Region, bits, name: "WE8MSWIN1252" holds one byte a character.
    static const QRegularExpression bitsOf(QStringLiteral("^[A-Z]+([0-9]+)"));
    const QRegularExpressionMatch m = bitsOf.match(set);
    // UTF8 would match the pattern as letters plus 8 and pass for a single-byte set, hence the
    // exclusion below. A surrogate pair counts 3 + 3 = 6 bytes here.
    const bool cesu = set == u"UTF8" || set == u"UTFE"; // each UTF-16 unit on its own
    const bool singleByte = !cesu && m.hasMatch() && m.captured(1).toInt() <= 8;
    int bytes = 0;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (u < 0x80 || singleByte)
            bytes += 1;
        else if (cesu)
            bytes += u < 0x800 ? 2 : 3;
        else
            bytes += 4;
    }
    return bytes;
}

bool DefaultNeedsQuote(const QString& value)
{
    if (value.isEmpty() || value.startsWith(QLatin1Char('\'')))
        return false;
    QLocale locale;
    // With group separators rejected, 1,234 is no number where the comma groups digits, so it
    // needs quotes.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool number = false;
    locale.toDouble(value.trimmed(), &number);
    return !number;
}

bool TypeHasLength(const QString& type)
{
    static const QStringList types{QStringLiteral("CHAR"),      QStringLiteral("FLOAT"), QStringLiteral("NCHAR"),
                                   QStringLiteral("NUMBER"),    QStringLiteral("NVARCHAR2"), QStringLiteral("RAW"),
                                   QStringLiteral("VARCHAR2")};
    return types.contains(type);
}

TColumnCheck CheckColumns(const QList<TColumnCells>& rows)
{
    bool named = false;
    for (int i = 0; i < rows.size(); ++i) {
        const TColumnCells& r = rows[i];
        if (IsBlankText(r.Name)) {
            // A wholly blank row is skipped wherever it stands; one with another cell filled must
            // have a name.
            if (!IsBlankText(r.Type) || !IsBlankText(r.Size) || !IsBlankText(r.Required) || !IsBlankText(r.Default))
                return {i, 0, QStringLiteral("请指定列的名称。")};
            continue;
        }
        named = true;
        if (IsBlankText(r.Type))
            return {i, 1, QStringLiteral("请指定列类型。")};
        if (IsBlankText(r.Size) &&
            (r.Type == u"VARCHAR2" || r.Type == u"NVARCHAR2" || r.Type == u"RAW"))
            return {i, 2, QStringLiteral("请指定列长度。")};
    }
    if (!named)
        return {-1, 0, QStringLiteral("请指定一个以上的项目列。")};
    // Success is the empty Message; Row is 0 here too, so callers must not judge by Row.
    return {};
}
