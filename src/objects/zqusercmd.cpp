#include "objects/zqusercmd.h"

#include "core/zqsqllex.h"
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

[[noreturn]] void Refuse(const QString& value)
{
    throw EzqError(QStringLiteral("值“%1”含有引号、分号、注释符或换行，不能代入命令的这个位置。").arg(value));
}

bool HasControl(const QString& value)
{
    for (QChar c : value)
        if (c.unicode() < 0x20)
            return true;
    return false;
}

// The value of a placeholder as it goes into a token of the given kind, never ending that token
// nor opening another, also together with the characters around it (before, after): the quotes
// of a '...' literal are doubled; a q-quoted literal, a comment or a quoted name refuses what
// would close it; in code, names are quoted as names, and other values holding a quote, ";" or a
// control character are refused, as is a comment mark.
QString Placed(const TMatch& m, const TSqlToken& token, QChar before, QChar after)
{
    const QString& v = m.Value;
    QString placed = v;
    QString closing; // what must not appear in before + placed + after
    switch (token.Kind) {
    case TSqlTokenKind::Literal:
        if (token.CloseDelimiter.isNull())
            return placed.replace(QLatin1Char('\''), QStringLiteral("''"));
        if (v.contains(u'\''))
            Refuse(v);
        closing = QString(token.CloseDelimiter) + QLatin1Char('\'');
        break;
    case TSqlTokenKind::LineComment:
        if (v.contains(u'\n') || v.contains(u'\r'))
            Refuse(v);
        return placed;
    case TSqlTokenKind::BlockComment:
        closing = QStringLiteral("*/");
        break;
    case TSqlTokenKind::QuotedName:
        if (v.contains(u'"') || HasControl(v))
            Refuse(v);
        return placed;
    case TSqlTokenKind::Code:
        if (m.Kind != TPlaceholder::Other) {
            if (v.contains(u'"'))
                Refuse(v);
            placed = QuoteName(v);
        } else {
            for (QChar c : {u'\'', u'"', u';'})
                if (v.contains(c))
                    Refuse(v);
            if (HasControl(v))
                Refuse(v);
        }
        break;
    }
    // A quoted name is one token whatever it holds: only its ends meet the text around.
    const bool quotedName = token.Kind == TSqlTokenKind::Code && placed.startsWith(u'"');
    QString around = quotedName && !placed.isEmpty() ? placed.left(1) + placed.right(1) : placed;
    if (!before.isNull())
        around.prepend(before);
    if (!after.isNull())
        around.append(after);
    if (token.Kind == TSqlTokenKind::Code ? around.contains(u"--") || around.contains(u"/*") : around.contains(closing))
        Refuse(v);
    return placed;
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
    for (const TSqlToken& token : SqlTokens(text)) {
        // Placeholders are looked for inside the token only: one never reaches into the closing
        // mark of a literal, comment or quoted name.
        const QString inner = text.mid(token.InnerStart, token.InnerLength);
        out += QStringView(text).mid(token.Start, token.InnerStart - token.Start);
        for (qsizetype i = 0; i < inner.size();) {
            if (inner[i] == u'&') {
                const TMatch m = MatchAt(inner, i, caption, subItems);
                if (m.Length > 0) {
                    const qsizetype afterAt = token.InnerStart + i + m.Length;
                    out += Placed(m, token, out.isEmpty() ? QChar() : out.back(),
                                  afterAt < text.size() ? text[afterAt] : QChar());
                    i += m.Length;
                    continue;
                }
            }
            out += inner[i];
            ++i;
        }
        out += QStringView(text).mid(token.InnerStart + token.InnerLength,
                                     token.Start + token.Length - token.InnerStart - token.InnerLength);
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
