/*
 * Supplies the dictionary queries for tablespaces and rollback segments, turns file figures into
 * grid texts and writes the CREATE, ALTER and DROP statements. The script builders read a spec
 * that holds current and saved values and append lines to the caller's list, where a line with
 * only "/" ends each statement. CREATE writes what is filled in, ALTER only what differs from the
 * saved values, and both go through the same storage helpers. TBSDropStatement and
 * SegmentDropStatement instead return one bare statement without the "/".
 */
#include "admin/zqtbssql.h"

#include "core/zqsub.h"

// A materialized view keeps its rows in a table of the same name, which DBA_SEGMENTS lists as a
// TABLE. The CASE reports such a segment under the view's type, because Oracle refuses DROP TABLE
// on it and wants DROP MATERIALIZED VIEW.
const char* const kTBSContentsSQL =
    "SELECT A.SEGMENT_NAME, A.OWNER, CASE WHEN EXISTS (SELECT B.OBJECT_TYPE FROM ALL_OBJECTS B WHERE B.OBJECT_TYPE = "
    "'MATERIALIZED VIEW' AND A.OWNER = B.OWNER AND A.SEGMENT_NAME = B.OBJECT_NAME)THEN 'MATERIALIZED VIEW' ELSE "
    "A.SEGMENT_TYPE END SEGMENT_TYPE, A.BYTES FROM DBA_SEGMENTS A WHERE TABLESPACE_NAME= :NAME";
// Returns one row per free extent, so a file appears as often as it has gaps and a completely full
// file does not appear. Temp files are not in DBA_DATA_FILES and give no rows.
const char* const kTBSFreeSpaceSQL = "SELECT B.FILE_NAME, A.BYTES FROM DBA_FREE_SPACE A, DBA_DATA_FILES B WHERE "
                                     "A.TABLESPACE_NAME = :NAME AND A.FILE_ID = B.FILE_ID";
// V$ROLLSTAT lists online segments only. The outer join keeps the row of an offline one, and NVL
// then gives 0 as its optimal size.
const char* const kRBSQuerySQL =
    "SELECT R.OWNER, R.TABLESPACE_NAME, R.INITIAL_EXTENT, R.NEXT_EXTENT, R.PCT_INCREASE, R.MIN_EXTENTS, "
    "R.MAX_EXTENTS, R.STATUS, NVL(V.OPTSIZE, 0) FROM DBA_ROLLBACK_SEGS R, V$ROLLSTAT V WHERE R.SEGMENT_NAME = :NAME "
    "AND R.SEGMENT_ID = V.USN(+)";

// Each version branch yields the same thirteen columns in the same order, with ' ' or 0 where the
// server's view lacks one. A reader can therefore go by position; a column added to one branch
// needs a filler in the other three.
QString TBSQuerySQL(int dbVer)
{
    QString columns;
    if (dbVer >= 90000)
        columns = QStringLiteral("CONTENTS, STATUS, LOGGING, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, "
                                 "PCT_INCREASE, MIN_EXTLEN, BLOCK_SIZE, EXTENT_MANAGEMENT, ALLOCATION_TYPE, "
                                 "SEGMENT_SPACE_MANAGEMENT");
    else if (dbVer >= 80100)
        columns = QStringLiteral("CONTENTS, STATUS, LOGGING, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, "
                                 "PCT_INCREASE, MIN_EXTLEN, 0, EXTENT_MANAGEMENT, ALLOCATION_TYPE, ' '");
    else if (dbVer >= 80000)
        columns = QStringLiteral("CONTENTS, STATUS, LOGGING, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, "
                                 "PCT_INCREASE, MIN_EXTLEN, 0, ' ', ' ', ' '");
    else
        columns = QStringLiteral("' ', STATUS, ' ', INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, "
                                 "PCT_INCREASE, ' ', 0, ' ', ' ', ' '");
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = :NAME");
}

// Picks the query by server version, from the newest down, then patches the last column into
// whichever text was chosen. Free space is summed because a file can have many free extents, hence
// the GROUP BY. The outer joins keep files without a free extent or without a FILEXT$ row; their
// free KB or extension figures come back null. From 8.1 on a second SELECT adds the temp files,
// whose free space is the file size less the cached extents.
QString TBSFileQuerySQL(int dbVer)
{
    QString sql;
    // Here status and block size come from DBA_TABLESPACES, joined by tablespace name. The 8.x
    // branches take them from the V$ file views, joined by file name.
    if (dbVer >= 100000)
        sql = QStringLiteral(
            "SELECT D.FILE_NAME, SUM(S.BYTES) / 1024, D.BYTES / 1024, T.STATUS, F.INC * T.BLOCK_SIZE / 1024, "
            "F.MAXEXTEND * T.BLOCK_SIZE / 1024, D.MAXBLOCKS * T.BLOCK_SIZE / 1024, D.AUTOEXTENSIBLE FROM "
            "DBA_DATA_FILES D, DBA_TABLESPACES T, DBA_FREE_SPACE S, SYS.FILEXT$ F WHERE D.TABLESPACE_NAME = :NAME AND "
            "D.TABLESPACE_NAME = T.TABLESPACE_NAME AND D.FILE_ID = S.FILE_ID(+) AND D.FILE_ID = F.FILE#(+) GROUP BY "
            "D.FILE_NAME, D.TABLESPACE_NAME, T.STATUS, D.BYTES, F.INC, F.MAXEXTEND, T.BLOCK_SIZE, D.MAXBLOCKS, "
            "D.AUTOEXTENSIBLE UNION ALL SELECT D.FILE_NAME, (SUM(D.BYTES) - SUM(NVL(S.BYTES_CACHED, 0))) / 1024, "
            "D.BYTES / 1024, T.STATUS, F.INC * T.BLOCK_SIZE / 1024, F.MAXEXTEND * T.BLOCK_SIZE / 1024, D.MAXBLOCKS * "
            "T.BLOCK_SIZE / 1024, D.AUTOEXTENSIBLE FROM DBA_TEMP_FILES D, DBA_TABLESPACES T, V$TEMP_EXTENT_POOL S, "
            "SYS.FILEXT$ F WHERE D.TABLESPACE_NAME = :NAME AND D.TABLESPACE_NAME = T.TABLESPACE_NAME AND D.FILE_ID = "
            "S.FILE_ID(+) AND D.FILE_ID = F.FILE#(+) GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, T.STATUS, D.BYTES, "
            "F.INC, F.MAXEXTEND, T.BLOCK_SIZE, D.MAXBLOCKS, D.AUTOEXTENSIBLE");
    else if (dbVer >= 80100)
        sql = QStringLiteral(
            "SELECT D.FILE_NAME, SUM(S.BYTES) / 1024, D.BYTES / 1024, V.STATUS, F.INC * V.BLOCK_SIZE / 1024, "
            "F.MAXEXTEND * V.BLOCK_SIZE / 1024, D.MAXBLOCKS * V.BLOCK_SIZE / 1024, D.AUTOEXTENSIBLE FROM "
            "DBA_DATA_FILES D, V$DATAFILE V, DBA_FREE_SPACE S, SYS.FILEXT$ F WHERE D.TABLESPACE_NAME = :NAME AND "
            "D.FILE_NAME = V.NAME AND D.FILE_ID = S.FILE_ID(+) AND D.FILE_ID = F.FILE#(+) GROUP BY D.FILE_NAME, "
            "D.TABLESPACE_NAME, V.STATUS, D.BYTES, F.INC, F.MAXEXTEND, V.BLOCK_SIZE, D.MAXBLOCKS, D.AUTOEXTENSIBLE "
            "UNION ALL SELECT D.FILE_NAME, (SUM(D.BYTES) - SUM(NVL(S.BYTES_CACHED, 0))) / 1024, D.BYTES / 1024, "
            "V.STATUS, F.INC * V.BLOCK_SIZE / 1024, F.MAXEXTEND * V.BLOCK_SIZE / 1024, D.MAXBLOCKS * V.BLOCK_SIZE / "
            "1024, D.AUTOEXTENSIBLE FROM DBA_TEMP_FILES D, V$TEMPFILE V, V$TEMP_EXTENT_POOL S, SYS.FILEXT$ F WHERE "
            "D.TABLESPACE_NAME = :NAME AND D.FILE_NAME = V.NAME AND D.FILE_ID = S.FILE_ID(+) AND D.FILE_ID = "
            "F.FILE#(+) GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, V.STATUS, D.BYTES, F.INC, F.MAXEXTEND, V.BLOCK_SIZE, "
            "D.MAXBLOCKS, D.AUTOEXTENSIBLE");
    else if (dbVer >= 80000)
        sql = QStringLiteral(
            "SELECT D.FILE_NAME, SUM(S.BYTES) / 1024, D.BYTES / 1024, V.STATUS, F.INC * V.BLOCK_SIZE / 1024, "
            "F.MAXEXTEND * V.BLOCK_SIZE / 1024, D.MAXBLOCKS * V.BLOCK_SIZE / 1024, D.AUTOEXTENSIBLE FROM "
            "DBA_DATA_FILES D, DBA_FREE_SPACE S, V$DATAFILE V, SYS.FILEXT$ F WHERE (S.FILE_ID (+)= D.FILE_ID) AND "
            "(D.TABLESPACE_NAME = :NAME) AND (D.FILE_NAME = V.NAME) AND (D.FILE_ID = F.FILE#(+)) GROUP BY "
            "D.FILE_NAME, D.TABLESPACE_NAME, V.STATUS, D.BYTES, F.INC, F.MAXEXTEND, V.BLOCK_SIZE, D.MAXBLOCKS, "
            "D.AUTOEXTENSIBLE");
    else if (dbVer >= 70200)
        sql = QStringLiteral(
            "SELECT D.FILE_NAME, SUM(S.BYTES) / 1024, D.BYTES / 1024, V.STATUS, F.INC * 2, F.MAXEXTEND * 2, 0, 'NO' "
            "AUTOEXTENSIBLE FROM DBA_DATA_FILES D, DBA_FREE_SPACE S, V$DATAFILE V, SYS.FILEXT$ F WHERE (S.FILE_ID (+)= "
            "D.FILE_ID) AND (D.TABLESPACE_NAME = :NAME) AND (D.FILE_NAME = V.NAME) AND (D.FILE_ID = F.FILE#(+)) GROUP "
            "BY D.FILE_NAME, D.TABLESPACE_NAME, V.STATUS, D.BYTES, F.INC, F.MAXEXTEND, AUTOEXTENSIBLE");
    else
        sql = QStringLiteral(
            "SELECT D.FILE_NAME, SUM(S.BYTES) / 1024, D.BYTES / 1024, V.STATUS, 0, 0, 0, 'NO' AUTOEXTENSIBLE FROM "
            "DBA_DATA_FILES D, DBA_FREE_SPACE S, V$DATAFILE V WHERE (S.FILE_ID (+)= D.FILE_ID) AND (D.TABLESPACE_NAME "
            "= :NAME) AND (D.FILE_NAME = V.NAME) GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, V.STATUS, D.BYTES, "
            "AUTOEXTENSIBLE");
    // The maximum in blocks tells an unlimited maximum from a large one.
    sql.replace(QStringLiteral("D.AUTOEXTENSIBLE FROM"), QStringLiteral("D.AUTOEXTENSIBLE, D.MAXBLOCKS FROM"));
    // The branches below 8.0 select the literal 'NO' and have no MAXBLOCKS, so they get 0, which
    // FileCells takes as a limited maximum. Both replacements match the exact end of the select
    // list, so rewording "AUTOEXTENSIBLE FROM" in a query above would silently drop the ninth
    // column.
    sql.replace(QStringLiteral("'NO' AUTOEXTENSIBLE FROM"), QStringLiteral("'NO' AUTOEXTENSIBLE, 0 MAXBLOCKS FROM"));
    return sql;
}

// Converts the KB figures of one file to whole MB texts. Each figure is rounded by itself, so used
// and free need not add up to the size: 1434 KB with 717 KB free shows size 1, used 1 and free 1.
TFileCells FileCells(qint64 sizeKB, qint64 freeKB, qint64 incrementKB, qint64 maximumKB, qint64 maximumBlocks,
                     bool autoExtensible)
{
    // The unlimited maximum of a file in blocks: 0x3FFFFE for a smallfile tablespace, 0xFFFFFFFE
    // for a bigfile one.
    const bool unlimited = maximumBlocks == 0x3FFFFE || maximumBlocks >= 0xFFFFFFFELL;
    // Dividing as double keeps the fraction for Round; an integer division would always cut
    // downwards.
    const auto mb = [](qint64 kb) { return QString::number(Round(double(kb) / 1024)); };
    TFileCells cells;
    cells.Size = mb(sizeKB);
    // The stored increment is ignored when the file does not extend itself, and "0" is what the
    // script builders read as no increment.
    cells.Increment = autoExtensible ? mb(incrementKB) : QStringLiteral("0");
    // The block count decides, not the KB figure. With 8 KB blocks 0x3FFFFE blocks are 33554416
    // KB, which would otherwise show as 32768 MB.
    cells.Maximum = unlimited ? QStringLiteral("UNLIMITED") : mb(maximumKB);
    cells.Used = mb(sizeKB - freeKB);
    // The test for a size of 0 or less prevents a division by zero. As an example, 10240 KB with
    // 2048 KB free gives 8192 / 10240 * 1000 = 800.
    cells.PerMille = sizeKB <= 0 ? QStringLiteral("0")
                                 : QString::number(Round(double(sizeKB - freeKB) / double(sizeKB) * 1000));
    cells.Free = mb(freeKB);
    return cells;
}

namespace {

// Empty text and text that is no number both give 0, so "", "0" and "UNLIMITED" look alike here.
// Callers that must tell the last one apart also ask IsUnlimited.
double Number(const QString& text)
{
    return text.trimmed().toDouble();
}

bool IsUnlimited(const QString& text)
{
    return text.trimmed().compare(QStringLiteral("UNLIMITED"), Qt::CaseInsensitive) == 0;
}

// Only a temporary tablespace has temp files; undo tablespaces use ordinary data files. The word
// goes into CREATE, ADD and ALTER DATABASE alike.
QString FileKind(const TTBSSpec& tbs)
{
    return tbs.Type == ttTemporary ? QStringLiteral("TEMPFILE") : QStringLiteral("DATAFILE");
}

// A local tablespace without a uniform size becomes AUTOALLOCATE. With no choice made (-1) the
// result is empty and AddLine drops it, which leaves the decision to the server.
QString ExtentManagement(const TTBSSpec& tbs)
{
    if (tbs.ExtManagement == 0)
        return QStringLiteral("EXTENT MANAGEMENT DICTIONARY");
    if (tbs.ExtManagement == 1)
        return QStringLiteral("EXTENT MANAGEMENT LOCAL") +
               (tbs.Uniform.Value.isEmpty() ? QStringLiteral(" AUTOALLOCATE")
                                            : QStringLiteral(" UNIFORM SIZE ") + tbs.Uniform.SQL());
    return {};
}

QString SegmentManagement(const TTBSSpec& tbs)
{
    if (tbs.SegManagement == 0)
        return QStringLiteral("SEGMENT SPACE MANAGEMENT AUTO");
    if (tbs.SegManagement == 1)
        return QStringLiteral("SEGMENT SPACE MANAGEMENT MANUAL");
    return {};
}

// The parts of a storage clause from the edits that are not empty (PCTINCREASE when given); only the
// changed ones when asked.
QString StorageParts(const TSizeValue& init, const TSizeValue& next, const TTextValue& minExtents,
                     const TTextValue& maxExtents, const TTextValue* pctIncrease, bool changedOnly)
{
    // Every word but INITIAL brings its own leading blank, so the parts can be joined in any
    // combination. If only MINEXTENTS changed to 2, the result is " MINEXTENTS 2", and the caller
    // writes "STORAGE( MINEXTENTS 2)".
    QString parts;
    // An edit that was emptied writes nothing even though it counts as changed, so ALTER leaves
    // the server's value as it was. A change of the unit alone is enough to write a size again.
    const auto size = [&](const TSizeValue& v, const QString& word) {
        if (!v.Value.isEmpty() && (!changedOnly || v.Changed()))
            parts += word + v.SQL();
    };
    const auto count = [&](const TTextValue& v, const QString& word) {
        if (!v.Value.isEmpty() && (!changedOnly || v.Changed()))
            parts += word + v.Value;
    };
    size(init, QStringLiteral("INITIAL "));
    size(next, QStringLiteral(" NEXT "));
    count(minExtents, QStringLiteral(" MINEXTENTS "));
    count(maxExtents, QStringLiteral(" MAXEXTENTS "));
    if (pctIncrease)
        count(*pctIncrease, QStringLiteral(" PCTINCREASE "));
    return parts;
}

QString StorageParts(const TTBSSpec& tbs, bool changedOnly)
{
    return StorageParts(tbs.Init, tbs.Next, tbs.MinExtents, tbs.MaxExtents, &tbs.PctInc, changedOnly);
}

// Lets the clause helpers answer "nothing to say" with an empty string without leaving a blank
// line inside the statement.
void AddLine(QStringList& out, const QString& line)
{
    if (!line.isEmpty())
        out << line;
}

} // namespace

// Writes one statement over several lines: the heading, a line per file, then the clauses the type
// and server version accept. The "/" comes last, after all of them. The script options count in
// text mode only; otherwise the clauses they govern are written regardless.
void TBSCreateSQL(const TTBSSpec& tbs, QStringList& out)
{
    const QString name = QuoteName(tbs.Name);
    out << (tbs.Type == ttTemporary ? QStringLiteral("CREATE TEMPORARY TABLESPACE ")
            : tbs.Type == ttUndo    ? QStringLiteral("CREATE UNDO TABLESPACE ")
                                    : QStringLiteral("CREATE TABLESPACE ")) +
               name;
    for (int i = 0; i < tbs.Files.size(); ++i) {
        const TTBSFile& f = tbs.Files[i];
        // The first line carries the keyword and the following ones nine blanks, the width of
        // "DATAFILE " or "TEMPFILE ", so the file names line up.
        QString line = i == 0 ? FileKind(tbs) + QLatin1Char(' ') : QString(9, QLatin1Char(' '));
        // Sizes are plain MB numbers here, so the M is added by the script. REUSE lets Oracle take
        // over a file that already exists under this name, and its old contents are lost.
        line += QuoteSingle(f.Name) + QStringLiteral(" SIZE ") + f.Size + QStringLiteral("M REUSE ");
        const bool inc = Number(f.Increment) > 0;
        const bool max = Number(f.Maximum) > 0;
        // Any one of increment, maximum or UNLIMITED switches extension on; with none of them the
        // clause is left out. An increment of 10 without a maximum gives "AUTOEXTEND ON NEXT 10M
        // MAXSIZE UNLIMITED", and a maximum of 500 alone gives "AUTOEXTEND ON MAXSIZE 500M".
        if (inc || max || f.Maximum == u"UNLIMITED") {
            line += QStringLiteral("AUTOEXTEND ON ");
            if (inc)
                line += QStringLiteral("NEXT ") + f.Increment + QStringLiteral("M ");
            line += max ? QStringLiteral("MAXSIZE ") + f.Maximum + QStringLiteral("M ") : QStringLiteral("MAXSIZE UNLIMITED");
        }
        // Separates the files within the clause; a comma after the last one would break the
        // statement.
        if (i < tbs.Files.size() - 1)
            line += QLatin1Char(',');
        out << line;
    }
    // A temporary tablespace takes only the uniform extent size from here. Default storage,
    // logging, the online state and segment management are clauses of the permanent branch.
    if (tbs.Type == ttTemporary) {
        if (tbs.DBVer >= 80100 && !tbs.Uniform.Value.isEmpty())
            out << QStringLiteral("UNIFORM SIZE ") + tbs.Uniform.SQL();
    } else if (tbs.Type == ttUndo) {
        if (tbs.DBVer >= 80100)
            AddLine(out, ExtentManagement(tbs));
        if (tbs.DBVer >= 90000)
            AddLine(out, SegmentManagement(tbs));
    } else {
        // Default storage and minimum extent belong to dictionary management; Oracle rejects
        // DEFAULT STORAGE together with local extents. With no management chosen (-1) neither is
        // written.
        if (tbs.ExtManagement == 0 && (!tbs.TextMode || tbs.ScriptStorage)) {
            const QString parts = StorageParts(tbs, false);
            if (!parts.isEmpty())
                out << QStringLiteral("DEFAULT STORAGE(") + parts + QLatin1Char(')');
            if (tbs.DBVer >= 80000 && !tbs.Minimum.Value.isEmpty())
                out << QStringLiteral("MINIMUM EXTENT ") + tbs.Minimum.SQL();
        }
        if (tbs.DBVer >= 80000 && (!tbs.TextMode || tbs.ScriptCacheLog))
            out << (tbs.Logging ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING"));
        out << (tbs.Online ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE"));
        if (tbs.DBVer >= 90000 && !tbs.BlockSize.Value.isEmpty())
            out << QStringLiteral("BLOCKSIZE ") + tbs.BlockSize.SQL();
        // Servers before 8.1 do not know the extent management clause, so it is held back even if
        // the spec carries a choice.
        if (tbs.DBVer >= 80100) {
            AddLine(out, ExtentManagement(tbs));
            AddLine(out, SegmentManagement(tbs));
        }
    }
    out << QStringLiteral("/");
}

// Compares the spec with its saved values and writes a separate statement per kind of change; an
// unchanged spec adds nothing. New files are added first and existing ones resized last. Oracle
// commits each of these statements by itself, so those before a failing one stay in effect. Extent
// management, segment management, uniform size and block size are not compared, so a change to
// them produces no statement.
void TBSAlterSQL(const TTBSSpec& tbs, QStringList& out)
{
    const QString alter = QStringLiteral("ALTER TABLESPACE ") + QuoteName(tbs.Name);
    const QString kind = FileKind(tbs);
    // Every ALTER goes through this helper, which puts the closing "/" after it so that no
    // statement runs into the next.
    const auto add = [&out](const QString& statement) { out << statement << QStringLiteral("/"); };
    // Unless FilesChanged is set, the file rows are not looked at, neither here nor in the loop at
    // the end.
    if (tbs.FilesChanged) {
        for (const TTBSFile& f : tbs.Files) {
            // Files already in the tablespace are altered through ALTER DATABASE further down;
            // adding them again would fail.
            if (f.Existing)
                continue;
            QString s = alter + QStringLiteral(" ADD ") + kind + QLatin1Char(' ') + QuoteSingle(f.Name) +
                        QStringLiteral(" SIZE ") + f.Size.trimmed() + QStringLiteral("M ");
            const double inc = Number(f.Increment);
            const double max = Number(f.Maximum);
            // UNLIMITED reads as 0 in Number, so it needs its own test, or a file with only that
            // maximum would be added without extension.
            if (inc != 0 || max != 0 || IsUnlimited(f.Maximum)) {
                s += QStringLiteral("AUTOEXTEND ON ");
                if (inc != 0)
                    s += QStringLiteral("NEXT ") + f.Increment.trimmed() + QStringLiteral("M");
                s += max != 0 ? QStringLiteral(" MAXSIZE ") + f.Maximum.trimmed() + QStringLiteral("M")
                              : QStringLiteral(" MAXSIZE UNLIMITED");
            }
            add(s);
        }
    }
    if (tbs.DBVer >= 80000 && tbs.Logging != tbs.SavedLogging)
        add(alter + (tbs.Logging ? QStringLiteral(" LOGGING") : QStringLiteral(" NOLOGGING")));
    // Collects only changed storage values; if there are none the statement is skipped, since
    // empty parentheses are not valid.
    const QString parts = StorageParts(tbs, true);
    if (!parts.isEmpty())
        add(alter + QStringLiteral(" DEFAULT STORAGE(") + parts + QLatin1Char(')'));
    if (tbs.DBVer >= 80000 && tbs.Minimum.Changed() && !tbs.Minimum.Value.isEmpty())
        add(alter + QStringLiteral(" MINIMUM EXTENT ") + tbs.Minimum.SQL());
    if (tbs.Online != tbs.SavedOnline)
        add(alter + (tbs.Online ? QStringLiteral(" ONLINE") : QStringLiteral(" OFFLINE")));
    if (tbs.ReadOnly != tbs.SavedReadOnly)
        add(alter + (tbs.ReadOnly ? QStringLiteral(" READ ONLY") : QStringLiteral(" READ WRITE")));
    if (!tbs.FilesChanged)
        return;
    for (const TTBSFile& f : tbs.Files) {
        if (!f.Existing)
            continue;
        // Changes to a single file are made through the database, not the tablespace, so this
        // statement names the file and not the tablespace.
        const QString file = QStringLiteral("ALTER DATABASE ") + kind + QLatin1Char(' ') + QuoteSingle(f.Name);
        // The comparison is between texts, so "100" against "100.0" counts as a change and writes
        // a RESIZE to the same size.
        if (f.Size != f.SavedSize)
            add(file + QStringLiteral(" RESIZE ") + f.Size.trimmed() + QStringLiteral("M"));
        const bool incChanged = f.Increment != f.SavedIncrement;
        const bool maxChanged = f.Maximum != f.SavedMaximum;
        if (!incChanged && !maxChanged)
            continue;
        const double inc = Number(f.Increment);
        const double max = Number(f.Maximum);
        QString s = file + QLatin1Char(' ');
        // Extension is turned off only when both numbers are gone and the maximum is not
        // UNLIMITED. A file that went from increment 10 and maximum 500 to "0" and "0" ends here.
        if (inc == 0 && max == 0 && !IsUnlimited(f.Maximum)) {
            s += QStringLiteral("AUTOEXTEND OFF");
        } else {
            s += QStringLiteral("AUTOEXTEND ON ");
            if (incChanged)
                s += QStringLiteral("NEXT ") + f.Increment.trimmed() + QStringLiteral("M");
            // Only the changed half is written. Raising the maximum from 500 to 800 with the
            // increment untouched gives a MAXSIZE 800M without a NEXT.
            if (maxChanged)
                s += max != 0 ? QStringLiteral(" MAXSIZE ") + f.Maximum.trimmed() + QStringLiteral("M")
                              : QStringLiteral(" MAXSIZE UNLIMITED");
        }
        add(s);
    }
}

// CASCADE CONSTRAINTS is valid only after INCLUDING CONTENTS, so asking for it alone has no
// effect. Without INCLUDING CONTENTS Oracle refuses to drop a tablespace that still holds
// segments.
QString TBSDropStatement(const QString& name, bool includingContents, bool cascadeConstraints)
{
    QString s = QStringLiteral("DROP TABLESPACE ") + QuoteName(name);
    if (includingContents) {
        s += QStringLiteral(" INCLUDING CONTENTS");
        if (cascadeConstraints)
            s += QStringLiteral(" CASCADE CONSTRAINTS");
    }
    return s;
}

namespace {

// Shares the storage helper but passes no PCTINCREASE, which Oracle does not accept for rollback
// segments, and adds OPTIMAL, which only they have.
QString RBSStorageParts(const TRBSSpec& rbs, bool changedOnly)
{
    QString parts = StorageParts(rbs.Init, rbs.Next, rbs.MinExtents, rbs.MaxExtents, nullptr, changedOnly);
    if (changedOnly) {
        // Unlike the other sizes, an emptied OPTIMAL is written, as NULL, because that is how
        // Oracle removes the setting.
        if (rbs.Optimal.Changed())
            parts += rbs.Optimal.Value.isEmpty() ? QStringLiteral(" OPTIMAL NULL")
                                                 : QStringLiteral(" OPTIMAL ") + rbs.Optimal.SQL();
    } else if (Number(rbs.Optimal.Value) > 0) {
        // On creation an empty or zero OPTIMAL means none and is left out. This fits the 0 that
        // kRBSQuerySQL delivers for a segment without one.
        parts += QStringLiteral(" OPTIMAL ") + rbs.Optimal.SQL();
    }
    return parts;
}

} // namespace

// Writes the CREATE statement with its optional tablespace and storage lines. As in TBSCreateSQL,
// the script options can hold these back in text mode only.
void RBSCreateSQL(const TRBSSpec& rbs, QStringList& out)
{
    const QString name = QuoteName(rbs.Name);
    out << (rbs.Public ? QStringLiteral("CREATE PUBLIC ROLLBACK SEGMENT ") : QStringLiteral("CREATE ROLLBACK SEGMENT ")) +
               name;
    if (!rbs.Tablespace.isEmpty() && (!rbs.TextMode || rbs.ScriptTBS))
        out << QStringLiteral("TABLESPACE ") + QuoteName(rbs.Tablespace);
    if (!rbs.TextMode || rbs.ScriptStorage) {
        const QString parts = RBSStorageParts(rbs, false);
        if (!parts.isEmpty())
            out << QStringLiteral("STORAGE(") + parts + QLatin1Char(')');
    }
    out << QStringLiteral("/");
    // Oracle creates a rollback segment offline, so bringing it online takes a second statement,
    // which must follow the "/" of the first.
    if (rbs.Online)
        out << QStringLiteral("ALTER ROLLBACK SEGMENT ") + name + QStringLiteral(" ONLINE") << QStringLiteral("/");
}

// Storage and the online state are altered in two independent statements, each written only when
// something changed. Neither the tablespace nor the PUBLIC setting is compared.
void RBSAlterSQL(const TRBSSpec& rbs, QStringList& out)
{
    const QString name = QuoteName(rbs.Name);
    const QString parts = RBSStorageParts(rbs, true);
    if (!parts.isEmpty())
        out << QStringLiteral("ALTER ROLLBACK SEGMENT ") + name << QStringLiteral("STORAGE(") + parts + QLatin1Char(')')
            << QStringLiteral("/");
    if (rbs.Online != rbs.SavedOnline)
        out << QStringLiteral("ALTER ROLLBACK SEGMENT ") + name +
                   (rbs.Online ? QStringLiteral(" ONLINE") : QStringLiteral(" OFFLINE"))
            << QStringLiteral("/");
}

// Oracle drops only a rollback segment that is offline, hence the order of the two statements.
void RBSDropSQL(const QString& name, QStringList& out)
{
    out << QStringLiteral("ALTER ROLLBACK SEGMENT ") + QuoteName(name) + QStringLiteral(" OFFLINE") << QStringLiteral("/")
        << QStringLiteral("DROP ROLLBACK SEGMENT ") + QuoteName(name) << QStringLiteral("/");
}

// Turns the type code into a single statement and applies just the options that kind of segment
// knows. A caller must check for the empty result before running it.
QString SegmentDropStatement(int objType, const QString& owner, const QString& name, const TSegmentDrop& options)
{
    const QString object = QuoteName(owner) + QLatin1Char('.') + QuoteName(name);
    switch (objType) {
    case 45:
        // PURGE is offered for tables only; it bypasses the recycle bin, so the table cannot be
        // flashed back afterwards.
        return QStringLiteral("DROP TABLE ") + object +
               (options.CascadeConstraints ? QStringLiteral(" CASCADE CONSTRAINTS") : QString()) +
               (options.Purge ? QStringLiteral(" PURGE") : QString());
    case 46:
        return QStringLiteral("DROP INDEX ") + object;
    case 59:
        // For a cluster, CASCADE CONSTRAINTS is part of INCLUDING TABLES and is ignored without
        // it.
        return QStringLiteral("DROP CLUSTER ") + object +
               (options.IncludingTables
                    ? QStringLiteral(" INCLUDING TABLES") +
                          (options.CascadeConstraints ? QStringLiteral(" CASCADE CONSTRAINTS") : QString())
                    : QString());
    case 61:
        return QStringLiteral("DROP MATERIALIZED VIEW ") + object;
    case 70:
        // Rollback segments are named without an owner. The statement stands alone here, without
        // the OFFLINE step of RBSDropSQL, so the segment must already be offline.
        return QStringLiteral("DROP ROLLBACK SEGMENT ") + QuoteName(name);
    default:
        return {};
    }
}
