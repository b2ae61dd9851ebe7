/*
 * Runs console programs with their output shown in a memo, and keeps the helpers around that:
 * connect strings, ini files, WHERE histories, size texts and dependency lists. A run spins a
 * nested event loop in which pipe signals fill a list of lines and a timer moves them to the memo.
 * The WHERE history goes through the ini class, which holds a file in memory from its constructor
 * until UpdateFile writes it back. The encoding and the folder of those files come from the global
 * zqOption at the time of each call. The dependency walk calls a query function given by the
 * caller and recurses over the rows it returns.
 */
#include "app/zqrunner.h"

#include "app/zqoption.h"
#include "app/zqreg.h"
#include "app/zqsub.h"
#include "controls/zqmemo.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QTimer>

namespace {

// Holds back keyboard and mouse input to every window, and their closing, while a program runs;
// painting and timers go on.
class InputBlocker : public QObject {
public:
    // A filter on the application object sees events before the object they are meant for. It is
    // in force exactly as long as this object lives, so every return from the run lifts it.
    InputBlocker() { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Close:
            // True ends the event here. Close is in the list because the nested loop of the run
            // still uses the memo, which a closing window could take with it.
            return true;
        default:
            return false;
        }
    }
};

// The console output of one pipe: decoded as it arrives (a character may be split between two
// reads) and cut into lines.
struct Channel {
    // The decoder keeps its state between calls, so each pipe needs its own; sharing one would mix
    // half a character of one pipe with bytes of the other.
    QStringDecoder decoder{QStringDecoder::System};
    QString pending;

    // Appends the finished lines to lines and keeps the rest in pending: "ab\r\ncd" gives the line
    // "ab" and leaves "cd", which the next read continues.
    void add(const QByteArray& bytes, QStringList& lines)
    {
        pending += decoder.decode(bytes);
        qsizetype from = 0;
        for (qsizetype at; (at = pending.indexOf(QLatin1Char('\n'), from)) >= 0; from = at + 1) {
            QString line = pending.mid(from, at - from);
            // A line is cut only once its line feed is here, so a CR LF pair split between two
            // reads still loses its carriage return.
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            lines << line;
        }
        pending.remove(0, from);
    }
};

// Adds lines below the memo's text and puts the caret at the start of the last one.
void appendLines(TzqMemo* memo, const QStringList& lines)
{
    if (lines.isEmpty() || !memo)
        return;
    const QString text = lines.join(QLatin1Char('\n'));
    const int last = memo->lines() - 1;
    // With an empty memo, or an empty last row below others, the text starts right there;
    // otherwise a line break goes first, or the first new line would join the last row.
    if (memo->length() == 0 || (memo->RowText(last).isEmpty() && last > 0))
        memo->append(text);
    else
        memo->append(QLatin1Char('\n') + text);
    memo->SetRowCol(memo->lines() - 1, 0);
}

// The dependency queries: the referenced objects of one object, inside the owner's schema (indexes
// count as dependencies of their table), and the test for a package's body.
const char* const kDependencyDictionarySQL =
    "SELECT  A.OWNER, A.REFERENCED_NAME, A.REFERENCED_TYPE,A.TYPE ,A.NAME  FROM  (SELECT  "
    "DISTINCT REFERENCED_OWNER OWNER, REFERENCED_NAME, REFERENCED_TYPE,TYPE,NAME            "
    "FROM  (SELECT U1.NAME OWNER, O1.NAME NAME, DECODE(O1.TYPE#, 0, 'NEXT OBJECT', 1, 'INDEX', "
    "2, 'TABLE', 3, 'CLUSTER', 4, 'VIEW', 5, 'SYNONYM', 6, 'SEQUENCE', 7, 'PROCEDURE', 8, "
    "'FUNCTION', 9, 'PACKAGE', 10, 'NON-EXISTENT', 11, 'PACKAGE BODY', 12, 'TRIGGER', 13, "
    "'TYPE', 14, 'TYPE BODY', 28, 'JAVA SOURCE', 29, 'JAVA CLASS', 42, 'MATERIALIZED VIEW', 56, "
    "'JAVA DATA', 'UNDEFINED') TYPE, U2.NAME REFERENCED_OWNER, O2.NAME REFERENCED_NAME, "
    "DECODE(O2.TYPE#, 0, 'NEXT OBJECT', 1, 'INDEX', 2, 'TABLE', 3, 'CLUSTER', 4, 'VIEW', 5, "
    "'SYNONYM', 6, 'SEQUENCE', 7, 'PROCEDURE', 8, 'FUNCTION', 9, 'PACKAGE', 10, 'NON-EXISTENT', "
    "11, 'PACKAGE BODY', 12, 'TRIGGER', 13, 'TYPE', 14, 'TYPE BODY', 28, 'JAVA SOURCE', 29, "
    "'JAVA CLASS', 42, 'MATERIALIZED VIEW', 56, 'JAVA DATA', 'UNDEFINED') REFERENCED_TYPE FROM "
    "SYS.DEPENDENCY$ D, SYS.OBJ$ O1, SYS.USER$ U1, SYS.OBJ$ O2, SYS.USER$ U2 WHERE D.D_OBJ# = "
    "O1.OBJ# AND O1.OWNER# = U1.USER# AND D.P_OBJ# = O2.OBJ# AND O2.OWNER# = U2.USER#)          "
    "UNION                             SELECT  DISTINCT OWNER,INDEX_NAME,'INDEX','TABLE' , "
    "TABLE_NAME           FROM  ALL_INDEXES) A WHERE  A.OWNER = :OWNER AND A.NAME = :NAME  AND "
    "A.TYPE = :TYPE ORDER BY A.OWNER, A.REFERENCED_NAME";
// Gives the same columns in the same order as the query above, since the walk reads both by
// position. The index rows carry the type TABLE and the table's name, so they match only when a
// table is asked for.
const char* const kDependencySQL =
    "SELECT  A.OWNER, A.REFERENCED_NAME, A.REFERENCED_TYPE,A.TYPE ,A.NAME  FROM  (SELECT  "
    "DISTINCT REFERENCED_OWNER OWNER, REFERENCED_NAME, REFERENCED_TYPE,TYPE ,NAME           "
    "FROM  ALL_DEPENDENCIES          UNION                             SELECT  DISTINCT "
    "OWNER,INDEX_NAME,'INDEX','TABLE' ,TABLE_NAME           FROM  ALL_INDEXES) A WHERE  A.OWNER "
    "= :OWNER AND A.NAME = :NAME  AND A.TYPE = :TYPE ORDER BY A.OWNER, A.REFERENCED_NAME";
const char* const kPackageBodySQL =
    "SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME AND "
    "OBJECT_TYPE = 'PACKAGE BODY'";

} // namespace

// Returns true once the program has started, whatever its exit code, and false with the memo
// untouched when it could not start. It comes back only after the program has ended. With a null
// memo the pipes are still read, but the lines are dropped.
bool RunToMemo(const QString& program, const QStringList& arguments, TzqMemo* memo, const QString& nlsLang)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // A program that asks for input meets the end of the file at once instead of waiting for an
    // answer nobody can type.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!nlsLang.trimmed().isEmpty()) {
        // A process environment set here replaces the inherited one as a whole, so it begins as a
        // copy of the program's own.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NLS_LANG"), nlsLang);
        process.setProcessEnvironment(env);
    }

    TWaitCursor wait;
    InputBlocker block;
    process.start();
    if (!process.waitForStarted(-1))
        return false;

    // Each pass takes what both pipes hold, the output before the errors. The lines reach the
    // memo a few times a second: every change of a long text costs the editor time.
    Channel out, err;
    QStringList lines;
    // Reading empties both buffers whichever pipe signalled. The order of lines within a pipe is
    // kept, but not the order in which the program wrote between the two.
    auto read = [&] {
        out.add(process.readAllStandardOutput(), lines);
        err.add(process.readAllStandardError(), lines);
    };
    auto show = [&] {
        appendLines(memo, lines);
        lines.clear();
    };
    QEventLoop loop;
    QTimer shower;
    // The loop is the context object of these connections, so they end with it and cannot call the
    // lambdas after their captured locals are gone.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, read);
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, read);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&shower, &QTimer::timeout, &loop, show);
    // An interval of 50 ms means at most 20 changes of the memo a second, however many reads come
    // in between.
    shower.start(50);
    // A short program may have ended before finished was connected; the loop would then wait for a
    // signal that has already passed.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    shower.stop();

    // Both pipes to the end, and the text after the last line break of each.
    read();
    // The two remainders become separate lines, standard output first, so a last "done" without a
    // line break still shows.
    for (Channel* c : {&out, &err})
        if (!c->pending.isEmpty())
            lines << c->pending;
    show();
    return true;
}

// User "u", password "p", database "d" and mode "SYSDBA" give "u/p@d AS SYSDBA"; an empty mode or
// "normal" in any case gives "u/p@d".
QString MakeConnectString(const QString& userName, const QString& password, const QString& database,
                          const QString& authMode)
{
    QString s = userName + QLatin1Char('/') + password + QLatin1Char('@') + database;
    // No mode is the normal one.
    if (!authMode.isEmpty() && authMode.toUpper() != QLatin1String("NORMAL"))
        s += QStringLiteral(" AS ") + authMode;
    return s;
}

// Codes 1 to 4 choose a Unicode encoding; 0 and all other values fall to Ansi.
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

// A file that cannot be opened leaves the object without sections and raises nothing, so a first
// use simply starts empty.
TzqIniFile::TzqIniFile(const QString& fileName, const zq::TextEncoding& encoding)
    : fileName_(fileName), encoding_(encoding)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = encoding.decodeFile(file.readAll());
    Section* current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return of CR LF files, along with spaces at the end
        // of a value.
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections_.append({line.mid(1, line.size() - 2).trimmed(), {}});
            // Appending may move the sections in memory, so the pointer is taken anew after each
            // append.
            current = &sections_.last();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The first equals sign divides the line, so "00=ID=5" has the key "00" and the value
        // "ID=5". Lines before the first section, without an equals sign or with nothing before it
        // are passed over.
        if (current && eq > 0)
            current->values.append({line.left(eq).trimmed(), line.mid(eq + 1)});
    }
}

// Names match without regard to case, and the first of several equal sections wins. The pointer
// holds only until sections_ grows.
const TzqIniFile::Section* TzqIniFile::find(const QString& section) const
{
    for (const Section& s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// The default stands for a missing section or key; a key that is present with nothing after its
// equals sign gives an empty string.
QString TzqIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (const Section* s = find(section))
        for (const auto& [k, v] : s->values)
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return v;
    return defaultValue;
}

// Changes the memory only; UpdateFile must follow for the file to change. A missing section or key
// is added at the end, and an existing key keeps its place and spelling.
void TzqIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // The cast is sound because this method is not const, so the section found belongs to a
    // modifiable object.
    auto* s = const_cast<Section*>(find(section));
    if (!s) {
        sections_.append({section, {}});
        s = &sections_.last();
    }
    for (auto& [k, v] : s->values) {
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    s->values.append({key, value});
}

// Writes the file anew from the sections, so lines the constructor passed over do not come back.
void TzqIniFile::UpdateFile() const
{
    QString text;
    for (const Section& s : sections_) {
        text += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const auto& [k, v] : s.values)
            text += k + QLatin1Char('=') + v + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure before
    // that leaves the old file whole.
    QSaveFile file(fileName_);
    if (!file.open(QIODevice::WriteOnly) || file.write(encoding_.preamble() + encoding_.encode(text)) < 0
        || !file.commit())
        throw EzqError(QStringLiteral("无法保存文件“%1”。").arg(QDir::toNativeSeparators(fileName_)));
}

QString WhereHistoryFile(const QString& schema, const QString& table)
{
    QString folder = zqOption.TempDir;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Only the name goes through SafeFileName; the folder is put before it afterwards, so its
    // slashes are not touched.
    return folder + SafeFileName(schema + QLatin1Char('.') + table + QStringLiteral(".ini"));
}

namespace {

const QString kWhereSection = QStringLiteral("WHERE");
// Bounds both loading and saving, which gives the keys 00 to 19.
constexpr int kWhereHistorySize = 20;

// Pads to two digits: 3 gives "03" and 12 gives "12".
QString whereKey(int i)
{
    return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
}

} // namespace

// The list is emptied first, so no table name or no file means an empty history. Missing or empty
// entries are skipped and the later ones move up.
void LoadWhereHistory(const QString& schema, const QString& table, QStringList& items)
{
    items.clear();
    if (table.isEmpty())
        return;
    QDir().mkpath(zqOption.TempDir);
    const TzqIniFile ini(WhereHistoryFile(schema, table), GetTextEncoding());
    for (int i = 0; i < kWhereHistorySize; ++i) {
        const QString where = ini.ReadString(kWhereSection, whereKey(i), QString());
        if (!where.isEmpty())
            items << where;
    }
}

// The file is read before it is changed, so its other sections survive the rewrite. Item 0 goes
// under "00", and items after the twentieth are not stored. A failed write raises EzqError from
// UpdateFile.
void SaveWhereHistory(const QString& schema, const QString& table, const QStringList& items)
{
    QDir().mkpath(zqOption.TempDir);
    TzqIniFile ini(WhereHistoryFile(schema, table), GetTextEncoding());
    for (int i = 0; i < std::min(int(items.size()), kWhereHistorySize); ++i)
        ini.WriteString(kWhereSection, whereKey(i), items[i]);
    ini.UpdateFile();
}

// Picks the largest unit that divides the size without a remainder: 2097152 shows as 2 MB, 2048 as
// 2 KB, and 1536 as 1536 B because 512 is left over. Zero, and text that is not a whole number,
// show as 0 MB.
void ShowSizeWithUnit(const QString& bytes, QLineEdit* edit, QComboBox* unitBox)
{
    if (bytes.trimmed().isEmpty()) {
        edit->clear();
        unitBox->setCurrentIndex(-1);
        return;
    }
    bool ok = false;
    qint64 n = bytes.trimmed().toLongLong(&ok);
    if (!ok)
        n = 0;
    QString unit;
    // Megabytes are tested first, since each multiple of 1048576 is a multiple of 1024 too and
    // would otherwise show in KB.
    if (n % 1048576 == 0) {
        n /= 1048576;
        unit = QStringLiteral("MB");
    } else if (n % 1024 != 0) {
        unit = QStringLiteral("B");
    } else {
        n /= 1024;
        unit = QStringLiteral("KB");
    }
    edit->setText(QString::number(n));
    unitBox->setCurrentIndex(unitBox->findText(unit));
}

// A VARCHAR2 with character length 20, data length 80 and charUsed "C" gives "20 CHAR"; a NUMBER
// with precision 10 and scale 2 gives "10,2". Types outside the two groups give an empty text.
QString DataTypeSizeText(const QString& dataType, const QVariant& dataLength, const QVariant& dataPrecision,
                         const QVariant& dataScale, const QVariant& charLength, const QString& charUsed)
{
    const auto text = [](const QVariant& v) { return v.isNull() ? QString() : v.toString(); };
    if (InStrList(dataType, {QStringLiteral("CHAR"), QStringLiteral("VARCHAR2"), QStringLiteral("NCHAR"),
                             QStringLiteral("NVARCHAR2")})) {
        bool ok = false;
        QString size = text(charLength);
        // The conversion on the left sets ok before the right side reads it. A null, zero or
        // unreadable character length gives way to the data length.
        if (size.toDouble(&ok) <= 0 || !ok)
            size = text(dataLength);
        if ((dataType == QLatin1String("CHAR") || dataType == QLatin1String("VARCHAR2")) && charUsed == QLatin1String("C"))
            size += QStringLiteral(" CHAR");
        return size;
    }
    if (InStrList(dataType, {QStringLiteral("FLOAT"), QStringLiteral("NUMBER"), QStringLiteral("RAW")})) {
        if (!dataPrecision.isNull() && !dataScale.isNull())
            return text(dataPrecision) + QLatin1Char(',') + text(dataScale);
        if (!dataPrecision.isNull())
            return text(dataPrecision);
        // Reached only without a precision: RAW then shows its data length, while NUMBER and FLOAT
        // show nothing.
        if (dataType == QLatin1String("RAW"))
            return text(dataLength);
    }
    return QString();
}

namespace {

// Carries the state of one walk. The lists belong to the caller and run in parallel, so one index
// names the owner, name and type code of the same object; walked is shared by all levels of the
// recursion.
struct DependencyWalk {
    const TzqQueryFunc& query;
    bool useDictionaryTables;
    QStringList& ownerList;
    QStringList& nameList;
    QStringList& typeList;
    QSet<QString> walked;

    // The line breaks keep the parts apart, so owner "AB" with name "C" does not equal owner "A"
    // with name "BC".
    static QString keyOf(const QString& owner, const QString& name, int type)
    {
        return owner + QLatin1Char('\n') + name + QLatin1Char('\n') + QString::number(type);
    }

    // Lists all direct references of an object first, then goes down into each. If A needs B and
    // C, and both need D, the lists get B, C, D, D: an object can be listed repeatedly but is
    // walked once.
    void walk(const QString& owner, const QString& name, int objType)
    {
        // Marked before going down, so a cycle such as A to B to A ends when it reaches A again.
        walked.insert(keyOf(owner, name, objType));
        struct Entry {
            QString owner, name;
            int type;
        };
        QList<Entry> direct;
        auto add = [&](const QString& o, const QString& n, int t) {
            ownerList << o;
            nameList << n;
            typeList << QString::number(t);
            direct.append({o, n, t});
        };
        // The values are given in the order of OWNER, NAME and TYPE in the query, with the type as
        // its name instead of its code.
        const TzqQueryRows rows = query(QLatin1String(useDictionaryTables ? kDependencyDictionarySQL : kDependencySQL),
                                        {owner, name, ObjTypeName(objType)});
        for (const QVariantList& row : rows) {
            const QString refOwner = row.value(0).toString(), refName = row.value(1).toString();
            const int code = ObjTypeCode(row.value(2).toString());
            add(refOwner, refName, code);
            // Code 53 gets a second entry under code 54 when a body exists, so what the body
            // refers to is walked as well.
            if (code == 53 && !query(QLatin1String(kPackageBodySQL), {refOwner, refName}).isEmpty())
                add(refOwner, refName, 54);
        }
        for (const Entry& e : direct)
            if (!walked.contains(keyOf(e.owner, e.name, e.type)))
                walk(e.owner, e.name, e.type);
    }
};

} // namespace

// Appends to the three lists without clearing them. The starting object is not added itself,
// unless a reference leads back to it.
void ListDependencyTree(const TzqQueryFunc& query, bool useDictionaryTables, const QString& owner,
                        const QString& name, int objType, QStringList& ownerList, QStringList& nameList,
                        QStringList& typeList)
{
    DependencyWalk{query, useDictionaryTables, ownerList, nameList, typeList, {}}.walk(owner, name, objType);
}
