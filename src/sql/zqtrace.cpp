/*
 * Finds the statements in a trace file and sums up their statistics. TTraceLines cuts the file
 * into lines, WalkTraceFile recognises separators, cursor headers, time lines and session lines
 * among them, and a sink of callbacks receives each statement and then its statistics lines.
 * ParseTraceFile gathers these in a TTraceList, while the two Read functions collect only the
 * texts. Lines travel as views into the reader's buffer, so whatever is needed after the next read
 * has to be copied.
 */
#include "sql/zqtrace.h"

#include "platform/regularfile.h"
#include "platform/textcodec.h"
#include "sqltext/zqparselist.h"

#include <QFile>
#include <QStringDecoder>

// ---- the list ----

void TTraceList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

const TTraceItem& TTraceList::Item(int Index) const
{
    // The reference points into FList, so it must not be kept across an Insert, Delete or Clear.
    CheckIndex(Index);
    return FList[Index];
}

TTraceItem& TTraceList::Ref(int Index)
{
    CheckIndex(Index);
    return FList[Index];
}

int TTraceList::Add(const QString& SQL)
{
    const int index = Count();
    Insert(index, SQL);
    return index;
}

void TTraceList::Insert(int Index, const QString& SQL)
{
    // Count() itself is allowed here, unlike in CheckIndex, because it means appending.
    if (Index < 0 || Index > Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    TTraceItem item;
    item.FSQL = SQL;
    FList.insert(Index, std::move(item));
    // Count() already includes the new item. Anywhere but at the end, the insertion shifts later
    // positions and the index has to be rebuilt. An append keeps it usable, but a text already
    // present keeps its first position: appending A to A, B leaves A at 0.
    if (Index < Count() - 1)
        FIndexValid = false;
    else if (FIndexValid && !FIndex.contains(SQL))
        FIndex.insert(SQL, Index);
}

void TTraceList::Delete(int Index)
{
    CheckIndex(Index);
    FList.removeAt(Index);
    // Later items have moved down by one, and a duplicate of the deleted text may now be the
    // first.
    FIndexValid = false;
}

void TTraceList::Clear()
{
    FList.clear();
    // squeeze also gives back the memory the list had reserved.
    FList.squeeze();
    FIndex.clear();
    FIndexValid = true;
}

void TTraceList::SetSQL(int Index, const QString& Value)
{
    Ref(Index).FSQL = Value;
    FIndexValid = false;
}

int TTraceList::IndexOf(const QString& SQL) const
{
    if (!FIndexValid) {
        FIndex.clear();
        // Runs backwards so that an earlier duplicate overwrites a later one: for A, B, A the
        // entry of A is first 2, then 0.
        for (int i = Count() - 1; i >= 0; --i)
            FIndex.insert(FList[i].FSQL, i);
        FIndexValid = true;
    }
    return FIndex.value(SQL, -1);
}

QStringList TraceRowTexts(const TTraceItem& item)
{
    const qint64 n = item.FExecCount;
    // With 0 or 1 executions the divisor is 1, which gives totals and avoids a division by zero.
    // With 4 executions, 2000000 microseconds become "0.5000" and 10 disk reads "2.5"; with one
    // execution the same reads show as "10.0".
    const double per = n >= 2 ? double(n) : 1.0;
    auto seconds = [per](qint64 micros) { return QString::asprintf("%.4f", double(micros) / per / 1000000.0); };
    auto count = [n, per](qint64 v) {
        // A total is printed as an integer with ".0" added, so large values do not lose digits in
        // a double.
        return n >= 2 ? QString::asprintf("%.1f", double(v) / per) : QString::number(v) + QStringLiteral(".0");
    };
    return {QString::number(n),         seconds(item.FCPU),     seconds(item.FElapsed),
            count(item.FDisk),          count(item.FQuery),     count(item.FCurrent),
            count(item.FRows),          item.FSQL};
}

// ---- statistics lines ----

namespace {

// An unsigned decimal number of digits only; 0 for anything else or an overflow.
quint64 ReadUnsigned(QByteArrayView s)
{
    if (s.isEmpty())
        return 0;
    quint64 v = 0;
    for (const char ch : s) {
        if (ch < '0' || ch > '9')
            return 0;
        const quint64 digit = quint64(ch - '0');
        // Tests before multiplying, as v * 10 + digit would wrap silently. The largest value ends
        // in 5: with v at 1844674407370955161 a digit 5 still passes, while a digit 6 gives 0.
        if (v > (~quint64(0) - digit) / 10)
            return 0;
        v = v * 10 + digit;
    }
    return v;
}

quint64 StatValue(QByteArrayView line, QByteArrayView key, bool toEnd)
{
    // The delimiter in front of each key matters: "p=" alone would also match the end of "dep=".
    // In "EXEC #3:c=100,e=250,p=0" the key ":c=" stands at 7, the value starts at 10 and the comma
    // at 13 ends it, giving 100.
    const qsizetype at = line.indexOf(key);
    if (at < 0)
        return 0;
    const qsizetype from = at + key.size();
    if (toEnd)
        return ReadUnsigned(line.sliced(from));
    const qsizetype comma = line.indexOf(',', from);
    if (comma < 0)
        return 0;
    return ReadUnsigned(line.sliced(from, comma - from));
}

} // namespace

TTraceStats ParseTraceStats(QByteArrayView Line)
{
    TTraceStats s;
    s.c = StatValue(Line, ":c=", false);
    s.e = StatValue(Line, ",e=", false);
    s.p = StatValue(Line, ",p=", false);
    s.cr = StatValue(Line, ",cr=", false);
    s.cu = StatValue(Line, ",cu=", false);
    s.mis = StatValue(Line, ",mis=", false);
    s.r = StatValue(Line, ",r=", false);
    s.dep = StatValue(Line, ",dep=", false);
    s.og = StatValue(Line, ",og=", false);
    s.tim = StatValue(Line, ",tim=", true);
    return s;
}

TTraceStats ParseTraceStats(const QString& Line)
{
    // The temporary UTF-8 bytes live until the end of this full expression, so the view stays
    // valid during the parse.
    return ParseTraceStats(QByteArrayView(Line.toUtf8()));
}

// ---- the walk ----

namespace {

const QByteArrayView kSeparator = "=====================";
const QByteArrayView kParsing = "PARSING IN CURSOR ";
const QByteArrayView kEndOfStmt = "END OF STMT";
const QByteArrayView kSessionId = "*** SESSION ID:(";
const QByteArrayView kTimeLine = "*** ";

// The lines of a file, a block at a time. A line ends at LF; a CR before it is dropped. UTF-16
// text is turned into UTF-8 as it is read, so that the walk sees ASCII markers as bytes in every
// encoding. The line last returned can be given back once (Unread).
class TTraceLines {
public:
    enum Encoding { Ansi, Utf8, Utf16 };

    explicit TTraceLines(const std::function<bool()>& onBlock) : FOnBlock(onBlock) {}

    bool Open(const QString& fileName)
    {
        FFile.setFileName(fileName);
        if (!zq::OpenRegularFile(FFile))
            return false;
        // peek leaves the position at the start, so a file without a byte-order mark loses no
        // bytes and stays Ansi. With a mark, only the mark's own bytes are skipped.
        const QByteArray head = FFile.peek(3);
        if (head.startsWith("\xEF\xBB\xBF")) {
            FEncoding = Utf8;
            FFile.skip(3);
        } else if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
            FEncoding = Utf16;
            FUtf16 = QStringDecoder(head.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
            FFile.skip(2);
        }
        return true;
    }

    Encoding TextEncoding() const { return FEncoding; }
    bool Failed() const { return FFailed; }

    bool Next(QByteArrayView& line)
    {
        // No block has been read since FLast was set, so the view still points at valid bytes.
        if (FRepeat) {
            FRepeat = false;
            line = FLast;
            return true;
        }
        qsizetype end = FBuf.indexOf('\n', FPos);
        // A line may span several blocks. Fill moves the unread part to the front and resets FPos,
        // so the search starts over from there.
        while (end < 0 && !FEof) {
            Fill();
            end = FBuf.indexOf('\n', FPos);
        }
        // At the end of the file the rest counts as a line even without LF. FPos then lies beyond
        // the buffer and the next call returns false.
        if (end < 0) {
            if (FPos >= FBuf.size())
                return false;
            end = FBuf.size();
        }
        qsizetype stop = end;
        if (stop > FPos && FBuf[stop - 1] == '\r')
            --stop;
        // The view is good only until a later Next has to call Fill, which changes FBuf.
        FLast = QByteArrayView(FBuf.constData() + FPos, stop - FPos);
        FPos = end + 1;
        line = FLast;
        return true;
    }

    // The next Next() gives the line it gave last once more.
    void Unread() { FRepeat = true; }

private:
    void Fill()
    {
        // The unread rest moves to the front; views handed out before are no longer used.
        FBuf.remove(0, std::min(FPos, FBuf.size()));
        FPos = 0;
        const QByteArray block = FFile.read(kBlock);
        // An empty block means either the end of the file or a read error; only the file's error
        // state tells them apart.
        if (block.isEmpty()) {
            FEof = true;
            FFailed = FFile.error() != QFileDevice::NoError;
            return;
        }
        // The decoder keeps its state between calls, so a character cut by the end of a block is
        // completed with the next one.
        if (FEncoding == Utf16)
            FBuf += QString(FUtf16.decode(block)).toUtf8();
        else
            FBuf += block;
        // Only reading stops here: the lines already in the buffer are still handed out, with a
        // cut last line as the final one.
        if (FOnBlock && !FOnBlock())
            FEof = true;
    }

    static constexpr qint64 kBlock = 1 << 20;
    std::function<bool()> FOnBlock;
    QFile FFile;
    Encoding FEncoding = Ansi;
    QStringDecoder FUtf16;
    QByteArray FBuf;
    qsizetype FPos = 0;
    bool FEof = false;
    bool FFailed = false;
    bool FRepeat = false;
    QByteArrayView FLast;
};

QString DecodeText(const QByteArray& bytes, TTraceLines::Encoding encoding)
{
    // UTF-16 input is already UTF-8 by now, so both marked encodings are decoded the same way.
    if (encoding != TTraceLines::Ansi)
        return QString::fromUtf8(bytes);
    for (const char ch : bytes)
        if (uchar(ch) >= 0x80)
            return zq::AnsiDecode(bytes);
    return QString::fromLatin1(bytes);
}

// The digits at s[at..at+n) as a number; -1 when one is no digit.
int Digits(QByteArrayView s, qsizetype at, int n)
{
    // The caller has to make sure that at + n lies within s, as nothing is checked here.
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char ch = s[at + i];
        if (ch < '0' || ch > '9')
            return -1;
        v = v * 10 + (ch - '0');
    }
    return v;
}

// A time line's moment as yyyyMMddhhmmss, or -1 when characters 5 to 23 are no date-time
// "yyyy-MM-dd hh:mm:ss" (or with "T" between date and time).
qint64 TimeLineMoment(QByteArrayView line)
{
    // The 4 characters of "*** " and the 19 of the date-time make 23.
    if (line.size() < 23)
        return -1;
    const QByteArrayView s = line.sliced(4, 19);
    if (s[4] != '-' || s[7] != '-' || (s[10] != ' ' && s[10] != 'T') || s[13] != ':' || s[16] != ':')
        return -1;
    const int y = Digits(s, 0, 4), mo = Digits(s, 5, 2), d = Digits(s, 8, 2);
    const int h = Digits(s, 11, 2), mi = Digits(s, 14, 2), sec = Digits(s, 17, 2);
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || sec < 0 || !QDate::isValid(y, mo, d) || h > 23 || mi > 59 ||
        sec > 59)
        return -1;
    // Each step makes room for two more digits, so numbers compare in time order: "*** 2009-05-01
    // 10:00:00.123" gives 20090501100000. Fractions of a second are dropped.
    return ((((qint64(y) * 100 + mo) * 100 + d) * 100 + h) * 100 + mi) * 100 + sec;
}

qint64 Moment(const QDateTime& t)
{
    // 0 lies below every moment of a valid time line, so without a valid start time the first time
    // line already starts the taking.
    if (!t.isValid())
        return 0;
    const QDate d = t.date();
    const QTime c = t.time();
    return ((((qint64(d.year()) * 100 + d.month()) * 100 + d.day()) * 100 + c.hour()) * 100 + c.minute()) * 100 +
           c.second();
}

// The cursor number of a PARSING IN CURSOR or statistics line: the text after the first "#" up to
// ":" or a blank.
QByteArrayView CursorKey(QByteArrayView line)
{
    // Both line forms give the same key, which is how statistics find their statement: "PARSING IN
    // CURSOR #3 len=20" and "EXEC #3:c=100" both yield "3".
    const qsizetype hash = line.indexOf('#');
    if (hash < 0)
        return {};
    qsizetype end = hash + 1;
    while (end < line.size() && line[end] != ':' && line[end] != ' ')
        ++end;
    return line.sliced(hash + 1, end - hash - 1);
}

// The session of a "*** SESSION ID:(" line: the text up to the first "." (none without one).
QString SessionId(QByteArrayView line)
{
    // The line must begin with kSessionId, which the callers test first. "*** SESSION ID:(12.345)"
    // gives "12".
    const QByteArrayView rest = line.sliced(kSessionId.size());
    const qsizetype dot = rest.indexOf('.');
    return dot < 0 ? QString() : QString::fromLatin1(rest.first(dot));
}

bool IsStatsLine(QByteArrayView line)
{
    return line.startsWith("PARSE ") || line.startsWith("EXEC ") || line.startsWith("FETCH ");
}

} // namespace

bool WalkTraceFile(const QString& FileName, const TTraceWalk& Walk, const TTraceStatementSink& Sink)
{
    TTraceLines lines(Sink.Continue);
    if (!lines.Open(FileName))
        return false;
    const qint64 from = Moment(Walk.From);
    bool taking = Walk.All;
    bool first = true;
    QString sid;
    QByteArrayView line;
    while (lines.Next(line)) {
        if (first) {
            first = false;
            if (Walk.Capture && line.startsWith("/") && line.indexOf(".trc") >= 0)
                taking = true;
        }
        // The session is followed even while no statements are taken, so it is known once taking
        // begins.
        if (line.startsWith(kSessionId))
            sid = SessionId(line);
        if (!Walk.All && line.startsWith(kTimeLine)) {
            // Session lines also begin with "*** " but give -1, which leaves taking as it is.
            const qint64 moment = TimeLineMoment(line);
            if (moment >= 0)
                taking = moment >= from;
        }
        if (!taking || line != kSeparator)
            continue;
        if (!lines.Next(line))
            break;
        if (!line.startsWith(kParsing)) {
            // The capture walk passes over the line after a lone separator too.
            if (!Walk.Capture)
                lines.Unread();
            continue;
        }
        // A copy, because the bytes behind line may be gone after the next read, while the key is
        // compared through the whole block.
        const QByteArray key = CursorKey(line).toByteArray();
        QByteArray text;
        bool ended = false;
        while (lines.Next(line)) {
            if (line == kEndOfStmt) {
                ended = true;
                break;
            }
            // Lines are joined with CR LF whatever the file used. Empty lines before the first
            // text add nothing.
            if (!text.isEmpty())
                text += "\r\n";
            text += line;
        }
        // A statement cut off by the end of the file is delivered as well; the walk then ends
        // below.
        if (Sink.Statement)
            Sink.Statement(DecodeText(text, lines.TextEncoding()));
        if (!ended)
            break;
        if (!Walk.Capture)
            continue;
        while (lines.Next(line)) {
            if (line == kSeparator) {
                // The separator also opens the next statement, so the main loop has to see it
                // again.
                lines.Unread();
                break;
            }
            // A shared server switches sessions anywhere: the statistics after the line are the
            // new session's.
            if (line.startsWith(kSessionId))
                sid = SessionId(line);
            // Lines of other cursors in the same block are passed over.
            if (IsStatsLine(line) && CursorKey(line) == key && Sink.Stats)
                Sink.Stats(line, sid);
        }
    }
    return !lines.Failed();
}

void ParseTraceFile(const QString& FileName, TTraceList& List, bool Merge, const QDateTime& From,
                    const std::function<bool()>& Continue)
{
    // Shared by both callbacks: the walk reports a statement before its statistics, so current is
    // set whenever Stats runs.
    int current = -1;
    TTraceStatementSink sink;
    sink.Continue = Continue;
    sink.Statement = [&](const QString& sql) {
        current = Merge ? List.IndexOf(sql) : -1;
        if (current < 0)
            current = List.Add(sql);
    };
    sink.Stats = [&](QByteArrayView line, const QString& sid) {
        const TTraceStats s = ParseTraceStats(line);
        // item refers to the element in the list, and the setters below neither add nor remove
        // items, so it stays valid and shows each new value.
        const TTraceItem& item = List.Item(current);
        // PARSE and FETCH lines add to the sums but not to the count, which serves as the divisor
        // of the averages.
        if (line.startsWith("EXEC "))
            List.SetExecCount(current, item.FExecCount + 1);
        // Session 12 is stored first; a later line from 15 turns it into "*", which differs from
        // any session number and therefore stays.
        if (item.FSID.isEmpty())
            List.SetSID(current, sid);
        else if (item.FSID != sid)
            List.SetSID(current, QStringLiteral("*"));
        // The sums wrap as the trace's unsigned figures do rather than overflow.
        List.SetCPU(current, qint64(quint64(item.FCPU) + s.c));
        List.SetElapsed(current, qint64(quint64(item.FElapsed) + s.e));
        List.SetDisk(current, qint64(quint64(item.FDisk) + s.p));
        List.SetQuery(current, qint64(quint64(item.FQuery) + s.cr));
        List.SetCurrent(current, qint64(quint64(item.FCurrent) + s.cu));
        List.SetRows(current, qint64(quint64(item.FRows) + s.r));
    };
    WalkTraceFile(FileName, TTraceWalk{From, true}, sink);
}

QStringList ReadTraceStatements(const QString& FileName, const QDateTime& From)
{
    QStringList result;
    TTraceStatementSink sink;
    sink.Statement = [&](const QString& sql) { result << sql; };
    // With Capture false the walk does not look for statistics, so the sink needs no Stats.
    WalkTraceFile(FileName, TTraceWalk{From, false}, sink);
    return result;
}

bool ReadAllTraceStatements(const QString& FileName, QStringList& Statements)
{
    TTraceStatementSink sink;
    sink.Statement = [&](const QString& sql) { Statements << sql; };
    // All makes the walk ignore time lines, so the empty date has no effect. Statements is
    // appended to, and after a read error it keeps the texts found so far.
    return WalkTraceFile(FileName, TTraceWalk{QDateTime(), false, true}, sink);
}
