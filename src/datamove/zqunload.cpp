#include "datamove/zqunload.h"

#include "app/zqdbwait.h"
#include "app/zqsession.h"
#include "core/zqsub.h"
#include "platform/recordstore.h"
#include "platform/textcodec.h"
#include "platform/zqdataset.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

namespace {

QString Quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

bool IsCharacterKind(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
    case ftOraClob: return true;
    default: return false;
    }
}

// Writes a file through a temporary one beside it; the target is replaced only by Commit.
class TUnloadFile {
public:
    explicit TUnloadFile(const QString& fileName) : file_(fileName)
    {
        if (!file_.open(QIODevice::WriteOnly))
            Fail();
    }
    void Write(const QByteArray& bytes)
    {
        if (file_.write(bytes) != bytes.size())
            Fail();
    }
    void Commit()
    {
        if (!file_.commit())
            Fail();
    }
    QString FileName() const { return file_.fileName(); }

private:
    [[noreturn]] void Fail()
    {
        throw EzqError(QStringLiteral("无法写入文件 [ %1 ]：%2").arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString()));
    }
    QSaveFile file_;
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
        columns << TUnloadColumn{q->Fields(0)->AsString(), type == u"DATE", type == u"RAW",
                                 hasVirtual && q->Fields(3)->AsString() == u"YES",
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
        const QByteArray encoded = zq::AnsiEncode(line);
        if (zq::AnsiDecode(encoded) != line)
            throw EzqError(QStringLiteral("表 [ %1 ] 的名称中有控制文件的字符集无法表示的字符。").arg(entry));
        bytes += encoded + "\r\n";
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
        return AnsiLines(entry, LoaderControlLines(owner, table, dataName, columns, options.DateMask));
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
                fields.push_back({columns.value(i).Name, q.Fields(i)->DataType()});
            const TLoaderRowWriter writer(entry, std::move(fields));
            const zq::RecordStore& records = q.Records();
            QByteArray buffer;
            buffer.reserve(1 << 18);
            for (; !q.Eof(); q.Next()) {
                writer.Append(records, q.RecNo() - 1, buffer);
                ++count;
                if (buffer.size() >= (1 << 18)) {
                    data->Write(buffer);
                    buffer.resize(0); // keeps its room
                }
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
        control->Write(controlText());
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

QString LoaderDateMask(const QString& dateFormat, const QString& timeFormat)
{
    return QLatin1Char('"') + dateFormat + QLatin1Char(' ') + timeFormat + QLatin1Char('"');
}

QStringList LoaderControlLines(const QString& owner, const QString& table, const QString& dataFileName,
                               const QList<TUnloadColumn>& columns, const QString& dateMask)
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
        if (c.Date)
            line += QStringLiteral(" DATE ") + dateMask;
        line += c.Virtual && !c.Date ? QStringLiteral(" ,") : QStringLiteral(",");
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
    for (const TUnloadColumn& c : columns)
        list << (c.Raw ? QStringLiteral("RAWTOHEX(") + Quoted(c.Name) + QLatin1Char(')') : Quoted(c.Name));
    return QStringLiteral("SELECT ") + list.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + Quoted(owner) +
           QLatin1Char('.') + Quoted(table);
}

TLoaderRowWriter::TLoaderRowWriter(QString entry, std::vector<TUnloadField> fields)
    : entry_(std::move(entry)), fields_(std::move(fields))
{
    for (const TUnloadField& f : fields_)
        enclosed_.push_back(IsCharacterKind(f.Type));
    longest_.assign(fields_.size(), 0);
}

void TLoaderRowWriter::Append(const zq::RecordStore& rows, int row, QByteArray& out) const
{
    for (int col = 0; col < int(fields_.size()); ++col) {
        if (!rows.isNull(row, col)) {
            const zq::Storage storage = rows.storage(col);
            if (enclosed_[col] && storage == zq::Storage::Text) {
                const QByteArrayView text = rows.bytesAt(row, col);
                if (text.contains('\n') || text.contains('\r'))
                    throw EzqError(QStringLiteral("表 [ %1 ] 的列 [ %2 ] 中有含换行的值，数据文件无法容纳。该表没有输出。")
                                       .arg(entry_, fields_[col].Name));
                out += '"';
                const qsizetype start = out.size();
                for (qsizetype from = 0;;) {
                    const qsizetype quote = text.indexOf('"', from);
                    if (quote < 0) {
                        out += text.sliced(from);
                        break;
                    }
                    out += text.sliced(from, quote + 1 - from);
                    out += '"';
                    from = quote + 1;
                }
                longest_[col] = std::max(longest_[col], qint64(out.size() - start));
                out += '"';
            } else if (storage == zq::Storage::Int) {
                char digits[24];
                out.append(digits, std::to_chars(digits, digits + sizeof digits, rows.intAt(row, col)).ptr - digits);
            } else if (storage == zq::Storage::Text) {
                out += rows.bytesAt(row, col);
            } else if (storage == zq::Storage::DateTime) {
                AppendDateTime(col, rows.microsAt(row, col), out);
            } else if (storage == zq::Storage::Float) {
                // As QByteArray::number(value, 'g', 15) writes it, without a temporary.
                char digits[32];
                const auto end = std::to_chars(digits, digits + sizeof digits, rows.floatAt(row, col),
                                               std::chars_format::general, 15);
                out.append(digits, end.ptr - digits);
            } else {
                out += TField::FormatValue(fields_[col].Type, rows.valueAt(row, col)).toUtf8();
            }
        }
        out += ',';
    }
    out += "\r\n";
}

void TLoaderRowWriter::AppendDateTime(int col, qint64 micros, QByteArray& out) const
{
    // As TField::FormatValue writes it.
    constexpr qint64 kDay = 86400000000LL;
    constexpr qsizetype kDaysKept = 1 << 16;
    const qint64 day = micros >= 0 ? micros / kDay : -((-micros + kDay - 1) / kDay);
    const qint64 inDay = micros - day * kDay;
    auto date = dayText_.constFind(day);
    if (date == dayText_.cend()) {
        if (dayText_.size() >= kDaysKept)
            dayText_.clear();
        date = dayText_.insert(day, zq::MicrosDate(micros).toString(DbFormats.DateFormat).toUtf8());
    }
    out += *date;
    const bool timeStamp = fields_[col].Type == ftTimeStamp;
    if (inDay == 0 && !timeStamp)
        return;
    out += ' ';
    // The time's text is made once per second of the day (a format with milliseconds every time).
    if (DbFormats.TimeFormat.contains(QLatin1Char('z'))) {
        out += zq::MicrosTime(micros).toString(DbFormats.TimeFormat).toUtf8();
    } else {
        const qsizetype second = qsizetype(inDay / 1000000);
        if (timeText_.empty())
            timeText_.resize(86400);
        QByteArray& time = timeText_[second];
        if (time.isEmpty())
            time = QTime::fromMSecsSinceStartOfDay(int(second * 1000)).toString(DbFormats.TimeFormat).toUtf8();
        out += time;
    }
    if (const int fraction = zq::MicrosFraction(micros); timeStamp && fraction) {
        char digits[7] = {'.'};
        for (int i = 6, rest = fraction; i > 0; --i, rest /= 10)
            digits[i] = char('0' + rest % 10);
        out.append(digits, sizeof digits);
    }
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
