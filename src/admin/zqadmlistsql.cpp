/*
 * Builds the SQL, column tables and computed values behind the storage overview and the user list,
 * and writes scripts of listed objects to files. The storage part rests on one agreement: the
 * column tables, the field order of the queries, StorageRowValues and StorageContent all refer to
 * each other by number, so a change to one has to be carried through the rest. Queries for older
 * servers put NULL or a constant in place of an absent column to keep those numbers. The statement
 * builders return text and leave running it to the caller; only TListScriptRun writes anything.
 */
#include "admin/zqadmlistsql.h"

#include "app/zqdispatch.h"
#include "app/zqsession.h"
#include "core/zqsub.h"

#include <QBuffer>

namespace {

constexpr Qt::Alignment L = Qt::AlignLeft;
constexpr Qt::Alignment R = Qt::AlignRight;

// The first half covers tablespaces with data files, the second the locally managed temporary
// ones, whose space is found in DBA_TEMP_FILES and V$TEMP_EXTENT_POOL. Their conditions exclude
// each other, so UNION ALL gives no tablespace twice. Fields 1 to 3 are size, maximum and free
// space in both halves; the second gets free space as size minus cached bytes. The outer joins
// keep a tablespace without files or free extents, with 0 from NVL.
const QString kTBS90 = QStringLiteral(
    "SELECT D.TABLESPACE_NAME, NVL(U.BYTES, 0), NVL(U.MAXBYTES, 0), NVL(F.BYTES, 0), D.STATUS, D.CONTENTS, "
    "D.BLOCK_SIZE, D.INITIAL_EXTENT, D.NEXT_EXTENT, D.MIN_EXTENTS, D.MAX_EXTENTS, D.PCT_INCREASE, D.MIN_EXTLEN, "
    "D.LOGGING, D.EXTENT_MANAGEMENT, D.ALLOCATION_TYPE, D.PLUGGED_IN, D.SEGMENT_SPACE_MANAGEMENT FROM "
    "DBA_TABLESPACES D, (SELECT TABLESPACE_NAME, SUM(BYTES) BYTES, SUM(MAXBYTES) MAXBYTES FROM DBA_DATA_FILES "
    "GROUP BY TABLESPACE_NAME) U, (SELECT TABLESPACE_NAME, SUM(BYTES) BYTES FROM DBA_FREE_SPACE GROUP BY "
    "TABLESPACE_NAME) F WHERE (D.EXTENT_MANAGEMENT <> 'LOCAL' OR D.CONTENTS <> 'TEMPORARY') AND "
    "D.TABLESPACE_NAME = U.TABLESPACE_NAME(+) AND D.TABLESPACE_NAME = F.TABLESPACE_NAME(+) UNION ALL SELECT "
    "D.TABLESPACE_NAME, NVL(U.BYTES, 0), NVL(U.MAXBYTES, 0), NVL(U.BYTES, 0) - NVL(F.BYTES, 0), D.STATUS, "
    "D.CONTENTS, D.BLOCK_SIZE, D.INITIAL_EXTENT, D.NEXT_EXTENT, D.MIN_EXTENTS, D.MAX_EXTENTS, D.PCT_INCREASE, "
    "D.MIN_EXTLEN, D.LOGGING, D.EXTENT_MANAGEMENT, D.ALLOCATION_TYPE, D.PLUGGED_IN, D.SEGMENT_SPACE_MANAGEMENT "
    "FROM DBA_TABLESPACES D, (SELECT TABLESPACE_NAME, SUM(BYTES) BYTES, SUM(MAXBYTES) MAXBYTES FROM "
    "DBA_TEMP_FILES GROUP BY TABLESPACE_NAME) U, (SELECT TABLESPACE_NAME, SUM(BYTES_CACHED) BYTES FROM "
    "V$TEMP_EXTENT_POOL GROUP BY TABLESPACE_NAME) F WHERE D.EXTENT_MANAGEMENT = 'LOCAL' AND D.CONTENTS = "
    "'TEMPORARY' AND D.TABLESPACE_NAME = U.TABLESPACE_NAME(+) AND D.TABLESPACE_NAME = F.TABLESPACE_NAME(+) ");

// The NULL columns hold the places of values this version lacks, so the field numbers agree with
// kTBS90. StorageListSQL edits this text by exact match for still older servers: a changed alias
// or space here would leave the edit without effect and without an error.
const QString kTBS80 = QStringLiteral(
    "SELECT D.TABLESPACE_NAME, NVL(A.BYTES, 0), NVL(A.MAXBYTES, 0), NVL(F.BYTES, 0), D.STATUS, D.CONTENTS, NULL "
    "BLOCK_SIZE, D.INITIAL_EXTENT, D.NEXT_EXTENT, D.MIN_EXTENTS, D.MAX_EXTENTS, D.PCT_INCREASE, D.MIN_EXTLEN, "
    "D.LOGGING, NULL EXTENT_MANAGEMENT, NULL ALLOCATION_TYPE, NULL PLUGGED_IN, NULL SEGMENT_SPACE_MANAGEMENT FROM "
    "DBA_TABLESPACES D, (SELECT TABLESPACE_NAME, SUM(BYTES) BYTES, SUM(MAXBYTES) MAXBYTES FROM DBA_DATA_FILES "
    "GROUP BY TABLESPACE_NAME) A, (SELECT TABLESPACE_NAME, SUM(BYTES) BYTES FROM DBA_FREE_SPACE GROUP BY "
    "TABLESPACE_NAME) F WHERE D.TABLESPACE_NAME = A.TABLESPACE_NAME(+) AND D.TABLESPACE_NAME = "
    "F.TABLESPACE_NAME(+)");

// One row per file, with the free extents added up. The outer join keeps a full file, whose sum is
// then NULL. The last field names the kind of file, which IsTempFile compares later.
const QString kFile80 = QStringLiteral(
    "SELECT\tD.FILE_NAME, D.TABLESPACE_NAME, D.BYTES, D.MAXBYTES, SUM(S.BYTES), T.STATUS, 'DATAFILE' FROM "
    "DBA_DATA_FILES D, DBA_FREE_SPACE S, DBA_TABLESPACES T WHERE D.FILE_ID = S.FILE_ID (+) AND D.TABLESPACE_NAME = "
    "T.TABLESPACE_NAME GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, T.STATUS, D.BYTES, D.MAXBYTES");

// Appended straight to kFile80, hence the leading space. Its free space is the file size minus the
// cached bytes.
const QString kFileTemp = QStringLiteral(
    " UNION ALL SELECT\tD.FILE_NAME, D.TABLESPACE_NAME, D.BYTES, D.MAXBYTES, D.BYTES - NVL(SUM(S.BYTES_CACHED), 0), "
    "T.STATUS, 'TEMPFILE' FROM DBA_TEMP_FILES D, V$TEMP_EXTENT_POOL S, DBA_TABLESPACES T WHERE D.FILE_ID = "
    "S.FILE_ID (+) AND D.TABLESPACE_NAME = T.TABLESPACE_NAME GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, T.STATUS, "
    "D.BYTES, D.MAXBYTES ");

// The maximum is a constant 0 here, and StorageRowValues raises it to the file size. The status
// comes from V$DATAFILE, matched by file name.
const QString kFile73 = QStringLiteral(
    "SELECT\tD.FILE_NAME, D.TABLESPACE_NAME, D.BYTES, 0, SUM(S.BYTES), V.STATUS, 'DATAFILE' FROM DBA_DATA_FILES D, "
    "DBA_FREE_SPACE S, V$DATAFILE V WHERE D.FILE_ID = S.FILE_ID (+) AND D.FILE_NAME = V.NAME GROUP BY D.FILE_NAME, "
    "D.TABLESPACE_NAME, V.STATUS, D.BYTES");

bool IsTempFile(const QString& fileKind)
{
    return fileKind == u"TEMPFILE";
}

} // namespace

// ---- the storage overview ----

const QVector<TStorageColumn>& StorageColumns(TStorageTab page)
{
    // The first six columns are the name and the computed values; from the seventh on, the columns
    // follow the query fields from number 4. The tables are static, so the returned reference
    // stays valid after the call.
    static const QVector<TStorageColumn> tbs = {
        {"空间名", 160, L, true},           {"大小", 90, R, true},
        {"最大值", 90, R, true},            {"已经使用", 90, R, true},
        {"使用率", 200, R, true},           {"未使用", 90, R, true},
        {"状态", 80, L, true},              {"CONTENTS", 100, L, false},
        {"BLOCK SIZE", 100, R, false},      {"INIT EXTENT", 100, R, false},
        {"NEXT EXTENT", 100, R, false},     {"MIN EXTENTS", 100, R, false},
        {"MAX EXTENTS", 100, R, false},     {"PCT INCREASE", 100, R, false},
        {"MIN EXTLEN", 100, R, false},      {"LOGGING", 100, L, false},
        {"EXTENT MANAGEMENT", 100, L, false}, {"ALLOCATION TYPE", 100, L, false},
        {"PLUGGED IN", 100, L, false},      {"SPACE MANAGEMENT", 100, L, false}};
    static const QVector<TStorageColumn> rbs = {
        {"空间名", 160, L, true},       {"所有者", 100, L, true},       {"表空间名", 110, L, true},
        {"大小", 90, R, true},          {"已经使用", 90, R, true},      {"使用率", 100, R, true},
        {"取得回数", 90, R, true},      {"等待回数", 90, R, true},      {"状态", 80, L, true},
        {"INIT EXTENT", 100, R, false}, {"NEXT EXTENT", 100, R, false}, {"MIN EXTENTS", 100, R, false},
        {"MAX EXTENTS", 100, R, false}, {"PCT INCREASE", 100, R, false}};
    static const QVector<TStorageColumn> file = {
        {"文件名", 200, L, true}, {"表空间名", 110, L, true}, {"大小", 90, R, true},   {"最大值", 90, R, true},
        {"已经使用", 90, R, true}, {"使用率", 200, R, true},  {"未使用", 90, R, true}, {"状态", 80, L, true}};
    static const QVector<TStorageColumn> dir = {{"目录名", 200, L, true}, {"目录路径", 200, L, true}};
    switch (page) {
    case stTBS:
        return tbs;
    case stRBS:
        return rbs;
    case stFile:
        return file;
    default:
        return dir;
    }
}

QString StorageColumnPrefix(TStorageTab page)
{
    static const char* const prefixes[] = {"TBS", "RBS", "FILE", "DIR"};
    return QLatin1String(prefixes[page]);
}

int StorageUsageTag(TStorageTab page)
{
    // The column that holds the usage rate on each page, counted from 0 in the tables of
    // StorageColumns; -1 for directories, which have none.
    static const int tags[] = {4, 5, 5, -1};
    return tags[page];
}

QString StorageListSQL(TStorageTab page, int dbVer)
{
    switch (page) {
    case stTBS:
        if (dbVer >= 90000)
            return kTBS90;
        // At 81700, for example, the newer query is used with two columns turned into NULL. The
        // replacement works on a copy and reaches both halves of the UNION.
        if (dbVer >= 80100)
            return QString(kTBS90)
                .replace(QStringLiteral("D.BLOCK_SIZE"), QStringLiteral("NULL BLOCK_SIZE"))
                .replace(QStringLiteral("D.SEGMENT_SPACE_MANAGEMENT"), QStringLiteral("NULL SEGMENT_SPACE_MANAGEMENT"));
        if (dbVer >= 80000)
            return kTBS80;
        // MAXBYTES has to go from both the outer list and the subquery; with only one of them
        // edited, the statement would either name an unknown column or still read the absent one.
        return QString(kTBS80)
            .replace(QStringLiteral("NVL(A.MAXBYTES, 0)"), QStringLiteral("0"))
            .remove(QStringLiteral(", SUM(MAXBYTES) MAXBYTES"));
    case stRBS:
        // The outer join keeps segments that have no row in V$ROLLSTAT. The query has no usage
        // field, which is why StorageContent shifts the later columns by one.
        return QStringLiteral(
            "SELECT A.SEGMENT_NAME, A.OWNER, A.TABLESPACE_NAME, B.BYTES, NVL(C.HWMSIZE, 0), C.GETS, C.WAITS, A.STATUS, "
            "A.INITIAL_EXTENT, A.NEXT_EXTENT, A.MIN_EXTENTS, A.MAX_EXTENTS, A.PCT_INCREASE FROM DBA_ROLLBACK_SEGS A, "
            "DBA_SEGMENTS B, V$ROLLSTAT C WHERE A.SEGMENT_NAME = B.SEGMENT_NAME AND B.SEGMENT_TYPE = 'ROLLBACK' AND "
            "A.SEGMENT_ID = C.USN(+)");
    case stFile:
        if (dbVer >= 80100)
            return kFile80 + kFileTemp;
        return dbVer >= 80000 ? kFile80 : kFile73;
    default:
        return QStringLiteral("SELECT DIRECTORY_NAME, DIRECTORY_PATH FROM DBA_DIRECTORIES");
    }
}

TStorageUnit StorageUnit(const QString& text)
{
    if (text == u"MB")
        return {1048576, 1};
    if (text == u"B")
        return {1, 0};
    // Any other text, including an empty one, falls back to kilobytes with one decimal.
    return {1024, 1};
}

QString StorageSizeText(double bytes, const TStorageUnit& unit, const QLocale& locale)
{
    QLocale grouped = locale;
    // Clears the flag that suppresses digit grouping, on a copy since the caller's locale is
    // const. In an English locale, 1572864 shows as 1,572,864 in bytes and as 1.5 in MB.
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(bytes / unit.Divisor, 'f', unit.Decimals);
}

TStorageValues StorageRowValues(TStorageTab page, const std::function<double(int field)>& number)
{
    TStorageValues v;
    switch (page) {
    case stTBS:
    case stFile: {
        // The file query has the tablespace name in field 1, so its sizes start one field later.
        const int first = page == stTBS ? 1 : 2;
        v.Size = number(first);
        // The maximum may be reported as 0 or below the present size. With size 100 and maximum 0
        // the result is 100.
        v.Max = std::max(v.Size, number(first + 1));
        v.Free = number(first + 2);
        v.Used = v.Size - v.Free;
        break;
    }
    case stRBS: {
        v.Size = number(3);
        const double mark = number(4);
        // Used space is the high-water mark, which can exceed the present size. Size 100 and mark
        // 120 give free 0, used 120 and, further down, a usage of 1 instead of 1.2.
        v.Free = mark <= v.Size ? v.Size - mark : 0;
        v.Used = mark;
        v.Max = v.Size;
        break;
    }
    default:
        return v;
    }
    // A size of 0 gives 0 and avoids the division. Size 200 with 50 free gives 1 - 0.25 = 0.75.
    v.Usage = v.Size == 0 ? 0 : 1 - v.Free / v.Size;
    // More free space than size makes the rate negative: size 100 and free 150 give -0.5. NoUsage
    // lets the caller tell this case from a real rate of 0.
    if (page == stTBS && v.Usage < 0) {
        v.NoUsage = true;
        v.Usage = 0;
    }
    return v;
}

// Translates a list column into either a computed value or, for scText, the number of the query
// field to show. The tag must lie within the page's columns, as the tables are indexed without a
// check.
TStorageContent StorageContent(TStorageTab page, int tag, int* field)
{
    *field = 0;
    switch (page) {
    case stTBS: {
        static const TStorageContent values[] = {scText, scSize, scMax, scUsed, scUsage, scFree};
        // Six columns stand on only four query fields, 0 to 3, because used space and usage are
        // computed. The status, column 6, is therefore field 4.
        if (tag < 6)
            return values[tag];
        *field = tag - 2;
        return scText;
    }
    case stRBS:
        // Columns 0 to 2 match their fields. The usage column has no field, so those after it move
        // down by one: the status, column 8, is field 7.
        if (tag == 3)
            return scSize;
        if (tag == 4)
            return scUsed;
        if (tag == 5)
            return scUsage;
        *field = tag < 3 ? tag : tag - 1;
        return scText;
    case stFile: {
        // Here too used space and usage have no field of their own, so the status in column 7
        // comes from field 5.
        static const TStorageContent values[] = {scText, scText, scSize, scMax, scUsed, scUsage, scFree, scText};
        *field = tag == 7 ? 5 : tag;
        return values[tag];
    }
    default:
        *field = tag;
        return scText;
    }
}

// Tablespaces and rollback segments are identifiers and go through QuoteName, while a file name is
// a string literal and needs QuoteSingle. Directories cannot be taken offline, so their page
// yields an empty string.
QString StorageOnlineSQL(TStorageTab page, const QString& name, const QString& fileKind, bool online)
{
    const QString state = online ? QStringLiteral(" ONLINE") : QStringLiteral(" OFFLINE");
    switch (page) {
    case stTBS:
        return QStringLiteral("ALTER TABLESPACE ") + QuoteName(name) + state;
    case stRBS:
        return QStringLiteral("ALTER ROLLBACK SEGMENT ") + QuoteName(name) + state;
    case stFile:
        return (IsTempFile(fileKind) ? QStringLiteral("ALTER DATABASE TEMPFILE ") : QStringLiteral("ALTER DATABASE DATAFILE "))
            + QuoteSingle(name) + state;
    default:
        return QString();
    }
}

QString RBSShrinkSQL(const QString& name)
{
    // Names no target size, so Oracle decides how far to shrink.
    return QStringLiteral("ALTER ROLLBACK SEGMENT ") + QuoteName(name) + QStringLiteral(" SHRINK");
}

QString DataFileDropSQL(const QString& tablespace, const QString& file, const QString& fileKind)
{
    return QStringLiteral("ALTER TABLESPACE ") + QuoteName(tablespace)
        + (IsTempFile(fileKind) ? QStringLiteral(" DROP TEMPFILE ") : QStringLiteral(" DROP DATAFILE ")) + QuoteSingle(file);
}

// ---- the user list ----

const QVector<TUserListColumn>& UserListColumns(TUserListPage page)
{
    // The tables must have as many columns as UserListSQL selects fields, in the same order, with
    // the account status last for Reload.
    static const QVector<TUserListColumn> users = {{"用户名", 160, L},   {"缺省表空间", 140, L}, {"临时表空间", 140, L},
                                                   {"Profile", 100, L}, {"创建时间", 160, L},   {"状态", 80, L}};
    static const QVector<TUserListColumn> profiles = {
        {"Profile名", 160, L},    {"SESSION/用户", 100, R}, {"CPU/SEESION", 100, R}, {"连接时间", 100, R},
        {"等待时间", 100, R},     {"读取/SESSION", 100, R}, {"占有SGA的大小", 100, R}, {"总资源消耗量", 100, R},
        {"CPU/CALLPGM", 100, R}, {"读取/CALLPGM", 100, R}};
    static const QVector<TUserListColumn> roles = {{"角色名", 160, L}, {"需要密码", 140, L}};
    return page == upUser ? users : page == upProfile ? profiles : roles;
}

QString UserListSQL(TUserListPage page, int dbVer)
{
    switch (page) {
    case upUser:
        // The blank literal stands in for the missing status before version 8 and keeps the field
        // count at six.
        return QStringLiteral("SELECT USERNAME, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE, PROFILE, CREATED, ")
            + (dbVer >= 80000 ? QStringLiteral("ACCOUNT_STATUS ") : QStringLiteral("' ' ACCOUNT_STATUS"))
            + QStringLiteral(" FROM DBA_USERS");
    case upProfile:
        // DBA_PROFILES has one row per limit. DECODE leaves each limit in its own column and gives
        // '' elsewhere, which Oracle treats as NULL; MAX skips those, so the grouping folds a
        // profile into one row. MAX compares text here, which does no harm as only one value per
        // column remains.
        return QStringLiteral(
            "SELECT PROFILE, MAX(DECODE(RESOURCE_NAME, 'SESSIONS_PER_USER',         LIMIT, '')), "
            "MAX(DECODE(RESOURCE_NAME, 'CPU_PER_SESSION',           LIMIT, '')), "
            "MAX(DECODE(RESOURCE_NAME, 'CONNECT_TIME',              LIMIT, '')), "
            "MAX(DECODE(RESOURCE_NAME, 'IDLE_TIME',                 LIMIT, '')), "
            "MAX(DECODE(RESOURCE_NAME, 'LOGICAL_READS_PER_SESSION', LIMIT, '')), "
            "MAX(DECODE(RESOURCE_NAME, 'PRIVATE_SGA',               LIMIT, '')), "
            "MAX(DECODE(RESOURCE_NAME, 'COMPOSITE_LIMIT',           LIMIT, '')), "
            "MAX(DECODE(RESOURCE_NAME, 'CPU_PER_CALL',              LIMIT, '')), "
            "MAX(DECODE(RESOURCE_NAME, 'LOGICAL_READS_PER_CALL',    LIMIT, '')) FROM DBA_PROFILES GROUP BY PROFILE");
    default:
        return QStringLiteral("SELECT ROLE, PASSWORD_REQUIRED FROM DBA_ROLES");
    }
}

// Finds the listed spelling of the login name, trying the exact text, then upper case, then any
// case. A login typed as scott finds SCOTT in the second step; a user created as Scott is found in
// the third. An empty result means that no name fits.
QString LoggedOnName(const QStringList& names, const QString& userName)
{
    const QString user = UnquoteName(userName);
    if (names.contains(user))
        return user;
    if (names.contains(user.toUpper()))
        return user.toUpper();
    for (const QString& name : names)
        if (name.compare(user, Qt::CaseInsensitive) == 0)
            return name;
    return QString();
}

QString UserListDropSQL(TUserListPage page, const QString& name, bool cascade)
{
    // Roles return before the cascade flag is looked at, so no caller can produce a CASCADE clause
    // for them.
    if (page == upRole)
        return QStringLiteral("DROP ROLE ") + QuoteName(name);
    return (page == upUser ? QStringLiteral("DROP USER ") : QStringLiteral("DROP PROFILE ")) + QuoteName(name)
        + (cascade ? QStringLiteral(" CASCADE") : QString());
}

QString UserAccountSQL(const QString& name, TUserAccountChange change)
{
    // Indexed by the enumeration value; each clause brings its own leading space.
    static const char* const clauses[] = {" PASSWORD EXPIRE", " ACCOUNT LOCK", " ACCOUNT UNLOCK"};
    return QStringLiteral("ALTER USER ") + QuoteName(name) + QLatin1String(clauses[change]);
}

// ---- scripts of the listed objects ----

QString ListScriptPath(const TScriptTarget& t, const QString& kind, const QString& name)
{
    // With a single script the path is already complete, and kind and name play no part.
    if (t.OneScript)
        return t.Path;
    const QString file = SafeFileName(name) + QStringLiteral(".SQL");
    // Path is joined without a separator, so it has to end with one. With the path out/, the kind
    // USER and the name SCOTT, the result is out/USER/SCOTT.SQL with Dir set and out/SCOTT.SQL
    // without it.
    return t.Dir ? t.Path + SafeFileName(kind) + u'/' + file : t.Path + file;
}

QString ListGrantPath(const TScriptTarget& t, const QString& kind, const QString& name)
{
    // An empty result tells Write that the grants get no file of their own, and Write then puts
    // them at the end of the object's script.
    if (!t.Grant || t.OneScript)
        return QString();
    // Mode 1 gives a file per object in the GRANT folder. Mode 2 gives a _GRANT.SQL shared by many
    // objects, one for each kind when Dir is set.
    switch (t.GrantMode) {
    case 1:
        return t.Path + QStringLiteral("GRANT/") + SafeFileName(name) + QStringLiteral(".SQL");
    case 2:
        return t.Dir ? t.Path + SafeFileName(kind) + QStringLiteral("/_GRANT.SQL") : t.Path + QStringLiteral("_GRANT.SQL");
    default:
        return QString();
    }
}

// The session is kept as a pointer and used by each Write, so it has to outlive the run.
TListScriptRun::TListScriptRun(TzqSession* session, const TScriptTarget& target) : FSession(session), FTarget(target) {}

void TListScriptRun::Write(int code, const QString& kind, const QString& name, bool grants)
{
    // The buffer is decoded with the encoding found for it and then turned into the bytes of the
    // script file.
    const auto text = [](const QBuffer& b) { return ScriptFileBytes(ScriptEncoding(&b).decode(b.data())); };
    const auto writeGrants = [&](QBuffer* into) {
        OutputGrant(&FSession->dbsMain, FSession->DBAMODE, FSession->dbsMain.Params().Values(QStringLiteral("User_Name")),
                    name, QStringLiteral("%"), into);
    };
    // The script is built completely in memory, so an error while it is being made leaves no
    // partial file behind.
    QBuffer script;
    script.open(QIODevice::ReadWrite);
    OutputScript(FSession, code, QString(), name, &script, QString(), QString());
    const QString grantPath = grants ? ListGrantPath(FTarget, kind, name) : QString();
    // The path is also empty when grants were not asked for, hence the second look at the flag.
    if (grants && grantPath.isEmpty())
        writeGrants(&script);
    const QString path = ListScriptPath(FTarget, kind, name);
    (FTarget.OneScript ? FAppended : FOwnFiles).Write(path, text(script));
    // Reached only when the grants have their own path. Mode 2 goes through FAppended because
    // several objects write to the same file; in mode 1 each object has its own.
    if (!grantPath.isEmpty()) {
        QBuffer grant;
        grant.open(QIODevice::ReadWrite);
        writeGrants(&grant);
        (FTarget.GrantMode == 2 ? FAppended : FOwnFiles).Write(grantPath, text(grant));
    }
}
