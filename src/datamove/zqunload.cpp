#include "datamove/zqunload.h"

#include "app/zqdbwait.h"
#include "app/zqsession.h"
#include "core/zqdatetime.h"
#include "core/zqsub.h"
#include "platform/recordstore.h"
#include "platform/textcodec.h"
#include "platform/zqdataset.h"
#include "platform/savefile.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

namespace {

QString Quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

bool IsCharacterKind(TFieldType type)
{
    return IsTextFieldType(type) || type == ftOraClob;
}

// Writes a file through a temporary one beside it; the target is replaced only by Commit. The
// bytes are written on a thread of their own, which also makes them durable every few MB: the
// disk then writes while the rows are read, and the commit's sync has little left to do.
class TUnloadFile {
public:
    explicit TUnloadFile(const QString& fileName) : file_(fileName)
    {
        if (!file_.open(QIODevice::WriteOnly))
            Fail(file_.errorString());
        writer_ = std::thread([this] { Work(); });
    }
    // Without Commit the written bytes go and the target stays as it was.
    ~TUnloadFile() { Stop(true); }
    // Takes the filled buffer for the file and leaves an empty one with room in its place.
    void Write(QByteArray& buffer)
    {
        std::unique_lock lock(lock_);
        changed_.wait(lock, [this] { return queue_.size() < kQueued || !error_.isEmpty(); });
        if (!error_.isEmpty())
            Fail(error_);
        queue_.push_back(std::move(buffer));
        if (free_.empty()) {
            buffer = QByteArray();
            buffer.reserve(kBuffer);
        } else {
            buffer = std::move(free_.back());
            free_.pop_back();
        }
        changed_.notify_all();
    }
    void Commit()
    {
        Stop(false);
        if (!error_.isEmpty())
            Fail(error_);
        // The file this one replaces is closed on a pool thread: the file system frees a large
        // file's blocks when the last name and handle go, which takes tens of milliseconds.
        const int replaced = ::open(QFile::encodeName(file_.fileName()).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        const bool committed = file_.commit();
        if (replaced >= 0)
            QThreadPool::globalInstance()->start([replaced] { ::close(replaced); });
        if (!committed)
            Fail(file_.errorString());
    }
    QString FileName() const { return file_.fileName(); }

    // The size of the buffers Write takes.
    static constexpr qsizetype kBuffer = 1 << 18;

private:
    // Buffers on their way to the file at most: the reader waits while the writer syncs.
    static constexpr size_t kQueued = 32;
    // The bytes written between two syncs.
    static constexpr qint64 kSyncEvery = 16 << 20;

    void Work()
    {
        qint64 unsynced = 0;
        std::unique_lock lock(lock_);
        for (;;) {
            changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
            if (queue_.empty() || discard_)
                return;
            QByteArray bytes = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            QString error;
            if (file_.write(bytes) != bytes.size()) {
                error = file_.errorString();
            } else if ((unsynced += bytes.size()) >= kSyncEvery) {
                unsynced = 0;
                if (::fdatasync(file_.handle()) != 0)
                    error = qt_error_string(errno);
            }
            bytes.resize(0); // keeps its room
            lock.lock();
            free_.push_back(std::move(bytes));
            if (!error.isEmpty()) {
                error_ = error;
                queue_.clear();
                stopping_ = discard_ = true;
            }
            changed_.notify_all();
        }
    }
    // Ends the writer, after the queued buffers or without them (discard).
    void Stop(bool discard)
    {
        if (!writer_.joinable())
            return;
        {
            const std::lock_guard guard(lock_);
            stopping_ = true;
            discard_ = discard_ || discard;
        }
        changed_.notify_all();
        writer_.join();
    }
    [[noreturn]] void Fail(const QString& error)
    {
        throw EzqError(QStringLiteral("无法写入文件 [ %1 ]：%2").arg(QDir::toNativeSeparators(file_.fileName()), error));
    }

    zq::SaveFile file_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<QByteArray> queue_;
    std::vector<QByteArray> free_;
    QString error_; // the writer's first error; it writes nothing after it
    bool stopping_ = false;
    bool discard_ = false;
    std::thread writer_; // touches file_ alone until it has ended
};

// Closes the shared query of the session however the reading ends.
struct TCloseQuery {
    TADQuery& query;
    ~TCloseQuery() { query.Close(); }
};

QList<TUnloadColumn> ReadColumns(TzqSession& session, const QString& owner, const QString& table)
{
    QList<TUnloadColumn> columns;
    const bool hasVirtual = session.DBVer >= 110000;
    TADQuery* q = session.OpenSQL(UnloadColumnSQL(session.DBVer), {owner, table});
    const TCloseQuery close{*q};
    for (; !q->Eof(); q->Next()) {
        const QString type = q->Fields(1)->AsString();
        columns << TUnloadColumn{q->Fields(0)->AsString(), type, hasVirtual && q->Fields(3)->AsString() == u"YES",
                                 UnloadFieldLength(type, q->Fields(2)->AsLargeInt())};
    }
    return columns;
}

// The control file's text in the legacy code page; a name that code page cannot hold is refused,
// since the loader would look for another one.
QByteArray AnsiLines(const QString& entry, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        const std::optional<QByteArray> encoded = zq::AnsiEncodeExact(line);
        if (!encoded)
            throw EzqError(QStringLiteral("表 [ %1 ] 的名称中有控制文件的字符集无法表示的字符。").arg(entry));
        bytes += *encoded + "\r\n";
    }
    return bytes;
}

qint64 WriteTable(TzqSession& session, const QString& entry, const TUnloadOptions& options)
{
    // Named copies: clang, which builds the fuzz targets, cannot capture a structured binding.
    const QString owner = SplitTableEntry(entry).first;
    const QString table = SplitTableEntry(entry).second;
    const QString base = options.Folder + UnloadFileBase(entry);
    if (!options.ControlFile && !options.DataFile)
        return 0;
    QList<TUnloadColumn> columns = DbWait(session.dbsMain, [&] { return ReadColumns(session, owner, table); });
    if (columns.isEmpty())
        throw EzqError(QStringLiteral("表 [ %1 ] 不存在。").arg(entry));
    const QString dataName = UnloadFileBase(entry) + QStringLiteral(".DAT");
    const auto controlText = [&] {
        return AnsiLines(entry, LoaderControlLines(owner, table, dataName, columns));
    };
    // Names the control file cannot hold are refused before anything is fetched; it is written
    // after the data, whose longest values may widen its field lengths.
    if (options.ControlFile)
        controlText();

    qint64 count = 0;
    std::optional<TUnloadFile> data;
    if (options.DataFile) {
        data.emplace(base + QStringLiteral(".DAT"));
        TADQuery q(&session.dbsMain);
        q.ResourceOptions.ParamCreate = false;
        q.UpdateOptions.ReadOnly = true;
        q.FetchOptions.Unidirectional = true;
        q.FetchOptions.ReadAhead = true;
        q.FetchOptions.RowsetSize = 1000;
        q.SetSQL(UnloadSelectSQL(owner, table, columns));
        DbWait(session.dbsMain, [&] {
            q.Open();
            std::vector<TUnloadField> fields;
            for (int i = 0; i < q.FieldCount(); ++i)
                fields.push_back({columns.value(i).Name, UnloadFieldType(columns.value(i), q.Fields(i)->DataType())});
            const TLoaderRowWriter writer(entry, std::move(fields));
            const zq::RecordStore& records = q.Records();
            QByteArray buffer;
            buffer.reserve(TUnloadFile::kBuffer);
            // The rows of a round trip are written straight from the records: the cursor moves
            // once per round trip, to its last row, from where Next reads the next one.
            while (!q.Eof()) {
                const int end = records.size();
                for (int row = q.RecNo() - 1; row < end; ++row) {
                    writer.Append(records, row, buffer);
                    ++count;
                    if (buffer.size() >= TUnloadFile::kBuffer)
                        data->Write(buffer);
                }
                q.SetRecNo(end);
                q.Next();
            }
            data->Write(buffer);
            for (int i = 0; i < columns.size() && i < q.FieldCount(); ++i)
                columns[i].Length = std::max(columns[i].Length, writer.Longest(i));
        });
        q.Close();
    }
    std::optional<TUnloadFile> control;
    if (options.ControlFile) {
        control.emplace(base + QStringLiteral(".CTL"));
        QByteArray text = controlText();
        control->Write(text);
    }
    if (data)
        data->Commit();
    // A control file that cannot be kept takes the new data file with it.
    if (control) {
        try {
            control->Commit();
        } catch (...) {
            if (data)
                QFile::remove(data->FileName());
            throw;
        }
    }
    return count;
}

} // namespace

std::pair<QString, QString> SplitTableEntry(const QString& entry)
{
    const qsizetype dot = entry.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return {QString(), entry};
    return {entry.left(dot), entry.mid(dot + 1)};
}

QString UnloadFileBase(const QString& entry)
{
    if (entry.startsWith(QLatin1Char('.')))
        throw EzqError(QStringLiteral("表 [ %1 ] 的文件名不能以“.”开始。").arg(entry));
    return SafeFileName(entry);
}

TUnloadTime UnloadTimeOf(const QString& dataType)
{
    // "TIMESTAMP(6)", "TIMESTAMP(6) WITH TIME ZONE", "TIMESTAMP(6) WITH LOCAL TIME ZONE"; the
    // sign of the year keeps a date before the common era one.
    if (dataType == u"DATE")
        return {QStringLiteral("DATE"), kSqlDateMask};
    if (!dataType.startsWith(u"TIMESTAMP"))
        return {};
    const QString fraction = kSqlDateMask + QStringLiteral(".FF9");
    if (dataType.endsWith(u" WITH TIME ZONE"))
        return {QStringLiteral("TIMESTAMP WITH TIME ZONE"), fraction + QStringLiteral(" TZR")};
    if (dataType.endsWith(u" WITH LOCAL TIME ZONE"))
        return {QStringLiteral("TIMESTAMP WITH LOCAL TIME ZONE"), fraction + QStringLiteral(" TZR")};
    return {QStringLiteral("TIMESTAMP"), fraction};
}

QStringList LoaderControlLines(const QString& owner, const QString& table, const QString& dataFileName,
                               const QList<TUnloadColumn>& columns)
{
    QStringList lines{QStringLiteral("LOAD DATA"),
                      QStringLiteral("CHARACTERSET UTF8"),
                      QStringLiteral("INFILE ") + QuoteSingle(dataFileName),
                      QStringLiteral("APPEND"),
                      QStringLiteral("INTO TABLE ") + Quoted(owner) + QLatin1Char('.') + Quoted(table),
                      QStringLiteral("FIELDS TERMINATED BY \",\" OPTIONALLY ENCLOSED BY '\"'"),
                      QStringLiteral("TRAILING NULLCOLS"),
                      QStringLiteral("(")};
    for (const TUnloadColumn& c : columns) {
        QString line = QStringLiteral("  ") + Quoted(c.Name);
        // The loader takes FILLER right after the name, before a type.
        if (c.Virtual)
            line += QStringLiteral(" filler");
        if (c.Length > 0)
            line += QStringLiteral(" CHAR(%1)").arg(c.Length);
        const TUnloadTime time = UnloadTimeOf(c.Type);
        if (!time.LoaderType.isEmpty())
            line += QLatin1Char(' ') + time.LoaderType + QStringLiteral(" \"") + time.Mask + QLatin1Char('"');
        line += c.Virtual && time.LoaderType.isEmpty() ? QStringLiteral(" ,") : QStringLiteral(",");
        lines << line;
    }
    if (!columns.isEmpty())
        lines.last().chop(1);
    lines << QStringLiteral(")");
    return lines;
}

qint64 UnloadFieldLength(const QString& dataType, qint64 dataLength)
{
    // A character of any database character set takes at least one byte there and at most three
    // in UTF-8 (four for a pair of UTF-16 units, which take four there), and a doubled quote two.
    static const QStringList texts{QStringLiteral("CHAR"), QStringLiteral("NCHAR"), QStringLiteral("VARCHAR2"),
                                   QStringLiteral("NVARCHAR2"), QStringLiteral("VARCHAR")};
    static const QStringList longTexts{QStringLiteral("CLOB"), QStringLiteral("NCLOB"), QStringLiteral("LONG")};
    // Long texts have no bound in the dictionary: this one, or the longest value written.
    constexpr qint64 kLongText = 1 << 20;
    if (texts.contains(dataType))
        return 3 * dataLength;
    if (dataType == u"RAW") // as its hexadecimal text
        return 2 * dataLength;
    if (longTexts.contains(dataType))
        return kLongText;
    return 0;
}

QString UnloadColumnSQL(int dbVer)
{
    if (dbVer < 110000)
        return QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND "
                              "TABLE_NAME = :NAME ORDER BY COLUMN_ID");
    return QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, VIRTUAL_COLUMN FROM ALL_TAB_COLS WHERE "
                          "OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_ID");
}

QString UnloadSelectSQL(const QString& owner, const QString& table, const QList<TUnloadColumn>& columns)
{
    QStringList list;
    for (const TUnloadColumn& c : columns) {
        const QString mask = UnloadTimeOf(c.Type).Mask;
        if (c.Type == u"RAW")
            list << QStringLiteral("RAWTOHEX(") + Quoted(c.Name) + QLatin1Char(')');
        else if (!mask.isEmpty())
            list << QStringLiteral("TO_CHAR(") + Quoted(c.Name) + QStringLiteral(", '") + mask + QStringLiteral("')");
        else if (c.Type == u"FLOAT") // with a point, as the data file holds every number
            list << QStringLiteral("TO_CHAR(") + Quoted(c.Name) + QStringLiteral(", 'TM9', 'NLS_NUMERIC_CHARACTERS=''.,''')");
        else
            list << Quoted(c.Name);
    }
    return QStringLiteral("SELECT ") + list.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + Quoted(owner) +
           QLatin1Char('.') + Quoted(table);
}

TFieldType UnloadFieldType(const TUnloadColumn& column, TFieldType queried)
{
    return column.Type == u"FLOAT" || !UnloadTimeOf(column.Type).Mask.isEmpty() ? ftFMTBcd : queried;
}

namespace {

// A byte array written through a pointer: room is made ahead and the array is cut to what was
// written at the end, so that a field costs no append call with its checks and moves.
class TRoom {
public:
    explicit TRoom(QByteArray& out) : out_(out), start_(out.size())
    {
        out.resize(std::max(out.capacity(), start_ + 4096));
        p = out.data() + start_;
        end_ = out.data() + out.size();
    }
    // Room for n more bytes at p.
    void Need(qsizetype n)
    {
        if (end_ - p < n)
            Grow(n);
    }
    void Put(const char* bytes, qsizetype n)
    {
        if (n > 0)
            std::memcpy(p, bytes, size_t(n));
        p += n;
    }
    void Finish() { out_.resize(p - out_.constData()); }
    // Drops what was written since the start.
    void Undo() { out_.resize(start_); }

    char* p;

private:
    void Grow(qsizetype n)
    {
        const qsizetype used = p - out_.constData();
        out_.resize(std::max(used + n, 2 * out_.size()));
        p = out_.data() + used;
        end_ = out_.data() + out_.size();
    }
    QByteArray& out_;
    const qsizetype start_;
    char* end_;
};

// Copies a character value to p, which has room for twice its size, doubling its double quotes;
// false at a line break. Eight bytes go at once while none of them is one of the three.
bool PutEnclosed(char*& p, const char* from, const char* end)
{
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    constexpr quint64 kHighs = 0x8080808080808080ULL;
    // Non-zero when a byte of the word is c.
    const auto holds = [](quint64 word, char c) {
        const quint64 x = word ^ (kOnes * uchar(c));
        return (x - kOnes) & ~x & kHighs;
    };
    while (from < end) {
        if (end - from >= 8) {
            quint64 word;
            std::memcpy(&word, from, 8);
            if (!(holds(word, '"') | holds(word, '\n') | holds(word, '\r'))) {
                std::memcpy(p, &word, 8);
                p += 8;
                from += 8;
                continue;
            }
        }
        const char c = *from++;
        if (c == '\n' || c == '\r')
            return false;
        *p++ = c;
        if (c == '"')
            *p++ = '"';
    }
    return true;
}

} // namespace

TLoaderRowWriter::TLoaderRowWriter(QString entry, std::vector<TUnloadField> fields)
    : entry_(std::move(entry)), fields_(std::move(fields))
{
    for (const TUnloadField& f : fields_)
        enclosed_.push_back(IsCharacterKind(f.Type));
    longest_.assign(fields_.size(), 0);
}

TLoaderRowWriter::~TLoaderRowWriter() = default;

void TLoaderRowWriter::Append(const zq::RecordStore& rows, int row, QByteArray& out) const
{
    TRoom room(out);
    for (int col = 0; col < int(fields_.size()); ++col) {
        if (!rows.isNull(row, col)) {
            const zq::Storage storage = rows.storage(col);
            if (enclosed_[col] && storage == zq::Storage::Text) {
                const QByteArrayView text = rows.bytesAt(row, col);
                room.Need(2 * text.size() + 2);
                *room.p++ = '"';
                char* const start = room.p;
                if (!PutEnclosed(room.p, text.data(), text.data() + text.size())) {
                    room.Undo();
                    throw EzqError(QStringLiteral("表 [ %1 ] 的列 [ %2 ] 中有含换行的值，数据文件无法容纳。该表没有输出。")
                                       .arg(entry_, fields_[col].Name));
                }
                longest_[col] = std::max(longest_[col], qint64(room.p - start));
                *room.p++ = '"';
            } else if (storage == zq::Storage::Int) {
                room.Need(24);
                room.p = std::to_chars(room.p, room.p + 24, rows.intAt(row, col)).ptr;
            } else if (storage == zq::Storage::Text) {
                const QByteArrayView text = rows.bytesAt(row, col);
                room.Need(text.size());
                room.Put(text.data(), text.size());
            } else if (storage == zq::Storage::Float) {
                // The fewest digits that read back to the same double.
                room.Need(32);
                room.p = std::to_chars(room.p, room.p + 32, rows.floatAt(row, col)).ptr;
            } else {
                const QByteArray text = TField::FormatValue(fields_[col].Type, rows.valueAt(row, col)).toUtf8();
                room.Need(text.size());
                room.Put(text.constData(), text.size());
            }
        }
        room.Need(1);
        *room.p++ = ',';
    }
    room.Need(2);
    *room.p++ = '\r';
    *room.p++ = '\n';
    room.Finish();
}

void CheckUnloadFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isWritable())
        throw EzqError(QStringLiteral("无法写入目录 [ %1 ]。").arg(QDir::toNativeSeparators(folder)));
}

qint64 UnloadTable(TzqSession& session, const QString& entry, const TUnloadOptions& options)
{
    try {
        return WriteTable(session, entry, options);
    } catch (const EDatabaseError& e) {
        throw EzqError(QStringLiteral("表 [ %1 ] 无法输出：%2").arg(entry, e.message()));
    }
}
