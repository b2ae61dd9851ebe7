/*
 * Writes the PL/SQL blocks that make, destroy and refresh a refresh group, plus the queries that
 * load one. A typed next date goes through RefreshNextDateSQL before it is stored in the spec,
 * because RefreshMakeSQL inserts it as a bare expression. The functions that append to lines end
 * in "/" and do not commit; the two that return a statement commit inside the block and have no
 * slash.
 */
#include "schema/zqrefreshsql.h"

#include "core/zqdatetime.h"

namespace {

// Owner and name as the package finds them: each a name, quoted when not plain.
// The group's name as the package takes it: '"OWNER"."NAME"'.
QString GroupText(const QString& schema, const QString& name)
{
    return QuoteSingle(QuoteQualified(schema, name));
}

// A member "OWNER.NAME" of the list, split at the first "." (the dictionary gives the owner first).
QString MemberText(const QString& member)
{
    const qsizetype dot = member.indexOf(QLatin1Char('.'));
    // Later dots belong to the name: OWN.A.B gives owner OWN and name A.B. A member without a dot
    // is written as a name alone.
    return dot < 0 ? QuoteName(member) : QuoteQualified(member.left(dot), member.mid(dot + 1));
}

} // namespace

QString RefreshQuerySQL(int dbVer)
{
    // Servers before 7.2 (70200) get constants for the last three columns, so five columns come
    // back in either case.
    return QStringLiteral("SELECT NEXT_DATE, INTERVAL, ") +
           (dbVer >= 70200 ? QStringLiteral("ROLLBACK_SEG, PUSH_DEFERRED_RPC,REFRESH_AFTER_ERRORS ")
                           : QStringLiteral("' ' ROLLBACK_SEG, 0 PUSH_DEFERRED_RPC, 0 REFRESH_AFTER_ERRORS ")) +
           QStringLiteral("FROM ALL_REFRESH WHERE ROWNER = :OWNER AND RNAME = :NAME");
}

QString RefreshChildSQL()
{
    // RTRIM strips padding from the owner, which would otherwise end up inside the quoted name in
    // MemberText.
    return QStringLiteral("SELECT RTRIM(OWNER) || '.' || NAME FROM ALL_REFRESH_CHILDREN WHERE ROWNER = :OWNER AND RNAME= :NAME");
}

QString RefreshSnapSQL()
{
    return QStringLiteral("SELECT RTRIM(OWNER) || '.' || NAME FROM ALL_SNAPSHOTS");
}

QString RefreshNextDateSQL(const QString& text)
{
    QDateTime date;
    // Text that is no date passes through without an error, unlike in ScheduleDateSQL; the server
    // judges it when the block runs.
    return TryStrToDateTime(text, date) ? OracleDateSQL(date) : text;
}

void RefreshMakeSQL(const TRefreshSpec& spec, QStringList& lines)
{
    const QString pad = QStringLiteral("    ");
    const QString yes = QStringLiteral("TRUE"), no = QStringLiteral("FALSE");
    QStringList members;
    for (const QString& member : spec.Members)
        members << MemberText(member);
    // The arguments are positional, so their order must not change. Members OWN.A and OWN.B become
    // one literal listing two qualified names. The next date is evaluated as the block runs, while
    // the interval is passed as text for the package to evaluate later. The constants FALSE, TRUE
    // and 0 fill implicit_destroy, lax and job; lax lets a member move here from another group.
    lines << QStringLiteral("BEGIN") << QStringLiteral("  SYS.DBMS_REFRESH.MAKE(")
          << pad + QuoteSingle(spec.Prefix.Of(spec.Schema) + QuoteName(spec.Name)) + QLatin1Char(',')
          << pad + QuoteSingle(members.join(QStringLiteral(", "))) + QLatin1Char(',')
          << pad + (spec.NextDate.isEmpty() ? QStringLiteral("NULL") : spec.NextDate) + QLatin1Char(',')
          << pad + QuoteSingle(spec.Interval) + QLatin1Char(',') << pad + QStringLiteral("FALSE,")
          << pad + QStringLiteral("TRUE,") << pad + QStringLiteral("0,")
          << pad + (spec.RollbackSegment.isEmpty() ? QStringLiteral("NULL") : QuoteSingle(spec.RollbackSegment)) +
                 QLatin1Char(',')
          << pad + (spec.PushDeferred ? yes : no) + QLatin1Char(',') << pad + (spec.AfterErrors ? yes : no)
          << QStringLiteral("  );") << QStringLiteral("END;") << QStringLiteral("/");
}

void RefreshDestroySQL(const QString& schema, const QString& name, QStringList& lines)
{
    lines << QStringLiteral("BEGIN SYS.DBMS_REFRESH.DESTROY(") + GroupText(schema, name) + QStringLiteral(");END;")
          << QStringLiteral("/");
}

QString RefreshDeleteStatement(const QString& schema, const QString& name)
{
    // DBMS_REFRESH leaves the transaction open, so the block commits the removal itself.
    return QStringLiteral("BEGIN SYS.DBMS_REFRESH.DESTROY(") + GroupText(schema, name) + QStringLiteral(");COMMIT;END;");
}

QString RefreshRefreshStatement(const QString& schema, const QString& name)
{
    return QStringLiteral("BEGIN SYS.DBMS_REFRESH.REFRESH(") + GroupText(schema, name) + QStringLiteral(");COMMIT;END;");
}
