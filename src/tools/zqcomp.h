#pragma once
// The object comparison without a window: the kinds it compares, the object-list query of one
// side, the pairing of the two sides' lists into result rows, the script options a run sets, and
// the workbook of the result. The window fills these and lists, runs or writes what they return;
// the scripts of the objects reach the pairing through a callback.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The owner box's entry for every owner of a connection.
inline const QString kAllOwners = QStringLiteral("(全部)");

// One kind of object the comparison lists: its button, hint and type code (the OBJECT_TYPE text
// is ObjTypeName of the code).
struct TCompKind {
    const char* Button;
    const char* Hint;
    int Code;
};
// The 21 kinds in the order of the kind bar.
const QList<TCompKind>& CompKinds();

// The lines of the query of one side's object list: the kinds of codes (in the kind bar's order;
// none given: every kind), read from the DBA_ views where the dictionary sources have them and dba
// is set, restricted to schema unless it is kAllOwners. Each row gives the OBJECT_TYPE text, the
// name and the owner.
QStringList PrepareObjectQuery(const QList<int>& codes, bool dba, const QString& schema);

// One row of an object list.
struct TCompObject {
    QString Type;
    QString Name;
    QString Owner;
};

enum class TCompResult { Equal, Different, Only1, Only2, Uncomparable };
// "内容一致", "内容不一致", "只存在于比较对象1中", "只存在于比较对象2中", "无法比较".
QString CompResultText(TCompResult result);

// One row of the result list.
struct TCompRow {
    QString Name;
    QString Owner; // as the list shows it
    QString Type;
    TCompResult Result = TCompResult::Equal;
    QString Reason; // why a pair could not be compared
};

// What one side's script of an object gave: the text, or why there is none.
struct TCompScript {
    QString Text;
    QString Error;
};

struct TCompRun {
    // The result check boxes.
    bool Equal = true;
    bool NotEqual = true;
    bool Only1 = true;
    bool Only2 = true;
    // The owner boxes' texts.
    QString Schema1;
    QString Schema2;
    // The object's script on side 1 or 2 (owner as it is scripted). An exception ends the run;
    // the rows given so far stay given.
    std::function<TCompScript(int side, const TCompObject& object)> Script;
    // Asked before each object: true stops the run.
    std::function<bool()> Interrupted;
    std::function<void(const TCompRow& row)> AddRow;

    // Two different named owners: objects pair by kind and name alone.
    bool CrossSchema() const;
};

// Pairs the two lists (each in query order) and gives the rows in three blocks: the pairs, then
// the objects of side 1 alone, then those of side 2 alone, each block in descending query order.
// A name pairs with the same name of the other side, else with one differing only in letter case;
// both scripts are then made for side 1's name. A pair whose scripts are empty or failed on
// either side is Uncomparable. Pairs are scripted only when equal or different rows are asked for.
// False when Interrupted stopped it.
bool CompareObjects(const QList<TCompObject>& list1, const QList<TCompObject>& list2, const TCompRun& run);

// The script options of a comparison for as long as it lives: no schema names in a cross-schema
// comparison, no indexes with their tables and no table rows; the options as they were afterwards.
class TCompScriptOptions {
public:
    explicit TCompScriptOptions(bool crossSchema);
    ~TCompScriptOptions();
    TCompScriptOptions(const TCompScriptOptions&) = delete;
    TCompScriptOptions& operator=(const TCompScriptOptions&) = delete;

private:
    int FOwner;
    bool FIndex;
    bool FInsert;
};

// Writes the result as a workbook at target: the captions in the first row, then one row per
// result row, every cell text with CR LF as one blank. The file is replaced only by a complete
// workbook; errors raise.
void WriteCompWorkbook(const QString& target, const QStringList& captions, const QList<QStringList>& rows);
