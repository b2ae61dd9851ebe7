#pragma once
// What the storage overview and the user list show and send, without a window: their dictionary
// reads by server version, the storage columns and the values of a row, the statements of their
// actions and the files their scripts go to.

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>
#include <Qt>
#include <functional>

#include "objects/zqscriptout.h"

class TzqSession;

// ---- the storage overview ----

enum TStorageTab { stTBS, stRBS, stFile, stDir };

// One column of a storage tab. Its index in the tab's table is its identity (the list column's
// and the column menu item's Tag); Size and Visible follow the user.
struct TStorageColumn {
    QString Name;
    int Size = 100;
    Qt::Alignment Align = Qt::AlignLeft;
    bool Visible = true;
};
// The default tables of the four tabs.
const QVector<TStorageColumn>& StorageColumns(TStorageTab page);
// "TBS", "RBS", "FILE", "DIR": the prefixes of the tabs' settings.
QString StorageColumnPrefix(TStorageTab page);
// The column drawn as a usage bar; -1 on the directory tab.
int StorageUsageTag(TStorageTab page);
// The list of a tab. The data file list ends with a column "DATAFILE" or "TEMPFILE" saying what
// the file is, for the statements that name it.
QString StorageListSQL(TStorageTab page, int dbVer);

// "MB", "KB" or "B": the divisor and the decimals of the sizes shown.
struct TStorageUnit {
    double Divisor = 1024;
    int Decimals = 1;
};
TStorageUnit StorageUnit(const QString& text);
// A size in the unit with the locale's thousands separators.
QString StorageSizeText(double bytes, const TStorageUnit& unit, const QLocale& locale);

// The numbers of a row from its statement's columns (number gives a column's; none or not a
// number: 0).
struct TStorageValues {
    double Size = 0;
    double Max = 0; // the larger of size and max
    double Used = 0;
    double Free = 0;
    double Usage = 0; // 0 for size 0
    bool NoUsage = false; // a tablespace whose free space exceeds its size: "N/A"
};
TStorageValues StorageRowValues(TStorageTab page, const std::function<double(int field)>& number);
// What a column shows: the statement column a dictionary column is read from, or one of the values.
enum TStorageContent { scText, scSize, scMax, scUsed, scUsage, scFree };
TStorageContent StorageContent(TStorageTab page, int tag, int* field);

// The statements of the actions on a row; name is the object's (a file's path on the file tab),
// fileKind the file list's last column.
QString StorageOnlineSQL(TStorageTab page, const QString& name, const QString& fileKind, bool online);
QString RBSShrinkSQL(const QString& name);
// A file leaves its tablespace (the server refuses a file that holds data).
QString DataFileDropSQL(const QString& tablespace, const QString& file, const QString& fileKind);

// ---- the user list ----

enum TUserListPage { upUser, upProfile, upRole };

struct TUserListColumn {
    const char* Name;
    int Size;
    Qt::Alignment Align;
};
const QVector<TUserListColumn>& UserListColumns(TUserListPage page);
QString UserListSQL(TUserListPage page, int dbVer);
// The logged-on user's name among names: userName without quotes as it stands, else its upper
// case, else the first name equal to it ignoring case; empty when none is there.
QString LoggedOnName(const QStringList& names, const QString& userName);

// DROP USER / PROFILE (with CASCADE) or DROP ROLE.
QString UserListDropSQL(TUserListPage page, const QString& name, bool cascade);
enum TUserAccountChange { uaExpire, uaLock, uaUnlock };
QString UserAccountSQL(const QString& name, TUserAccountChange change);

// ---- scripts of the listed objects ----

// The file of an object's script: the one file, or the folder, the kind's folder (with Dir) and
// the name ".SQL". Every part goes through SafeFileName, so that no name leads out of the folder.
QString ListScriptPath(const TScriptTarget& t, const QString& kind, const QString& name);
// The file of the privileges on a user's objects; empty when they go with its script.
QString ListGrantPath(const TScriptTarget& t, const QString& kind, const QString& name);

// Writes the scripts of one run of a list window: each object's CREATE script into its file, and
// with grants the object privileges on the objects of the schema named by the row where the
// options put them. Files of their own are replaced, the one file and "_GRANT.SQL" appended to,
// each text written whole.
class TListScriptRun {
public:
    TListScriptRun(TzqSession* session, const TScriptTarget& target);
    void Write(int code, const QString& kind, const QString& name, bool grants);

private:
    TzqSession* FSession;
    TScriptTarget FTarget;
    TScriptFileWriter FOwnFiles{true, ScriptFileMark()};
    TScriptFileWriter FAppended{false, ScriptFileMark()};
};
