/*
 * Turns the settings of a materialized view into CREATE or ALTER scripts and supplies the queries
 * that load them. MViewNeedsRecreate picks the path; both scripts then share MethodWord, ModeWords
 * and StartPart, so a change to one of these reaches both. The method travels as an index into
 * MViewMethods, with -1 for none. A start date that cannot be read raises an error out of either
 * script builder.
 */
#include "schema/zqmviewsql.h"

#include "core/zqdatetime.h"

#include <QRegularExpression>

namespace {

const QString kMViewSlash = QStringLiteral("/");

QString VerText(int have, int version, const QString& s1, const QString& s2)
{
    return have >= version ? s1 : s2;
}

// "START WITH ... " for a start text, empty when there is none.
QString StartPart(const TMViewSpec& spec)
{
    if (spec.StartDate.trimmed().isEmpty())
        return QString();
    // The trailing space separates this from the NEXT that both callers may append.
    return QStringLiteral("START WITH ") + ScheduleDateSQL(spec.StartDate, kMViewStartField) + QLatin1Char(' ');
}

QString MethodWord(int method)
{
    // The range test lets -1 give no word instead of an invalid at().
    return method >= 0 && method < 3 ? MViewMethods().at(method) : QString();
}

QString ModeWords(const TMViewSpec& spec)
{
    // The leading space joins this to the method word. OnCommit wins if both flags are set.
    return spec.OnCommit ? QStringLiteral(" ON COMMIT") : spec.OnDemand ? QStringLiteral(" ON DEMAND") : QString();
}

} // namespace

// The extern declaration in the header gives this constant external linkage; without that include
// it would be local to this source file.
const QString kMViewStartField = QStringLiteral("开始时刻");

QString ScheduleDateSQL(const QString& text, const QString& field)
{
    if (text.toUpper().contains(QLatin1String("SYSDATE")))
        return text;
    return TypedDateSQL(text, field);
}

QString MViewQuerySQL(int dbVer, int dbVerEx)
{
    return QStringLiteral("SELECT A.REFRESH_METHOD, A.REFRESH_MODE, A.UPDATABLE, ") +
           VerText(dbVer, 80000, QStringLiteral("A.REFRESH_METHOD, "), QStringLiteral("' ' REFRESH_METHOD, ")) +
           QStringLiteral("A.QUERY, B.CLUSTER_NAME, "
                          "B.PCT_FREE, B.PCT_USED, B.INI_TRANS, B.MAX_TRANS, B.TABLESPACE_NAME, B.INITIAL_EXTENT, "
                          "B.NEXT_EXTENT, B.MIN_EXTENTS, B.MAX_EXTENTS, B.PCT_INCREASE, ") +
           VerText(dbVer, 80000, QStringLiteral("B.LOGGING, B.CACHE "), QStringLiteral("' ' LOGGING, ' ' CACHE ")) +
           VerText(dbVerEx, 9020003, QStringLiteral(", B.COMPRESSION "), QStringLiteral(", '' ")) +
           QStringLiteral("FROM ALL_MVIEWS A, ALL_TABLES B WHERE A.OWNER = :OWNER AND A.MVIEW_NAME = :NAME "
                          "AND A.OWNER = B.OWNER AND A.MVIEW_NAME = B.TABLE_NAME");
}

QString MViewScheduleSQL()
{
    return QStringLiteral("SELECT NEXT_DATE, INTERVAL FROM ALL_REFRESH_CHILDREN WHERE OWNER = :OWNER AND NAME = :NAME");
}

QString MViewColumnSQL()
{
    return QStringLiteral(
        "SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :TABLENAME ORDER BY COLUMN_ID");
}

bool MViewHasCompress(int dbVerEx)
{
    return dbVerEx >= 9020003;
}

QStringList MViewMethods()
{
    // MViewMethodItems must keep this order, since one index serves both lists.
    return {QStringLiteral("COMPLETE"), QStringLiteral("FAST"), QStringLiteral("FORCE")};
}

QStringList MViewMethodItems()
{
    return {QStringLiteral("完全(COMPLETE)"), QStringLiteral("高速(FAST)"), QStringLiteral("強制(FORCE)")};
}

int MViewMethodIndex(const QString& method)
{
    // The match is exact; a method such as NEVER gives -1.
    return int(MViewMethods().indexOf(method));
}

bool MViewNeedsRecreate(const TMViewChange& c)
{
    // The query is compared as plain text, so even a changed space or line break forces a
    // re-create.
    return c.IsNew || c.TextMode || c.SourcePage || c.StorageIsCreate || c.MethodChanged || c.UpdateChanged ||
           c.Query != c.QuerySaved;
}

void MViewCreateSQL(const TMViewSpec& spec, QStringList& lines)
{
    lines << QStringLiteral("CREATE MATERIALIZED VIEW ") + spec.Prefix.Of(spec.Schema) + QuoteName(spec.Name);
    lines << spec.StorageCreate;
    lines << QStringLiteral("REFRESH ") + MethodWord(spec.Method) + ModeWords(spec);
    if (spec.OnDemand) {
        // An error raised here leaves the earlier clauses in lines, so the caller must discard
        // them. A blank start with next "SYSDATE + 1" gives just "NEXT SYSDATE + 1".
        QString schedule = StartPart(spec);
        if (!spec.NextDate.trimmed().isEmpty())
            schedule += QStringLiteral("NEXT ") + spec.NextDate.trimmed();
        if (!schedule.trimmed().isEmpty())
            lines << schedule;
    }
    if (spec.ForUpdate)
        lines << QStringLiteral("FOR UPDATE");
    lines << QStringLiteral("AS");
    // "\r\n" comes first in the pattern so that the pair counts as one break; otherwise each would
    // add an empty line to the query.
    lines << spec.Query.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    lines << kMViewSlash;
}

void MViewAlterSQL(const TMViewSpec& spec, QStringList& lines)
{
    QStringList clauses = spec.StorageAlter;
    // The mode is written whenever a mode flag is set, even if the method did not change.
    const QString refresh = (spec.MethodChanged ? MethodWord(spec.Method) : QString()) + ModeWords(spec);
    if (!refresh.isEmpty())
        clauses << QStringLiteral("REFRESH ") + refresh;
    // A blank next date becomes "NEXT NULL" here, whereas CREATE leaves NEXT out. lines is still
    // untouched at this point if the date raises an error.
    if (spec.OnDemand && !spec.StartDate.trimmed().isEmpty())
        clauses << StartPart(spec) + QStringLiteral("NEXT ") +
                       (spec.NextDate.trimmed().isEmpty() ? QStringLiteral("NULL") : spec.NextDate.trimmed());
    const QString head = QStringLiteral("ALTER MATERIALIZED VIEW ") + QuoteQualified(spec.Schema, spec.Name);
    if (!clauses.isEmpty()) {
        // Switching compression off moves the data before the other clauses run, switching it on
        // moves it after them. Each MOVE is a separate statement with its own slash.
        if (spec.HasCompress && spec.CompressChanged && !spec.Compress)
            lines << head << QStringLiteral("MOVE NOCOMPRESS") << kMViewSlash;
        lines << head << clauses << kMViewSlash;
        if (spec.HasCompress && spec.CompressChanged && spec.Compress)
            lines << head << QStringLiteral("MOVE COMPRESS") << kMViewSlash;
    }
    lines << spec.StoragePartitions;
}

QString MViewDropStatement(const QString& schema, const QString& name)
{
    return QStringLiteral("DROP MATERIALIZED VIEW ") + QuoteQualified(schema, name);
}

QString MViewRefreshSQL(const QString& schema, const QString& name)
{
    // The name is quoted twice: as identifiers, then as the string argument the package parses.
    return QStringLiteral("BEGIN DBMS_MVIEW.REFRESH(") + QuoteSingle(QuoteQualified(schema, name)) + QStringLiteral("); END;");
}
