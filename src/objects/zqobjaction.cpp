/*
 * Turns a selected object, given as a type code plus names, into the Oracle statement for one
 * action on it. The type code drives the switches for recompile, drop and ANALYZE, and a code
 * without a case yields an empty text, which the caller has to test before running anything. An
 * index rebuild goes in stages: the partitioning query's two values go through PartitionMethod,
 * whose number tells RebuildIndexScript which of the two name lists to walk. The functions keep no
 * state and touch no connection, so their results depend on their arguments alone.
 */
#include "objects/zqobjaction.h"

#include "core/zqsub.h"

namespace {

// Owner and name are quoted separately and joined by a bare dot, because a quoted identifier that
// held the dot would be one name to the server.
QString Qualified(const TObjectRef& o)
{
    return QuoteName(o.Owner) + QLatin1Char('.') + QuoteName(o.Name);
}

// A partition item's caption: the table or index before its first ".", the partition after it.
void SplitPartition(const QString& caption, QString& object, QString& partition)
{
    // The first dot decides, so further dots stay with the partition: "T1.P1.A" gives "T1" and
    // "P1.A". Without a dot the whole caption is the object and the partition is empty.
    const int dot = int(caption.indexOf(QLatin1Char('.')));
    object = dot < 0 ? caption : caption.left(dot);
    partition = dot < 0 ? QString() : caption.mid(dot + 1);
}

} // namespace

const QString kObjectStatusSQL = QStringLiteral(
    "SELECT STATUS FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME AND OBJECT_TYPE = :TYPE");

QString CompileObjectSQL(const TObjectRef& object, int dbVer)
{
    // The name stands between two pieces of text, since the part after it differs by kind: a
    // package body is altered through ALTER PACKAGE with COMPILE BODY at the end, not through a
    // statement of its own. Kinds that set no ending use the plain COMPILE.
    const char* start = nullptr;
    const char* ending = " COMPILE";
    switch (object.TypeCode) {
    case 47: start = "ALTER VIEW "; break;
    case 48: start = "ALTER JAVA SOURCE "; break;
    case 49: start = "ALTER JAVA CLASS  "; break;
    case 51: start = "ALTER PROCEDURE "; break;
    case 52: start = "ALTER FUNCTION "; break;
    case 53: start = "ALTER PACKAGE "; ending = " COMPILE PACKAGE"; break;
    case 54: start = "ALTER PACKAGE "; ending = " COMPILE BODY"; break;
    case 55: start = "ALTER TYPE "; ending = " COMPILE SPECIFICATION"; break;
    case 56: start = "ALTER TYPE "; ending = " COMPILE BODY"; break;
    case 57:
        // Versions are compared as one number with two digits each for the second and third parts,
        // so 7.3 is 70300 and 9.2 is 90200.
        if (dbVer < 70300)
            return QString();
        start = "ALTER TRIGGER ";
        break;
    case 60: start = "ALTER SYNONYM "; break;
    case 61: start = "ALTER MATERIALIZED VIEW "; break;
    default: return QString();
    }
    return QLatin1String(start) + Qualified(object) + QLatin1String(ending);
}

// The result is the union over the selection: a table and a type selected together offer both
// cascade and force. DropObjectSQL later reads just the options its own kind takes, so force
// chosen for the type does not show up in the table's statement.
TDropOptions OfferedDropOptions(const QList<int>& typeCodes, int dbVer)
{
    TDropOptions offer;
    for (const int code : typeCodes) {
        if (code == 45) {
            offer.CascadeConstraints = true;
            // The earlier value is kept by the or, though dbVer is the same for the whole loop;
            // 100000, which is 10.0, is the first version that passes.
            offer.Purge = offer.Purge || dbVer > 99999;
        } else if (code == 55) {
            offer.Force = true;
        } else if (code == 59) {
            offer.IncludingTables = offer.CascadeConstraints = true;
        }
    }
    return offer;
}

TDropStatement DropObjectSQL(const TObjectRef& object, const TDropOptions& options, const QString& loginUser)
{
    // An empty SQL is the answer for an unknown type code and for another user's private link;
    // OtherUsersLink tells the two apart.
    TDropStatement s;
    const QString on = Qualified(object);
    const QString n = QuoteName(object.Name);
    auto plain = [&](const char* head) { s.SQL = QLatin1String(head) + on; };
    switch (object.TypeCode) {
    case 45:
        plain("DROP TABLE ");
        if (options.CascadeConstraints)
            s.SQL += QStringLiteral(" CASCADE CONSTRAINTS");
        if (options.Purge)
            s.SQL += QStringLiteral(" PURGE");
        break;
    case 46: plain("DROP INDEX "); break;
    case 47: plain("DROP VIEW "); break;
    case 48: plain("DROP JAVA SOURCE "); break;
    case 49: plain("DROP JAVA CLASS "); break;
    case 50: plain("DROP JAVA RESOURCE "); break;
    case 51: plain("DROP PROCEDURE "); break;
    case 52: plain("DROP FUNCTION "); break;
    case 53: plain("DROP PACKAGE "); break;
    case 54: plain("DROP PACKAGE BODY "); break;
    case 55:
        plain("DROP TYPE ");
        if (options.Force)
            s.SQL += QStringLiteral(" FORCE");
        break;
    case 56: plain("DROP TYPE BODY "); break;
    case 57: plain("DROP TRIGGER "); break;
    case 58: plain("DROP SEQUENCE "); break;
    case 59:
        plain("DROP CLUSTER ");
        // CASCADE CONSTRAINTS is a supplement of INCLUDING TABLES in Oracle's grammar, so for a
        // cluster the cascade option counts only when the tables are dropped too.
        if (options.IncludingTables) {
            s.SQL += QStringLiteral(" INCLUDING TABLES");
            if (options.CascadeConstraints)
                s.SQL += QStringLiteral(" CASCADE CONSTRAINTS");
        }
        break;
    case 60:
        // A public synonym belongs to no schema that could qualify it; the statement says PUBLIC
        // and takes the bare name.
        if (object.Owner == QLatin1String("PUBLIC"))
            s.SQL = QStringLiteral("DROP PUBLIC SYNONYM ") + n;
        else
            plain("DROP SYNONYM ");
        break;
    case 61: plain("DROP MATERIALIZED VIEW "); break;
    case 62: plain("DROP MATERIALIZED VIEW LOG ON "); break;
    case 63:
        // The group's name is a value: spliced into the literal, a quote in it would end the
        // literal and run whatever follows.
        s.SQL = QStringLiteral("BEGIN SYS.DBMS_REFRESH.DESTROY(:NAME);COMMIT;END;");
        // The bound value is the quoted owner.name text, as the procedure parses its argument as
        // an identifier. The caller must bind Binds in order, since the SQL text alone is
        // incomplete here.
        s.Binds << on;
        break;
    case 64:
        // A link's name may itself contain dots, so Oracle does not accept an owner in front of it
        // and a session can drop just its own private links. Hence the comparison with the login
        // name, which is case-sensitive; when it fails, no SQL is made and the flag is set.
        if (object.Owner == QLatin1String("PUBLIC"))
            s.SQL = QStringLiteral("DROP PUBLIC DATABASE LINK ") + n;
        else if (object.Owner.trimmed() == loginUser)
            s.SQL = QStringLiteral("DROP DATABASE LINK ") + n;
        else
            s.OtherUsersLink = true;
        break;
    case 65: plain("DROP LIBRARY "); break;
    case 66:
        // A constraint is dropped through its table, so this case needs object.Table filled in, a
        // field the other cases ignore.
        s.SQL = QStringLiteral("ALTER TABLE ") + QuoteName(object.Owner) + QLatin1Char('.') + QuoteName(object.Table) +
                QStringLiteral(" DROP CONSTRAINT ") + n;
        break;
    // Directories are not schema objects in Oracle, so the owner is left out.
    case 72: s.SQL = QStringLiteral("DROP DIRECTORY ") + n; break;
    case 73:
    case 74: {
        QString table, partition;
        SplitPartition(object.Name, table, partition);
        s.SQL = (object.TypeCode == 73 ? QStringLiteral("ALTER TABLE ") : QStringLiteral("ALTER INDEX ")) +
                QuoteName(object.Owner) + QLatin1Char('.') + QuoteName(table) + QStringLiteral(" DROP PARTITION ") +
                QuoteName(partition);
        break;
    }
    default: break;
    }
    return s;
}

bool IsObjectGoneError(const QString& message)
{
    // The codes are searched for anywhere in the message, because the text after a code depends on
    // the server's language while the code does not. A message that stacks several errors matches
    // if one of them is listed.
    static const char* const codes[] = {"ORA-00942", "ORA-01418", "ORA-04043", "ORA-04080", "ORA-02289", "ORA-00943",
                                        "ORA-01432", "ORA-01434", "ORA-12003", "ORA-12002", "ORA-02024"};
    for (const char* code : codes)
        if (message.contains(QLatin1String(code)))
            return true;
    return false;
}

const QString kIndexMonitoringSQL = QStringLiteral("SELECT MONITORING FROM V$OBJECT_USAGE WHERE INDEX_NAME = :INDEXNAME");
const QString kConstraintStatusSQL = QStringLiteral(
    "SELECT STATUS FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND TABLE_NAME = :TNAME AND CONSTRAINT_NAME = :CNAME");

QString IndexMonitoringSQL(const QString& index, bool monitoring)
{
    // No owner is given, so the server looks the index up in the session's current schema.
    return QStringLiteral("ALTER INDEX ") + QuoteName(index) +
           (monitoring ? QStringLiteral(" MONITORING USAGE") : QStringLiteral(" NOMONITORING USAGE"));
}

QString ConstraintStateSQL(const TObjectRef& constraint, bool enable, bool option)
{
    const QString table = QStringLiteral("ALTER TABLE ") + QuoteName(constraint.Owner) + QLatin1Char('.') +
                          QuoteName(constraint.Table);
    const QString name = QuoteName(constraint.Name);
    // The option's word changes place with the direction: ENABLE NOVALIDATE CONSTRAINT name has it
    // before the name, DISABLE CONSTRAINT name CASCADE after it. NOVALIDATE leaves the existing
    // rows unchecked; CASCADE also disables the foreign keys that depend on the constraint.
    if (enable)
        return table + QStringLiteral(" ENABLE") + (option ? QStringLiteral(" NOVALIDATE") : QString()) +
               QStringLiteral(" CONSTRAINT ") + name;
    return table + QStringLiteral(" DISABLE CONSTRAINT ") + name + (option ? QStringLiteral(" CASCADE") : QString());
}

QString IndexPartitioningSQL(int dbVer)
{
    // Servers before 9.2 know no subpartitioning column.
    return QStringLiteral("SELECT PARTITIONING_TYPE,") +
           (dbVer >= 90200 ? QStringLiteral("SUBPARTITIONING_TYPE") : QStringLiteral("' ' SUBPARTITIONING_TYPE")) +
           QStringLiteral(" FROM ALL_PART_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME");
}

// The blank literals hold the places of columns that have no value here, so the positions of the
// others stay fixed for a reader that goes by index. The extent sizes are divided down from bytes
// to kilobytes.
const QString kIndexPartitionsSQL = QStringLiteral(
    "SELECT PARTITION_NAME, HIGH_VALUE,PCT_FREE, ' ' PCT_USED, INI_TRANS, MAX_TRANS, TABLESPACE_NAME, "
    "INITIAL_EXTENT / 1024, NEXT_EXTENT / 1024, MIN_EXTENT, MAX_EXTENT, PCT_INCREASE, FREELISTS, ' ' FREELIST_GROUPS, "
    "BUFFER_POOL, '' FROM ALL_IND_PARTITIONS WHERE INDEX_OWNER = :OWNER AND INDEX_NAME = :NAME "
    "ORDER BY PARTITION_POSITION");
// The partitions are joined in for the sort: subpartitions come out grouped in the order of their
// partitions, then by their own position.
const QString kIndexSubpartitionsSQL = QStringLiteral(
    "SELECT B.PARTITION_NAME, B.SUBPARTITION_NAME, B.HIGH_VALUE, B.TABLESPACE_NAME, '' "
    "FROM ALL_IND_PARTITIONS A, ALL_IND_SUBPARTITIONS B WHERE A.INDEX_OWNER = :OWNER AND A.INDEX_NAME = :NAME "
    "AND B.INDEX_OWNER = :OWNER AND B.INDEX_NAME = :NAME AND A.PARTITION_NAME = B.PARTITION_NAME "
    "ORDER BY A.PARTITION_POSITION, B.SUBPARTITION_POSITION");

int PartitionMethod(const QString& partitioning, const QString& subpartitioning)
{
    // Trimming turns the blank that IndexPartitioningSQL selects on older servers into an empty
    // text, which matches no subpartition type, so RANGE with a blank gives 1, while RANGE with
    // HASH gives 6.
    const QString p = partitioning.trimmed().toUpper();
    const QString s = subpartitioning.trimmed().toUpper();
    auto sub = [&](int range, int list, int hash, int other) {
        return s == QLatin1String("RANGE") ? range
             : s == QLatin1String("LIST")  ? list
             : s == QLatin1String("HASH")  ? hash
                                           : other;
    };
    if (p == QLatin1String("RANGE"))
        return sub(4, 5, 6, 1);
    if (p == QLatin1String("LIST"))
        return sub(7, 8, 9, 2);
    // For HASH the second value is not looked at.
    if (p == QLatin1String("HASH"))
        return 3;
    return 0;
}

QStringList RebuildIndexScript(const QString& owner, const QString& index, int method,
                               const QStringList& partitions, const QStringList& subpartitions, bool online)
{
    const QString head = QStringLiteral("ALTER INDEX ") + QuoteName(owner) + QLatin1Char('.') + QuoteName(index);
    const QString onlineText = online ? QStringLiteral(" ONLINE") : QString();
    QStringList script;
    // A statement and its slash are two separate entries, so the script's length is twice the
    // number of statements.
    auto add = [&](const QString& statement) { script << statement << QStringLiteral("/"); };
    if (method == 0) {
        add(head + QStringLiteral(" REBUILD ") + onlineText);
        return script;
    }
    const bool byPartition = method <= 3;
    // Empty names are skipped: partitions "P1", "" and "P2" under method 1 give two statements,
    // four lines. If the chosen list has no names, the script is empty and does not fall back to
    // rebuilding the whole index.
    for (const QString& name : byPartition ? partitions : subpartitions)
        if (!name.isEmpty())
            add(head + (byPartition ? QStringLiteral(" REBUILD PARTITION ") : QStringLiteral(" REBUILD SUBPARTITION ")) +
                QuoteName(name) + onlineText);
    return script;
}

QString AnalyzeSQL(const TObjectRef& object, const TAnalyzeOptions& options)
{
    const int code = object.TypeCode;
    QString sql;
    switch (code) {
    case 45: sql = QStringLiteral("ANALYZE TABLE ") + Qualified(object); break;
    case 46: sql = QStringLiteral("ANALYZE INDEX ") + Qualified(object); break;
    case 59: sql = QStringLiteral("ANALYZE CLUSTER ") + Qualified(object); break;
    case 73:
    case 74: {
        // Table (index) and partition quoted apart: the caption quoted whole would name one
        // object holding a ".".
        QString table, partition;
        SplitPartition(object.Name, table, partition);
        sql = (code == 73 ? QStringLiteral("ANALYZE TABLE ") : QStringLiteral("ANALYZE INDEX ")) +
              QuoteName(object.Owner) + QLatin1Char('.') + QuoteName(table) + QStringLiteral(" PARTITION (") +
              QuoteName(partition) + QLatin1Char(')');
        break;
    }
    default: return QString();
    }
    switch (options.Operation) {
    case TAnalyzeOperation::Compute: sql += QStringLiteral(" COMPUTE STATISTICS "); break;
    case TAnalyzeOperation::Estimate:
        // With a sample of 20 and Percent set the text ends in SAMPLE 20 PERCENT, otherwise in
        // SAMPLE 20 ROWS.
        sql += QStringLiteral(" ESTIMATE STATISTICS SAMPLE ");
        if (!options.Sample.isEmpty())
            sql += options.Sample + (options.Percent ? QStringLiteral(" PERCENT") : QStringLiteral(" ROWS"));
        break;
    case TAnalyzeOperation::Delete: sql += QStringLiteral(" DELETE STATISTICS "); break;
    case TAnalyzeOperation::Ref:
        if (code == 45)
            sql += QStringLiteral(" VALIDATE REF UPDATE ");
        break;
    case TAnalyzeOperation::Check:
        sql += QStringLiteral(" VALIDATE STRUCTURE ");
        // For an index or a single partition the cascade option is dropped without notice.
        if (options.Cascade && (code == 45 || code == 59))
            sql += QStringLiteral("CASCADE ");
        break;
    case TAnalyzeOperation::Chain:
        if (code == 45 || code == 59)
            sql += QStringLiteral(" LIST CHAINED ROWS ");
        break;
    }
    return sql;
}
