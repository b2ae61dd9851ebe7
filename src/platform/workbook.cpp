/*
 * Builds .xlsx workbooks, either new ones through libxlsxwriter or edited copies of a template,
 * and reads a sheet's cells back for the caller. A writer is begun on a target file, given sheets,
 * widths and cell values, then saved, and whether a template is named at Begin decides which
 * implementation does the work. For a new workbook each call goes on to the library at once. For a
 * template the calls are recorded per sheet, and Save streams each sheet's XML through a merge
 * with the record, then rewrites the workbook's own lists to match. Both paths build a temporary
 * file and rename it over the target at the end, so a failed save leaves the old target as it was.
 */
#include "platform/workbook.h"

#include "platform/savefile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <list>
#include <map>
#include <set>
#include <xlsxwriter.h>
#include <zip.h>
#include <zlib.h>

#include <dlfcn.h>

namespace zq {

namespace {

// libxlsxwriter and libzip are loaded at the first workbook, not at the program's start: linked,
// they and what they bring (libcrypto among them) cost every start about 3 ms.
#define ZQ_XLSXWRITER_FUNCTIONS(X) \
    X(format_set_num_format_index) \
    X(lxw_strerror) \
    X(workbook_add_format) \
    X(workbook_add_worksheet) \
    X(workbook_close) \
    X(workbook_new_opt) \
    X(worksheet_set_column) \
    X(worksheet_set_row) \
    X(worksheet_write_number) \
    X(worksheet_write_string)
// The list drives both the pointer fields of TWorkbookLibraries and the lookups in
// WorkbookLibraries. A libzip function called further down needs an entry here and a redirecting
// macro below the loader; without the macro the call would refer to the library directly and the
// program would have to be linked with it.
#define ZQ_LIBZIP_FUNCTIONS(X) \
    X(zip_close) \
    X(zip_delete) \
    X(zip_discard) \
    X(zip_error_fini) \
    X(zip_error_init) \
    X(zip_error_set) \
    X(zip_error_to_data) \
    X(zip_fclose) \
    X(zip_file_add) \
    X(zip_fopen) \
    X(zip_fopen_index) \
    X(zip_fread) \
    X(zip_get_name) \
    X(zip_get_num_entries) \
    X(zip_name_locate) \
    X(zip_open) \
    X(zip_set_file_compression) \
    X(zip_source_buffer) \
    X(zip_source_free) \
    X(zip_source_function) \
    X(zip_source_make_command_bitmap) \
    X(zip_stat) \
    X(zip_stat_init)

struct TWorkbookLibraries {
// decltype takes the pointer's type from the library's own header without using the function, so
// nothing here needs the library at link time, and a call through the pointer is still checked
// against the real signature.
#define X(f) decltype(&::f) f = nullptr;
    ZQ_XLSXWRITER_FUNCTIONS(X)
    ZQ_LIBZIP_FUNCTIONS(X)
#undef X
};

void* OpenLibrary(const char* name)
{
    // RTLD_NOW makes a symbol the library itself cannot resolve fail here, where it becomes an
    // error message, and not in the middle of writing a workbook. RTLD_LOCAL keeps its symbols
    // from serving libraries loaded later.
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw EWorkbookError(QStringLiteral("无法加载 %1：%2").arg(QString::fromLocal8Bit(name), QString::fromLocal8Bit(dlerror())));
    // The handle is not closed anywhere, since the function pointers taken from it must stay valid
    // for as long as the program runs.
    return handle;
}

// F is deduced from the field that is filled, so the untyped address from dlsym gets exactly the
// type declared for that field. A library that lacks the function is refused here and leaves no
// null pointer to be called later.
template <typename F>
void Resolve(void* library, const char* libraryName, const char* name, F& f)
{
    f = reinterpret_cast<F>(dlsym(library, name));
    if (!f)
        throw EWorkbookError(QStringLiteral("%1 中没有 %2。").arg(QString::fromLocal8Bit(libraryName), QString::fromLatin1(name)));
}

// Loaded once; a load that failed is tried again at the next workbook.
const TWorkbookLibraries& WorkbookLibraries()
{
    // The language runs the initialiser of a local static once, even when two threads arrive
    // together. An exception leaves the static uninitialised, and that is what lets the next call
    // try the load again.
    static const TWorkbookLibraries libraries = [] {
        TWorkbookLibraries l;
        void* xlsx = OpenLibrary(ZQ_XLSXWRITER_SONAME);
        void* zip = OpenLibrary(ZQ_LIBZIP_SONAME);
// The spelling of the name serves as the string to look up and as the field to fill. This works
// because the names are still plain words here: the redirecting macros must stay below, or they
// would rewrite the field names.
#define X(f) Resolve(xlsx, ZQ_XLSXWRITER_SONAME, #f, l.f);
        ZQ_XLSXWRITER_FUNCTIONS(X)
#undef X
#define X(f) Resolve(zip, ZQ_LIBZIP_SONAME, #f, l.f);
        ZQ_LIBZIP_FUNCTIONS(X)
#undef X
        return l;
    }();
    return libraries;
}

} // namespace

} // namespace zq

// Every call below goes through the loaded libraries.
#define format_set_num_format_index zq::WorkbookLibraries().format_set_num_format_index
// Each macro expands to a field that bears the macro's own name. The preprocessor does not expand
// a name again within its own expansion, so the inner word stays the field. Each use also passes
// through WorkbookLibraries, so the first of them does the loading and may throw EWorkbookError.
#define lxw_strerror zq::WorkbookLibraries().lxw_strerror
#define workbook_add_format zq::WorkbookLibraries().workbook_add_format
#define workbook_add_worksheet zq::WorkbookLibraries().workbook_add_worksheet
#define workbook_close zq::WorkbookLibraries().workbook_close
#define workbook_new_opt zq::WorkbookLibraries().workbook_new_opt
#define worksheet_set_column zq::WorkbookLibraries().worksheet_set_column
#define worksheet_set_row zq::WorkbookLibraries().worksheet_set_row
#define worksheet_write_number zq::WorkbookLibraries().worksheet_write_number
#define worksheet_write_string zq::WorkbookLibraries().worksheet_write_string
#define zip_close zq::WorkbookLibraries().zip_close
#define zip_delete zq::WorkbookLibraries().zip_delete
#define zip_discard zq::WorkbookLibraries().zip_discard
#define zip_error_fini zq::WorkbookLibraries().zip_error_fini
#define zip_error_init zq::WorkbookLibraries().zip_error_init
#define zip_error_set zq::WorkbookLibraries().zip_error_set
#define zip_error_to_data zq::WorkbookLibraries().zip_error_to_data
#define zip_fclose zq::WorkbookLibraries().zip_fclose
#define zip_file_add zq::WorkbookLibraries().zip_file_add
#define zip_fopen zq::WorkbookLibraries().zip_fopen
#define zip_fopen_index zq::WorkbookLibraries().zip_fopen_index
#define zip_fread zq::WorkbookLibraries().zip_fread
#define zip_get_name zq::WorkbookLibraries().zip_get_name
#define zip_get_num_entries zq::WorkbookLibraries().zip_get_num_entries
#define zip_name_locate zq::WorkbookLibraries().zip_name_locate
#define zip_open zq::WorkbookLibraries().zip_open
#define zip_set_file_compression zq::WorkbookLibraries().zip_set_file_compression
#define zip_source_buffer zq::WorkbookLibraries().zip_source_buffer
#define zip_source_free zq::WorkbookLibraries().zip_source_free
#define zip_source_function zq::WorkbookLibraries().zip_source_function
#define zip_source_make_command_bitmap zq::WorkbookLibraries().zip_source_make_command_bitmap
#define zip_stat zq::WorkbookLibraries().zip_stat
#define zip_stat_init zq::WorkbookLibraries().zip_stat_init

namespace zq {

// Column letters have no zero digit, so the count runs from 1 and one is taken off before each
// division. Column 27 starts as c = 28: 27 % 26 = 1 gives B, c becomes 27 / 26 = 1, which gives A,
// and the result is "AB". Column 25 gives "Z" and column 26 "AA". For -1 the loop does not run and
// the string is empty.
QString ColumnLetters(int col)
{
    QString s;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        s.prepend(QChar('A' + (c - 1) % 26));
    return s;
}

namespace {

constexpr int kMaxCellText = 32767; // what a cell of a workbook holds
constexpr int kMaxSheetName = 31;
// ValidSheetName refuses these characters and MakeSheetName replaces them with "_". Both read this
// one list, so a name made by the second passes the first.
const QString kBadSheetChars = QStringLiteral("[]:*?/\\");

// A new temporary file of the program's own beside target, for a writer that opens it by name.
[[noreturn]] void CannotWrite(const QString& target, int error)
{
    throw EWorkbookError(QStringLiteral("无法写入文件 %1：%2").arg(target, zq::SaveErrorText(error, QFileInfo(target).absolutePath())));
}

// Returns the name of a closed file that holds content, which the caller then owns and must rename
// or remove. It is asked for beside the target, since the rename in PutInPlace cannot cross from
// one file system to another.
QString NewTempFile(const QString& target, const QByteArray& content = QByteArray())
{
    QString name;
    const int fd = zq::OpenSaveTemp(name, target);
    if (fd < 0)
        CannotWrite(target, errno);
    QFile temp(name);
    temp.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    // The flush is part of the test because a full disk may show only when the buffered bytes go
    // out. errno is saved first, as closing and removing the file may overwrite it before
    // CannotWrite turns it into a message.
    if (temp.write(content) != content.size() || !temp.flush()) {
        const int error = errno;
        temp.close();
        QFile::remove(name);
        CannotWrite(target, error);
    }
    return name;
}

// Takes over temp: afterwards it is either the target or removed. std::rename replaces an existing
// target in one step, so another program sees the old file or the finished one; QFile::rename
// would refuse a target that exists.
void PutInPlace(const QString& temp, const QString& target)
{
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        QFile::remove(temp);
        CannotWrite(target, error);
    }
}

// Sheet names that differ only in case count as the same sheet, as spreadsheet programs treat
// them. Both the lookup and the test for duplicates rest on this.
bool SameSheetName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// An exact match anywhere in the list wins over one that differs in case, hence two passes. With
// the names "DATA" and "Data", asking for "Data" gives index 1, though the first pass alone is
// what keeps index 0 from being taken. Returns -1 when neither pass finds the name.
int FindSheet(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return i;
    for (int i = 0; i < names.size(); ++i)
        if (SameSheetName(names[i], name))
            return i;
    return -1;
}

// A sheet name the workbook can take: valid and not yet used.
void CheckNewSheetName(const QStringList& names, const QString& name, int except = -1)
{
    if (!ValidSheetName(name))
        throw EWorkbookError(QStringLiteral("“%1”不能用作工作表的名称。").arg(name));
    // except is the index of a sheet being renamed: it may clash with itself, so that "data" can
    // become "Data". The default of -1 matches no index.
    for (int i = 0; i < names.size(); ++i)
        if (i != except && SameSheetName(names[i], name))
            throw EWorkbookError(QStringLiteral("工作表“%1”已经存在。").arg(name));
}

int SheetIndex(const QStringList& names, const QString& name)
{
    const int i = FindSheet(names, name);
    if (i < 0)
        throw EWorkbookError(QStringLiteral("工作簿中没有工作表“%1”。").arg(name));
    return i;
}

// ---------------------------------------------------------------------------------------------
// The zip parts of an .xlsx.

class TZip {
public:
    // flags are libzip's open flags, and failure is a message to throw in place of the general
    // one, so that a template can be named as such. When the constructor throws, no destructor
    // runs, and there is no archive to release either.
    TZip(const QString& file, int flags, const QString& failure = {})
        : file_(file)
    {
        int error = 0;
        zip_ = zip_open(QFile::encodeName(file).constData(), flags, &error);
        if (!zip_)
            throw EWorkbookError(failure.isEmpty() ? QStringLiteral("无法读取工作簿 %1。").arg(file) : failure);
    }
    // Discarding drops every change that Close has not written, so an exception between opening
    // and closing leaves the file on disk as it was.
    ~TZip()
    {
        if (zip_)
            zip_discard(zip_);
    }
    TZip(const TZip&) = delete;
    TZip& operator=(const TZip&) = delete;
    zip_t* Handle() const { return zip_; }
    // Looks at the archive with its changes so far: a part just written is found and a deleted one
    // is not. Read looks at the file as it was opened, so the two can differ for the same name.
    bool Has(const QString& name) const { return zip_name_locate(zip_, name.toUtf8().constData(), 0) >= 0; }
    // The part as it stands in the file, whatever was changed since; empty when there is no such
    // part. It is read in steps, since the size the directory gives may be forged; a part that does
    // not inflate is an error, never taken for an empty one.
    QByteArray Read(const QString& name) const
    {
        const QByteArray utf8 = name.toUtf8();
        const zip_int64_t index = zip_name_locate(zip_, utf8.constData(), ZIP_FL_UNCHANGED);
        if (index < 0)
            return {};
        QByteArray data;
        Inflate(zip_uint64_t(index), &data);
        return data;
    }
    // Every part inflated once, so that a damaged template is refused before anything is written
    // instead of being carried into the workbook.
    void CheckParts() const
    {
        // Counts the entries of the file as opened, to match Inflate, which reads by the same
        // unchanged index.
        const zip_int64_t count = zip_get_num_entries(zip_, ZIP_FL_UNCHANGED);
        for (zip_int64_t i = 0; i < count; ++i)
            Inflate(zip_uint64_t(i), nullptr);
    }
    void Write(const QString& name, const QByteArray& data)
    {
        // libzip is given a pointer and takes no copy (the last argument, 0, says it does not own
        // the bytes), and it reads them only at zip_close. The list keeps each array alive until
        // then, and growing it does not move the earlier ones.
        buffers_.push_back(data);
        Add(name, zip_source_buffer(zip_, buffers_.back().constData(), zip_uint64_t(buffers_.back().size()), 0));
    }
    // A part compressed already (a raw deflate stream of size bytes with their crc), taken as it is.
    void WriteDeflated(const QString& name, QByteArray data, zip_uint64_t size, zip_uint32_t crc)
    {
        // The source owns part once it has been created, and frees it through the ZIP_SOURCE_FREE
        // command. Until then it belongs to this method, which deletes it when no source comes
        // back; Add then reports the null source as an error.
        auto* part = new TRawPart{std::move(data), size, crc, 0, {}};
        zip_error_init(&part->error);
        zip_source_t* src = zip_source_function(zip_, &TZip::RawPartSource, part);
        if (!src)
            delete part;
        Add(name, src, false);
    }
    // A name that is not in the archive is passed over quietly. Save relies on this: it deletes
    // the relationships of removed sheets and the calculation chain without asking whether the
    // template has them.
    void Delete(const QString& name)
    {
        const zip_int64_t index = zip_name_locate(zip_, name.toUtf8().constData(), 0);
        if (index >= 0)
            zip_delete(zip_, zip_uint64_t(index));
    }
    void Close(const QString& file)
    {
        // A failed zip_close leaves the archive open, so zip_ keeps its value and the destructor
        // discards it. After success libzip has freed the archive, and zip_ must be null or it
        // would be released twice.
        if (zip_close(zip_) != 0)
            throw EWorkbookError(QStringLiteral("无法写入文件 %1。").arg(file));
        zip_ = nullptr;
    }

private:
    // Inflates a part in steps into data (or nowhere); a part that does not inflate is an error.
    void Inflate(zip_uint64_t index, QByteArray* data) const
    {
        zip_file_t* f = zip_fopen_index(zip_, index, ZIP_FL_UNCHANGED);
        constexpr qsizetype step = 1 << 16;
        QByteArray scratch;
        QByteArray& out = data ? *data : scratch;
        // n doubles as the loop's state: 1 starts the reading, 0 means the end of the part and -1
        // a failure. A part that cannot be opened starts at -1, skips the loop and ends in the
        // same error as one that breaks off while inflating.
        zip_int64_t n = f ? 1 : -1;
        while (n > 0) {
            // With data each step is appended behind the bytes read so far. Without it each step
            // overwrites the start of scratch, so checking a part of any size takes no more than
            // 65536 bytes for its content.
            const qsizetype at = data ? out.size() : 0;
            out.resize(at + step);
            n = zip_fread(f, out.data() + at, zip_uint64_t(step));
            // Cuts the buffer back to what was really read. A failing read returns -1, which must
            // count as no bytes here, or the buffer would lose a byte of the step before.
            out.resize(at + std::max<qsizetype>(qsizetype(n), 0));
        }
        if (f)
            zip_fclose(f);
        if (n < 0) {
            const char* name = zip_get_name(zip_, index, ZIP_FL_UNCHANGED);
            throw EWorkbookError(QStringLiteral("工作簿 %1 的 %2 部分已损坏。").arg(file_, QString::fromUtf8(name ? name : "")));
        }
    }

    // What one precompressed source needs while libzip works with it: the deflated bytes, the
    // unpacked size and checksum to announce, the read position, and the error libzip may ask for.
    // It lives on the heap because it is read at zip_close, long after WriteDeflated has returned.
    struct TRawPart {
        QByteArray data;
        zip_uint64_t size;
        zip_uint32_t crc;
        qsizetype pos;
        zip_error_t error;
    };
    // libzip calls this back with one command at a time and state pointing to the TRawPart. The
    // meaning of data and len depends on the command: room for bytes in a read, a zip_stat_t in a
    // stat. Zero or a count means success and -1 an error.
    static zip_int64_t RawPartSource(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto* part = static_cast<TRawPart*>(state);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            // Reading starts over with each open, so the source gives the whole part again if it
            // is opened more than once.
            part->pos = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            // Hands out at most what is left. At the end n is 0, which tells libzip that the part
            // is complete.
            const qsizetype n = std::min<qsizetype>(qsizetype(len), part->data.size() - part->pos);
            memcpy(data, part->data.constData() + part->pos, size_t(n));
            part->pos += n;
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        // The answer says that the bytes are deflated already, which lets libzip store them
        // without packing them again. size and crc describe the unpacked content, comp_size the
        // bytes that READ gives; a reader of the finished workbook checks the part against these
        // values.
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
            st->size = part->size;
            st->comp_size = zip_uint64_t(part->data.size());
            st->comp_method = ZIP_CM_DEFLATE;
            st->crc = part->crc;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&part->error, data, len);
        case ZIP_SOURCE_FREE:
            zip_error_fini(&part->error);
            delete part;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // The -1 ends the argument list. Seeking is not among the commands named, so libzip
            // reads the part from front to back.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&part->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    // Takes the source in either case: it goes to the archive or is freed before the throw. A part
    // of the same name is replaced, which is how the rewritten sheets and lists take the place of
    // the template's. compress is false for bytes deflated already, whose method comes from the
    // source itself.
    void Add(const QString& name, zip_source_t* src, bool compress = true)
    {
        const zip_int64_t index =
            src ? zip_file_add(zip_, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        // zip_file_add takes the source over only when it succeeds. After a failure it must be
        // freed here, which for a raw part also deletes its TRawPart.
        if (index < 0) {
            if (src)
                zip_source_free(src);
            throw EWorkbookError(QStringLiteral("无法写入工作簿的 %1。").arg(name));
        }
        if (compress)
            zip_set_file_compression(zip_, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }

    zip_t* zip_ = nullptr;
    QString file_;
    std::list<QByteArray> buffers_;
};

// A part of the file as it stands, read as a stream.
class TZipPartDevice : public QIODevice {
public:
    // Reads the part as the file held it when opened, even after the same part has been replaced
    // in the archive. A sheet copied from another can therefore be read after that other sheet has
    // been rewritten. A part that is not there leaves the device closed.
    TZipPartDevice(const TZip& zip, const QString& name)
    {
        file_ = zip_fopen(zip.Handle(), name.toUtf8().constData(), ZIP_FL_UNCHANGED);
        if (file_)
            open(QIODevice::ReadOnly);
    }
    ~TZipPartDevice() override
    {
        if (file_)
            zip_fclose(file_);
    }
    bool isSequential() const override { return true; }

protected:
    // Each call inflates just what the XML reader asks for, so a large sheet is not held unpacked.
    // A damaged part gives -1, a read error for the reader.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const zip_int64_t n = zip_fread(file_, data, zip_uint64_t(maxSize));
        return n < 0 ? -1 : qint64(n);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* file_ = nullptr;
};

// A part compressed as it is written, at the fastest level: the sheets' repetitive XML still packs
// to a few bytes a cell, and the whole part is never held uncompressed.
class TDeflateDevice : public QIODevice {
public:
    TDeflateDevice()
    {
        // The negative window size asks zlib for a bare deflate stream, without zlib's header and
        // trailer, which is the form a zip entry holds. The checksum and size that the trailer
        // would not give a zip anyway are counted in writeData.
        if (deflateInit2(&z_, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw EWorkbookError(QStringLiteral("无法压缩工作簿。"));
        open(QIODevice::WriteOnly);
    }
    ~TDeflateDevice() override { deflateEnd(&z_); }
    // Ends the stream; then Data, Size and Crc describe it.
    void Finish() { Deflate(nullptr, 0, Z_FINISH); }
    QByteArray& Data() { return out_; }
    zip_uint64_t Size() const { return size_; }
    zip_uint32_t Crc() const { return zip_uint32_t(crc_); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        // Checksum and size cover the bytes before packing, as the zip directory wants them.
        // Finish does not pass through here, so ending the stream leaves both unchanged.
        crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(data), size_t(len));
        size_ += zip_uint64_t(len);
        Deflate(data, len, Z_NO_FLUSH);
        return len;
    }

private:
    // Runs zlib until it has taken all the input, growing out_ as it goes. The const_cast serves
    // zlib's older interface, whose input pointer is not const; deflate does not write to it.
    void Deflate(const char* data, qint64 len, int flush)
    {
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z_.avail_in = uInt(len);
        int result = Z_OK;
        do {
            const qsizetype at = out_.size();
            // Room for a quarter of the input, but at least 65536 bytes: a write of 1048576 bytes
            // gets 262144, one of 4096 gets 65536. A wrong guess costs one more turn of the loop,
            // and the unused rest is cut off after each turn.
            const uInt room = uInt(std::max<qint64>(len / 4, 65536));
            out_.resize(at + room);
            z_.next_out = reinterpret_cast<Bytef*>(out_.data() + at);
            z_.avail_out = room;
            // A full output buffer means that zlib may hold more, so the loop goes round again.
            // When finishing, free room is not enough to stop, since the stream is complete only
            // at Z_STREAM_END.
            result = deflate(&z_, flush);
            out_.resize(at + room - z_.avail_out);
        } while (z_.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    }

    z_stream z_{};
    QByteArray out_;
    zip_uint64_t size_ = 0;
    uLong crc_ = crc32(0, nullptr, 0);
};

// One sheet as the workbook lists it: the name shown, the id of the relationship that leads to its
// XML, and the part that the relationship names. The part is empty when no relationship has that
// id.
struct TSheetRef {
    QString name, id, part;
};

// The target of a relationship of a part in folder base ("xl/") as a part name.
QString ResolveTarget(const QString& base, const QString& target)
{
    // A target is either absolute within the package or relative to the folder of the part that
    // names it. "/xl/worksheets/sheet1.xml" loses its slash, and "../drawings/drawing1.xml" from
    // base "xl/worksheets/" becomes "xl/drawings/drawing1.xml". Both forms must end up alike,
    // since part names are compared as strings.
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QDir::cleanPath(base + target);
}

// The folder keeps its slash at the end, so a file name can be appended directly. A part at the
// top of the package gives an empty string.
QString PartFolder(const QString& part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// The relationships of a part lie in a "_rels" folder beside it: "xl/worksheets/sheet1.xml" gives
// "xl/worksheets/_rels/sheet1.xml.rels".
QString RelsOf(const QString& part)
{
    return PartFolder(part) + QStringLiteral("_rels/") + part.mid(PartFolder(part).size()) + QStringLiteral(".rels");
}

// The sheets of a workbook in order with their parts, and the index of the active one.
QList<TSheetRef> SheetsOf(const TZip& zip, int* active = nullptr)
{
    // The relationships are read first, so that each sheet found afterwards can be resolved at
    // once from its id to a part.
    QMap<QString, QString> targets;
    QXmlStreamReader rels(zip.Read(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == QLatin1String("Relationship"))
            targets.insert(rels.attributes().value(QLatin1String("Id")).toString(),
                           ResolveTarget(QStringLiteral("xl/"), rels.attributes().value(QLatin1String("Target")).toString()));
    }
    QList<TSheetRef> sheets;
    // The list keeps the order of the sheet elements. That order is the order of the tabs, and
    // activeTab and localSheetId count by it, so an index into the result means the same as an
    // index in the file.
    QXmlStreamReader wb(zip.Read(QStringLiteral("xl/workbook.xml")));
    while (!wb.atEnd()) {
        wb.readNext();
        if (!wb.isStartElement())
            continue;
        if (wb.name() == QLatin1String("sheet")) {
            QString id;
            // The id is found by its local name, because a file may bind the relationships
            // namespace to any prefix. The attribute sheetId has a different local name and is not
            // mistaken for it.
            for (const QXmlStreamAttribute& a : wb.attributes())
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
            sheets << TSheetRef{wb.attributes().value(QLatin1String("name")).toString(), id, targets.value(id)};
        } else if (wb.name() == QLatin1String("workbookView") && active) {
            *active = wb.attributes().value(QLatin1String("activeTab")).toInt();
        }
    }
    return sheets;
}

// Turns a reference such as "AB12" into zero-based numbers: A gives 1, B gives 1 * 26 + 2 = 28,
// less one is column 27, and the row is 12 - 1 = 11. Small letters are taken too, while "$" is
// not. row and col are overwritten even when the result is false, so a caller that gets false must
// not count on them.
bool ParseCellRef(QStringView ref, int& row, int& col)
{
    // Letters A to Z, at most three of them (XFD is the last column), then the row number.
    qsizetype i = 0;
    col = 0;
    // The bound of four letters keeps col from overflowing on a long run of letters. Four letters
    // already give a column past the last one, and a fifth is left to the number, which then does
    // not parse.
    for (; i < ref.size() && i < 4; ++i) {
        const QChar c = ref[i].toUpper();
        if (c < u'A' || c > u'Z')
            break;
        col = col * 26 + (c.unicode() - 'A' + 1);
    }
    bool ok = false;
    row = ref.mid(i).toInt(&ok) - 1;
    --col;
    return ok && col >= 0 && col < kSheetColumns && row >= 0 && row < kSheetRows;
}

// ---------------------------------------------------------------------------------------------
// XML written straight into a buffer that goes to a device in large pieces: a sheet of millions of
// cells is written at the speed of memory, element and attribute names exactly as read.

using TAttrs = std::vector<std::pair<QByteArray, QString>>;

// A start tag stays open until something follows it. Attributes can therefore be added after
// Start, and End can write "/>" for an element that got no content. Without a device everything
// stays in the buffer, which the caller takes at the end.
class TXmlOut {
public:
    explicit TXmlOut(QIODevice* device = nullptr) : device_(device) {}
    // Destruction writes nothing out. Whoever uses a writer with a device must call Flush at the
    // end, or the last piece is lost.
    ~TXmlOut() = default;
    QByteArray& Buffer() { return buf_; }
    void Declaration() { buf_ += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"; }
    // Adds s without escaping, after closing a start tag still open. Text put into Buffer directly
    // skips that closing, so this or Flush has to come first.
    void Raw(QByteArrayView s)
    {
        CloseTag();
        buf_.append(s.data(), s.size());
    }
    void Start(QByteArrayView name)
    {
        CloseTag();
        buf_ += '<';
        buf_.append(name.data(), name.size());
        names_.emplace_back(name.data(), name.size());
        open_ = true;
    }
    // Belongs right after Start or another attribute, while the tag is still open; this is not
    // checked. The value is escaped here, so callers pass it plain.
    void Attr(QByteArrayView name, QStringView value)
    {
        buf_ += ' ';
        buf_.append(name.data(), name.size());
        buf_ += "=\"";
        Escape(value, true);
        buf_ += '"';
    }
    void Attrs(const TAttrs& attrs)
    {
        for (const auto& [name, value] : attrs)
            Attr(name, value);
    }
    void Text(QStringView text)
    {
        CloseTag();
        Escape(text, false);
    }
    // CDATA has no escapes, so the text goes in as it is. That holds for text read from one CDATA
    // section, which cannot contain the closing mark.
    void CData(QStringView text)
    {
        CloseTag();
        buf_ += "<![CDATA[";
        buf_ += text.toUtf8();
        buf_ += "]]>";
    }
    // Closes the innermost element still open, whose name Start put on the stack, so a Start
    // without its End would shift the names of all the elements around it.
    void End()
    {
        if (open_) {
            buf_ += "/>";
            open_ = false;
        } else {
            buf_ += "</";
            buf_ += names_.back();
            buf_ += '>';
        }
        names_.pop_back();
        // Passes the buffer on once it has reached 1 MiB. The test stands at the end of an
        // element, where no start tag can be waiting for attributes; Flush would close such a tag.
        if (buf_.size() >= (1 << 20))
            Flush();
    }
    // Without a device this only closes a start tag still open, which makes the buffer complete
    // enough to be taken. With one, a short write counts as a failure.
    void Flush()
    {
        CloseTag();
        if (device_ && !buf_.isEmpty()) {
            if (device_->write(buf_) != buf_.size())
                throw EWorkbookError(QStringLiteral("无法写入工作簿。"));
            buf_.clear();
        }
    }
    // Escapes text into the buffer; in attributes also the blanks that would be normalised.
    void Escape(QStringView text, bool attribute)
    {
        // Works byte by byte on UTF-8. That is sound because every character replaced is ASCII,
        // and no byte of a longer sequence is below 0x80. Stretches without such characters are
        // appended in one piece, so plain text costs a single append.
        const QByteArray u = text.toUtf8();
        const char* p = u.constData();
        const char* end = p + u.size();
        const char* run = p;
        for (; p < end; ++p) {
            const char* rep = nullptr;
            switch (*p) {
            case '&': rep = "&amp;"; break;
            case '<': rep = "&lt;"; break;
            case '>': rep = "&gt;"; break;
            case '"': rep = attribute ? "&quot;" : nullptr; break;
            case '\t': rep = attribute ? "&#9;" : nullptr; break;
            case '\n': rep = attribute ? "&#10;" : nullptr; break;
            // A carriage return is written as a reference in text as well, because an XML parser
            // turns a bare one into a line feed.
            case '\r': rep = "&#13;"; break;
            default: break;
            }
            if (!rep)
                continue;
            buf_.append(run, p - run);
            buf_ += rep;
            run = p + 1;
        }
        buf_.append(run, end - run);
    }
    // The start tag, names and namespace declarations as read.
    void StartCopy(const QXmlStreamReader& x, const QString& dropAttr = {})
    {
        // The tag is left open, so a caller can drop an attribute and add its own value for it, as
        // is done with tabSelected and count. The namespace declarations are copied separately,
        // since the reader does not list them among the attributes.
        Start(x.qualifiedName().toUtf8());
        for (const QXmlStreamNamespaceDeclaration& d : x.namespaceDeclarations())
            Attr(d.prefix().isEmpty() ? QByteArray("xmlns") : "xmlns:" + d.prefix().toUtf8(), d.namespaceUri());
        for (const QXmlStreamAttribute& a : x.attributes())
            if (dropAttr.isEmpty() || a.qualifiedName() != dropAttr)
                Attr(a.qualifiedName().toUtf8(), a.value());
    }
    // Copies the token the reader is on.
    void Copy(const QXmlStreamReader& x)
    {
        switch (x.tokenType()) {
        case QXmlStreamReader::StartDocument:
            // The declaration is written anew, not copied: the output is UTF-8 whatever encoding
            // the source was in.
            Declaration();
            break;
        case QXmlStreamReader::StartElement:
            StartCopy(x);
            break;
        case QXmlStreamReader::EndElement:
            End();
            break;
        case QXmlStreamReader::Characters:
            if (x.isCDATA())
                CData(x.text());
            else
                Text(x.text());
            break;
        case QXmlStreamReader::Comment:
            Raw("<!--");
            buf_ += x.text().toUtf8();
            buf_ += "-->";
            break;
        case QXmlStreamReader::ProcessingInstruction:
            Raw("<?");
            buf_ += x.processingInstructionTarget().toUtf8();
            if (!x.processingInstructionData().isEmpty())
                buf_ += ' ' + x.processingInstructionData().toUtf8();
            buf_ += "?>";
            break;
        // The other tokens, such as a document type or the end of the document, leave nothing in
        // the output.
        default:
            break;
        }
    }
    // Copies the element the reader is on, with all it holds.
    void CopyElement(QXmlStreamReader& x)
    {
        // The reader ends on the element's own end tag, and the caller must move on from there. On
        // a token that is no start of an element the depth stays 0, so just that token is copied;
        // AddTextStyle uses this for the blanks between styles.
        int depth = 0;
        do {
            if (x.isStartElement())
                ++depth;
            else if (x.isEndElement())
                --depth;
            Copy(x);
        } while (depth > 0 && !x.atEnd() && (x.readNext(), true));
    }

private:
    void CloseTag()
    {
        if (open_) {
            buf_ += '>';
            open_ = false;
        }
    }

    QIODevice* device_;
    QByteArray buf_;
    std::vector<QByteArray> names_;
    bool open_ = false;
};

// The namespace declarations an element makes, as attributes: an element written anew from what
// was read keeps them where they stood (other writers declare prefixes on inner elements).
TAttrs DeclarationsOf(const QXmlStreamReader& x)
{
    TAttrs attrs;
    for (const QXmlStreamNamespaceDeclaration& d : x.namespaceDeclarations())
        attrs.emplace_back(d.prefix().isEmpty() ? QByteArray("xmlns") : "xmlns:" + d.prefix().toUtf8(),
                           d.namespaceUri().toString());
    return attrs;
}

// The element's namespace declarations and attributes but those named in except.
TAttrs AttrsOf(const QXmlStreamReader& x, std::initializer_list<const char*> except = {})
{
    TAttrs attrs = DeclarationsOf(x);
    for (const QXmlStreamAttribute& a : x.attributes()) {
        const QByteArray name = a.qualifiedName().toUtf8();
        // Names are compared with their prefix, so "id" in the list would not drop "r:id".
        if (std::none_of(except.begin(), except.end(), [&](const char* e) { return name == e; }))
            attrs.emplace_back(name, a.value().toString());
    }
    return attrs;
}

// Replaces a value in its place or appends a new attribute. XML refuses an element that has the
// same attribute twice, so overriding a template's value has to go through here.
void SetAttr(TAttrs& attrs, const QByteArray& name, const QString& value)
{
    for (auto& a : attrs)
        if (a.first == name) {
            a.second = value;
            return;
        }
    attrs.emplace_back(name, value);
}

// Gives an empty string both for an attribute that is not there and for one with an empty value;
// the callers treat the two alike.
QString AttrValue(const TAttrs& attrs, const char* name)
{
    for (const auto& a : attrs)
        if (a.first == name)
            return a.second;
    return {};
}

// Reads a whole part into memory or throws naming it.
QByteArray NeedPart(const TZip& zip, const QString& part, const QString& file)
{
    // The question is asked apart from the reading, since Read gives empty data both for a part
    // that is not there and for one that is empty.
    if (!zip.Has(part))
        throw EWorkbookError(QStringLiteral("框架文件 %1 缺少 %2，不是完整的 .xlsx 工作簿。").arg(file, part));
    return zip.Read(part);
}

// A text that looks like one of the workbook's escapes of characters XML cannot hold ("_x0001_")
// has its "_" escaped itself, so that it is read back as written.
void EscapeLookalikes(QString& text)
{
    // "_x0041_" becomes "_x005F_x0041_"; a reader turns "_x005F_" back into "_" and arrives at the
    // text as it was. The quick search for "_x" spares ordinary cells the regular expression.
    if (text.contains(QLatin1String("_x"))) {
        static const QRegularExpression looksEscaped(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
        text.replace(looksEscaped, QStringLiteral("_x005F_\\1"));
    }
}

// ---------------------------------------------------------------------------------------------
// A new workbook through libxlsxwriter.

class TXlsxWriter : public TWorkbookWriter {
public:
    ~TXlsxWriter() override
    {
        // wb_ is set here only if Begin succeeded and Save was not called. workbook_close frees
        // the workbook but also writes it out, so the temporary file is removed after it and not
        // before.
        if (wb_) {
            workbook_close(wb_);
            QFile::remove(temp_);
        }
    }
    void Begin(const QString& target, const QString&, const QString& sheet, bool inOrder) override
    {
        target_ = target;
        temp_ = NewTempFile(target);
        lxw_workbook_options options{};
        // In order means that rows come from top to bottom. The library can then write each row
        // out when the next begins and keeps little in memory, at the price that a row already
        // left cannot be written to again.
        options.constant_memory = inOrder ? LXW_TRUE : LXW_FALSE;
        // The path needs a variable of its own, because options.tmpdir points at its bytes when
        // workbook_new_opt is called.
        const QByteArray tempDir = QFile::encodeName(QDir::tempPath());
        options.tmpdir = const_cast<char*>(tempDir.constData());
        if (!sheet.isEmpty() && !ValidSheetName(sheet))
            throw EWorkbookError(QStringLiteral("表单名“%1”不能用作工作表的名称。").arg(sheet));
        wb_ = workbook_new_opt(QFile::encodeName(temp_).constData(), &options);
        if (!wb_)
            throw EWorkbookError(QStringLiteral("无法写入文件 %1。").arg(target));
        text_ = workbook_add_format(wb_);
        format_set_num_format_index(text_, 49); // the built-in text format "@"
        AddSheet(sheet.isEmpty() ? QStringLiteral("Sheet1") : sheet);
    }
    QStringList SheetNames() const override { return names_; }
    QString SelectedSheet() const override { return current_ ? current_->name : QString(); }
    // names_ and sheets_ are filled side by side, so an index found in one is good for the other.
    // An unknown name throws and leaves the selection as it was.
    void SelectSheet(const QString& name) override { current_ = &*std::next(sheets_.begin(), SheetIndex(names_, name)); }
    void AddSheet(const QString& name) override
    {
        CheckNewSheetName(names_, name);
        lxw_worksheet* ws = workbook_add_worksheet(wb_, name.toUtf8().constData());
        if (!ws)
            throw EWorkbookError(QStringLiteral("“%1”不能用作工作表的名称。").arg(name));
        // The name is recorded only after the library has taken the sheet, so a refusal leaves
        // names_, sheets_ and the selection unchanged. current_ may point into sheets_ because a
        // list does not move its elements when more are added.
        names_ << name;
        sheets_.push_back({ws, name, {}, {}});
        current_ = &sheets_.back();
    }
    void SetColumnWidth(int col, double width) override
    {
        current_->widths[col] = width;
        Column(col);
    }
    void SetColumnText(int col) override
    {
        current_->textCols.insert(col);
        Column(col);
    }
    void SetRowText(int row) override { worksheet_set_row(current_->ws, lxw_row_t(row), LXW_DEF_ROW_HEIGHT, text_); }
    void WriteText(int row, int col, const QString& text) override
    {
        // The limit counts the UTF-16 units of the text itself, so the cut comes before the
        // escapes, which make it longer.
        QString t = text.left(kMaxCellText);
        EscapeLookalikes(t);
        const QByteArray s = t.toUtf8();
        Check(worksheet_write_string(current_->ws, lxw_row_t(row), lxw_col_t(col), s.constData(), nullptr));
    }
    void WriteNumber(int row, int col, double value) override
    {
        Check(worksheet_write_number(current_->ws, lxw_row_t(row), lxw_col_t(col), value, nullptr));
    }
    void Save() override
    {
        const lxw_error e = workbook_close(wb_);
        // workbook_close frees the workbook whether or not it succeeds. The pointer is therefore
        // cleared before the result is looked at, or the destructor would close it a second time.
        wb_ = nullptr;
        if (e != LXW_NO_ERROR) {
            QFile::remove(temp_);
            throw EWorkbookError(QStringLiteral("无法写入文件 %1：%2").arg(target_, QString::fromUtf8(lxw_strerror(e))));
        }
        PutInPlace(temp_, target_);
    }

private:
    struct TSheet {
        lxw_worksheet* ws;
        QString name;
        std::map<int, double> widths;
        std::set<int> textCols;
    };
    // The library sets width and format of a column in one call, and a later call replaces both.
    // Hence widths and textCols are kept per sheet, and each change passes on the two together; a
    // width set first survives the text format set after it.
    void Column(int col)
    {
        const double width = current_->widths.count(col) ? current_->widths[col] : LXW_DEF_COL_WIDTH;
        worksheet_set_column(current_->ws, lxw_col_t(col), lxw_col_t(col), width,
                             current_->textCols.count(col) ? text_ : nullptr);
    }
    void Check(lxw_error e)
    {
        // A row out of order in constant-memory mode is the caller's fault; rows and columns
        // beyond the sheet are refused plainly.
        if (e != LXW_NO_ERROR && e != LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
            throw EWorkbookError(QStringLiteral("无法写入单元格：%1").arg(QString::fromUtf8(lxw_strerror(e))));
    }

    QString target_, temp_;
    lxw_workbook* wb_ = nullptr;
    lxw_format* text_ = nullptr;
    QStringList names_;
    std::list<TSheet> sheets_;
    TSheet* current_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// A copy of a template. What is asked is recorded; Save copies the template and rewrites each
// sheet as a stream, merging the copied blocks and the written cells in row by row.

struct TCellValue {
    // For a number this holds the digits already formatted, so writing the cell is the same work
    // for both kinds; number decides which element they go into.
    QString text;
    int col;
    bool number;
};

// A block of rows by cols cells with its top left corner at (row, col), to land with that corner
// at (toRow, toCol), all zero-based. The ends are exclusive: row 2 with 3 rows covers rows 2, 3
// and 4.
struct TCopy {
    int row, col, rows, cols, toRow, toCol;
    bool HasRow(int r) const { return r >= row && r < row + rows; }
    bool HasSource(int r, int c) const { return HasRow(r) && c >= col && c < col + cols; }
};

// What was asked of one sheet. copies stand in the order they were asked, which matters because a
// later one sees what an earlier one left. They take the template's cells, not the values recorded
// in cells, and a recorded value wins over whatever stands in its place. Within a row the values
// stay in the order written until TSheetFill::Write sorts them.
struct TSheetData {
    std::vector<TCopy> copies;
    std::map<int, std::vector<TCellValue>> cells;
    std::map<int, double> widths;
    std::set<int> textCols, textRows;
};

// A cell of the template as read: its attributes but "r" and "t", its type and its content.
struct TSrcCell {
    int col = 0;
    // attrs and the two contents are finished XML text, to be put back without parsing; attrs
    // starts with a blank. innerNoFormula is the content without its formula, so that a cell
    // copied elsewhere keeps the value but not references that fit its old place.
    QByteArray attrs, type, inner, innerNoFormula;
};

// A block of the template copied somewhere (or a template cell read for the copies).
struct TPlaced {
    int col;
    int src;    // index into the cells read for the copies
    bool moved; // copied elsewhere: the formula is not kept
};

// Reads the cell element the reader is on; next is the column a cell without a reference takes.
void ReadCell(QXmlStreamReader& x, TSrcCell& cell, int& next)
{
    cell.attrs.clear();
    cell.type.clear();
    int row = 0, col = -1;
    bool hasRef = false;
    {
        // No element is started in this writer; it serves just to format and escape attributes
        // into text that can follow any tag.
        TXmlOut a;
        for (const auto& [name, value] : DeclarationsOf(x))
            a.Attr(name, value);
        for (const QXmlStreamAttribute& at : x.attributes()) {
            if (at.qualifiedName() == QLatin1String("r"))
                hasRef = ParseCellRef(at.value(), row, col);
            else if (at.qualifiedName() == QLatin1String("t"))
                cell.type = at.value().toUtf8();
            else
                a.Attr(at.qualifiedName().toUtf8(), at.value());
        }
        cell.attrs = std::move(a.Buffer());
    }
    // A cell whose reference is absent or cannot be read takes the column after the cell before
    // it, and counting goes on from there. A cell with reference "D1" puts the next unmarked one
    // at column 4.
    cell.col = hasRef ? col : next;
    next = cell.col + 1;
    TXmlOut all, noFormula;
    // The content is copied twice in one pass, with and without the formula. For a cell holding
    // <f>A1</f><v>3</v>, inner gets all of it and innerNoFormula gets <v>3</v>. formulaDepth is
    // above zero from the start tag of the formula to its end tag.
    int depth = 0, formulaDepth = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement() && depth == 0)
            break;
        if (x.isStartElement() && depth == 0 && x.name() == QLatin1String("f"))
            formulaDepth = 1;
        else if (x.isStartElement() && formulaDepth > 0)
            ++formulaDepth;
        if (x.isStartElement())
            ++depth;
        all.Copy(x);
        if (formulaDepth == 0)
            noFormula.Copy(x);
        // The depths go down only after the copying, so that the end tag of the formula still
        // counts as part of it and is left out with the rest.
        if (x.isEndElement()) {
            --depth;
            if (formulaDepth > 0)
                --formulaDepth;
        }
    }
    all.Flush();
    noFormula.Flush();
    cell.inner = std::move(all.Buffer());
    cell.innerNoFormula = std::move(noFormula.Buffer());
}

// Moves to the next child element of the element the reader is in; false at that element's end.
bool NextChild(QXmlStreamReader& x)
{
    // Each child must have been read up to its end tag before the next call, by skipCurrentElement
    // or by a function that consumes it. Otherwise the child's own end would be taken for the end
    // of the parent, and the loop would stop early.
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement())
            return false;
        if (x.isStartElement())
            return true;
    }
    return false;
}

// Reads the row element the reader is on: its number (from next when it has none), its attributes
// but "r" and "spans", and its cells.
int ReadRow(QXmlStreamReader& x, int next, TAttrs& attrs, std::vector<TSrcCell>& cells)
{
    bool ok = false;
    // A missing or unreadable number parses as 0 and so gives -1, which the last line replaces
    // with next, the row after the one before.
    const int r = x.attributes().value(QLatin1String("r")).toInt(&ok) - 1;
    attrs = AttrsOf(x, {"r", "spans"});
    cells.clear();
    int nextCol = 0;
    while (NextChild(x)) {
        if (x.name() == QLatin1String("c")) {
            cells.emplace_back();
            ReadCell(x, cells.back(), nextCol);
        } else {
            x.skipCurrentElement();
        }
    }
    return ok && r >= 0 && r < kSheetRows ? r : next;
}

// A new sheet goes through the same filling as one of the template, and TSheetFill::Write refuses
// a sheet without a sheetData element, so this holds an empty one.
const QByteArray kBlankSheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                               "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                               "<sheetData/></worksheet>";

// Writes one sheet: the template's sheet XML read from source, with the recorded blocks and cells.
class TSheetFill {
public:
    // data's cells are sorted in place.
    TSheetFill(TSheetData& data, int textStyle, bool active, bool dropTables, const QString& file)
        : d_(data), textStyle_(textStyle), active_(active), dropTables_(dropTables), file_(file)
    {
    }

    // The cells the copies read, from a first pass over the sheet; then the copies made on them.
    void ReadCopySources(QIODevice* source)
    {
        // Must run before Write and on a device of its own, as each of the two passes reads the
        // sheet from the start. Without copies there is nothing to collect and the pass is
        // skipped.
        if (d_.copies.empty())
            return;
        QXmlStreamReader x(source);
        TAttrs attrs;
        std::vector<TSrcCell> cells;
        int next = 0;
        bool inData = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("sheetData")) {
                inData = true;
            } else if (x.isEndElement() && x.name() == QLatin1String("sheetData")) {
                break;
            } else if (inData && x.isStartElement() && x.name() == QLatin1String("row")) {
                const int r = ReadRow(x, next, attrs, cells);
                next = r + 1;
                const bool rowUsed =
                    std::any_of(d_.copies.begin(), d_.copies.end(), [&](const TCopy& k) { return k.HasRow(r); });
                if (!rowUsed)
                    continue;
                // The row's attributes are kept even if no cell of it lies in a block, since a
                // copy also carries the height and style of its rows.
                sourceRows_[r] = attrs;
                for (TSrcCell& c : cells) {
                    if (std::none_of(d_.copies.begin(), d_.copies.end(),
                                     [&](const TCopy& k) { return k.HasSource(r, c.col); }))
                        continue;
                    // Every cell read starts out in its own place and not moved. The cells
                    // themselves stay in sources_ and copies shift small records that point to
                    // them, so a block copied many times holds its content once.
                    placed_[r].push_back({c.col, int(sources_.size()), false});
                    sources_.push_back(std::move(c));
                }
            }
        }
        if (x.hasError())
            throw Unreadable();
        // The copies run after all sources are read, because MakeCopy works on placed_ and
        // sourceRows_ and not on the XML.
        for (const TCopy& k : d_.copies)
            MakeCopy(k);
    }

    void Write(QIODevice* source, QIODevice* out)
    {
        // Written cells by column, the last written winning.
        for (auto& [row, list] : d_.cells) {
            // The sort is stable, so values for the same column stay in the order they were
            // written, and the loop below lets each replace the one before it. Columns 3, 1, 3
            // with values a, b, c sort to 1b, 3a, 3c and shrink to 1b, 3c. WriteRow needs one
            // value per column, in ascending order.
            std::stable_sort(list.begin(), list.end(), [](const TCellValue& a, const TCellValue& b) { return a.col < b.col; });
            size_t kept = 0;
            for (size_t i = 0; i < list.size(); ++i) {
                if (kept > 0 && list[kept - 1].col == list[i].col) {
                    list[kept - 1] = std::move(list[i]);
                } else {
                    if (kept != i)
                        list[kept] = std::move(list[i]);
                    ++kept;
                }
            }
            list.resize(kept);
        }
        // Collects the rows that have something to write even if the template has no such row. The
        // set removes duplicates and sorts, since rows of a sheet must come in ascending order.
        std::set<int> rows;
        for (const auto& r : placed_)
            rows.insert(r.first);
        for (const auto& r : d_.cells)
            rows.insert(r.first);
        for (const auto& r : copiedRows_)
            rows.insert(r.first);
        rows.insert(d_.textRows.begin(), d_.textRows.end());
        extraRows_.assign(rows.begin(), rows.end());

        TXmlOut w(out);
        // Points at a writer local to this call; the private writing methods may be used only
        // while Write runs.
        out_ = &w;
        QXmlStreamReader x(source);
        int depth = 0;
        bool colsDone = false, dataDone = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                ++depth;
                // Depth 2 is a direct child of the worksheet element. Each branch below consumes
                // its element to the end tag, which the loop then does not see, so it takes the
                // depth back itself.
                if (depth == 2) {
                    const QStringView name = x.name();
                    if (name == QLatin1String("dimension")) { // the recorded extent no longer holds
                        x.skipCurrentElement();
                        --depth;
                        continue;
                    }
                    // A new sheet gets no tables, and CopySheetRels leaves out their
                    // relationships. The list of them has to go as well, or it would name ids that
                    // lead nowhere.
                    if (name == QLatin1String("tableParts") && dropTables_) {
                        x.skipCurrentElement();
                        --depth;
                        continue;
                    }
                    if (name == QLatin1String("mergeCells")) {
                        WriteMerges(x);
                        --depth;
                        continue;
                    }
                    if (name == QLatin1String("cols")) {
                        WriteCols(&x);
                        colsDone = true;
                        --depth;
                        continue;
                    }
                    if (name == QLatin1String("sheetData")) {
                        // The prefix the template uses for its elements is needed before any cell
                        // is written, as the tags are built from it once and then reused for every
                        // cell.
                        prefix_ = x.prefix().isEmpty() ? QByteArray() : x.prefix().toUtf8() + ':';
                        MakeTags();
                        // Column settings must stand before the cell data. If the template had
                        // none, this is the last place for those that were asked for.
                        if (!colsDone)
                            WriteCols(nullptr);
                        colsDone = true;
                        WriteSheetData(x);
                        dataDone = true;
                        --depth;
                        continue;
                    }
                }
                if (x.name() == QLatin1String("sheetView")) {
                    // The mark of the selected tab is taken from every sheet and given to the
                    // active one, or a copied sheet would come up selected together with its
                    // original. The element is only opened here; its content and end tag follow
                    // through the ordinary copying.
                    w.StartCopy(x, QStringLiteral("tabSelected"));
                    if (active_)
                        w.Attr("tabSelected", u"1");
                    continue;
                }
            } else if (x.isEndElement()) {
                --depth;
            }
            w.Copy(x);
        }
        // A reader error or a sheet without cell data ends the save. Whatever has gone to the
        // device by then is dropped with it by the caller's exception.
        if (x.hasError() || !dataDone)
            throw Unreadable();
        w.Flush();
    }

private:
    EWorkbookError Unreadable() const
    {
        return EWorkbookError(QStringLiteral("框架文件 %1 的表单无法读取。").arg(file_));
    }

    // A copy on the cells as the copies before it left them.
    void MakeCopy(const TCopy& k)
    {
        // The block is gathered before the target is cleared, so source and target may overlap.
        // Copying rows 0 and 1 to row 1 takes the old row 1 along before it is replaced. Cells are
        // marked as moved, which drops their formulas when written.
        std::vector<std::pair<int, TPlaced>> moving;
        for (auto it = placed_.lower_bound(k.row); it != placed_.end() && it->first < k.row + k.rows; ++it)
            for (const TPlaced& p : it->second)
                if (p.col >= k.col && p.col < k.col + k.cols)
                    moving.push_back({it->first - k.row + k.toRow, {p.col - k.col + k.toCol, p.src, true}});
        // Attributes that an earlier copy gave a row come before those of the template, so that
        // chained copies pass on what is there now.
        std::map<int, TAttrs> rowMoves;
        for (int r = k.row; r < k.row + k.rows; ++r) {
            if (auto c = copiedRows_.find(r); c != copiedRows_.end())
                rowMoves[r - k.row + k.toRow] = c->second;
            else if (auto s = sourceRows_.find(r); s != sourceRows_.end())
                rowMoves[r - k.row + k.toRow] = s->second;
        }
        // What the block held is gone, then the copy lands.
        for (auto it = placed_.lower_bound(k.toRow); it != placed_.end() && it->first < k.toRow + k.rows;) {
            auto& v = it->second;
            v.erase(std::remove_if(v.begin(), v.end(), [&](const TPlaced& p) { return p.col >= k.toCol && p.col < k.toCol + k.cols; }),
                    v.end());
            // A row left without cells is erased, and erasing gives the next row; otherwise the
            // loop would step on an iterator no longer valid.
            it = v.empty() ? placed_.erase(it) : std::next(it);
        }
        for (const auto& [row, p] : moving) {
            auto& v = placed_[row];
            // Puts the cell behind those of smaller column and so keeps each row sorted, which the
            // merge in WriteRow depends on. The target columns were cleared above, so no column is
            // there twice.
            v.insert(std::upper_bound(v.begin(), v.end(), p.col, [](int col, const TPlaced& q) { return col < q.col; }), p);
        }
        for (auto& [row, attrs] : rowMoves) {
            TAttrs kept;
            // Only height and style go along with a row. Its other attributes stay with the row
            // they were read from.
            for (const auto& a : attrs)
                if (a.first == "ht" || a.first == "customHeight" || a.first == "s" || a.first == "customFormat")
                    kept.push_back(a);
            copiedRows_[row] = std::move(kept);
        }
        coverage_.push_back(k);
    }

    // Whether the copies decide what cell (row, col) of the template holds.
    bool Covered(int row, int col) const
    {
        // Both the source and the target of a copy count. placed_ holds what these positions
        // contain now, including source cells left where they were, so the template's own cell
        // must be passed over there or it would be written twice.
        for (const TCopy& k : coverage_)
            if (k.HasSource(row, col) || (row >= k.toRow && row < k.toRow + k.rows && col >= k.toCol && col < k.toCol + k.cols))
                return true;
        return false;
    }

    // The merged ranges, copied with the blocks that hold them; those a block lands on are gone.
    void WriteMerges(QXmlStreamReader& x)
    {
        struct TRange {
            int r0, c0, r1, c1;
        };
        const QByteArray name = x.qualifiedName().toUtf8();
        const QByteArray item = (x.prefix().isEmpty() ? QByteArray() : x.prefix().toUtf8() + ':') + "mergeCell";
        // The count is left out of the attributes because it is written anew from the final list.
        const TAttrs attrs = AttrsOf(x, {"count"});
        std::vector<TRange> merges;
        while (NextChild(x)) {
            const QStringView ref = x.attributes().value(QLatin1String("ref"));
            const qsizetype colon = ref.indexOf(QLatin1Char(':'));
            TRange m{};
            if (x.name() == QLatin1String("mergeCell") && colon > 0 && ParseCellRef(ref.left(colon), m.r0, m.c0) &&
                ParseCellRef(ref.mid(colon + 1), m.r1, m.c1))
                merges.push_back(m);
            x.skipCurrentElement();
        }
        // Takes the copies in the same order as the cells. Merges wholly inside the source are
        // shifted first, then every merge that touches the target goes, then the shifted ones are
        // added. With 2 rows and 3 columns copied from row 0 to row 5, A1:B1 also appears as
        // A6:B6. A merge that sticks out of the source is not copied.
        for (const TCopy& k : d_.copies) {
            std::vector<TRange> added;
            for (const TRange& m : merges)
                if (m.r0 >= k.row && m.r1 < k.row + k.rows && m.c0 >= k.col && m.c1 < k.col + k.cols)
                    added.push_back({m.r0 - k.row + k.toRow, m.c0 - k.col + k.toCol, m.r1 - k.row + k.toRow,
                                     m.c1 - k.col + k.toCol});
            merges.erase(std::remove_if(merges.begin(), merges.end(),
                                        [&](const TRange& m) {
                                            return m.r1 >= k.toRow && m.r0 < k.toRow + k.rows && m.c1 >= k.toCol &&
                                                   m.c0 < k.toCol + k.cols;
                                        }),
                         merges.end());
            merges.insert(merges.end(), added.begin(), added.end());
        }
        // With no merge left the element is omitted altogether, since an empty one is not valid in
        // a sheet.
        if (merges.empty())
            return;
        out_->Start(name);
        out_->Attr("count", QString::number(merges.size()));
        out_->Attrs(attrs);
        for (const TRange& m : merges) {
            out_->Start(item);
            out_->Attr("ref", ColumnLetters(m.c0) + QString::number(m.r0 + 1) + QLatin1Char(':') + ColumnLetters(m.c1) +
                                  QString::number(m.r1 + 1));
            out_->End();
        }
        out_->End();
    }

    // x is null if the template has no column settings, and otherwise stands on them and is read
    // to their end. In both cases the result is the template's ranges with the recorded widths and
    // text columns worked in.
    void WriteCols(QXmlStreamReader* x)
    {
        struct TCol {
            int min, max;
            TAttrs attrs;
        };
        std::vector<TCol> given;
        QByteArray name = "cols", colName = "col";
        TAttrs colsAttrs;
        if (x) {
            name = x->qualifiedName().toUtf8();
            colName = (x->prefix().isEmpty() ? QByteArray() : x->prefix().toUtf8() + ':') + "col";
            colsAttrs = AttrsOf(*x);
            while (NextChild(*x)) {
                if (x->name() == QLatin1String("col")) {
                    const int min = x->attributes().value(QLatin1String("min")).toInt();
                    const int max = std::min(x->attributes().value(QLatin1String("max")).toInt(), kSheetColumns);
                    // The file counts columns from 1 and TCol from 0, both ends included. Ranges
                    // that are reversed or start below 1 are dropped, and a range past the last
                    // column has been cut to it.
                    if (min >= 1 && max >= min)
                        given.push_back({min - 1, max - 1, AttrsOf(*x, {"min", "max"})});
                }
                x->skipCurrentElement();
            }
        }
        std::set<int> ours;
        for (const auto& w : d_.widths)
            ours.insert(w.first);
        ours.insert(d_.textCols.begin(), d_.textCols.end());
        if (given.empty() && ours.empty())
            return;
        std::vector<TCol> result;
        // Makes an entry for a single column: the template's attributes for it, overridden by what
        // was recorded. A width is filled in if there is none, and a text style of 0 means that no
        // style could be added, so none is set.
        auto mine = [&](int c, TAttrs attrs) {
            if (auto w = d_.widths.find(c); w != d_.widths.end()) {
                SetAttr(attrs, "width", QString::number(w->second, 'g', 15));
                SetAttr(attrs, "customWidth", QStringLiteral("1"));
            } else if (AttrValue(attrs, "width").isEmpty()) {
                SetAttr(attrs, "width", QStringLiteral("8.43"));
            }
            if (d_.textCols.count(c) && textStyle_ > 0)
                SetAttr(attrs, "style", QString::number(textStyle_));
            result.push_back({c, c, std::move(attrs)});
        };
        std::set<int> placed;
        // One element may cover many columns, so a range is split around each column of ours.
        // Columns 0 to 4 with column 2 changed become 0 to 1, then 2, then 3 to 4; the outer
        // pieces keep the attributes as read.
        for (const TCol& g : given) {
            int from = g.min;
            for (auto it = ours.lower_bound(g.min); it != ours.end() && *it <= g.max; ++it) {
                if (*it > from)
                    result.push_back({from, *it - 1, g.attrs});
                mine(*it, g.attrs);
                placed.insert(*it);
                from = *it + 1;
            }
            if (from <= g.max)
                result.push_back({from, g.max, g.attrs});
        }
        for (int c : ours)
            if (!placed.count(c))
                mine(c, {});
        // Columns outside every range of the template were appended last, so the entries are put
        // back into ascending order before writing.
        std::sort(result.begin(), result.end(), [](const TCol& a, const TCol& b) { return a.min < b.min; });
        out_->Start(name);
        out_->Attrs(colsAttrs);
        for (const TCol& c : result) {
            out_->Start(colName);
            out_->Attr("min", QString::number(c.min + 1));
            out_->Attr("max", QString::number(c.max + 1));
            out_->Attrs(c.attrs);
            out_->End();
        }
        out_->End();
    }

    // Merges two ascending lists of rows, the template's and extraRows_. Template rows 0 and 5
    // with extra rows 2, 5 and 9 come out as 0, 2, 5, 9.
    void WriteSheetData(QXmlStreamReader& x)
    {
        out_->StartCopy(x);
        size_t extra = 0;
        int next = 0;
        TAttrs attrs;
        std::vector<TSrcCell> cells;
        while (NextChild(x)) {
            if (x.name() != QLatin1String("row")) {
                x.skipCurrentElement();
                continue;
            }
            const int r = ReadRow(x, next, attrs, cells);
            next = r + 1;
            while (extra < extraRows_.size() && extraRows_[extra] < r)
                WriteRow(extraRows_[extra++], nullptr, {});
            // A row found in both lists is written once, with the template's cells, and WriteRow
            // adds the rest. Without this step it would come again as an extra row.
            if (extra < extraRows_.size() && extraRows_[extra] == r)
                ++extra;
            WriteRow(r, &attrs, cells);
        }
        while (extra < extraRows_.size())
            WriteRow(extraRows_[extra++], nullptr, {});
        out_->End();
    }

    // Each column's letters are made once and then reused for every row. The reference points into
    // letters_ and holds until a higher column makes the vector grow.
    const QByteArray& Letters(int col)
    {
        if (size_t(col) >= letters_.size())
            letters_.resize(col + 1);
        if (letters_[col].isEmpty())
            letters_[col] = ColumnLetters(col).toLatin1();
        return letters_[col];
    }

    // The tags of the written cells, with the sheet's prefix.
    void MakeTags()
    {
        const QByteArray& p = prefix_;
        // Ready pieces are cheaper for millions of cells than building each element. With the
        // prefix "x:" this is <x:c r=" and the cell's reference follows. The opening pieces for
        // values start by closing or extending the cell's own tag, since CellStart leaves it open.
        cellOpen_ = '<' + p + "c r=\"";
        numberOpen_ = "><" + p + "v>";
        numberClose_ = "</" + p + "v></" + p + "c>";
        textOpen_ = " t=\"inlineStr\"><" + p + "is><" + p + "t>";
        textOpenBlanks_ = " t=\"inlineStr\"><" + p + "is><" + p + "t xml:space=\"preserve\">";
        textClose_ = "</" + p + "t></" + p + "is></" + p + "c>";
        cellClose_ = "</" + p + "c>";
        rowClose_ = "</" + p + "row>";
    }

    // Writes the cell's tag up to its attributes and leaves it open for a type or the closing
    // mark. rowNumber_ must have been set by WriteRow, and the bytes go straight into the buffer
    // without the bookkeeping of TXmlOut.
    void CellStart(int col, const QByteArray& attrs)
    {
        QByteArray& b = out_->Buffer();
        b += cellOpen_;
        b += Letters(col);
        b += rowNumber_;
        b += '"';
        b += attrs;
    }

    // baseAttrs come from the cell that the value replaces, so the value takes over its style. Its
    // type and formula are not passed in and so disappear. Text is written inside the cell, which
    // leaves the workbook's table of shared strings untouched.
    void WriteValue(const TCellValue& v, const QByteArray& baseAttrs)
    {
        QByteArray& b = out_->Buffer();
        CellStart(v.col, baseAttrs);
        if (v.number) {
            b += numberOpen_;
            out_->Escape(v.text, false);
            b += numberClose_;
            return;
        }
        // Characters XML cannot hold go as the workbook's own escapes.
        QString text = v.text;
        // This has to come before the loop: afterwards it would take the escapes made there for
        // the user's own text and escape them again.
        EscapeLookalikes(text);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF) {
                const QString esc = QStringLiteral("_x%1_").arg(QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0')));
                text.replace(i, 1, esc);
                // A character such as U+0001 becomes the seven characters "_x0001_". i moves on by
                // six, and the loop's own step passes the last of them.
                i += esc.size() - 1;
            }
        }
        // Blanks at either end may be dropped by a reader unless the element says to preserve
        // them, so " a" gets the longer tag and "a" the shorter.
        const bool keepBlanks = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
        b += keepBlanks ? textOpenBlanks_ : textOpen_;
        out_->Escape(text, false);
        b += textClose_;
    }

    void WriteSource(const TSrcCell& c, int col, bool moved)
    {
        QByteArray& b = out_->Buffer();
        CellStart(col, c.attrs);
        // The type is put back as read. A shared string keeps its meaning after copying, because
        // its index refers to a table that the save leaves as it is.
        if (!c.type.isEmpty())
            b += " t=\"" + c.type + '"';
        const QByteArray& inner = moved ? c.innerNoFormula : c.inner;
        if (inner.isEmpty()) {
            b += "/>";
        } else {
            b += '>';
            b += inner;
            b += cellClose_;
        }
    }

    // given is null for a row the template does not have. Attributes are layered: those of the
    // template, then height and style from a copied row, then the text style, each overriding the
    // one before.
    void WriteRow(int r, const TAttrs* given, const std::vector<TSrcCell>& cells)
    {
        TAttrs attrs = given ? *given : TAttrs();
        if (auto c = copiedRows_.find(r); c != copiedRows_.end())
            for (const auto& a : c->second)
                SetAttr(attrs, a.first, a.second);
        if (d_.textRows.count(r) && textStyle_ > 0) {
            SetAttr(attrs, "s", QString::number(textStyle_));
            SetAttr(attrs, "customFormat", QStringLiteral("1"));
        }
        const auto placedRow = placed_.find(r);
        const auto written = d_.cells.find(r);
        // The empty lists are static so that p and v can be references in either case, without
        // copying a row's cells.
        static const std::vector<TPlaced> noPlaced;
        static const std::vector<TCellValue> noValues;
        const std::vector<TPlaced>& p = placedRow == placed_.end() ? noPlaced : placedRow->second;
        const std::vector<TCellValue>& v = written == d_.cells.end() ? noValues : written->second;
        const bool anyCopy = !coverage_.empty();
        QByteArray& b = out_->Buffer();
        rowNumber_ = QByteArray::number(r + 1);
        // The tag is written as raw text, so TXmlOut does not know that it is open. Attributes can
        // follow directly, and the closing mark is added by hand below.
        out_->Raw("<" + prefix_ + "row r=\"" + rowNumber_ + '"');
        out_->Attrs(attrs);
        const qsizetype before = b.size();
        b += '>';
        size_t i = 0, j = 0, k = 0;
        const int kNone = std::numeric_limits<int>::max();
        // Merges three lists sorted by column: the template's cells, the placed cells and the
        // written values. With template cells in 0 and 2 and values for 1 and 2, column 0 is
        // copied, 1 is new, and 2 gets the value with the template cell's attributes. kNone stands
        // for a list at its end and ends the loop when all three are.
        for (;;) {
            while (i < cells.size() && anyCopy && Covered(r, cells[i].col))
                ++i;
            const int ci = i < cells.size() ? cells[i].col : kNone;
            const int cj = j < p.size() ? p[j].col : kNone;
            const int ck = k < v.size() ? v[k].col : kNone;
            const int col = std::min({ci, cj, ck});
            if (col == kNone)
                break;
            // A placed cell comes before the template's own in lending its attributes, so a value
            // written onto a copied block takes the style that was copied there.
            const TSrcCell* base = cj == col ? &sources_[p[j].src] : ci == col ? &cells[i] : nullptr;
            if (ck == col)
                WriteValue(v[k], base ? base->attrs : QByteArray());
            else if (cj == col)
                WriteSource(sources_[p[j].src], col, p[j].moved);
            else
                WriteSource(cells[i], col, false);
            // Every list that stands at this column moves on, also those whose cell was not used,
            // so that no column is written from two lists.
            if (ci == col)
                ++i;
            if (cj == col)
                ++j;
            if (ck == col)
                ++k;
        }
        // Only the closing mark was added since before, so the row has no cells; it is taken back
        // and the element closed as empty.
        if (b.size() == before + 1) {
            b.chop(1);
            b += "/>";
        } else {
            b += rowClose_;
        }
        if (b.size() >= (1 << 20))
            out_->Flush();
    }

    TSheetData& d_;
    int textStyle_;
    bool active_, dropTables_;
    QString file_;
    TXmlOut* out_ = nullptr;
    QByteArray prefix_, rowNumber_;
    QByteArray cellOpen_, numberOpen_, numberClose_, textOpen_, textOpenBlanks_, textClose_, cellClose_, rowClose_;
    std::vector<QByteArray> letters_;
    std::vector<TSrcCell> sources_;
    // The cells of the copied areas as the copies leave them, by row and sorted by column within
    // each row. The int in TPlaced points into sources_.
    std::map<int, std::vector<TPlaced>> placed_;
    std::map<int, TAttrs> sourceRows_, copiedRows_;
    std::vector<TCopy> coverage_;
    std::vector<int> extraRows_;
};

// A sheet name in a formula, always quoted.
QString QuotedSheet(const QString& name)
{
    // Quoting every name avoids deciding which ones need it. An apostrophe inside is doubled:
    // Bob's becomes 'Bob''s'!.
    return QLatin1Char('\'') + QString(name).replace(QLatin1Char('\''), QLatin1String("''")) + QStringLiteral("'!");
}

// formula with the references to sheets renamed (old name -> new name; an empty new name: the
// sheet is gone and the formula becomes "#REF!").
QString RenameSheetRefs(const QString& formula, const QMap<QString, QString>& names)
{
    // Walks the formula once and copies everything but sheet names followed by "!". With Data
    // renamed to "Q 1", Data!$A$1 has its word end at index 4, so end is 5, the output gets 'Q 1'!
    // and the walk goes on at $A$1.
    QString out;
    qsizetype i = 0;
    bool inString = false;
    while (i < formula.size()) {
        const QChar c = formula[i];
        // A quote mark within a string is written twice, which switches the state off and on
        // again, so the rest of the string is still left alone.
        if (c == QLatin1Char('"')) {
            inString = !inString;
            out += c;
            ++i;
            continue;
        }
        if (inString) {
            out += c;
            ++i;
            continue;
        }
        QString name;
        qsizetype end = -1;
        // Reads a quoted name and turns doubled apostrophes into single ones, so that it can be
        // compared with the plain names in the map. If no "!" follows the closing quote, end stays
        // -1 and the text is copied as it stands.
        if (c == QLatin1Char('\'')) {
            qsizetype k = i + 1;
            while (k < formula.size()) {
                if (formula[k] == QLatin1Char('\'')) {
                    if (k + 1 < formula.size() && formula[k + 1] == QLatin1Char('\'')) {
                        name += QLatin1Char('\'');
                        k += 2;
                        continue;
                    }
                    break;
                }
                name += formula[k++];
            }
            if (k + 1 < formula.size() && formula[k + 1] == QLatin1Char('!'))
                end = k + 2;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            const bool startsWord = i == 0 || !(formula[i - 1].isLetterOrNumber() || formula[i - 1] == QLatin1Char('_') ||
                                                formula[i - 1] == QLatin1Char('.'));
            qsizetype k = i;
            while (k < formula.size() && (formula[k].isLetterOrNumber() || formula[k] == QLatin1Char('_') ||
                                          formula[k] == QLatin1Char('.')))
                ++k;
            if (startsWord && k < formula.size() && formula[k] == QLatin1Char('!')) {
                name = formula.mid(i, k - i);
                end = k + 1;
            } else {
                // A word that is not followed by "!", such as a function or a cell reference, is
                // copied whole, so that its later letters are not looked at again as the start of
                // a name.
                out += formula.mid(i, k - i);
                i = k;
                continue;
            }
        }
        if (end > 0) {
            auto it = names.constFind(name);
            if (it == names.constEnd()) {
                // A name that the map does not hold is no sheet of the template that is known here
                // and stays exactly as written.
                out += formula.mid(i, end - i);
            } else if (it->isEmpty()) {
                return QStringLiteral("#REF!");
            } else {
                out += QuotedSheet(*it);
            }
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

class TTemplateWriter : public TWorkbookWriter {
public:
    void Begin(const QString& target, const QString& templateFile, const QString& sheet, bool) override
    {
        if (!templateFile.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
            throw EWorkbookError(
                QStringLiteral("框架文件 %1 不是 .xlsx 工作簿：旧格式(.xls)的框架文件不能读取。").arg(templateFile));
        target_ = target;
        template_ = templateFile;
        if (!QFileInfo(templateFile).isFile())
            throw EWorkbookError(QStringLiteral("无法读取框架文件 %1。").arg(templateFile));
        // This archive is used for checking and for listing the sheets, and it is discarded at the
        // end of Begin. Save works on a fresh copy of the template.
        TZip zip(templateFile, ZIP_RDONLY, QStringLiteral("框架文件 %1 不是 .xlsx 工作簿，无法读取。").arg(templateFile));
        zip.CheckParts();
        NeedPart(zip, QStringLiteral("xl/workbook.xml"), templateFile);
        NeedPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), templateFile);
        NeedPart(zip, QStringLiteral("[Content_Types].xml"), templateFile);
        int active = 0;
        originals_ = SheetsOf(zip, &active);
        if (originals_.isEmpty())
            throw EWorkbookError(QStringLiteral("框架文件 %1 中没有工作表。").arg(templateFile));
        for (int i = 0; i < originals_.size(); ++i) {
            const TSheetRef& s = originals_[i];
            NeedPart(zip, s.part, templateFile);
            // i is kept as the origin. It ties the sheet to its entry in originals_ through
            // renaming and moving, and the saving steps find its id, attributes and local names by
            // it.
            sheets_.push_back({s.name, i, s.part, false, {}});
        }
        // The active tab comes from the file and may lie outside the list, so it is brought into
        // range before it serves as an index.
        selected_ = std::clamp(active, 0, int(sheets_.size()) - 1);
        if (!sheet.isEmpty()) {
            const int found = FindSheet(SheetNames(), sheet);
            if (found >= 0)
                selected_ = found;
            else
                AddSheet(sheet);
        }
    }
    QStringList SheetNames() const override
    {
        QStringList names;
        for (const TSheet& s : sheets_)
            names << s.name;
        return names;
    }
    void SelectSheet(const QString& name) override { selected_ = SheetIndex(SheetNames(), name); }
    QString SelectedSheet() const override { return sheets_[size_t(selected_)].name; }
    void AddSheet(const QString& name) override
    {
        CheckNewSheetName(SheetNames(), name);
        // An origin of -1 has the sheet start from the blank XML, and copied is true so that it
        // gets a part of its own.
        sheets_.push_back({name, -1, QString(), true, {}});
        selected_ = int(sheets_.size()) - 1;
    }
    void CopySheet(const QString& source, const QString& before, const QString& name) override
    {
        const QStringList names = SheetNames();
        const int from = SheetIndex(names, source);
        const int at = before.isEmpty() ? int(names.size()) : SheetIndex(names, before);
        CheckNewSheetName(names, name);
        // Copies the whole record, so what was written to the source sheet so far goes along and
        // later writes to either do not touch the other. It is made before the insertion, which
        // moves the elements of the vector.
        TSheet copy = sheets_[size_t(from)];
        copy.name = name;
        copy.copied = true;
        // The copy lands in front of the sheet at that index, or at the end without one, and is
        // then selected. With A and B, copying A before B gives index 1 and the order A, copy, B.
        sheets_.insert(sheets_.begin() + at, std::move(copy));
        selected_ = at;
    }
    void RenameSheet(const QString& name, const QString& newName) override
    {
        const QStringList names = SheetNames();
        const int i = SheetIndex(names, name);
        CheckNewSheetName(names, newName, i);
        sheets_[size_t(i)].name = newName;
    }
    void DeleteSheet(const QString& name) override
    {
        const int i = SheetIndex(SheetNames(), name);
        if (sheets_.size() == 1)
            throw EWorkbookError(QStringLiteral("工作簿的最后一个工作表不能删除。"));
        sheets_.erase(sheets_.begin() + i);
        // Keeps the same sheet selected if one before it goes. With sheet 2 of 0 to 2 selected,
        // deleting 1 moves the selection to 1, still the same sheet; deleting 2 itself also gives
        // 1, now the last one. Deleting a selected sheet in front selects the one that follows it.
        if (selected_ > i || selected_ == int(sheets_.size()))
            --selected_;
    }
    void SetColumnWidth(int col, double width) override { Data().widths[col] = width; }
    void SetColumnText(int col) override { Data().textCols.insert(col); }
    void SetRowText(int row) override { Data().textRows.insert(row); }
    void WriteText(int row, int col, const QString& text) override
    {
        CheckCell(row, col);
        Data().cells[row].push_back({text.left(kMaxCellText), col, false});
    }
    void WriteNumber(int row, int col, double value) override
    {
        CheckCell(row, col);
        // 17 significant digits are enough to read every double back as the same value.
        Data().cells[row].push_back({QString::number(value, 'g', 17), col, true});
    }
    void CopyRange(int row, int col, int rows, int cols, int toRow, int toCol) override
    {
        // A block without rows or columns is dropped here, so the later steps need not deal with
        // empty ranges.
        if (rows > 0 && cols > 0)
            Data().copies.push_back({row, col, rows, cols, toRow, toCol});
    }
    void Save() override
    {
        QFile source(template_);
        if (!source.open(QIODevice::ReadOnly))
            throw EWorkbookError(QStringLiteral("无法写入文件 %1。").arg(target_));
        const QString temp = NewTempFile(target_, source.readAll());
        // Anything thrown on the way removes the temporary file. zip is destroyed on leaving the
        // block, so the archive has been discarded before the file goes. The target is not touched
        // until PutInPlace.
        try {
            TZip zip(temp, 0);
            Write(zip);
            zip.Close(target_);
        } catch (...) {
            QFile::remove(temp);
            throw;
        }
        PutInPlace(temp, target_);
    }

private:
    struct TSheet {
        QString name;
        int origin;     // the template's sheet it comes from; -1 a new empty sheet
        QString source; // the part it is read from
        bool copied;    // a new part
        TSheetData data;
    };

    TSheetData& Data() { return sheets_[size_t(selected_)].data; }
    // As a new workbook does: a cell beyond the sheet is refused.
    static void CheckCell(int row, int col)
    {
        if (row < 0 || row >= LXW_ROW_MAX || col < 0 || col >= LXW_COL_MAX)
            throw EWorkbookError(QStringLiteral("无法写入单元格：%1 超出了工作表的范围。").arg(ColumnLetters(std::max(col, 0)) + QString::number(row + 1)));
    }

    // Finds a free name in the same folder by counting up from the name without its final digits:
    // with sheet1.xml and sheet2.xml present, sheet1.xml gives sheet3.xml. The name is noted in
    // taken_, because the archive does not know it until the part is written.
    QString FreePart(const TZip& zip, const QString& part)
    {
        const QString folder = PartFolder(part);
        QString base = QFileInfo(part).completeBaseName();
        const QString ext = QFileInfo(part).suffix();
        while (!base.isEmpty() && base.back().isDigit())
            base.chop(1);
        for (int n = 1;; ++n) {
            const QString name = folder + base + QString::number(n) + QLatin1Char('.') + ext;
            if (!zip.Has(name) && !taken_.count(name)) {
                taken_.insert(name);
                return name;
            }
        }
    }

    // A copy of part (and its relationships, as they are) under a new name; returns the name.
    QString DuplicatePart(TZip& zip, const QString& part)
    {
        const QString copy = FreePart(zip, part);
        zip.Write(copy, zip.Read(part));
        // The copy lies in the same folder as the original, so relative targets in its
        // relationships still lead to the same parts.
        if (zip.Has(RelsOf(part)))
            zip.Write(RelsOf(copy), zip.Read(RelsOf(part)));
        // A part whose content type is listed under its own name needs such an entry for the copy
        // too. Others get their type from their extension and need none.
        if (overrides_.contains(part))
            newOverrides_.append({copy, overrides_.value(part)});
        return copy;
    }

    // The relationships of a copied sheet: its drawings, comments and printer settings are
    // copied with it; tables, whose names are the workbook's, stay with the original.
    void CopySheetRels(TZip& zip, const QString& from, const QString& to)
    {
        if (!zip.Has(RelsOf(from)))
            return;
        const QByteArray rels = zip.Read(RelsOf(from));
        QXmlStreamReader x(rels);
        TXmlOut w;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship")) {
                // The attributes are read before skipCurrentElement moves the reader away from
                // them. The relationship keeps its id, so the references in the copied sheet's XML
                // still match.
                TAttrs attrs = AttrsOf(x);
                const QString type = AttrValue(attrs, "Type");
                const QString target = AttrValue(attrs, "Target");
                x.skipCurrentElement();
                if (type.endsWith(QLatin1String("/table")))
                    continue;
                if (AttrValue(attrs, "TargetMode") != QLatin1String("External")) {
                    const QString part = ResolveTarget(PartFolder(from), target);
                    if (zip.Has(part)) {
                        const QString copy = DuplicatePart(zip, part);
                        const int slash = target.lastIndexOf(QLatin1Char('/'));
                        // Keeps the folder as the target spelled it and changes just the file
                        // name: "../drawings/drawing1.xml" with the copy
                        // "xl/drawings/drawing2.xml" becomes "../drawings/drawing2.xml".
                        SetAttr(attrs, "Target", target.left(slash + 1) + copy.mid(PartFolder(copy).size()));
                    }
                }
                w.Start(x.qualifiedName().toUtf8());
                w.Attrs(attrs);
                w.End();
                continue;
            }
            w.Copy(x);
        }
        w.Flush();
        zip.Write(RelsOf(to), w.Buffer());
    }

    // The index of a cell style with the text format "@", added to the styles; 0 when there are
    // no styles to add it to.
    int AddTextStyle(TZip& zip)
    {
        const QByteArray styles = zip.Read(QStringLiteral("xl/styles.xml"));
        // A first pass counts the cell styles, because the new total has to be written in the
        // start tag, before the styles themselves. Styles are numbered from 0, so with five of
        // them the added one has index 5, which is the count itself.
        int count = 0;
        bool inXfs = false, found = false;
        {
            QXmlStreamReader x(styles);
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == QLatin1String("cellXfs")) {
                    inXfs = found = true;
                } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
                    inXfs = false;
                } else if (inXfs && x.isStartElement() && x.name() == QLatin1String("xf")) {
                    ++count;
                    x.skipCurrentElement();
                }
            }
            if (x.hasError() || !found)
                return 0;
        }
        QXmlStreamReader x(styles);
        TXmlOut w;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("cellXfs")) {
                const QByteArray xf = (x.prefix().isEmpty() ? QByteArray() : x.prefix().toUtf8() + ':') + "xf";
                w.StartCopy(x, QStringLiteral("count"));
                w.Attr("count", QString::number(count + 1));
                // Copies what the list holds, blanks between the styles included, and stops on its
                // end tag. The new style goes in before that tag, which the ordinary copying below
                // then writes.
                x.readNext();
                while (!(x.isEndElement() && x.name() == QLatin1String("cellXfs")) && !x.atEnd()) {
                    w.CopyElement(x);
                    x.readNext();
                }
                w.Start(xf);
                for (const char* a : {"numFmtId=49", "fontId=0", "fillId=0", "borderId=0", "xfId=0", "applyNumberFormat=1"}) {
                    const QByteArray pair(a);
                    const int eq = pair.indexOf('=');
                    w.Attr(pair.left(eq), QString::fromLatin1(pair.mid(eq + 1)));
                }
                w.End();
            }
            w.Copy(x);
        }
        w.Flush();
        zip.Write(QStringLiteral("xl/styles.xml"), w.Buffer());
        return count;
    }

    void Write(TZip& zip)
    {
        // The content types of the parts that have their own.
        const QByteArray types = zip.Read(QStringLiteral("[Content_Types].xml"));
        {
            QXmlStreamReader x(types);
            while (!x.atEnd())
                if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("Override"))
                    overrides_.insert(ResolveTarget(QString(), x.attributes().value(QLatin1String("PartName")).toString()),
                                      x.attributes().value(QLatin1String("ContentType")).toString());
        }
        // The style is added only if some sheet has a text column or row; otherwise the template's
        // styles stay untouched.
        const bool needText = std::any_of(sheets_.begin(), sheets_.end(), [](const TSheet& s) {
            return !s.data.textCols.empty() || !s.data.textRows.empty();
        });
        const int textStyle = needText ? AddTextStyle(zip) : 0;

        // Parts and relationships of the new sheets.
        std::vector<QString> parts(sheets_.size()), ids(sheets_.size());
        // The template's sheets that stay in their own part. The parts and ids of all sheets are
        // settled in this loop before any sheet is written, as the lists of the workbook need them
        // in the same order as sheets_.
        std::set<int> kept;
        int nextId = 1;
        auto freeId = [&] {
            QString id;
            // Counts up until no sheet of the template has the id, since two relationships with
            // one id would make the file invalid.
            do
                id = QStringLiteral("rIdZq%1").arg(nextId++);
            while (std::any_of(originals_.begin(), originals_.end(), [&](const TSheetRef& s) { return s.id == id; }));
            return id;
        };
        for (size_t i = 0; i < sheets_.size(); ++i) {
            const TSheet& s = sheets_[i];
            if (!s.copied && !kept.count(s.origin)) {
                parts[i] = s.source;
                ids[i] = originals_[s.origin].id;
                kept.insert(s.origin);
            } else {
                parts[i] = FreePart(zip, QStringLiteral("xl/worksheets/sheet1.xml"));
                ids[i] = freeId();
                newSheets_.append({parts[i], ids[i]});
            }
        }
        for (size_t i = 0; i < sheets_.size(); ++i) {
            TSheet& s = sheets_[i];
            // A sheet that did not keep its source part is a copy or an empty one. It loses its
            // tables, and a copy also gets its own set of relationships.
            const bool isNew = parts[i] != s.source;
            if (isNew && s.origin >= 0)
                CopySheetRels(zip, s.source, parts[i]);
            TDeflateDevice out;
            TSheetFill fill(s.data, textStyle, int(i) == selected_, isNew, template_);
            // Gives a new device at each call, as the sheet is read twice and the devices cannot
            // go back to the start. The part is read as the template had it, even if this loop has
            // replaced it already.
            auto source = [&]() -> std::unique_ptr<QIODevice> {
                if (s.origin < 0) {
                    auto b = std::make_unique<QBuffer>();
                    b->setData(kBlankSheet);
                    b->open(QIODevice::ReadOnly);
                    return b;
                }
                return std::make_unique<TZipPartDevice>(zip, s.source);
            };
            // The device is a temporary that lives to the end of the statement, hence through the
            // whole call, and is closed before the second pass opens its own.
            fill.ReadCopySources(source().get());
            fill.Write(source().get(), &out);
            out.Finish();
            zip.WriteDeflated(parts[i], std::move(out.Data()), out.Size(), out.Crc());
        }
        // The template's sheets that are gone.
        for (int i = 0; i < originals_.size(); ++i) {
            if (kept.count(i))
                continue;
            zip.Delete(originals_[i].part);
            zip.Delete(RelsOf(originals_[i].part));
            // The id and the part are noted for the steps below, which drop every mention of them.
            // A relationship or content type that names a deleted part would damage the workbook.
            removedIds_ << originals_[i].id;
            removedParts_ << originals_[i].part;
        }
        // Excel rebuilds the calculation chain; the old one may name cells that changed.
        zip.Delete(QStringLiteral("xl/calcChain.xml"));
        removedParts_ << QStringLiteral("xl/calcChain.xml");
        // These three come last, because they write what the loops above have gathered: new parts
        // and ids, removed ones, and the content types of duplicated parts.
        WriteWorkbook(zip, ids);
        WriteWorkbookRels(zip);
        WriteContentTypes(zip, types);
    }

    void WriteWorkbook(TZip& zip, const std::vector<QString>& ids)
    {
        const QByteArray xml = zip.Read(QStringLiteral("xl/workbook.xml"));
        // The names the template's sheets now have (empty: gone).
        QMap<QString, QString> renamed;
        // Every sheet of the template counts as gone at first, then those still there get their
        // present name. Copies are left out, so references to the original keep pointing to it.
        for (int i = 0; i < originals_.size(); ++i)
            renamed.insert(originals_[i].name, QString());
        for (const TSheet& s : sheets_)
            if (s.origin >= 0 && !s.copied)
                renamed[originals_[s.origin].name] = s.name;
        QXmlStreamReader x(xml);
        TXmlOut w;
        QByteArray idName = "r:id";
        QString idNamespace = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
        std::map<int, TAttrs> sheetAttrs;
        int maxSheetId = 0;
        {
            // A first pass over the sheets, since the new list is written in one go: it needs the
            // attributes of each by its old index, the highest sheetId, and the prefix the file
            // uses for the relationship id.
            QXmlStreamReader scan(xml);
            int i = 0;
            while (!scan.atEnd())
                if (scan.readNext() == QXmlStreamReader::StartElement && scan.name() == QLatin1String("sheet")) {
                    for (const QXmlStreamAttribute& a : scan.attributes())
                        if (a.name() == QLatin1String("id")) {
                            idName = a.qualifiedName().toUtf8();
                            idNamespace = a.namespaceUri().toString();
                        }
                    sheetAttrs[i++] = AttrsOf(scan, {"name", idName.constData()});
                    maxSheetId = std::max(maxSheetId, scan.attributes().value(QLatin1String("sheetId")).toInt());
                }
        }
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("sheets")) {
                const QByteArray sheet = (x.prefix().isEmpty() ? QByteArray() : x.prefix().toUtf8() + ':') + "sheet";
                w.StartCopy(x);
                for (size_t i = 0; i < sheets_.size(); ++i) {
                    const TSheet& s = sheets_[i];
                    // A copy starts from the attributes of its original and so shares settings
                    // such as its visibility, but it needs a sheetId of its own, one above the
                    // highest in use.
                    TAttrs attrs = s.origin >= 0 ? sheetAttrs[s.origin] : TAttrs();
                    if (s.origin < 0 || s.copied)
                        SetAttr(attrs, "sheetId", QString::number(++maxSheetId));
                    // A new sheet declares the prefix of its id itself, as the template's may.
                    if (s.origin < 0 && idName.contains(':'))
                        SetAttr(attrs, "xmlns:" + idName.left(idName.indexOf(':')), idNamespace);
                    w.Start(sheet);
                    w.Attr("name", s.name);
                    w.Attrs(attrs);
                    w.Attr(idName, ids[i]);
                    w.End();
                }
                // The old entries are passed over, end tag included, so the new list is closed by
                // hand.
                x.skipCurrentElement();
                w.End();
                continue;
            }
            if (x.isStartElement() && x.name() == QLatin1String("workbookView")) {
                // Both attributes are positions in the old order of sheets. The active tab is
                // written from the present selection and omitted for the first sheet, which is the
                // default.
                TAttrs attrs = AttrsOf(x, {"activeTab", "firstSheet"});
                w.Start(x.qualifiedName().toUtf8());
                w.Attrs(attrs);
                if (selected_ > 0)
                    w.Attr("activeTab", QString::number(selected_));
                continue;
            }
            if (x.isStartElement() && x.name() == QLatin1String("definedName")) {
                const QByteArray name = x.qualifiedName().toUtf8();
                TAttrs attrs = AttrsOf(x);
                const QString local = AttrValue(attrs, "localSheetId");
                const QString formula = x.readElementText(QXmlStreamReader::IncludeChildElements);
                auto write = [&](const TAttrs& a, const QString& text) {
                    w.Start(name);
                    w.Attrs(a);
                    w.Text(text);
                    w.End();
                };
                // A name without localSheetId belongs to the whole workbook. It is written once,
                // with the sheets in it renamed; one that refers to a removed sheet stays defined
                // as "#REF!".
                if (local.isEmpty()) {
                    write(attrs, RenameSheetRefs(formula, renamed));
                    continue;
                }
                // A sheet's own name goes with the sheet and every copy of it.
                const int origin = local.toInt();
                for (size_t i = 0; i < sheets_.size(); ++i) {
                    if (sheets_[i].origin != origin)
                        continue;
                    // Within a sheet's own name, references to the original sheet are turned to
                    // the sheet that this entry is for. A print area on A that is copied with the
                    // sheet to B then reads 'B'! in the copy. If the sheet is gone, the loop finds
                    // no match and the name disappears with it.
                    QMap<QString, QString> names = renamed;
                    if (origin < originals_.size())
                        names[originals_[origin].name] = sheets_[i].name;
                    SetAttr(attrs, "localSheetId", QString::number(i));
                    write(attrs, RenameSheetRefs(formula, names));
                }
                continue;
            }
            w.Copy(x);
        }
        if (x.hasError())
            throw EWorkbookError(QStringLiteral("框架文件 %1 的工作簿部分无法读取。").arg(template_));
        w.Flush();
        zip.Write(QStringLiteral("xl/workbook.xml"), w.Buffer());
    }

    void WriteWorkbookRels(TZip& zip)
    {
        QXmlStreamReader x(zip.Read(QStringLiteral("xl/_rels/workbook.xml.rels")));
        TXmlOut w;
        QByteArray relName = "Relationship";
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship")) {
                relName = x.qualifiedName().toUtf8();
                const QString id = x.attributes().value(QLatin1String("Id")).toString();
                const QString part = ResolveTarget(QStringLiteral("xl/"), x.attributes().value(QLatin1String("Target")).toString());
                // A relationship goes if its id belonged to a removed sheet or if it leads to a
                // removed part; the calculation chain is known only by its part.
                if (removedIds_.contains(id) || removedParts_.contains(part)) {
                    x.skipCurrentElement();
                    continue;
                }
            }
            // The new sheets are added just before the list's end tag, under the element name read
            // from the file, so that a prefix in use is kept.
            if (x.isEndElement() && x.name() == QLatin1String("Relationships")) {
                for (const auto& [part, id] : newSheets_) {
                    w.Start(relName);
                    w.Attr("Id", id);
                    w.Attr("Type", u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet");
                    w.Attr("Target", part.mid(3)); // below "xl/"
                    w.End();
                }
            }
            w.Copy(x);
        }
        if (x.hasError())
            throw EWorkbookError(QStringLiteral("框架文件 %1 的工作簿部分无法读取。").arg(template_));
        w.Flush();
        zip.Write(QStringLiteral("xl/_rels/workbook.xml.rels"), w.Buffer());
    }

    void WriteContentTypes(TZip& zip, const QByteArray& types)
    {
        QXmlStreamReader x(types);
        TXmlOut w;
        QByteArray overrideName = "Override";
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Override")) {
                overrideName = x.qualifiedName().toUtf8();
                // Part names start with "/" here, and ResolveTarget removes it so that they can be
                // compared with the names noted as removed.
                if (removedParts_.contains(ResolveTarget(QString(), x.attributes().value(QLatin1String("PartName")).toString()))) {
                    x.skipCurrentElement();
                    continue;
                }
            }
            if (x.isEndElement() && x.name() == QLatin1String("Types")) {
                // Every new sheet needs an entry, since the general type for .xml files would not
                // mark it as a worksheet. Duplicated parts follow with the type of their original.
                auto add = [&](const QString& part, const QString& type) {
                    w.Start(overrideName);
                    w.Attr("PartName", QLatin1Char('/') + part);
                    w.Attr("ContentType", type);
                    w.End();
                };
                for (const auto& s : newSheets_)
                    add(s.first, QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"));
                for (const auto& o : newOverrides_)
                    add(o.first, o.second);
            }
            w.Copy(x);
        }
        w.Flush();
        zip.Write(QStringLiteral("[Content_Types].xml"), w.Buffer());
    }

    QString target_, template_;
    QList<TSheetRef> originals_;
    std::vector<TSheet> sheets_;
    int selected_ = 0;
    // Filled while saving.
    std::set<QString> taken_;
    // overrides_ is the content type of each part listed by name in the template. The others
    // collect what the steps of a save add or remove, and the three list writers at its end read
    // them.
    QMap<QString, QString> overrides_;
    QList<QPair<QString, QString>> newOverrides_, newSheets_; // (part, content type), (part, id)
    QStringList removedIds_, removedParts_;
};

// Chooses the writer at Begin: a template needs the copying one.
class TWorkbookWriterChoice : public TWorkbookWriter {
public:
    void Begin(const QString& target, const QString& templateFile, const QString& sheet, bool inOrder) override
    {
        // The old writer goes first, and the new one is kept only once its Begin has succeeded. If
        // that throws, writer_ stays empty and each later call reports that no workbook was begun.
        writer_.reset();
        std::unique_ptr<TWorkbookWriter> w;
        if (templateFile.isEmpty())
            w = std::make_unique<TXlsxWriter>();
        else
            w = std::make_unique<TTemplateWriter>();
        w->Begin(target, templateFile, sheet, inOrder);
        writer_ = std::move(w);
    }
    QStringList SheetNames() const override { return Writer()->SheetNames(); }
    QString SelectedSheet() const override { return Writer()->SelectedSheet(); }
    void SelectSheet(const QString& name) override { Writer()->SelectSheet(name); }
    void AddSheet(const QString& name) override { Writer()->AddSheet(name); }
    void CopySheet(const QString& source, const QString& before, const QString& name) override
    {
        Writer()->CopySheet(source, before, name);
    }
    void RenameSheet(const QString& name, const QString& newName) override { Writer()->RenameSheet(name, newName); }
    void DeleteSheet(const QString& name) override { Writer()->DeleteSheet(name); }
    void SetColumnWidth(int col, double width) override { Writer()->SetColumnWidth(col, width); }
    void SetColumnText(int col) override { Writer()->SetColumnText(col); }
    void SetRowText(int row) override { Writer()->SetRowText(row); }
    void WriteText(int row, int col, const QString& text) override { Writer()->WriteText(row, col, text); }
    void WriteNumber(int row, int col, double value) override { Writer()->WriteNumber(row, col, value); }
    void CopyRange(int row, int col, int rows, int cols, int toRow, int toCol) override
    {
        Writer()->CopyRange(row, col, rows, cols, toRow, toCol);
    }
    void Save() override { Writer()->Save(); }

private:
    // A workbook that could not be begun has nothing to write.
    TWorkbookWriter* Writer() const
    {
        if (!writer_)
            throw EWorkbookError(QStringLiteral("工作簿没有开始。"));
        return writer_.get();
    }
    std::unique_ptr<TWorkbookWriter> writer_;
};

TWorkbookWriterFactory& factory()
{
    // The static sits in a function so that it exists at its first use, even if that is during the
    // start of another part of the program. It is empty until a factory is set.
    static TWorkbookWriterFactory f;
    return f;
}

} // namespace

// This and the three defaults after it are what a new workbook gives for such requests, as
// TXlsxWriter does not override them; the template writer does.
void TWorkbookWriter::CopyRange(int, int, int, int, int, int)
{
    throw EWorkbookError(QStringLiteral("只有框架文件上的工作簿可以复制单元格。"));
}

void TWorkbookWriter::CopySheet(const QString&, const QString&, const QString&)
{
    throw EWorkbookError(QStringLiteral("只有框架文件上的工作簿可以复制工作表。"));
}

void TWorkbookWriter::RenameSheet(const QString&, const QString&)
{
    throw EWorkbookError(QStringLiteral("只有框架文件上的工作簿可以更改工作表的名称。"));
}

void TWorkbookWriter::DeleteSheet(const QString&)
{
    throw EWorkbookError(QStringLiteral("只有框架文件上的工作簿可以删除工作表。"));
}

// A valid name has 1 to 31 UTF-16 units, no apostrophe at either end and no control characters or
// characters of kBadSheetChars. Apostrophes inside are allowed, and QuotedSheet doubles them in
// formulas.
bool ValidSheetName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxSheetName || name.startsWith(QLatin1Char('\'')) ||
        name.endsWith(QLatin1Char('\'')))
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) { return kBadSheetChars.contains(c) || c.unicode() < 0x20; });
}

QString MakeSheetName(const QString& name, const QStringList& taken)
{
    QString base;
    for (QChar c : name)
        base += kBadSheetChars.contains(c) || c.unicode() < 0x20 ? QChar('_') : c;
    while (base.startsWith(QLatin1Char('\'')))
        base.remove(0, 1);
    // The cut comes before the apostrophes at the end are removed, since cutting can bring one to
    // the end. Those at the front are removed earlier, which leaves more of the name to fill the
    // limit.
    base = base.left(kMaxSheetName);
    while (base.endsWith(QLatin1Char('\'')))
        base.chop(1);
    if (base.isEmpty())
        base = QStringLiteral("Sheet");
    QString result = base;
    // Tries "name(2)", "name(3)" and so on until none is taken, case ignored. The base is
    // shortened to make room: with "(2)" at most 28 of its characters stay, so the result keeps
    // within 31.
    for (int n = 2; FindSheet(taken, result) >= 0; ++n) {
        const QString suffix = QStringLiteral("(%1)").arg(n);
        result = base.left(kMaxSheetName - suffix.size()) + suffix;
    }
    return result;
}

std::unique_ptr<TWorkbookWriter> CreateWorkbookWriter()
{
    // A factory that was set takes precedence; otherwise the writer is the one that chooses by the
    // template at Begin.
    if (factory())
        return factory()();
    return std::make_unique<TWorkbookWriterChoice>();
}

TWorkbookWriterFactory SetWorkbookWriterFactory(TWorkbookWriterFactory f)
{
    // The old factory is given back, so a caller that replaces it for a while can restore it
    // afterwards.
    TWorkbookWriterFactory old = std::move(factory());
    factory() = std::move(f);
    return old;
}

namespace {

// A cell text as written, without the workbook's escapes of characters XML cannot hold.
QString Unescaped(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    // Matches are taken in one pass over the original text, so a result is not read as an escape
    // again: "_x005F_x0041_" gives "_x0041_" and not "A".
    for (const QRegularExpressionMatch& m : escape.globalMatch(text)) {
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

} // namespace

QByteArray ReadWorkbookPart(const QString& fileName, const QString& part)
{
    // Gives an empty array if the workbook has no such part, and throws if the file cannot be
    // opened or the part does not inflate.
    return TZip(fileName, ZIP_RDONLY).Read(part);
}

TWorkbookSheet ReadWorkbookSheet(const QString& fileName, const QString& sheet)
{
    TZip zip(fileName, ZIP_RDONLY);
    TWorkbookSheet result;
    const QList<TSheetRef> sheets = SheetsOf(zip);
    QString part;
    // The loop runs to the end even after the sheet is found, because the result lists the names
    // of all sheets. An empty name takes the first sheet with a part, and any other name must
    // match exactly.
    for (const TSheetRef& s : sheets) {
        result.sheetNames << s.name;
        if (part.isEmpty() && (sheet.isEmpty() || s.name == sheet)) {
            part = s.part;
            result.name = s.name;
        }
    }
    if (part.isEmpty())
        throw EWorkbookError(QStringLiteral("工作簿 %1 中没有表单 %2。").arg(fileName, sheet));
    // Cells refer to shared strings by position, so each entry is added even if it is empty. One
    // entry may hold several pieces of differently formatted text, which are joined into one
    // string.
    QStringList shared;
    {
        QXmlStreamReader x(zip.Read(QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
                current += Unescaped(x.readElementText());
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                shared << current;
                inSi = false;
            }
        }
    }
    // Styles with the text format, for the columns' formats.
    QList<int> styleFormats;
    {
        QXmlStreamReader x(zip.Read(QStringLiteral("xl/styles.xml")));
        bool inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = true;
            else if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = false;
            else if (inXfs && x.isStartElement() && x.name() == QLatin1String("xf"))
                styleFormats << x.attributes().value(QLatin1String("numFmtId")).toInt();
        }
    }
    QXmlStreamReader x(zip.Read(part));
    int row = 0, col = 0;
    QString type;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("col")) {
            const int style = x.attributes().value(QLatin1String("style")).toInt();
            // A style outside the list gives 0 and so does not count as text. The range is limited
            // to the columns of a sheet, as a forged maximum would otherwise make the loop run
            // very long.
            if (styleFormats.value(style) == 49)
                for (int c = std::max(1, x.attributes().value(QLatin1String("min")).toInt());
                     c <= std::min(x.attributes().value(QLatin1String("max")).toInt(), kSheetColumns); ++c)
                    result.columnFormats[c - 1] = QStringLiteral("@");
        } else if (x.name() == QLatin1String("c")) {
            ParseCellRef(x.attributes().value(QLatin1String("r")), row, col);
            type = x.attributes().value(QLatin1String("t")).toString();
        } else if (x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            // A value of type "s" is a position in the shared strings, and a position outside the
            // list gives an empty text. Values of other types are returned as the file writes
            // them, numbers included. row and col come from the cell element read just before.
            result.cells[{row, col}] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        } else if (x.name() == QLatin1String("t")) {
            // Text stored in the cell itself may come in several pieces, so each is added to what
            // the cell has so far. The first finds an empty string, which the map makes on access.
            result.cells[{row, col}] += Unescaped(x.readElementText());
        }
    }
    return result;
}

} // namespace zq
