/*
 * Compares the database objects of two sides without any window. PrepareObjectQuery builds the
 * text that lists one side's objects, and CompareObjects pairs two such lists and passes result
 * rows to the callbacks in TCompRun. TCompScriptOptions changes the global ScriptOption while it
 * lives, so it has to exist around the run whose scripts it should affect. WriteCompWorkbook turns
 * finished rows of text into a workbook.
 */
#include "tools/zqcomp.h"

#include "core/zqoption.h"
#include "core/zqsub.h"
#include "frames/zqlistout.h"
#include "platform/workbook.h"

#include <QHash>
#include <memory>
#include <vector>

namespace {

// The dictionary source of a kind's list; every other kind is read from ALL_OBJECTS.
enum { kMView = 61, kMViewLog = 62, kRefresh = 63, kDBLink = 64 };

// The comparison key: kind, owner (empty in a cross-schema comparison) and name, in upper case
// for the look-up that ignores letter case.
struct TKey {
    QString Type;
    QString Owner;
    QString Name;
    bool operator==(const TKey&) const = default;
    friend size_t qHash(const TKey& key, size_t seed = 0) { return qHashMulti(seed, key.Type, key.Owner, key.Name); }
};

// Objects whose spelling differs only in case share a key, so a key can stand for several objects;
// SameExactly then tells them apart.
TKey KeyOf(const TCompObject& o, bool crossSchema)
{
    return {o.Type.toUpper(), crossSchema ? QString() : o.Owner.toUpper(), o.Name.toUpper()};
}

bool SameExactly(const TCompObject& a, const TCompObject& b, bool crossSchema)
{
    return a.Type == b.Type && a.Name == b.Name && (crossSchema || a.Owner == b.Owner);
}

} // namespace

// The table is built on the first call and the reference stays valid afterwards. The codes 61 to
// 64 have to agree with the enum above, which picks their dictionary source.
const QList<TCompKind>& CompKinds()
{
    static const QList<TCompKind> kinds{
        {"btnTable", "表", 45},           {"btnIndex", "索引", 46},        {"btnView", "视图", 47},
        {"btnJavaS", "JAVA代码", 48},     {"btnJavaC", "JAVA类", 49},      {"btnJavaR", "JAVAResource", 50},
        {"btnProc", "存储过程", 51},      {"btnFunc", "函数", 52},         {"btnPackage", "存储包", 53},
        {"btnPackBody", "存储包Body", 54}, {"btnType", "类型", 55},         {"btnTypeBody", "类型Body", 56},
        {"btnTrigger", "触发器", 57},     {"btnSeq", "序列", 58},          {"btnCluster", "聚簇", 59},
        {"btnSynonym", "同义词", 60},     {"btnMView", "快照", 61},        {"btnMViewLog", "快照日志", 62},
        {"btnRefresh", "刷新组", 63},     {"btnDBLink", "数据库链接", 64}, {"btnLibrary", "库", 65},
    };
    return kinds;
}

QStringList PrepareObjectQuery(const QList<int>& codes, bool dba, const QString& schema)
{
    const bool allOwners = schema == kAllOwners;
    const QString literal = QuoteSingle(schema);
    QStringList lines;
    for (const TCompKind& kind : CompKinds()) {
        if (!codes.isEmpty() && !codes.contains(kind.Code))
            continue;
        // The separator goes before every branch except the first one emitted, so skipped kinds
        // leave no stray UNION ALL.
        if (!lines.isEmpty())
            lines << QStringLiteral("UNION ALL");
        // Each case sets how its owner condition starts: the four special sources have no
        // condition yet and need WHERE, while the ALL_OBJECTS branch already filters by type and
        // needs AND.
        QString owner;
        switch (kind.Code) {
        case kMView:
            lines << QStringLiteral("SELECT 'MATERIALIZED VIEW', MVIEW_NAME, OWNER FROM ALL_MVIEWS ");
            owner = QStringLiteral("WHERE OWNER = ");
            break;
        case kMViewLog:
            lines << (dba ? QStringLiteral("SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER FROM DBA_MVIEW_LOGS ")
                          : QStringLiteral("SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER FROM USER_MVIEW_LOGS "));
            owner = QStringLiteral("WHERE LOG_OWNER = ");
            break;
        case kRefresh:
            lines << QStringLiteral("SELECT 'REFRESH GROUP', RNAME, ROWNER FROM ALL_REFRESH ");
            owner = QStringLiteral("WHERE ROWNER = ");
            break;
        case kDBLink:
            lines << (dba ? QStringLiteral("SELECT 'DATABASE LINK', DB_LINK, OWNER FROM DBA_DB_LINKS ")
                          : QStringLiteral("SELECT 'DATABASE LINK', DB_LINK, OWNER FROM ALL_DB_LINKS "));
            owner = QStringLiteral("WHERE OWNER = ");
            break;
        default:
            lines << QStringLiteral("SELECT OBJECT_TYPE, OBJECT_NAME, OWNER FROM ALL_OBJECTS WHERE OBJECT_TYPE = ")
                         + QuoteSingle(ObjTypeName(kind.Code));
            owner = QStringLiteral(" AND OWNER = ");
        }
        if (!allOwners)
            lines << owner + literal;
    }
    // The positions sort the whole union by type, name and owner, whatever the columns of its
    // branches are called.
    lines << QStringLiteral("ORDER BY 1, 2, 3");
    return lines;
}

QString CompResultText(TCompResult result)
{
    switch (result) {
    case TCompResult::Equal:
        return QStringLiteral("内容一致");
    case TCompResult::Different:
        return QStringLiteral("内容不一致");
    case TCompResult::Only1:
        return QStringLiteral("只存在于比较对象1中");
    case TCompResult::Only2:
        return QStringLiteral("只存在于比较对象2中");
    case TCompResult::Uncomparable:
        break;
    }
    return QStringLiteral("无法比较");
}

bool TCompRun::CrossSchema() const
{
    // With "A" and "B" this is true and owners drop out of the key; with "A" and kAllOwners it is
    // false, so objects pair only under the same owner.
    return Schema1 != Schema2 && Schema1 != kAllOwners && Schema2 != kAllOwners;
}

bool CompareObjects(const QList<TCompObject>& list1, const QList<TCompObject>& list2, const TCompRun& run)
{
    const bool cross = run.CrossSchema();
    // Side 2's objects by key, each key's objects in query order.
    QHash<TKey, std::vector<qsizetype>> index2;
    index2.reserve(list2.size());
    for (qsizetype i = 0; i < list2.size(); ++i)
        index2[KeyOf(list2[i], cross)].push_back(i);
    // Each side-1 object's partner: the same name first, then, for those left, one that differs
    // in letter case only.
    std::vector<qsizetype> partner(size_t(list1.size()), -1);
    // Marks side-2 objects already taken, so that none is paired twice; those still 0 at the end
    // exist on side 2 alone.
    std::vector<char> paired2(size_t(list2.size()), 0);
    // The exact pass must finish for the whole list before the loose one starts. With "EMP" and
    // "Emp" on side 1 and only "EMP" on side 2, "EMP" gets its partner and "Emp" stays alone; a
    // single loose pass could give the partner to "Emp".
    for (const bool exact : {true, false}) {
        for (qsizetype i = list1.size() - 1; i >= 0; --i) {
            if (partner[size_t(i)] >= 0)
                continue;
            const auto found = index2.constFind(KeyOf(list1[i], cross));
            if (found == index2.constEnd())
                continue;
            for (const qsizetype j : *found)
                if (!paired2[size_t(j)] && (!exact || SameExactly(list1[i], list2[j], cross))) {
                    partner[size_t(i)] = j;
                    paired2[size_t(j)] = 1;
                    break;
                }
        }
    }
    // When neither equal nor different rows are wanted, the costly scripts are skipped, but the
    // pairing above is still needed to know which objects stand alone.
    const bool scripted = run.Equal || run.NotEqual;

    // In a cross-schema run this is the side's chosen schema, otherwise the object's own owner. It
    // serves both the rows and the script requests.
    const auto ownerShown = [&](int side, const TCompObject& o) {
        return cross ? (side == 1 ? run.Schema1 : run.Schema2) : o.Owner;
    };

    for (qsizetype i = list1.size() - 1; i >= 0; --i) {
        if (run.Interrupted && run.Interrupted())
            return false;
        if (partner[size_t(i)] < 0 || !scripted)
            continue;
        const TCompObject& o1 = list1[i];

        TCompRow row{o1.Name, ownerShown(1, o1), o1.Type, TCompResult::Equal, QString()};
        // Side 2 is asked for side 1's object under side 2's owner: with schemas A and B, table T
        // is scripted as B.T here and as A.T on side 1.
        const TCompScript s2 = run.Script(2, TCompObject{o1.Type, o1.Name, ownerShown(2, o1)});
        const TCompScript s1 = run.Script(1, TCompObject{o1.Type, o1.Name, row.Owner});
        const bool none1 = IsBlankText(s1.Text), none2 = IsBlankText(s2.Text);
        // Tested before the texts are compared, because two blank scripts would otherwise count as
        // equal. The reason names each side that gave nothing, one per line.
        if (none1 || none2) {
            row.Result = TCompResult::Uncomparable;
            QStringList reasons;
            if (none1)
                reasons << QStringLiteral("比较对象1：") + s1.Error;
            if (none2)
                reasons << QStringLiteral("比较对象2：") + s2.Error;
            row.Reason = reasons.join(u'\n');
        } else {
            // Character by character: a blank at a line end or another line break is a difference.
            row.Result = s1.Text == s2.Text ? TCompResult::Equal : TCompResult::Different;
        }
        // An uncomparable pair is reported whichever of the two check boxes is set, since it can't
        // be assigned to either.
        if (row.Result == TCompResult::Uncomparable || (row.Result == TCompResult::Equal ? run.Equal : run.NotEqual))
            run.AddRow(row);
    }

    // Walks one list backwards and reports what has no partner; the predicate hides that side 1
    // keeps partner indexes and side 2 keeps flags. False means interrupted, and rows already
    // added stay with the receiver.
    const auto onlyRows = [&](int side, const QList<TCompObject>& list, const auto& paired) {
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            if (paired(i))
                continue;
            if (run.Interrupted && run.Interrupted())
                return false;
            const TCompObject& o = list[i];
            run.AddRow(TCompRow{o.Name, ownerShown(side, o), o.Type,
                                side == 1 ? TCompResult::Only1 : TCompResult::Only2, QString()});
        }
        return true;
    };
    if (run.Only1 && !onlyRows(1, list1, [&](qsizetype i) { return partner[size_t(i)] >= 0; }))
        return false;
    if (run.Only2 && !onlyRows(2, list2, [&](qsizetype i) { return paired2[size_t(i)] != 0; }))
        return false;
    return true;
}

// The initializers save the current options before the body changes them. As the options are
// global, nested instances must end in reverse order of creation to restore the right values.
TCompScriptOptions::TCompScriptOptions(bool crossSchema)
    : FOwner(ScriptOption.Owner), FIndex(ScriptOption.Index), FInsert(ScriptOption.Insert)
{
    // Leaves out schema names, which would make otherwise identical objects of two schemas differ.
    // Other runs keep the user's owner setting.
    if (crossSchema)
        ScriptOption.Owner = 3;
    ScriptOption.Index = false;
    ScriptOption.Insert = false;
}

// Runs during stack unwinding too, so an exception from a script callback caught further up
// doesn't leave the changed options behind.
TCompScriptOptions::~TCompScriptOptions()
{
    ScriptOption.Owner = FOwner;
    ScriptOption.Index = FIndex;
    ScriptOption.Insert = FInsert;
}

void WriteCompWorkbook(const QString& target, const QStringList& captions, const QList<QStringList>& rows)
{
    std::unique_ptr<zq::TWorkbookWriter> book = zq::CreateWorkbookWriter();
    book->Begin(target, QString(), QString(), true);
    for (int c = 0; c < captions.size(); ++c)
        book->WriteText(0, c, captions[c]);
    // Result rows are shifted down by one because row 0 holds the captions: rows[0] lands in sheet
    // row 1. Rows may differ in length.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            book->WriteText(r + 1, c, ExcelCell(rows[r][c]));
    // Comes last, so an exception while the cells are written leaves before anything is saved.
    book->Save();
}
