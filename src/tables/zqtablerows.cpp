/*
 * Writes table rows as INSERT statements and delivers the text, encoded, to a stream or a data
 * file. TableDataFile picks the destination, and FileSink or StreamSink makes the matching sink.
 * Text given to Write gathers in memory, is encoded block by block in Flush and reaches the
 * destination through WriteBytes. Commit must be the last call: without it pending text is lost
 * and a data file is not changed. The encoding is held by reference and has to outlive the sink.
 */
#include "tables/zqtablerows.h"

#include "core/zqdatetime.h"
#include "core/zqsub.h"
#include "core/zqtextfile.h"
#include "platform/recordstore.h"
#include "platform/zqdataset.h"
#include "platform/savefile.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryFile>
#include <cmath>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

QDateTime DateTimeOf(const QVariant& v)
{
    return v.metaType().id() == QMetaType::LongLong ? zq::FromMicros(v.toLongLong()) : v.toDateTime();
}

// Keeps the full microseconds of an integer value; going through QDateTime would cut it to
// milliseconds.
qint64 MicrosOf(const QVariant& v)
{
    return v.metaType().id() == QMetaType::LongLong ? v.toLongLong() : zq::ToMicros(v.toDateTime());
}

// Must stay in step with the LOB cases of ValueText, or UncarriedComment would name the wrong
// columns.
bool NotCarried(const TInsertColumn& c)
{
    return c.Type == ftOraBlob || c.Type == ftOraClob || c.Type == ftBlob;
}


} // namespace

TInsertWriter::TInsertWriter(const QString& target, std::vector<TInsertColumn> columns)
    : FTarget(QStringLiteral("INSERT INTO ") + target + QStringLiteral(" VALUES(")), FColumns(std::move(columns))
{
}

QString TInsertWriter::UncarriedComment() const
{
    QStringList names;
    for (const TInsertColumn& c : FColumns)
        if (NotCarried(c))
            names << CommentName(c.Name);
    if (names.isEmpty())
        return {};
    return QStringLiteral("-- 以下列的数据没有输出：") + names.join(QStringLiteral(", "));
}

QString TInsertWriter::ValueText(int column, const QVariant& v) const
{
    // Tested before the type, so a null LOB is written as null and not as EMPTY_BLOB().
    if (v.isNull())
        return QStringLiteral("null");
    const TInsertColumn& c = FColumns[column];
    if (IsTextFieldType(c.Type)) {
        const QString text = v.toString();
        // Oracle reads '' as NULL, which a NOT NULL column would refuse; one blank stands in.
        return text.isEmpty() ? QStringLiteral("' '") : QuoteSingle(text);
    }
    switch (c.Type) {
    // Dates in the one fixed mask: the display formats may hold a two-digit year or a clock
    // Oracle does not read back as written.
    case ftDate:
    case ftDateTime: return OracleDateSQL(DateTimeOf(v));
    case ftTime:
        return QStringLiteral("TO_DATE('") + DateTimeOf(v).time().toString(QStringLiteral("hh:mm:ss")) +
               QStringLiteral("', 'HH24:MI:SS')");
    case ftTimeStamp:
    case ftOraTimeStamp: {
        const qint64 micros = MicrosOf(v);
        QString text = SqlDateText(zq::FromMicros(micros));
        QString mask = kSqlDateMask;
        if (const int fraction = zq::MicrosFraction(micros)) {
            // Six digits keep the scale: a fraction of 5000 microseconds must read .005000, as
            // .5000 would be half a second. The mask gains .FF only together with the text.
            text += QLatin1Char('.') + QString::number(fraction).rightJustified(6, QLatin1Char('0'));
            mask += QStringLiteral(".FF");
        }
        return QStringLiteral("TO_TIMESTAMP('") + text + QStringLiteral("', '") + mask + QStringLiteral("')");
    }
    case ftBytes:
    case ftVarBytes:
        return QStringLiteral("HEXTORAW('") + QString::fromLatin1(v.toByteArray().toHex().toUpper()) +
               QStringLiteral("')");
    case ftOraBlob:
        return QStringLiteral("EMPTY_BLOB()");
    case ftOraClob:
        return QStringLiteral("EMPTY_CLOB()");
    case ftBlob:
        return QStringLiteral("NULL");
    case ftFloat:
    case ftCurrency: {
        const double d = v.toDouble();
        // These values have no plain numeric literal, so Oracle's named constants are written.
        if (std::isnan(d))
            return QStringLiteral("BINARY_DOUBLE_NAN");
        if (std::isinf(d))
            return d > 0 ? QStringLiteral("BINARY_DOUBLE_INFINITY") : QStringLiteral("-BINARY_DOUBLE_INFINITY");
        // C locale, shortest text that reads back as the same number.
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case ftBCD:
    case ftFMTBcd: {
        // Decimal texts as read; a decimal comma of a locale becomes the point SQL wants.
        QString text = v.toString();
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        return text;
    }
    default:
        if (zq::StorageOf(c.Type) == zq::Storage::Int)
            return QString::number(v.toLongLong());
        return TField::FormatValue(c.Type, v);
    }
}

void TInsertWriter::AppendRow(const std::function<QVariant(int)>& value, QString& out) const
{
    // The text may already hold earlier rows, so the line length counts from here, the INSERT INTO
    // prefix included.
    qsizetype lineStart = out.size();
    out += FTarget;
    const int count = int(FColumns.size());
    for (int i = 0; i < count; ++i) {
        out += ValueText(i, value(i));
        if (i + 1 < count) {
            out += QLatin1Char(',');
            // Checked after the comma, never inside a value: a line at 68 that takes a 5-character
            // value and its comma reaches 74 and breaks there. A long value may run well past 70.
            if (out.size() - lineStart > 70) {
                out += kLineEnd;
                lineStart = out.size();
            }
        }
    }
    out += QLatin1Char(')') + kLineEnd + QLatin1Char('/') + kLineEnd;
}

TDataFile TableDataFile(const TScriptOption& option, bool byUser, const QString& schema, const QString& table)
{
    TDataFile result;
    if (option.OneScript || (option.InsertMode != 1 && option.InsertMode != 2))
        return result;
    const QString s = SafeFileName(schema);
    const QString n = SafeFileName(table);
    auto refused = [](const QString& name) {
        return TrimBlanks(name).isEmpty() || name == u"." || name == u"..";
    };
    if (TrimBlanks(option.Path).isEmpty()) {
        result.Error = QStringLiteral("没有指定输出文件夹。");
        return result;
    }
    if (refused(schema) || refused(table)) {
        result.Error = QStringLiteral("不能作为文件名使用：%1.%2").arg(schema, table);
        return result;
    }
    const QDir root(option.Path);
    QString relative;
    // One file per table: SCOTT.EMP goes to SCOTT/DATA/EMP.SQL by user, else to
    // DATA/SCOTT/EMP.SQL. Mode 2 collects the rows of several tables in one _DATA.SQL, hence
    // Append.
    if (option.InsertMode == 1) {
        relative = byUser ? s + QStringLiteral("/DATA/") + n + QStringLiteral(".SQL")
                          : QStringLiteral("DATA/") + s + QLatin1Char('/') + n + QStringLiteral(".SQL");
    } else {
        result.Append = true;
        if (!option.Dir)
            relative = QStringLiteral("_DATA.SQL");
        else
            relative = (byUser ? s : QStringLiteral("TABLE")) + QStringLiteral("/_DATA.SQL");
    }
    const QString base = QDir::cleanPath(root.absolutePath());
    const QString file = QDir::cleanPath(root.absoluteFilePath(relative));
    // Both paths are cleaned of ".." first, and the added slash keeps /out2/x from passing as
    // inside /out.
    if (!file.startsWith(base + QLatin1Char('/'))) {
        result.Error = QStringLiteral("不能作为文件名使用：%1.%2").arg(schema, table);
        return result;
    }
    result.File = file;
    return result;
}

// The size is tested after the whole text is added, so the text of one call is never split between
// two blocks.
void TScriptSink::Write(const QString& text)
{
    FPending += text;
    if (FPending.size() >= 1 << 16)
        Flush();
}

void TScriptSink::Flush()
{
    if (FPending.isEmpty())
        return;
    // The pending text is cleared only after the write, so it stays held when WriteBytes throws.
    WriteBytes(FEncoding.encode(FPending));
    FPending.clear();
}

// Overrides call this first, since text below the block size may still be pending.
void TScriptSink::Commit()
{
    Flush();
}

namespace {

[[noreturn]] void CannotWrite(const QString& file, const QString& reason)
{
    throw EzqError(QStringLiteral("无法写入文件：%1\n%2").arg(QDir::toNativeSeparators(file), reason));
}

// The stream is borrowed: it must be open and outlive the sink. No mark is written, and blocks
// already flushed are not taken back when a later one fails.
class TStreamSink : public TScriptSink {
public:
    TStreamSink(QIODevice* stream, const zq::TextEncoding& encoding) : TScriptSink(encoding), FStream(stream) {}

protected:
    void WriteBytes(const QByteArray& bytes) override
    {
        if (FStream->write(bytes) != bytes.size())
            throw EzqError(QStringLiteral("无法写入脚本：%1").arg(FStream->errorString()));
    }

private:
    QIODevice* FStream;
};

// A new file: written beside the old one, which it replaces only when complete.
class TNewFileSink : public TScriptSink {
public:
    TNewFileSink(const QString& file, const zq::TextEncoding& encoding) : TScriptSink(encoding), FFile(file)
    {
        if (!FFile.open(QIODevice::WriteOnly))
            CannotWrite(file, FFile.errorString());
        // The mark is already bytes, so it bypasses the pending text and must go ahead of the
        // first flush.
        if (const QByteArray mark = NewFileMark(encoding); !mark.isEmpty())
            WriteBytes(mark);
    }
    void Commit() override
    {
        TScriptSink::Commit();
        if (!FFile.commit())
            CannotWrite(FFile.fileName(), FFile.errorString());
    }

protected:
    void WriteBytes(const QByteArray& bytes) override
    {
        if (FFile.write(bytes) != bytes.size())
            CannotWrite(FFile.fileName(), FFile.errorString());
    }

private:
    zq::SaveFile FFile;
};

// An appended file: the table's statements gather in a temporary file beside it and are added in
// one go at the end, so a table that fails halfway adds nothing.
class TAppendSink : public TScriptSink {
public:
    // Qt replaces the X's with a unique ending, and the temporary file is removed when the sink is
    // destroyed, committed or not.
    TAppendSink(const QString& file, const zq::TextEncoding& encoding)
        : TScriptSink(encoding), FTarget(file), FTemp(file + QStringLiteral(".XXXXXX")),
          FMark(NewFileMark(encoding))
    {
        if (!FTemp.open())
            CannotWrite(file, FTemp.errorString());
    }
    void Commit() override
    {
        TScriptSink::Commit();
        QFile target(FTarget);
        if (!target.open(QIODevice::WriteOnly | QIODevice::Append))
            CannotWrite(FTarget, target.errorString());
        // Serves twice: zero asks for the mark, and after a failure the file is cut back to this
        // size.
        const qint64 before = target.size();
        // Writing left the position at the end; without the seek the loop would copy nothing.
        FTemp.seek(0);
        // A file this starts gets the mark of a new one.
        bool ok = before > 0 || target.write(FMark) == FMark.size();
        while (ok && !FTemp.atEnd()) {
            const QByteArray block = FTemp.read(1 << 20);
            // An empty block before the end means the read failed.
            ok = !block.isEmpty() && target.write(block) == block.size();
        }
        ok = ok && target.flush();
        if (!ok) {
            // Read before the resize, which may change the error.
            const QString reason = target.errorString();
            target.resize(before);
            CannotWrite(FTarget, reason);
        }
    }

protected:
    void WriteBytes(const QByteArray& bytes) override
    {
        if (FTemp.write(bytes) != bytes.size())
            CannotWrite(FTarget, FTemp.errorString());
    }

private:
    QString FTarget;
    QTemporaryFile FTemp;
    QByteArray FMark;
};

} // namespace

std::unique_ptr<TScriptSink> StreamSink(QIODevice* stream, const zq::TextEncoding& encoding)
{
    return std::make_unique<TStreamSink>(stream, encoding);
}

std::unique_ptr<TScriptSink> FileSink(const TDataFile& file, const zq::TextEncoding& encoding)
{
    // Raised before mkpath, so a refused path creates no folder. File must not be empty here; such
    // rows belong to StreamSink.
    if (!file.Error.isEmpty())
        throw EzqError(file.Error);
    const QString folder = QFileInfo(file.File).absolutePath();
    if (!QDir().mkpath(folder))
        CannotWrite(file.File, QStringLiteral("无法创建文件夹。"));
    if (file.Append)
        return std::make_unique<TAppendSink>(file.File, encoding);
    return std::make_unique<TNewFileSink>(file.File, encoding);
}
