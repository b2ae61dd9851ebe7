#include "objects/zqusercmd.h"

#include "core/zqsub.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

enum class TPlaceholder { Name, Owner, Other };

struct TMatch {
    int Length = 0; // of the placeholder, "&" included; 0 none
    QString Value;
    TPlaceholder Kind = TPlaceholder::Other;
};

// The placeholder at text[at] (a "&"), tried in the order in which they are replaced.
TMatch MatchAt(const QString& text, qsizetype at, const QString& caption, const QStringList& subItems)
{
    const QStringView rest = QStringView(text).mid(at + 1);
    const struct {
        const char* word;
        QString value;
        TPlaceholder kind;
    } words[] = {{"NAME", caption, TPlaceholder::Name},
                 {"OWNER", subItems.value(0), TPlaceholder::Owner},
                 {"TYPE", subItems.value(1), TPlaceholder::Other},
                 {"0", caption, TPlaceholder::Name}};
    for (const auto& w : words) {
        const QLatin1String word(w.word);
        if (rest.startsWith(word, Qt::CaseInsensitive))
            return TMatch{int(word.size()) + 1, w.value, w.kind};
    }
    for (qsizetype n = subItems.size() - 1; n >= 1; --n) {
        const QString number = QString::number(n);
        if (rest.startsWith(number))
            return TMatch{int(number.size()) + 1, subItems[n - 1], TPlaceholder::Other};
    }
    return TMatch{};
}

void Refuse(const QString& value)
{
    throw EzqError(QStringLiteral("值“%1”含有引号、分号或换行，不能代入命令。").arg(value));
}

bool Unsafe(const QString& value)
{
    for (QChar c : value)
        if (c == u'\'' || c == u'"' || c == u';' || c == u'\r' || c == u'\n')
            return true;
    return false;
}

} // namespace

bool IsPerObjectCommand(const QString& text)
{
    return text.contains(QLatin1Char('&'));
}

QString ExpandUserCommand(const QString& text, const QString& caption, const QStringList& subItems)
{
    QString out;
    out.reserve(text.size() + 64);
    bool literal = false;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == u'\'') {
            // A doubled quote inside a literal toggles twice: the literal goes on.
            literal = !literal;
        } else if (c == u'&') {
            const TMatch m = MatchAt(text, i, caption, subItems);
            if (m.Length > 0) {
                if (literal) {
                    QString v = m.Value;
                    out += v.replace(QLatin1Char('\''), QStringLiteral("''"));
                } else if (m.Kind == TPlaceholder::Other) {
                    if (Unsafe(m.Value))
                        Refuse(m.Value);
                    out += m.Value;
                } else {
                    if (m.Value.contains(QLatin1Char('"')))
                        Refuse(m.Value);
                    out += QuoteName(m.Value);
                }
                i += m.Length;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

const QString kTraceInstanceSQL = QStringLiteral("SELECT INSTANCE_NAME FROM V$INSTANCE");
const QString kTraceSpidSQL = QStringLiteral(
    "SELECT A.SPID FROM V$PROCESS A, V$SESSION B WHERE A.ADDR = B.PADDR AND B.SID = :SID AND B.SERIAL# = :SERIAL");

const QString kTraceFileSQL = QStringLiteral(
    "SELECT A.TRACEFILE FROM V$PROCESS A, V$SESSION B WHERE A.ADDR = B.PADDR AND B.SID = :SID AND B.SERIAL# = :SERIAL");

QString TraceFileName(int dbVer, const QString& instance, const QString& spid)
{
    const QString id = spid.trimmed();
    if (dbVer >= 90000)
        return instance.trimmed() + QStringLiteral("_ora_") + id;
    bool ok = false;
    int number = 0;
    if (dbVer >= 80100) {
        number = id.toInt(&ok, 10);
    } else {
        const qint64 hex = id.toLongLong(&ok, 16);
        number = ok ? int(hex & 0xFFFF) : 0;
    }
    if (!ok)
        number = 0;
    return QStringLiteral("ora") + QString::asprintf("%.5d", number);
}

QString ServerFileName(const QString& serverPath)
{
    const QString path = serverPath.trimmed();
    return path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

QString FindFileNoCase(const QString& folder, const QString& name)
{
    if (name.isEmpty() || QFileInfo::exists(folder + name))
        return folder + name;
    const QStringList files = QDir(folder.isEmpty() ? QStringLiteral(".") : folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& file : files)
        if (file.compare(name, Qt::CaseInsensitive) == 0)
            return folder + file;
    return folder + name;
}

QString TraceFolder(const QStringList& paths, const QString& database)
{
    for (const QString& line : paths) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(database, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

void SetDatabaseFolder(QStringList& paths, const QString& database, const QString& folder)
{
    for (qsizetype i = paths.size() - 1; i >= 0; --i) {
        const qsizetype eq = paths[i].indexOf(QLatin1Char('='));
        if (eq >= 0 && paths[i].left(eq).compare(database, Qt::CaseInsensitive) == 0)
            paths.removeAt(i);
    }
    if (!folder.isEmpty())
        paths << database + QLatin1Char('=') + folder;
}
