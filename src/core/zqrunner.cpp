/*
 * Builds and splits logon strings, keeps INI files as sections in memory, and walks object
 * dependencies through a query function the caller passes in. The WHERE history runs on the INI
 * class: a load or save forms the path from work folder, schema and table, and parses the file; a
 * save then replaces entries and writes the whole text back. Folder and encoding are read from
 * zqOption at each call, so a changed option applies from the next load or save.
 */
#include "core/zqrunner.h"

#include "core/zqdepsql.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "core/zqtextfile.h"
#include "platform/registrystore.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <algorithm>



QString MakeConnectString(const QString& userName, const QString& password, const QString& database,
                          const QString& authMode)
{
    // The ASCII test is needed because isLetterOrNumber accepts letters of every script; a
    // password with "é" must get quotes. An empty password passes as plain and gives
    // "user/@database".
    const bool plain = std::all_of(password.begin(), password.end(), [](QChar c) {
        return (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'_' || c == u'$' || c == u'#';
    });
    QString s = userName + QLatin1Char('/') + (plain ? password : QLatin1Char('"') + password + QLatin1Char('"'))
        + QLatin1Char('@') + database;
    // No mode is the normal one.
    if (!authMode.isEmpty() && authMode.toUpper() != QLatin1String("NORMAL"))
        s += QStringLiteral(" AS ") + authMode;
    return s;
}

QString SQLPlusConnectText(const QString& userName, const QString& password, const QString& database,
                           const QString& authMode, bool osAuthent)
{
    const QString mode = authMode.toUpper();
    // Any other mode becomes empty here, so MakeConnectString adds no " AS " part for it.
    const QString privilege = mode == QLatin1String("SYSDBA") || mode == QLatin1String("SYSOPER") ? mode : QString();
    const bool local = database.toUpper().contains(QLatin1String("<LOCAL>"));
    if (osAuthent)
        return QLatin1Char('/') + (local ? QString() : QLatin1Char('@') + database)
            + (privilege.isEmpty() ? QString() : QStringLiteral(" AS ") + privilege);
    // The placeholder replaces the caller's spelling of the local database, so the search below
    // can match it exactly. "scott/tiger@<LOCAL> AS SYSDBA" becomes "scott/tiger AS SYSDBA".
    const QString kLocal = QStringLiteral("@<LOCAL>");
    QString text = MakeConnectString(userName, password, local ? kLocal.mid(1) : database, privilege);
    // The last one: a quoted password may hold the same characters.
    if (local)
        text.remove(text.lastIndexOf(kLocal), kLocal.size());
    return text;
}

TzqConnectParts SplitConnectString(const QString& text)
{
    TzqConnectParts parts;
    // The name ends at the first "/" or "@", whichever comes first; text with neither is all user
    // name.
    const qsizetype userEnd = [&] {
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i] == u'/' || text[i] == u'@')
                return i;
        return text.size();
    }();
    parts.User = text.left(userEnd);
    qsizetype rest = userEnd;
    if (rest < text.size() && text[rest] == u'/') {
        ++rest;
        if (rest < text.size() && text[rest] == u'"') {
            // Oracle's passwords hold no double quote: the next one closes it.
            const qsizetype close = text.indexOf(QLatin1Char('"'), rest + 1);
            // In scott/"a@b"@orcl the password starts at 7 and the closing quote stands at 10, so
            // the length is 3 and the search for the database goes on at 11. Without a closing
            // quote the password takes the rest of the text and no database is found.
            parts.PasswordFrom = rest + 1;
            parts.PasswordLength = (close < 0 ? text.size() : close) - parts.PasswordFrom;
            rest = close < 0 ? text.size() : close + 1;
        } else {
            const qsizetype at = text.indexOf(QLatin1Char('@'), rest);
            parts.PasswordFrom = rest;
            parts.PasswordLength = (at < 0 ? text.size() : at) - rest;
            // Stays on the "@" itself, since the search for the database below has to find it.
            rest = at < 0 ? text.size() : at;
        }
        parts.Password = text.mid(parts.PasswordFrom, parts.PasswordLength);
    }
    // Starts behind the password, so an "@" inside quotes is not taken for the separator. All that
    // follows the "@" goes into Database, an " AS " suffix included.
    if (const qsizetype at = text.indexOf(QLatin1Char('@'), rest); at >= 0)
        parts.Database = text.mid(at + 1);
    return parts;
}

const zq::TextEncoding& GetTextEncoding()
{
    switch (zqOption.Encoding) {
    case 1: return zq::TextEncoding::of(zq::TextEncoding::Utf7);
    case 2: return zq::TextEncoding::of(zq::TextEncoding::Utf8);
    case 3: return zq::TextEncoding::of(zq::TextEncoding::Utf16LE);
    case 4: return zq::TextEncoding::of(zq::TextEncoding::Utf16BE);
    default: return zq::TextEncoding::of(zq::TextEncoding::Ansi);
    }
}

namespace {

// A value that the line format would change (line breaks, blanks at either end, a value that
// itself reads as quoted) is written quoted with escapes; any other value is written as it is,
// as before.
QString iniValueText(const QString& value)
{
    // The size test keeps a lone double quote from counting as both the opening and the closing
    // one.
    const bool quote = value != value.trimmed() || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))
        || (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')));
    return quote ? zq::QuoteEscaped(value) : value;
}

// Counterpart of iniValueText. The unquoting must succeed and end exactly at the text's end;
// otherwise the text itself is the value, so entries written without escapes still read.
QString iniValueOf(const QString& text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
        qsizetype pos = 0;
        QString value;
        if (zq::UnquoteEscaped(text, pos, value) && pos == text.size())
            return value;
    }
    return text;
}

} // namespace

TzqIniFile::TzqIniFile(const QString& fileName, const zq::TextEncoding& encoding)
    : fileName_(fileName), encoding_(encoding)
{
    const std::optional<QByteArray> bytes = zq::ReadRegularFile(fileName, kTextFileLimit);
    if (!bytes)
        return;
    const QString text = encoding.decodeFile(*bytes);
    // Points into sections_, whose elements may move when it grows; it is therefore taken anew
    // after each append.
    Section* current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Also removes the CR that splitting at LF leaves behind. Blanks at the end of a value
        // survive only inside quotes.
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections_.append({line.mid(1, line.size() - 2).trimmed(), {}});
            current = &sections_.last();
            continue;
        }
        // Only the first "=" separates, so "00=ID = 5" gives key "00" and value "ID = 5". Lines
        // before the first section, without "=" or with nothing before it are not kept, and
        // UpdateFile therefore drops them from the file.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (current && eq > 0)
            current->values.append({line.left(eq).trimmed(), iniValueOf(line.mid(eq + 1))});
    }
}

// With duplicate section names the first one wins, for reading and writing alike. The pointer
// holds only until sections_ grows.
const TzqIniFile::Section* TzqIniFile::find(const QString& section) const
{
    for (const Section& s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QString TzqIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (const Section* s = find(section))
        for (const auto& [k, v] : s->values)
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return v;
    return defaultValue;
}

void TzqIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // The cast only takes back the const that find adds; this method may change the object.
    auto* s = const_cast<Section*>(find(section));
    if (!s) {
        sections_.append({section, {}});
        s = &sections_.last();
    }
    // An existing entry keeps its place and the spelling of its key; only the value changes.
    for (auto& [k, v] : s->values) {
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    s->values.append({key, value});
}

void TzqIniFile::UpdateFile() const
{
    // Builds the file from memory alone, so changes made to it on disk since the constructor ran
    // are overwritten.
    QString text;
    for (const Section& s : sections_) {
        text += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const auto& [k, v] : s.values)
            text += k + QLatin1Char('=') + iniValueText(v) + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    WriteOwnTextFile(fileName_, text, encoding_);
}

namespace {

// The work folder of the option, or the program's own when the option is empty (never the
// current folder).
QString workFolder()
{
    QString folder = zqOption.TempDir.isEmpty() ? DefaultTempFolder() : zqOption.TempDir;
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

QString WhereHistoryFile(const QString& schema, const QString& table)
{
    return workFolder() + SafeFileName(schema + QLatin1Char('.') + table + QStringLiteral(".ini"));
}

namespace {

const QString kWhereSection = QStringLiteral("WHERE");
constexpr int kWhereHistorySize = 20;

QString whereKey(int i)
{
    // Two digits with a leading zero: 3 gives "03".
    return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
}

} // namespace

void LoadWhereHistory(const QString& schema, const QString& table, QStringList& items)
{
    // Cleared before the name is tested, so an empty table name does not leave the previous
    // table's conditions in the list.
    items.clear();
    if (table.isEmpty())
        return;
    QDir().mkpath(workFolder());
    const TzqIniFile ini(WhereHistoryFile(schema, table), GetTextEncoding());
    for (int i = 0; i < kWhereHistorySize; ++i) {
        // Gaps close up: with only "00" and "02" filled, items holds two entries.
        const QString where = ini.ReadString(kWhereSection, whereKey(i), QString());
        if (!where.isEmpty())
            items << where;
    }
}

void SaveWhereHistory(const QString& schema, const QString& table, const QStringList& items)
{
    QDir().mkpath(workFolder());
    // Reading the existing file first is what preserves the entries this call does not replace,
    // because UpdateFile writes only what is in memory.
    TzqIniFile ini(WhereHistoryFile(schema, table), GetTextEncoding());
    for (int i = 0; i < std::min(int(items.size()), kWhereHistorySize); ++i)
        ini.WriteString(kWhereSection, whereKey(i), items[i]);
    ini.UpdateFile();
}

QString DataTypeSizeText(const QString& dataType, const QVariant& dataLength, const QVariant& dataPrecision,
                         const QVariant& dataScale, const QVariant& charLength, const QString& charUsed)
{
    const auto text = [](const QVariant& v) { return v.isNull() ? QString() : v.toString(); };
    if (InStrList(dataType, {QStringLiteral("CHAR"), QStringLiteral("VARCHAR2"), QStringLiteral("NCHAR"),
                             QStringLiteral("NVARCHAR2")})) {
        // A null length gives empty text, which fails the conversion, so null, zero and
        // non-numeric values all fall back to dataLength. VARCHAR2 with charLength 20 and charUsed
        // "C" gives "20 CHAR"; the national types get no suffix.
        bool ok = false;
        QString size = text(charLength);
        if (size.toDouble(&ok) <= 0 || !ok)
            size = text(dataLength);
        if ((dataType == QLatin1String("CHAR") || dataType == QLatin1String("VARCHAR2")) && charUsed == QLatin1String("C"))
            size += QStringLiteral(" CHAR");
        return size;
    }
    if (InStrList(dataType, {QStringLiteral("FLOAT"), QStringLiteral("NUMBER"), QStringLiteral("RAW")})) {
        // Precision 10 with scale 2 gives "10,2", and with a null scale "10". Without a precision
        // only RAW has a size, its length; NUMBER and FLOAT give empty text even when a scale is
        // present.
        if (!dataPrecision.isNull() && !dataScale.isNull())
            return text(dataPrecision) + QLatin1Char(',') + text(dataScale);
        if (!dataPrecision.isNull())
            return text(dataPrecision);
        if (dataType == QLatin1String("RAW"))
            return text(dataLength);
    }
    return QString();
}

namespace {

// State of one walk. The query and the three lists are references to the caller's objects, which
// must outlive it; walked holds the keys of the objects already entered.
struct DependencyWalk {
    const TzqQueryFunc& query;
    bool useDictionaryTables;
    QStringList& ownerList;
    QStringList& nameList;
    QStringList& typeList;
    QSet<QString> walked;

    static QString keyOf(const QString& owner, const QString& name, int type)
    {
        // The line breaks keep neighbouring parts apart: "A" with "BC" and "AB" with "C" give
        // different keys.
        return owner + QLatin1Char('\n') + name + QLatin1Char('\n') + QString::number(type);
    }

    void walk(const QString& owner, const QString& name, int objType)
    {
        // Marked before descending, so a cycle A, B, A stops at B. The mark limits walking, not
        // listing: an object that several others refer to appears in the lists once for each
        // reference.
        walked.insert(keyOf(owner, name, objType));
        struct Entry {
            QString owner, name;
            int type;
        };
        QList<Entry> direct;
        // Appends to all three lists together, so that one index describes one object across them.
        auto add = [&](const QString& o, const QString& n, int t) {
            ownerList << o;
            nameList << n;
            typeList << QString::number(t);
            direct.append({o, n, t});
        };
        const TzqQueryRows rows = query(QLatin1String(useDictionaryTables ? kDependencyDictionarySQL : kDependencySQL),
                                        {owner, name, ObjTypeName(objType)});
        for (const QVariantList& row : rows) {
            const QString refOwner = row.value(0).toString(), refName = row.value(1).toString();
            const int code = ObjTypeCode(row.value(2).toString());
            add(refOwner, refName, code);
            // When the body query returns rows, the same owner and name is added again under code
            // 54. That entry is walked as well, which brings in what the body depends on.
            if (code == 53 && !query(QLatin1String(kPackageBodySQL), {refOwner, refName}).isEmpty())
                add(refOwner, refName, 54);
        }
        // Tested just before each descent, because walking an earlier entry may already have
        // covered a later one.
        for (const Entry& e : direct)
            if (!walked.contains(keyOf(e.owner, e.name, e.type)))
                walk(e.owner, e.name, e.type);
    }
};

} // namespace

void ListDependencyTree(const TzqQueryFunc& query, bool useDictionaryTables, const QString& owner,
                        const QString& name, int objType, QStringList& ownerList, QStringList& nameList,
                        QStringList& typeList)
{
    // The lists are appended to, not cleared, and the starting object is listed only if something
    // reached refers to it. An exception from the query leaves the entries added so far.
    DependencyWalk{query, useDictionaryTables, ownerList, nameList, typeList, {}}.walk(owner, name, objType);
}

void WriteOwnTextFile(const QString& fileName, const QString& text, const zq::TextEncoding& encoding,
                      bool privateFile)
{
    // The replacement supplies both the mark and the bytes below, so the two always agree.
    const zq::TextEncoding& used =
        encoding.preamble().isEmpty() ? zq::TextEncoding::of(zq::TextEncoding::Utf8) : encoding;
    WriteFileBytes(fileName, used.preamble() + used.encode(text), privateFile);
}

QStringList ReadTextLines(const QString& fileName, const zq::TextEncoding& encoding)
{
    return ReadTextFile(fileName, encoding).Lines();
}
