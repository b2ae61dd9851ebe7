/*
 * Finds the Oracle client and reads the net service names for the logon dialog. FindOracleClient
 * runs three steps in a fixed order, passing results through global variables: the home and
 * library come first, the version is read from that library, and the place of tnsnames.ora depends
 * on the home, its settings key and the version. GetTnsNames repeats this discovery on each call
 * before it parses the file. The program lookups at the end rely on the home being set already.
 */
#include "core/zqclient.h"

#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "core/zqtextfile.h"
#include "platform/dbdriver.h"
#include "platform/oracledriver.h"
#include "platform/regularfile.h"
#include "platform/textcodec.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <vector>

QString OracleHomeKey;
QString OciDllPath;
bool HasLocalDatabase = false;
QString TnsNamesPath;
qint64 OciClientVersion = 0;

namespace {

const QString kLibrary = QStringLiteral("libclntsh.so");

// An entry of a search path and the index in the variable just after it.
struct PathEntry {
    QString folder;
    int position;
};

// Splits at ":" and drops empty entries, but still counts their characters. Positions refer to the
// untrimmed variable: "/a/bin: /b/" gives "/a/bin" at 6 and "/b" at 11.
std::vector<PathEntry> entriesOf(const char* variable)
{
    const QString value = qEnvironmentVariable(variable);
    std::vector<PathEntry> out;
    int start = 0;
    for (const QString& part : value.split(u':')) {
        const int end = start + int(part.size());
        QString folder = part.trimmed();
        if (folder.size() > 1 && folder.endsWith(u'/'))
            folder.chop(1);
        if (!folder.isEmpty())
            out.push_back({folder, end});
        start = end + 1;
    }
    return out;
}

// Takes off all trailing slashes but keeps a lone "/": "/opt/ora//" becomes "/opt/ora". Paths are
// compared as text later, so both sides need the same form.
QString withoutSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// A symbolic link to a file counts as a file too.
bool isFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

// The newest "libclntsh.so.N.M" of a folder, for clients that ship no unversioned name.
QString versionedLibrary(const QString& folder)
{
    QStringList names = QDir(folder).entryList({kLibrary + QStringLiteral(".*")}, QDir::Files);
    QCollator numeric;
    // Compares runs of digits as numbers, so that "libclntsh.so.12.1" comes after
    // "libclntsh.so.9.1"; plain text order would put it before.
    numeric.setNumericMode(true);
    std::sort(names.begin(), names.end(), numeric);
    return names.isEmpty() ? QString() : QDir(folder).filePath(names.last());
}

// Compared by MatchHomeKey across several keys. A smaller value means further to the front of
// PATH, and INT_MAX means that no home has matched yet.
int g_bestPosition = INT_MAX; // of the registry home chosen so far

// Each search stage runs only while OracleHomePath is empty, so the first stage that finds a home
// decides. A home that is already set skips them all and goes straight to settling the library.
void FindOracleHome()
{
    g_bestPosition = INT_MAX;
    if (OracleHomePath.isEmpty()) {
        const QString home = withoutSlash(qEnvironmentVariable("ORACLE_HOME"));
        if (!home.isEmpty() && QFileInfo(home).isDir())
            OracleHomePath = home;
    }
    if (OracleHomePath.isEmpty()) {
        // PATH entries come before those of LD_LIBRARY_PATH, and the loop stops at the first hit.
        std::vector<PathEntry> folders = entriesOf("PATH");
        const std::vector<PathEntry> libs = entriesOf("LD_LIBRARY_PATH");
        folders.insert(folders.end(), libs.begin(), libs.end());
        for (const PathEntry& e : folders) {
            const QFileInfo folder(e.folder);
            if (isFile(e.folder + u'/' + kLibrary)) {
                OciDllPath = e.folder + u'/' + kLibrary;
                // A full client keeps its library in "lib" under the home; an Instant Client
                // folder is its own home.
                OracleHomePath = folder.fileName() == QLatin1String("lib") ? folder.path() : e.folder;
                break;
            }
            // A "bin" folder points to its sibling "lib": "/u01/db/bin" on PATH with
            // "/u01/db/lib/libclntsh.so" present gives the home "/u01/db".
            if (folder.fileName() == QLatin1String("bin") && isFile(folder.path() + QStringLiteral("/lib/") + kLibrary)) {
                OciDllPath = folder.path() + QStringLiteral("/lib/") + kLibrary;
                OracleHomePath = folder.path();
                break;
            }
        }
    }
    // MatchHomeKey returns true when the key exists, even if its home was not chosen, so the
    // numbered homes are examined in either case.
    if (OracleHomePath.isEmpty() && MatchHomeKey(QStringLiteral("\\Software\\Oracle"))) {
        TzqRegistry reg(HKEY_LOCAL_MACHINE);
        if (reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Oracle\\All_Homes"))) {
            bool ok = false;
            int count = reg.GetString(QStringLiteral("HOME_COUNTER"), QString()).trimmed().toInt(&ok);
            // Without a readable counter only Home0 is tried; a counter of 3 tries Home0 to Home2.
            // The loop does not stop at a match, because a later key may have its "bin" nearer the
            // front of PATH.
            if (!ok)
                count = 1;
            for (int i = 0; i < count; ++i)
                MatchHomeKey(QStringLiteral("\\Software\\Oracle\\Home%1").arg(i));
        }
    }
    if (OracleHomePath.isEmpty()) {
        TzqRegistry reg(HKEY_LOCAL_MACHINE);
        if (reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Oracle")))
            for (const QString& name : reg.GetKeyNames())
                MatchHomeKey(QStringLiteral("\\Software\\Oracle\\") + name);
    }
    // Still empty when the home came from an option or from $ORACLE_HOME, or when its key has no
    // ORAOCI value.
    if (OciDllPath.isEmpty())
        OciDllPath = OracleHomePath + QStringLiteral("/lib/") + kLibrary;
    // The bare name leaves the search to the system's loader and stands unless the home offers a
    // file. "lib" is tried before the home itself, and in each folder the plain name before a
    // versioned one.
    if (!isFile(OciDllPath)) {
        OciDllPath = kLibrary;
        if (!OracleHomePath.isEmpty()) {
            for (const QString& folder : {OracleHomePath + QStringLiteral("/lib"), OracleHomePath}) {
                const QString plain = folder + u'/' + kLibrary;
                const QString found = isFile(plain) ? plain : versionedLibrary(folder);
                if (!found.isEmpty()) {
                    OciDllPath = found;
                    break;
                }
            }
        }
    }
}

void ReadOciClientVersion()
{
    // Zeroed first, so that a failed read does not leave the number of an earlier discovery.
    OciClientVersion = 0;
    try {
        OciClientVersion = VersionToNumber(zq::OracleClientVersion(OciDllPath));
    } catch (const EDatabaseError&) {
        // Without any client the version stays 0: the dialog still opens, and a logon attempt
        // says where the library was looked for.
        if (QFileInfo::exists(OciDllPath))
            throw EzqError(QStringLiteral("有可能OCI.DLL 的版本无效、读取失败了。"));
    }
}

void FindTnsNamesFile()
{
    TzqRegistry reg(HKEY_LOCAL_MACHINE);
    const bool open = !OracleHomeKey.isEmpty() && reg.OpenKeyReadOnly(OracleHomeKey);
    // Gives an empty string when the home did not come from the settings, so each lookup below
    // falls through to its next source.
    auto value = [&](const QString& name) { return open ? reg.GetString(name, QString()) : QString(); };
    // TNS_NAMES names the file itself, while TNS_ADMIN names its folder, looked for in the home's
    // key first and then in the environment.
    QString file = value(QStringLiteral("TNS_NAMES"));
    if (file.isEmpty()) {
        QString folder = withoutSlash(value(QStringLiteral("TNS_ADMIN")));
        if (folder.isEmpty())
            folder = withoutSlash(qEnvironmentVariable("TNS_ADMIN"));
        if (folder.isEmpty()) {
            // 801000000 is version 8.1 as VersionToNumber writes it. Version 8.0.6 gives 800060000
            // and uses "net80"; 19.3 uses "network", which for the home "/u01/db" leads to
            // "/u01/db/network/admin/tnsnames.ora".
            const bool net80 = OciClientVersion < 801000000;
            folder = withoutSlash(value(net80 ? QStringLiteral("NET80") : QStringLiteral("NETWORK")));
            if (folder.isEmpty())
                folder = OracleHomePath + (net80 ? QStringLiteral("/net80") : QStringLiteral("/network"));
            folder += QStringLiteral("/admin");
        }
        file = folder + QStringLiteral("/tnsnames.ora");
    }
    TnsNamesPath = file;
}

// Characters that may continue a name; the first one must be an ASCII letter or digit, as
// ReadTnsNames checks. The dot keeps a name with its domain, such as "orcl.world", in one piece.
bool isNameChar(QChar c)
{
    return (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'_' || c == u'$' || c == u'#' || c == u'-' ||
           c == u'.';
}

} // namespace

bool MatchHomeKey(const QString& key)
{
    TzqRegistry reg(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(key))
        return false;
    const QString home = withoutSlash(reg.GetString(QStringLiteral("ORACLE_HOME"), QString()));
    if (home.isEmpty())
        return true; // no home here: "/bin" alone must not match
    for (const PathEntry& e : entriesOf("PATH")) {
        if (e.folder != home + QStringLiteral("/bin"))
            continue;
        // The home nearest the front of PATH wins, whatever the order of the keys. With PATH
        // "/a/bin:/b/bin", home "/b" matches at 13 and is replaced when "/a" matches at 6. On a
        // tie the key examined first stays.
        if (e.position < g_bestPosition) {
            g_bestPosition = e.position;
            OracleHomeKey = key;
            OracleHomePath = home;
            OciDllPath = reg.GetString(QStringLiteral("ORAOCI"), QString());
            HasLocalDatabase = reg.GetString(QStringLiteral("PO8"), QString()).compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
        }
        // Further entries for the same folder could only have a higher position.
        break;
    }
    return true;
}

void FindOracleClient()
{
    FindOracleHome();
    ReadOciClientVersion();
    FindTnsNamesFile();
}

qint64 VersionToNumber(const QString& text)
{
    qint64 result = 0;
    QString rest = text;
    // Always five rounds, so missing parts count as zeros: "11.2" reaches 1102 after two rounds,
    // and three more make it 1102000000. A sixth part is ignored. Each part has to stay below 100,
    // or it would run into the one before it.
    for (int i = 0; i < 5; ++i) {
        result *= 100;
        const qsizetype dot = rest.indexOf(u'.');
        const QString part = dot < 0 ? rest : rest.left(dot);
        result += part.trimmed().toLongLong();
        rest = dot < 0 ? QString() : rest.mid(dot + 1);
    }
    return result;
}

// Collects the words that stand outside parentheses, quotes and comments. In "A, B = (DESCRIPTION
// = ...)" that gives A and B, while DESCRIPTION is at depth 1 and is passed over.
int ReadTnsNames(const QString& text, QStringList& list)
{
    bool comment = false, quoted = false;
    int depth = 0, line = 1;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\0')
            break;
        // Only the line feed is counted, so a CR LF pair is one line. A line end closes a comment
        // but leaves an open quote and the depth as they are.
        if (c == u'\n' || c == u'\r') {
            if (c == u'\n')
                ++line;
            comment = false;
            continue;
        }
        if (comment)
            continue;
        // A "#" inside quotes is ordinary text.
        if (c == u'#' && !quoted) {
            comment = true;
        } else if (c == u'\'') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            // Depth never goes below 0: the first ")" without a partner ends the reading, and the
            // names found so far stay in the list.
            if (depth == 0)
                return line;
            --depth;
        } else if (depth == 0 && c.unicode() < 128 && c.isLetterOrNumber()) {
            qsizetype j = i;
            while (j < n && isNameChar(text[j]))
                ++j;
            const QString name = text.mid(i, j - i);
            qsizetype k = j;
            while (k < n && (text[k] == u' ' || text[k] == u'\t'))
                ++k;
            // IFILE counts as an include only when "=" follows on the same line; otherwise it is
            // taken as a service name.
            if (name.compare(QLatin1String("IFILE"), Qt::CaseInsensitive) == 0 && k < n && text[k] == u'=') {
                // An included file, not a net service name: its path is no name either.
                while (k < n && text[k] != u'\n' && text[k] != u'\r')
                    ++k;
                // One before the line end, because the loop's own step then lands on it and the
                // line is still counted.
                i = k - 1;
                continue;
            }
            list << name;
            i = j - 1;
        }
    }
    return 0;
}

void GetTnsNames(QStringList& list)
{
    // Runs before the list is cleared, so an error raised in the discovery leaves the caller's
    // list unchanged.
    FindOracleClient();
    list.clear();
    if (HasLocalDatabase)
        list << QStringLiteral("<LOCAL>");
    // Only a regular file: a named pipe in its place would block the logon dialog.
    QFile file(TnsNamesPath);
    // A file that cannot be opened is no error here: the list then holds at most "<LOCAL>".
    if (!zq::OpenRegularFile(file, nullptr, kTextFileLimit))
        return;
    if (const int line = ReadTnsNames(zq::AnsiDecode(file.readAll()), list))
        throw EzqError(QStringLiteral("内部错误($156)：文件“%1”的第 %2 行多了一个“)”，其后的网络服务名没有读入。")
                           .arg(QDir::toNativeSeparators(TnsNamesPath))
                           .arg(line));
}

void GetProgramPath()
{
    // A path that already names a program is kept; otherwise it is replaced, with an empty string
    // if the client has none.
    if (IsProgramFile(zqOption.SQLPlus))
        return;
    zqOption.SQLPlus = OracleProgramPath(QStringLiteral("sqlplus"));
}

bool IsProgramFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isAbsolute() && info.isFile() && info.isExecutable();
}

QString OracleProgramPath(const QString& program)
{
    // Without this check an empty home would turn the first candidate into "/bin/" plus the
    // program, which is outside any Oracle home.
    if (OracleHomePath.isEmpty())
        return {};
    for (const QString& path : {OracleHomePath + QStringLiteral("/bin/") + program, OracleHomePath + u'/' + program})
        if (IsProgramFile(path))
            return path;
    return {};
}
