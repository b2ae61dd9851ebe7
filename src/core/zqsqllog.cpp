#include "core/zqsqllog.h"

#include "core/zqmask.h"
#include "core/zqoption.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "core/zqtextfile.h"
#include "platform/registrystore.h"
#include "platform/regularfile.h"
#include "platform/savefile.h"
#include "platform/sharedlock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace {

// The encoding the index was read or last written in; none before the first read.
const zq::TextEncoding* FIndexEncoding = nullptr;
// The list as this copy last read or wrote the index (empty for no file): what differs from it
// in SQLLogList is this copy's own change, and an unchanged list is not written again (a durable
// write at every exit).
QStringList FIndexSaved;
// A text not written yet: the kept file it came from (none for this copy's own), and the entry a
// write gave it.
struct TPendingText {
    QString text;
    QString keptFile;
    QString entry;
};
// Texts saved while the lock could not be taken, oldest first: the next save that takes it writes
// them as its newest entries.
QList<TPendingText> FPending;
// What the start could not take in, for the user.
QString FLoadWarning;
std::function<void()> FWriteStep;

// A step of a write is done: the files are in a new state.
void StepDone()
{
    if (FWriteStep)
        FWriteStep();
}
// A lock that could not be taken was reported; it is reported again only after a save took it.
bool FLockReported = false;
// The files in which copies that ended kept their texts, taken in by this one: removed once the
// texts are written.
QStringList FTaken;

const zq::TextEncoding& EncodingByMark(const QByteArray& bytes)
{
    using zq::TextEncoding;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return TextEncoding::of(TextEncoding::Utf8);
    if (bytes.startsWith("\xFF\xFE"))
        return TextEncoding::of(TextEncoding::Utf16LE);
    if (bytes.startsWith("\xFE\xFF"))
        return TextEncoding::of(TextEncoding::Utf16BE);
    return TextEncoding::of(TextEncoding::Ansi);
}

QString LinesText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// The index file's entries and encoding; none for a missing or unreadable file.
std::optional<std::pair<QStringList, const zq::TextEncoding*>> ReadIndex()
{
    const std::optional<QByteArray> bytes = zq::ReadRegularFile(SQLLogIndexFile(), kTextFileLimit);
    if (!bytes)
        return std::nullopt;
    const zq::TextEncoding* encoding = &EncodingByMark(*bytes);
    QString text = encoding->decodeFile(*bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList list;
    for (const QString& line : text.split(u'\n'))
        if (!TrimBlanks(line).isEmpty())
            list << TrimBlanks(line);
    return std::make_pair(list, encoding);
}

// The names of list as the index compares them, regardless of case: a look-up costs no scan.
QSet<QString> Listed(const QStringList& list)
{
    QSet<QString> names;
    names.reserve(list.size());
    for (const QString& name : list)
        names.insert(name.toCaseFolded());
    return names;
}

bool Listed(const QSet<QString>& names, const QString& name)
{
    return names.contains(name.toCaseFolded());
}

// Several running copies share the history: each changes its files and the index only under
// this lock, reading the index as it is then. A copy running here holds it only while it writes
// the history; one stopped, another machine's or a lock file that does not say whose it is may
// hold it for good, and its lock is left to it: the changes wait in memory.
class TIndexLock {
public:
    explicit TIndexLock(int waitMs = 10000) : lock_(zqOption.TempDir + QStringLiteral("SQLLOG.IDX.lock"), waitMs, false) {}
    bool Taken() const { return lock_.taken(); }
    bool Held() const { return lock_.held(); }
    // Why the lock was not taken, and that the history could not be written.
    QString Failure() const
    {
        return QStringLiteral("无法锁定SQL历史记录（%1）：%2").arg(QDir::toNativeSeparators(SQLLogIndexFile()), lock_.reason());
    }

private:
    zq::SharedLock lock_;
};

// Writes list as the index; it becomes SQLLogList.
void WriteIndex(const QStringList& list, const zq::TextEncoding& encoding)
{
    WriteOwnTextFile(SQLLogIndexFile(), LinesText(list), encoding, true);
    SQLLogList = list;
    FIndexSaved = list;
    FIndexEncoding = &encoding;
}

void RewriteKeptFile(const QString& file);

// Under the lock: the merged index with the kept texts as its newest entries, written in
// encoding. Each entry first cuts the list to SQLBuf - 1 entries (also when the option was
// lowered below the entries listed) and takes the smallest number the list then does not name:
// a number the index lists, as it is now, belongs to an entry of this copy or another. The files
// of the entries cut go. The kept files of the texts written are tied to their entries before the
// index lists them, and go after; a kept text never takes a name the index on disk still lists,
// so that only that index's write makes its entry listed: a start that breaks off anywhere leaves
// each text once.
void WriteHistory(const zq::TextEncoding& encoding)
{
    // SQLLogList with the changes other copies made to the index since this copy read or wrote it.
    const auto now = ReadIndex();
    QStringList list = now ? MergeSQLLogIndex(FIndexSaved, SQLLogList, now->first) : SQLLogList;
    const QSet<QString> onDisk = now ? Listed(now->first) : QSet<QString>();
    QStringList dropped;
    for (qsizetype i = 0; i < FPending.size(); ++i) {
        while (list.size() > std::max(zqOption.SQLBuf, 1) - 1)
            dropped << list.takeLast();
        const QSet<QString> listed = Listed(list);
        QString name;
        for (int n = 1; name.isEmpty(); ++n) {
            const QString candidate = QStringLiteral("SQLLOG%1.SQL").arg(n);
            if (!Listed(listed, candidate) && (FPending[i].keptFile.isEmpty() || !Listed(onDisk, candidate)))
                name = candidate;
        }
        WriteOwnTextFile(SQLLogFile(name), FPending[i].text, GetTextEncoding(), true);
        StepDone();
        FPending[i].entry = name;
        list.prepend(name);
    }
    for (const QString& kept : std::as_const(FTaken)) {
        RewriteKeptFile(kept);
        StepDone();
    }
    WriteIndex(list, encoding);
    StepDone();
    FPending.clear();
    for (const QString& kept : std::exchange(FTaken, {})) {
        QFile::remove(kept);
        StepDone();
    }
    // The entries the index no longer lists go; a new one may have taken a name of them. A name of
    // another form in the index is no entry of ours and stays.
    static const QRegularExpression entry(QStringLiteral("^SQLLOG[0-9]+\\.SQL$"), QRegularExpression::CaseInsensitiveOption);
    const QSet<QString> listed = Listed(list);
    for (const QString& old : std::as_const(dropped))
        if (!Listed(listed, old) && entry.match(old).hasMatch())
            QFile::remove(SQLLogFile(old));
}

// Where a copy that ends while another holds the history keeps the texts it could not write.
QString KeptFile()
{
    return SQLLogIndexFile() + QStringLiteral(".kept-%1").arg(QCoreApplication::applicationPid());
}

// A kept file, in the settings file's format: the texts, oldest first, as values numbered in
// order; the entries a write gave them, under the same numbers; and a change of the index (the
// list as the copy last read or wrote it, and its own).
const QString kKeptTexts = QStringLiteral("Texts");
const QString kKeptEntries = QStringLiteral("Entries");
const QString kKeptBase = QStringLiteral("Base");
const QString kKeptOwn = QStringLiteral("Own");

void PutList(zq::RegistryStore::Key& kept, const QString& name, const QStringList& list)
{
    auto key = std::make_unique<zq::RegistryStore::Key>();
    key->name = name;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString number = QStringLiteral("%1").arg(i + 1, 8, 10, QLatin1Char('0'));
        key->values[number] = {number, zq::RegValue::fromString(list[i]), {}};
    }
    kept.keys.insert_or_assign(name.toUpper(), std::move(key));
}

// The strings of a list PutList wrote, by number; none when there is no such list.
std::optional<std::map<QString, QString>> ListOf(const zq::RegistryStore::Key& kept, const QString& name)
{
    const auto key = kept.keys.find(name.toUpper());
    if (key == kept.keys.end())
        return std::nullopt;
    std::map<QString, QString> list;
    for (const auto& [number, entry] : key->second->values)
        if (entry.value.kind == zq::RegValue::String)
            list[number] = entry.value.text;
    return list;
}

QStringList Strings(const std::map<QString, QString>& list)
{
    QStringList strings;
    for (const auto& [number, text] : list)
        strings << text;
    return strings;
}

void KeepPending()
{
    zq::RegistryStore::Key kept;
    QStringList texts;
    for (const TPendingText& pending : std::as_const(FPending))
        texts << pending.text;
    PutList(kept, kKeptTexts, texts);
    if (SQLLogList != FIndexSaved) {
        PutList(kept, kKeptBase, FIndexSaved);
        PutList(kept, kKeptOwn, SQLLogList);
    }
    // Every change not written so far, also those kept by an earlier try: the file is replaced.
    WriteFileBytes(KeptFile(), zq::RegistryStore::serialize(kept), true);
    for (const QString& taken : std::exchange(FTaken, {KeptFile()}))
        if (taken != KeptFile())
            QFile::remove(taken);
    for (TPendingText& pending : FPending)
        pending = {pending.text, KeptFile(), {}};
}

// Ties each text of a kept file to the entry a write gave it, before the index lists it.
void RewriteKeptFile(const QString& file)
{
    const std::optional<QByteArray> bytes = zq::ReadRegularFile(file, kTextFileLimit);
    std::unique_ptr<zq::RegistryStore::Key> kept = bytes ? zq::RegistryStore::parse(*bytes, nullptr) : nullptr;
    if (!kept)
        return;
    const std::optional<std::map<QString, QString>> texts = ListOf(*kept, kKeptTexts);
    std::map<QString, QString> entries = ListOf(*kept, kKeptEntries).value_or(std::map<QString, QString>());
    QStringList given;
    qsizetype at = 0;
    for (const auto& [number, text] : texts.value_or(std::map<QString, QString>())) {
        // A text the start found written already keeps the entry it was given then.
        qsizetype next = at;
        while (next < FPending.size() && (FPending[next].keptFile != file || FPending[next].text != text))
            ++next;
        if (next < FPending.size())
            at = next + 1;
        given << (next < FPending.size() ? FPending[next].entry : entries[number]);
    }
    PutList(*kept, kKeptEntries, given);
    WriteFileBytes(file, zq::RegistryStore::serialize(*kept), true);
}

// Whether entry is listed in the index that was read and holds text: the write of a start that
// broke off made it visible before it removed the kept file.
bool WrittenAs(const QString& entry, const QString& text)
{
    bool readable = false;
    return !entry.isEmpty() && Listed(Listed(FIndexSaved), entry) && LinesText(ReadSQLLog(entry, &readable)) == text && readable;
}

// The texts and index changes that copies which ended kept, as the oldest of this copy's own to
// write. A kept file that cannot be read stays for a later start, and is reported.
void TakeKeptTexts()
{
    for (const QString& mine : zq::TakeKeptFiles(SQLLogIndexFile(), KeptFile())) {
        QString failure;
        const std::optional<QByteArray> bytes = zq::ReadRegularFile(mine, kTextFileLimit, &failure);
        if (!bytes) {
            FLoadWarning += QStringLiteral("无法读取上次结束时保留的SQL历史记录：%1文件“%2”保留在原处。\r\n")
                                .arg(failure, QDir::toNativeSeparators(mine));
            continue;
        }
        bool taken = false;
        if (const auto kept = zq::RegistryStore::parse(*bytes, nullptr)) {
            const std::map<QString, QString> entries = ListOf(*kept, kKeptEntries).value_or(std::map<QString, QString>());
            for (const auto& [number, text] : ListOf(*kept, kKeptTexts).value_or(std::map<QString, QString>())) {
                if (text.size() > kMaxSQLLogText)
                    continue;
                taken = true;
                const auto entry = entries.find(number);
                if (entry == entries.end() || !WrittenAs(entry->second, text))
                    FPending << TPendingText{text, mine, {}};
            }
            // A move or deletion of entries; it adds none.
            const auto base = ListOf(*kept, kKeptBase);
            const auto own = ListOf(*kept, kKeptOwn);
            if (base && own) {
                taken = true;
                const QStringList before = Strings(*base);
                const QSet<QString> listed = Listed(before);
                QStringList moved = Strings(*own);
                moved.removeIf([&](const QString& name) { return !Listed(listed, name); });
                SQLLogList = MergeSQLLogIndex(before, moved, SQLLogList);
            }
        }
        // One without a change (damaged: the program's own file) goes at once.
        if (taken)
            FTaken << mine;
        else
            QFile::remove(mine);
    }
}

} // namespace

QString SQLLogIndexFile()
{
    return zqOption.TempDir + QStringLiteral("SQLLOG.IDX");
}

QString SQLLogFile(const QString& name)
{
    return zqOption.TempDir + name;
}

QStringList MergeSQLLogIndex(const QStringList& base, const QStringList& own, const QStringList& now)
{
    const QSet<QString> inBase = Listed(base);
    const QSet<QString> inNow = Listed(now);
    QSet<QString> added;
    QStringList merged;
    const auto add = [&](const QString& name) {
        const qsizetype before = added.size();
        added.insert(name.toCaseFolded());
        if (added.size() > before)
            merged << name;
    };
    // This copy's new entries are the newest, then those other copies added since.
    for (const QString& name : own)
        if (!Listed(inBase, name))
            add(name);
    for (const QString& name : now)
        if (!Listed(inBase, name))
            add(name);
    // Then what both still list, in this copy's order.
    for (const QString& name : own)
        if (Listed(inBase, name) && Listed(inNow, name))
            add(name);
    return merged;
}

void LoadSQLLogIndex()
{
    SQLLogList.clear();
    FIndexSaved.clear();
    FIndexEncoding = nullptr;
    FPending.clear();
    FTaken.clear();
    FLoadWarning.clear();
    FLockReported = false;
    // What a copy ended while writing left beside the history's files.
    zq::SweepSaveLeftovers(zqOption.TempDir);
    const auto index = ReadIndex();
    if (index) {
        SQLLogList = index->first;
        FIndexSaved = SQLLogList;
        FIndexEncoding = index->second;
    }
    // What copies that ended while another held the history could not write is written now, or
    // by the next save: the start waits for no other copy.
    TakeKeptTexts();
    if (FTaken.isEmpty())
        return;
    try {
        const TIndexLock lock(0);
        if (lock.Taken())
            WriteHistory(GetTextEncoding());
    } catch (const EzqError&) {
    }
}

void SaveSQLLogIndex()
{
    if (FPending.isEmpty() && FIndexEncoding && SQLLogList == FIndexSaved && QFile::exists(SQLLogIndexFile()))
        return;
    const TIndexLock lock;
    if (!lock.Taken()) {
        const QString failure = lock.Failure() + QStringLiteral("\r\n历史记录的更改没有保存。");
        // The history cannot be written by the end's deadline: what it has not written waits
        // beside the index for the next start.
        if (zq::SharedLock::ending()) {
            if (FPending.isEmpty() && SQLLogList == FIndexSaved)
                return;
            try {
                KeepPending();
                return;
            } catch (const EzqError&) {
            }
        }
        throw EzqError(failure);
    }
    FLockReported = false;
    WriteHistory(FPending.isEmpty() && FIndexEncoding ? *FIndexEncoding : GetTextEncoding());
}

bool SaveSQLLog(const QStringList& lines)
{
    if (zqOption.SQLBuf <= 0)
        return false;
    const QString text = LinesText(MaskPasswords(lines));
    if (text.size() > kMaxSQLLogText)
        throw EzqError(QStringLiteral("SQL文本有%1个字符，超过了%2个字符，没有保存到历史记录。").arg(text.size()).arg(kMaxSQLLogText));
    FPending << TPendingText{text, {}, {}};
    const TIndexLock lock;
    if (!lock.Taken()) {
        if (std::exchange(FLockReported, true))
            return false;
        throw EzqError(lock.Failure() + QStringLiteral("\r\n这次的SQL语句保留在内存中，下次保存历史记录时写入。"));
    }
    FLockReported = false;
    WriteHistory(GetTextEncoding());
    return true;
}

QString TakeSQLLogLoadWarning()
{
    return std::exchange(FLoadWarning, QString());
}

void SetSQLLogWriteStepHook(std::function<void()> hook)
{
    FWriteStep = std::move(hook);
}

QStringList ReadSQLLog(const QString& name, bool* readable)
{
    try {
        QStringList lines = ReadTextLines(SQLLogFile(name), GetTextEncoding());
        if (readable)
            *readable = true;
        return lines;
    } catch (const EzqError&) {
        if (readable)
            *readable = false;
        return {};
    }
}
