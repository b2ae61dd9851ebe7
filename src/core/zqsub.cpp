#include "core/zqsub.h"

#include "core/zqoption.h"
#include "core/zqreg.h"
#include "platform/dbdriver.h"
#include "platform/registrystore.h"
#include "platform/workbook.h"

#include <QCursor>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <sys/stat.h>

QString ProgramFolder;
QString DocumentsFolder;
QString DataFolder;
QString RegistryOracleHome;
QString OracleHomePath;
QString ExcelFileFilter;
int ForcedServerVersion = 0;
bool DebugSwitch = false;
QStringList SQLLogList;
QStringList ReservedWordList;

namespace {

QString withSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString folderFrom(const char* variable, QStandardPaths::StandardLocation location, const QString& sub)
{
    QString path = qEnvironmentVariable(variable);
    if (path.isEmpty()) {
        path = QStandardPaths::writableLocation(location);
        if (path.isEmpty())
            return ProgramFolder;
        path = withSlash(path) + sub;
    }
    return withSlash(QDir::cleanPath(path));
}

} // namespace

void PrepareProcess()
{
    // Without TZ the C library looks at /etc/localtime again for every local date-time, which
    // is most of the cost of reading a large result with dates.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

void InitSharedServices()
{
    SQLLogList.clear();
    ReservedWordList.clear();
    delete AppRegistry;
    AppRegistry = new TzqRegistry(HKEY_CURRENT_USER);
    ForgetPasswordsRead();

    ProgramFolder = withSlash(QCoreApplication::applicationDirPath());
    DocumentsFolder = folderFrom("ZQ_DOCUMENTS_DIR", QStandardPaths::DocumentsLocation, QString());
    // The data folder holds SQL that the program runs: it is the user's own, closed to others.
    DataFolder = folderFrom("ZQ_DATA_DIR", QStandardPaths::GenericDataLocation, QStringLiteral("ZQ12"));
    QDir().mkpath(DocumentsFolder);
    if (QDir().mkpath(DataFolder))
        ::chmod(QFile::encodeName(DataFolder).constData(), 0700);
    CopyMissingFiles(ProgramFolder + QStringLiteral("sample/"), DataFolder + QStringLiteral("sample/"));
}

void CopyMissingFiles(const QString& from, const QString& to)
{
    const QFileInfoList files = QDir(from).entryInfoList(QDir::Files);
    if (files.isEmpty() || !QDir().mkpath(to))
        return;
    for (const QFileInfo& file : files)
        if (!QFileInfo::exists(to + file.fileName()))
            QFile::copy(file.absoluteFilePath(), to + file.fileName());
}

void FinalizeSharedServices()
{
    delete AppRegistry;
    AppRegistry = nullptr;
    // The last writes, while a message can still be shown; nothing is shown after this.
    zq::RegistryStore::flushAll();
    zq::RegistryStore::setWriteFailureHandler(nullptr);
    SQLLogList.clear();
    ReservedWordList.clear();
    ClearOptions();
}

void Abort()
{
    throw EAbort();
}

QString TrimBlanks(const QString& s)
{
    const QStringView trimmed = TrimBlanksView(s);
    return trimmed.size() == s.size() ? s : trimmed.toString();
}

QStringView TrimBlanksView(QStringView s)
{
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    qsizetype from = 0, to = s.size();
    while (from < to && blank(s[from]))
        ++from;
    while (to > from && blank(s[to - 1]))
        --to;
    return s.mid(from, to - from);
}

QString CopyRange(const QString& s, int fromIndex, int toIndex)
{
    fromIndex = std::max(fromIndex, 1);
    if (toIndex < fromIndex)
        return QString();
    return s.mid(fromIndex - 1, toIndex - fromIndex + 1);
}

int PosFrom(const QString& sub, const QString& s, int offset)
{
    if (offset < 1 || offset > s.size() || sub.isEmpty())
        return 0;
    return int(s.indexOf(sub, offset - 1)) + 1;
}

bool InStrList(const QString& s, std::initializer_list<QString> items)
{
    return InStrListEx(s, items, true);
}

bool InStrListEx(const QString& s, std::initializer_list<QString> items, bool exact)
{
    for (const QString& item : items)
        if (exact ? s == item : s.contains(item))
            return true;
    return false;
}

QString QuoteSingle(const QString& s)
{
    QString inner = s;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

namespace {

QString quoted(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Oracle's reserved words: never an identifier without quotes.
bool isReservedName(const QString& name)
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* w :
             {"ACCESS", "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUDIT", "BETWEEN", "BY", "CHAR", "CHECK",
              "CLUSTER", "COLUMN", "COMMENT", "COMPRESS", "CONNECT", "CREATE", "CURRENT", "DATE", "DECIMAL",
              "DEFAULT", "DELETE", "DESC", "DISTINCT", "DROP", "ELSE", "EXCLUSIVE", "EXISTS", "FILE", "FLOAT", "FOR",
              "FROM", "GRANT", "GROUP", "HAVING", "IDENTIFIED", "IMMEDIATE", "IN", "INCREMENT", "INDEX", "INITIAL",
              "INSERT", "INTEGER", "INTERSECT", "INTO", "IS", "LEVEL", "LIKE", "LOCK", "LONG", "MAXEXTENTS", "MINUS",
              "MLSLABEL", "MODE", "MODIFY", "NOAUDIT", "NOCOMPRESS", "NOT", "NOWAIT", "NULL", "NUMBER", "OF",
              "OFFLINE", "ON", "ONLINE", "OPTION", "OR", "ORDER", "PCTFREE", "PRIOR", "PRIVILEGES", "RAW",
              "RENAME", "RESOURCE", "REVOKE", "ROW", "ROWID", "ROWNUM", "ROWS", "SELECT", "SESSION", "SET", "SHARE",
              "SIZE", "SMALLINT", "START", "SUCCESSFUL", "SYNONYM", "SYSDATE", "TABLE", "THEN", "TO", "TRIGGER",
              "UID", "UNION", "UNIQUE", "UPDATE", "USER", "VALIDATE", "VALUES", "VARCHAR", "VARCHAR2", "VIEW",
              "WHENEVER", "WHERE", "WITH"})
            set.insert(QLatin1String(w));
        return set;
    }();
    return words.contains(name);
}

// A name that Oracle takes as written without quotes: A-Z first, then A-Z, 0-9, _, $ and #, and
// no reserved word.
bool isPlainIdentifier(const QString& name)
{
    if (name.isEmpty() || name[0] < u'A' || name[0] > u'Z')
        return false;
    for (QChar c : name)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' || c == u'#'))
            return false;
    return !isReservedName(name);
}

// One quoted name and nothing else: quotes at both ends, every quote inside doubled.
bool isQuotedName(QStringView name)
{
    if (name.size() < 2 || name.front() != u'"' || name.back() != u'"')
        return false;
    const QStringView inner = name.mid(1, name.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i)
        if (inner[i] == u'"') {
            if (i + 1 >= inner.size() || inner[i + 1] != u'"')
                return false;
            ++i;
        }
    return true;
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

} // namespace

QString QuoteQualified(const QString& schema, const QString& name)
{
    return QuoteName(schema) + QLatin1Char('.') + QuoteName(name);
}

QString CommentName(const QString& name)
{
    QString text = QuoteName(name);
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1String("*/"), QLatin1String("*\\/"));
    return text;
}

QString QuoteName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (!trimmed.startsWith(QLatin1Char('"'))) {
        if (trimmed != name.toUpper() || name.contains(QLatin1Char('-')) || zqOption.UseLowerName)
            return quoted(name);
        // Beyond the classic rules: any name that is not a plain identifier is quoted too, so that
        // a name such as EMP PURGE can never change the statement it is written into, and a table
        // named TABLE can be created.
        if (!name.isEmpty() && !isPlainIdentifier(name))
            return quoted(name);
    } else if (!isQuotedName(trimmed)) {
        // A leading quote is taken as quoting only when it quotes the whole name: "X" PURGE is
        // a name, not a name and a clause.
        return quoted(name);
    }
    for (QChar c : {QChar(u'('), QChar(u')'), QChar(u'（'), QChar(u'）')})
        if (name.contains(c))
            return quoted(name);
    return name;
}

QString UnquoteName(const QString& name)
{
    if (!name.startsWith(QLatin1Char('"')))
        return name;
    QString out;
    for (int i = 1; i < name.size(); ++i) {
        if (name[i] == u'"') {
            if (i + 1 < name.size() && name[i + 1] == u'"') {
                out += QLatin1Char('"');
                ++i;
                continue;
            }
            break;
        }
        out += name[i];
    }
    return out;
}

QString SafeFileName(const QString& s)
{
    // What no file name may hold goes in as "%" and two hex digits, so that two names never share
    // a file; a "%" that would read as such an escape is escaped itself. Names without any of
    // these keep their file names.
    const auto escaped = [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"/*?\\:<>|\"").contains(c);
    };
    const auto escape = [](QChar c) {
        return QLatin1Char('%') + QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
    };
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (escaped(c) || (c == u'%' && i + 2 < s.size() && isHexDigit(s[i + 1]) && isHexDigit(s[i + 2])))
            out += escape(c);
        else
            out += c;
    }
    // "." and ".." name folders: their first dot is escaped.
    if (!out.isEmpty() && out.count(u'.') == out.size())
        out.replace(0, 1, escape(u'.'));
    return out;
}

int ByteWidth(const QString& s)
{
    int width = 0;
    for (QChar c : s) {
        const ushort u = c.unicode();
        width += ((u >= 0x20 && u <= 0x7E) || (u >= 0xFF61 && u <= 0xFF9F)) ? 1 : 2;
    }
    return width;
}

QString StrToHex(const QString& s, int maxBytes)
{
    QByteArray bytes(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    if (maxBytes >= 0)
        bytes = bytes.left(maxBytes).leftJustified(maxBytes, '\0');
    return QString::fromLatin1(bytes.toHex().toUpper());
}

double VarToFloatDef(const QVariant& v, double defaultValue)
{
    bool ok = false;
    const double d = v.isNull() ? 0 : v.toDouble(&ok);
    return ok ? d : defaultValue;
}

qint64 Round(double value)
{
    if (std::isnan(value))
        return 0;
    // rint rounds halves to even in the default rounding mode.
    const double r = std::rint(value);
    if (r >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (r <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(r);
}

int VarToIntDef(const QVariant& v, int defaultValue)
{
    bool ok = false;
    const int i = v.isNull() ? 0 : v.toInt(&ok);
    return ok ? i : defaultValue;
}

QDateTime VarToDateTimeDef(const QVariant& v, const QDateTime& defaultValue)
{
    if (v.isNull() || !v.canConvert<QDateTime>())
        return defaultValue;
    const QDateTime d = v.toDateTime();
    return d.isValid() ? d : defaultValue;
}

void RemoveEmptyLines(QStringList& lines)
{
    if (ScriptOption.NullLine)
        lines.removeIf([](const QString& line) { return line.isEmpty(); });
}

namespace {

struct TypeEntry {
    int code;
    const char* text;
};

const TypeEntry kObjectTypes[] = {
    {2, "USER"}, {45, "TABLE"}, {46, "INDEX"}, {47, "VIEW"}, {48, "JAVA SOURCE"}, {49, "JAVA CLASS"},
    {50, "JAVA RESOURCE"}, {51, "PROCEDURE"}, {52, "FUNCTION"}, {53, "PACKAGE"}, {54, "PACKAGE BODY"},
    {55, "TYPE"}, {56, "TYPE BODY"}, {57, "TRIGGER"}, {58, "SEQUENCE"}, {59, "CLUSTER"}, {60, "SYNONYM"},
    {61, "MATERIALIZED VIEW"}, {62, "MATERIALIZED VIEW LOG"}, {63, "REFRESH GROUP"},
    {64, "DATABASE LINK"}, {65, "LIBRARY"}, {66, "CONSTRAINT"}, {67, "PROFILE"}, {68, "ROLE"},
    {69, "TABLESPACE"}, {70, "ROLLBACK SEGMENT"}, {72, "DIRECTORY"}, {73, "TABLE PARTITION"},
    {74, "INDEX PARTITION"},
};

} // namespace

int ObjTypeCode(const QString& typeName)
{
    const QString upper = typeName.toUpper();
    for (const auto& e : kObjectTypes)
        if (upper == QLatin1String(e.text))
            return e.code;
    return -1;
}

QString ObjTypeName(int code)
{
    if (code == 3)
        return QStringLiteral("USER");
    for (const auto& e : kObjectTypes)
        if (e.code == code)
            return QLatin1String(e.text);
    return QString();
}

QString UniqueFileName(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return fileName;
    const QFileInfo info(fileName);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = fileName.left(fileName.size() - suffix.size());
    // Counts on past 99 rather than hand out a name that exists.
    for (int n = 1;; ++n) {
        const QString candidate = stem + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) + suffix;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString AddBackslash(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        return QString();
    return withSlash(info.absoluteFilePath());
}

TWaitCursor::TWaitCursor(Qt::CursorShape shape)
{
    QGuiApplication::setOverrideCursor(QCursor(shape));
}

TWaitCursor::~TWaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

namespace {

// A number as FloatToStr writes it, ASCII: an optional "-", digits, an optional "." with digits
// and an optional exponent ("E" or "e", a sign, digits).
bool IsPlainNumber(QStringView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < n && s[i] >= u'0' && s[i] <= u'9')
            ++i;
        return i > start;
    };
    if (i < n && s[i] == u'-')
        ++i;
    if (!digits())
        return false;
    if (i < n && s[i] == u'.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (s[i] == u'E' || s[i] == u'e')) {
        ++i;
        if (i < n && (s[i] == u'-' || s[i] == u'+'))
            ++i;
        if (!digits())
            return false;
    }
    return i == n && n < 64;
}

} // namespace

double StrToFloatOrDefault(const QString& s, double defaultValue)
{
    // The form this program writes, read without a locale (both round correctly); anything else,
    // and a value out of range, goes the C locale's way.
    const QStringView t = QStringView(s).trimmed();
    if (IsPlainNumber(t)) {
        char text[64];
        for (qsizetype i = 0; i < t.size(); ++i)
            text[i] = char(t[i].unicode());
        double value = 0;
        const auto [end, error] = std::from_chars(text, text + t.size(), value);
        if (error == std::errc() && end == text + t.size() && std::isfinite(value))
            return value;
    }
    static const QLocale c = [] {
        QLocale locale = QLocale::c();
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        return locale;
    }();
    bool ok = false;
    const double value = c.toDouble(t, &ok);
    return ok && std::isfinite(value) ? value : defaultValue;
}

QString FloatToStr(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");
    // "d.dddde+XX": the significant digits and the decimal exponent, rewritten in a buffer (this
    // runs for every number a generator, an export or a rule file writes). The shortest text that
    // reads back as a normal number is that number rounded to 15 digits when it has no more than
    // 15 (the spacing of doubles is below half a unit of the 15th digit), and it costs far less
    // than the rounding; any other number is rounded to 15 digits.
    char scientific[64];
    char* end = scientific;
    int count = 0;
    if (std::fabs(value) >= std::numeric_limits<double>::min())
        end = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value), std::chars_format::scientific).ptr;
    const auto digitCount = [&] {
        int n = 0;
        for (const char* p = scientific; p < end && *p != 'e'; ++p)
            n += *p != '.';
        return n;
    };
    if (end == scientific || digitCount() > 15) {
        const QByteArray e = QByteArray::number(std::fabs(value), 'e', 14);
        end = std::copy(e.begin(), e.begin() + std::min(e.size(), qsizetype(sizeof scientific)), scientific);
    }
    char digits[32];
    const char* p = scientific;
    for (; p < end && *p != 'e' && count < int(sizeof digits); ++p)
        if (*p != '.')
            digits[count++] = *p;
    int exponent = 0;
    bool negative = false;
    for (++p; p < end; ++p) {
        if (*p == '-')
            negative = true;
        else if (*p >= '0' && *p <= '9')
            exponent = exponent * 10 + (*p - '0');
    }
    if (negative)
        exponent = -exponent;
    while (count > 1 && digits[count - 1] == '0')
        --count;

    char out[64];
    int n = 0;
    if (value < 0)
        out[n++] = '-';
    if (exponent >= 15 || exponent < -4) {
        out[n++] = digits[0];
        if (count > 1) {
            out[n++] = '.';
            for (int d = 1; d < count; ++d)
                out[n++] = digits[d];
        }
        out[n++] = 'E';
        n += std::snprintf(out + n, sizeof out - size_t(n), "%d", exponent);
    } else if (exponent >= 0) {
        for (int d = 0; d <= exponent; ++d)
            out[n++] = d < count ? digits[d] : '0';
        if (count > exponent + 1) {
            out[n++] = '.';
            for (int d = exponent + 1; d < count; ++d)
                out[n++] = digits[d];
        }
    } else {
        out[n++] = '0';
        out[n++] = '.';
        for (int z = 0; z < -exponent - 1; ++z)
            out[n++] = '0';
        for (int d = 0; d < count; ++d)
            out[n++] = digits[d];
    }
    return QString::fromLatin1(out, n);
}

bool IsBlankText(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > u' ')
            return false;
    return true;
}

QString TPrefixRule::Of(const QString& Schema, const QString& Other) const
{
    const QString schema = TrimBlanks(Schema);
    if (schema.isEmpty())
        return QString();
    const QString prefix = QuoteName(Schema) + QLatin1Char('.');
    if (!Script)
        return prefix;
    switch (Owner) {
    case 0:
        return prefix;
    case 1:
        return schema != LoginUser ? prefix : QString();
    case 2:
        return schema != TrimBlanks(Other) ? prefix : QString();
    default:
        return QString();
    }
}

// ---- workspace ----

QList<TzqWorkSpace> WorkSpaceList;

namespace {

const QString kWorkSpaceKey = kRegRoot + QStringLiteral("\\WORKSPACE");

// The entries as this copy last read or wrote them: a save writes only what changed since.
QList<TzqWorkSpace> g_workSpaceStored;

// The number an entry's subkey is named by; -1 for a name that is none.
int entryNumber(const QString& name)
{
    bool ok = false;
    const int n = name.toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

bool sameValues(const TzqWorkSpace& a, const TzqWorkSpace& b)
{
    return a.ObjectType == b.ObjectType && a.Title == b.Title && a.Schema == b.Schema
        && a.ObjectName == b.ObjectName && a.Connect == b.Connect;
}

} // namespace

void LoadWorkSpace()
{
    zq::RegistryStore::instance(zq::RegistryStore::CurrentUser).refresh();
    TzqRegistry reg;
    QStringList names;
    if (reg.OpenKey(kWorkSpaceKey, true)) {
        names = reg.GetKeyNames();
        reg.CloseKey();
    }
    // By number: "10" comes after "9"; names that are no number (written by hand) last.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return unsigned(entryNumber(a)) < unsigned(entryNumber(b));
    });
    WorkSpaceList.clear();
    for (const QString& name : names) {
        if (!reg.OpenKey(kWorkSpaceKey + QLatin1Char('\\') + RegKeyName(name), false))
            continue;
        TzqWorkSpace w;
        w.ObjectType = reg.GetInteger(QStringLiteral("ObjectType"), 45);
        w.Title = reg.GetString(QStringLiteral("Title"), QString());
        w.Schema = reg.GetString(QStringLiteral("Schema"), QString());
        w.ObjectName = reg.GetString(QStringLiteral("ObjectName"), QString());
        w.Connect = reg.GetString(QStringLiteral("Connect"), QString());
        w.Key = name;
        reg.CloseKey();
        WorkSpaceList << w;
    }
    g_workSpaceStored = WorkSpaceList;
}

void SaveWorkSpace()
{
    // The changes go into the store first and to the file in one write, so that a failure never
    // leaves the file with some of them. A new entry's number is chosen after what other running
    // copies stored, so that it takes none of theirs.
    zq::RegistryStore& store = zq::RegistryStore::instance(zq::RegistryStore::CurrentUser);
    store.refresh();
    store.createKey(kWorkSpaceKey);
    const auto keyOf = [](const QString& name) { return kWorkSpaceKey + QLatin1Char('\\') + RegKeyName(name); };
    QSet<QString> kept;
    for (const TzqWorkSpace& w : WorkSpaceList)
        kept.insert(w.Key.toUpper());
    for (const TzqWorkSpace& old : g_workSpaceStored)
        if (!kept.contains(old.Key.toUpper()))
            store.deleteKey(keyOf(old.Key));
    int next = 0;
    for (const QString& name : store.keyNames(kWorkSpaceKey))
        next = std::max(next, entryNumber(name) + 1);
    for (TzqWorkSpace& w : WorkSpaceList) {
        if (!w.Key.isEmpty()) {
            const auto before = std::find_if(g_workSpaceStored.cbegin(), g_workSpaceStored.cend(),
                                             [&](const TzqWorkSpace& old) { return old.Key.compare(w.Key, Qt::CaseInsensitive) == 0; });
            if (before != g_workSpaceStored.cend() && sameValues(*before, w))
                continue;
        } else {
            w.Key = QString::number(next++);
        }
        const QString key = keyOf(w.Key);
        store.setValue(key, QStringLiteral("ObjectType"), zq::RegValue::fromInteger(w.ObjectType));
        store.setValue(key, QStringLiteral("Title"), zq::RegValue::fromString(w.Title));
        store.setValue(key, QStringLiteral("Schema"), zq::RegValue::fromString(w.Schema));
        store.setValue(key, QStringLiteral("ObjectName"), zq::RegValue::fromString(w.ObjectName));
        store.setValue(key, QStringLiteral("Connect"), zq::RegValue::fromString(w.Connect));
    }
    g_workSpaceStored = WorkSpaceList;
    store.flush();
}

QString ErrorText(const std::exception& e)
{
    if (dynamic_cast<const EzqError*>(&e) || dynamic_cast<const EDatabaseError*>(&e) ||
        dynamic_cast<const zq::EWorkbookError*>(&e) || dynamic_cast<const zq::RegistryError*>(&e))
        return QString::fromUtf8(e.what());
    qWarning("%s", e.what());
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("内存不足，操作没有完成。");
    return QStringLiteral("程序内部发生错误，操作没有完成。");
}
