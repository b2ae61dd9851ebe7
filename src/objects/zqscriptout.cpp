/*
 * Turns names from the database into file paths, writes scripts to disk and builds the statements
 * for the script-name table. TScriptTarget::Of fixes the settings of a run, ScriptFileName or
 * CheckedScriptName gives the file name, and ObjectScriptPath and GrantScriptPath place it under
 * the output path. TScriptFileWriter remembers which paths it has written and chooses between
 * replacing and appending by that, so one writer has to serve a whole run. The source backups
 * share the same name checks, while OutputGrant reads the global ScriptOption instead of a target.
 */
#include "objects/zqscriptout.h"

#include "app/zqdbwait.h"
#include "app/zqdispatch.h"
#include "core/zqdatetime.h"
#include "core/zqmask.h"
#include "core/zqoption.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "core/zqtextfile.h"
#include "objects/zqobjsql.h"
#include "platform/zqdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>

#include <atomic>
#include <filesystem>
#include <system_error>

namespace {

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A part of a name-table text: an identifier, or a quoted one without quotes inside. The name as
// the dictionary keeps it; false when the part is neither.
bool IdentifierPart(const QString& part, QString& name)
{
    // Three characters are the least a quoted part can have, one of them between the quotes. The
    // case inside is kept, while the plain form below ends in upper case: emp becomes EMP.
    if (part.size() >= 3 && part.startsWith(u'"') && part.endsWith(u'"')) {
        name = part.mid(1, part.size() - 2);
        return !name.contains(u'"') && !IsBlankText(name);
    }
    if (part.isEmpty() || !part[0].isLetter())
        return false;
    for (const QChar c : part)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'))
            return false;
    name = part.toUpper();
    return true;
}

} // namespace

// ---- file and folder names ----

QString ScriptFileName(const QString& objectName, int typeCode, bool dir)
{
    const bool body = (typeCode == 54 || typeCode == 56) && !dir;
    return SafeFileName(objectName) + (body ? QStringLiteral("B.SQL") : QStringLiteral(".SQL"));
}

QString CheckedScriptName(const QString& scriptName, const QString& owner, const QString& objectName)
{
    auto refuse = [&] {
        throw EzqError(QStringLiteral("对象“%1.%2”的脚本名“%3”无效：它必须是输出目录下的文件名。")
                           .arg(owner, objectName, scriptName));
    };
    QString path = scriptName.trimmed();
    // The slashes are unified before the checks and the split, so that "..\x" is refused just like
    // "../x".
    path.replace(u'\\', u'/');
    if (path.isEmpty() || path.startsWith(u'/') || path.endsWith(u'/') || QDir::isAbsolutePath(path))
        refuse();
    QStringList parts;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            refuse();
        if (part == QLatin1String("."))
            continue;
        parts << SafeFileName(part);
    }
    // A value such as "./." passes the checks above but leaves no part.
    if (parts.isEmpty())
        refuse();
    return parts.join(u'/');
}

TScriptTarget TScriptTarget::Of(const TScriptOption& option, const QString& path, bool kindsFirst)
{
    TScriptTarget t;
    t.Path = path;
    t.OneScript = option.OneScript;
    t.Dir = option.Dir;
    t.KindsFirst = kindsFirst;
    t.Grant = option.Grant;
    t.GrantMode = option.GrantMode;
    return t;
}

QString ObjectScriptPath(const TScriptTarget& t, const QString& owner, const QString& kind, const QString& file)
{
    if (t.OneScript)
        return t.Path;
    if (!t.Dir)
        return t.Path + file;
    const QString o = SafeFileName(owner);
    const QString k = SafeFileName(kind);
    // With path out/, owner A, kind K and file F this gives out/K/A/F for kinds first, else
    // out/A/K/F.
    return t.KindsFirst ? t.Path + k + u'/' + o + u'/' + file : t.Path + o + u'/' + k + u'/' + file;
}

QString GrantScriptPath(const TScriptTarget& t, const QString& owner, const QString& kind, const QString& file)
{
    if (!t.Grant || t.OneScript)
        return QString();
    const QString o = SafeFileName(owner);
    switch (t.GrantMode) {
    case 1:
        return t.KindsFirst ? t.Path + QStringLiteral("GRANT/") + o + u'/' + file
                            : t.Path + o + QStringLiteral("/GRANT/") + file;
    case 2:
        // One file gathers the grants of many objects: a single one for the output folder when Dir
        // is off, else one per top folder, which is a kind or an owner.
        if (!t.Dir)
            return t.Path + QStringLiteral("_GRANT.SQL");
        return t.Path + (t.KindsFirst ? SafeFileName(kind) : o) + QStringLiteral("/_GRANT.SQL");
    default:
        return QString();
    }
}

// ---- writing ----

void ReplaceFile(const QString& path, const QByteArray& bytes)
{
    // A temporary file of its own name beside the target, renamed over it: a file system that
    // makes unnamed temporary files slowly costs a run of many scripts most of its time.
    static std::atomic<unsigned> serial{0};
    // The process id and the counter keep the name apart from those of other threads and
    // processes; staying in the target's folder keeps the rename within one file system.
    const QString temp = path + QStringLiteral(".%1-%2.tmp").arg(QCoreApplication::applicationPid()).arg(serial++);
    QFile file(temp);
    auto fail = [&](const QString& reason) {
        file.close();
        QFile::remove(temp);
        throw EzqError(QStringLiteral("无法写入文件“%1”：%2").arg(Native(path), reason));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size() || !file.flush())
        fail(file.errorString());
    // The rename puts the new file in place of the old one, so the old permissions have to be
    // carried over first.
    if (const QFileInfo old(path); old.exists())
        file.setPermissions(old.permissions());
    // Closed before the rename, because Windows does not normally let an open file be renamed.
    file.close();
    std::error_code error;
    // std::filesystem::rename replaces an existing target, which QFile::rename refuses to do.
    std::filesystem::rename(QFile::encodeName(temp).toStdString(), QFile::encodeName(path).toStdString(), error);
    if (error)
        fail(QString::fromLocal8Bit(error.message()));
}

void TScriptFileWriter::MakeFolder(const QString& path)
{
    const QString folder = QFileInfo(path).path();
    if (FFolders.contains(folder))
        return;
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        throw EzqError(QStringLiteral("无法创建文件夹“%1”。").arg(Native(folder)));
    FFolders.insert(folder);
}

void TScriptFileWriter::Reset(const QString& path)
{
    MakeFolder(path);
    // The file then holds the mark alone and counts as written, so each later Write to it appends.
    ReplaceFile(path, FMark);
    FWritten.insert(path);
}

void TScriptFileWriter::Write(const QString& path, const QByteArray& bytes)
{
    MakeFolder(path);
    // Paths are compared as text, so a file has to be spelled the same way throughout a run; a
    // second spelling would count as not yet written.
    const bool append = FWritten.contains(path) || (!FSameName && QFileInfo::exists(path));
    if (!append) {
        ReplaceFile(path, FMark + bytes);
    } else if (!bytes.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size() || !file.flush())
            throw EzqError(QStringLiteral("无法写入文件“%1”：%2").arg(Native(path), file.errorString()));
    }
    // Reached only when the write succeeded, so a path whose first write failed is not recorded.
    FWritten.insert(path);
}

QByteArray ScriptFileBytes(const QString& text)
{
    return GetTextEncoding().encode(MaskPasswords(text));
}

QByteArray ScriptFileMark()
{
    return NewFileMark(GetTextEncoding());
}

// ---- source backups ----

QString SourceBackupFolder(const QString& baseDir, const QString& schema, int typeCode)
{
    QString base = baseDir;
    // An empty base stays empty and gives a relative path; adding "/" would turn it into the root
    // folder.
    if (!base.isEmpty() && !base.endsWith(u'/'))
        base += u'/';
    return base + SafeFileName(schema) + u'/' + SafeFileName(ObjTypeName(typeCode));
}

QString SourceBackupBase(const QString& objectName, const QString& scriptName, const QString& schema)
{
    if (IsBlankText(scriptName))
        return SafeFileName(objectName);
    const QString base = CheckedScriptName(scriptName, schema, objectName);
    // The backups add their own extension: EMP.SQL gives EMP.SQL or EMP_00.SQL, not EMP.SQL.SQL.
    if (base.endsWith(QLatin1String(".SQL"), Qt::CaseInsensitive)) {
        const QString stem = base.chopped(4);
        // For ".SQL" or "A/.SQL" no file name would be left, so such a value keeps its extension.
        if (!stem.isEmpty() && !stem.endsWith(u'/'))
            return stem;
    }
    return base;
}

QString SourceBackupFile(const QString& folder, const QString& base, bool renumber)
{
    const QString stem = folder + u'/' + base;
    if (!renumber)
        return stem + QStringLiteral(".SQL");
    // Counting starts at 0 on every call, so a gap is filled: with _00 and _02 present the result
    // is _01. Nothing is created here, and a second call before the file is written returns the
    // same name.
    for (int n = 0;; ++n) {
        const QString name = stem + QStringLiteral("_%1.SQL").arg(n, 2, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(name))
            return name;
    }
}

QString SourceBackupComment(const QDateTime& at)
{
    return QStringLiteral("-- ") + DateTimeToStr(at) + QStringLiteral(" 变更前的代码\r\n");
}

// ---- the script-name table ----

QString NameTableOf(const QStringList& nameTable, const QString& database)
{
    // The "=" belongs to the key, so that ORCL does not match a line of ORCL2. The comparison is
    // case-sensitive and the first match counts.
    const QString key = database + u'=';
    for (const QString& line : nameTable)
        if (line.startsWith(key))
            return line.mid(key.size());
    return QString();
}

void SetNameTableOf(QStringList& nameTable, const QString& database, const QString& table)
{
    const QString key = database + u'=';
    for (QString& line : nameTable) {
        if (line.startsWith(key)) {
            line = key + table;
            return;
        }
    }
    nameTable << key + table;
}

bool NameTableSQLName(const QString& text, QString& sqlName)
{
    // The parts split at a "." outside quotes.
    QStringList parts{QString()};
    bool quoted = false;
    for (const QChar c : text.trimmed()) {
        // A quote switches the state and stays in the part: "A.B".T gives the two parts "A.B" and
        // T, and IdentifierPart takes the quotes off.
        if (c == u'"')
            quoted = !quoted;
        if (c == u'.' && !quoted)
            parts << QString();
        else
            parts.last() += c;
    }
    if (quoted || parts.size() > 2)
        return false;
    QStringList names;
    for (const QString& part : parts) {
        QString name;
        if (!IdentifierPart(part.trimmed(), name))
            return false;
        names << name;
    }
    // sqlName is set only here, after every part has passed; on false it keeps what the caller had
    // in it.
    sqlName = names.size() == 1 ? QuoteName(names[0]) : QuotedNameTable(names[0], names[1]);
    return true;
}

QString QuotedNameTable(const QString& schema, const QString& name)
{
    if (schema == QLatin1String("PUBLIC"))
        return QuoteName(name);
    return QuoteName(schema) + u'.' + QuoteName(name);
}

QString NameTableTestSQL(const QString& sqlName)
{
    return QStringLiteral("SELECT OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM ") + sqlName;
}

QString NameTableSelectSQL(const QString& sqlName)
{
    return NameTableTestSQL(sqlName);
}

QString ScriptNameQuerySQL(const QString& sqlName)
{
    // sqlName goes into the text as it stands, so it has to come from NameTableSQLName or
    // QuotedNameTable; the three values are bound.
    return QStringLiteral("SELECT SCRIPT_NAME FROM ") + sqlName
           + QStringLiteral(" WHERE OWNER = :OWNER AND OBJECT_NAME = :OBJECT_NAME AND OBJECT_TYPE = :OBJECT_TYPE");
}

QString NameTableCreateSQL(const QString& schema, const QString& name)
{
    return QStringLiteral("CREATE TABLE ") + QuoteName(schema) + u'.' + QuoteName(name)
           + QStringLiteral("(  OWNER       VARCHAR2(255),  OBJECT_NAME VARCHAR2(255),"
                            "  OBJECT_TYPE VARCHAR2(255),  SCRIPT_NAME VARCHAR2(255))");
}

QStringList NameTableFillScript(const QString& schema, const QString& name, bool allObjects, const QString& user)
{
    // USER_OBJECTS has no OWNER column, so the user goes in as a literal under that name. The
    // script name is the object name with .SQL, so EMP gives EMP.SQL whatever its type.
    return {QStringLiteral("DECLARE"),
            allObjects ? QStringLiteral("  CURSOR CDATA IS SELECT OWNER, OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS;")
                       : QStringLiteral("  CURSOR CDATA IS SELECT ") + QuoteSingle(user)
                             + QStringLiteral(" OWNER, OBJECT_NAME, OBJECT_TYPE FROM USER_OBJECTS;"),
            QStringLiteral("BEGIN"),
            QStringLiteral("  FOR RDATA IN CDATA LOOP"),
            QStringLiteral("    BEGIN"),
            QStringLiteral("      INSERT INTO ") + QuoteName(schema) + u'.' + QuoteName(name),
            QStringLiteral("        VALUES(RDATA.OWNER, RDATA.OBJECT_NAME, RDATA.OBJECT_TYPE, RDATA.OBJECT_NAME || '.SQL');"),
            QStringLiteral("    END;"),
            QStringLiteral("  END LOOP;"),
            QStringLiteral("END;")};
}

void OutputGrant(TADConnection* db, bool dba, const QString& loginUser, const QString& schema,
                 const QString& objectName, QIODevice* stream)
{
    const bool allObjects = objectName == u"%";
    TADQuery query(db);
    query.SetSQL(GrantQuerySQL(dba, allObjects));
    query.ParamByName(QStringLiteral("OWNER"))->SetAsWideString(schema);
    if (!allObjects)
        query.ParamByName(QStringLiteral("NAME"))->SetAsWideString(objectName);

    // Owner 0 always writes the schema, 1 only when it is not the login user's own, and any other
    // value leaves it out.
    const bool prefix = ScriptOption.Owner == 0 || (ScriptOption.Owner == 1 && schema != loginUser);
    // The statements gather here and go to the stream in one write after the query is closed, so
    // an error while reading rows leaves no partial output.
    QString text;
    DbWait(*db, [&] {
        query.Open();
        for (; !query.Eof(); query.Next()) {
            // Field 0 is the grantee, 1 the privilege, 2 the grantable flag and 3 the object,
            // giving for instance GRANT SELECT ON SCOTT.EMP TO HR WITH GRANT OPTION.
            QString line = "GRANT " + query.Fields(1)->AsString().trimmed() + " ON ";
            if (prefix)
                line += QuoteName(schema) + ".";
            line += QuoteName(query.Fields(3)->AsString()) + " TO " + QuoteName(query.Fields(0)->AsString());
            if (query.Fields(2)->AsString() == u"YES")
                line += QStringLiteral(" WITH GRANT OPTION");
            text += line + QStringLiteral("\r\n/\r\n");
        }
    });
    query.Close();
    stream->write(ScriptEncoding(stream).encode(text));
}
