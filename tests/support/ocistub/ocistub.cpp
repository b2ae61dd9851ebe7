// A stand-in Oracle client library for the tests: it exports the entry points the Oracle driver
// calls, with the handle, bind, define, fetch, LOB and error behaviour the driver relies on, and
// answers from the scripted test server that the test attaches (zqstub_attach). Counters let
// tests see how the driver used it.

#include "platform/dbdriver.h"
#include "platform/ociapi.h"
#include "platform/oranumber.h"
#include "platform/recordstore.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

using namespace zq::oci;

// C linkage keeps the names unmangled, so that they can be looked up as plain symbols; default
// visibility exports them even in a build that hides symbols.
#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Borrowed, not owned. Null until a test attaches a server, and OCIServerAttach fails as long as
// it is null.
zq::DbDriver* g_server = nullptr;
// Major, minor, update, patch and port, in the order OCIClientVersion hands them out.
int g_version[5] = {19, 3, 0, 0, 0};
// Raised and lowered by the constructor and destructor of Handle, so descriptors, params and
// defines count as well; the environment is taken out by hand.
std::atomic<int> g_liveHandles{0};
std::atomic<int> g_fetchCalls{0};
// The rows the last fetch asked for, not the rows it got.
std::atomic<int> g_lastFetchRows{0};
std::atomic<int> g_cacheSize{0};
std::atomic<int> g_lobWrites{0};

// Common base of what the driver holds as opaque pointers. The entry points cast a void pointer
// straight to Handle, which works because it is the first and only base of each derived type; the
// virtual destructor then frees the right one.
struct Handle {
    ub4 kind;
    explicit Handle(ub4 k) : kind(k) { ++g_liveHandles; }
    virtual ~Handle() { --g_liveHandles; }
};

struct Env : Handle {
    Env() : Handle(OCI_HTYPE_ENV) {}
};

// The one error record of an error handle. A call that succeeds does not clear it, so it means
// something only right after a call that reported an error or a warning.
struct Error : Handle {
    Error() : Handle(OCI_HTYPE_ERROR) {}
    int code = 0;
    QByteArray text;
    void set(int c, const QString& t)
    {
        code = c;
        text = t.toUtf8();
    }
};

// A connection that is attached but not logged on. The session it points to is owned by the SvcCtx
// it was begun on.
struct Server : Handle {
    Server() : Handle(OCI_HTYPE_SERVER) {}
    QString database;
    zq::DbSession* begun = nullptr; // the session begun over it and not ended
};

struct Session : Handle {
    Session() : Handle(OCI_HTYPE_SESSION) {}
    QString user, password;
};

// Ties a server and a login together. Both pointers are borrowed and set through OCIAttrSet before
// OCISessionBegin, which fills db; the other calls on this context work through db.
struct SvcCtx : Handle {
    SvcCtx() : Handle(OCI_HTYPE_SVCCTX) {}
    Server* server = nullptr;
    Session* session = nullptr;
    std::unique_ptr<zq::DbSession> db;
};

// A LOB with its whole content in memory. The clob flag tells which of the two members counts:
// text, measured in characters, or bytes.
struct Lob : Handle {
    explicit Lob(ub4 type) : Handle(type) {}
    bool clob = false;
    QString text;
    QByteArray bytes;
};

// QDateTime stops at milliseconds, so nanos holds the full fraction of the second in nanoseconds
// and is what OCIDateTimeGetTime returns.
struct DateTime : Handle {
    explicit DateTime(ub4 type) : Handle(type) {}
    QDateTime value;
    int nanos = 0;
};

// A column's description, copied so that it does not depend on the statement's later state. The
// UTF-8 name is stored because OCIAttrGet hands out a pointer into it.
struct Param : Handle {
    Param() : Handle(OCI_DTYPE_PARAM) {}
    zq::ColumnDesc column;
    QByteArray name;
};

// A bind as the driver registered it. The pointers lead into the driver's own buffers, which are
// read and written at execution and so must still exist then.
struct BindSlot {
    QString name;
    void* value;
    sb4 size;
    ub2 dty;
    sb2* ind;
    ub2* alen;
};

struct Stmt;

// An output column. The driver's arrays hold one entry per row: value in steps of size, and ind
// and rlen indexed by the row. Once a callback is set, it supplies the buffers instead.
struct Define : Handle {
    Define() : Handle(OCI_HTYPE_DEFINE) {}
    void* value = nullptr;
    sb4 size = 0;
    ub2 dty = 0;
    sb2* ind = nullptr;
    ub2* rlen = nullptr;
    void* context = nullptr;
    OCICallbackDefine callback = nullptr;
};

// A prepared statement, or an empty handle that receives a cursor. In the first case source is its
// own db after a query ran; in the second it belongs to the statement that opened the cursor,
// which must not be released before the fetching ends.
struct Stmt : Handle {
    Stmt() : Handle(OCI_HTYPE_STMT) {}
    SvcCtx* svc = nullptr;
    QString sql;
    ub2 type = 0;
    std::unique_ptr<zq::DbStatement> db;
    zq::DbStatement* source = nullptr; // whose result this handle fetches
    std::vector<zq::ColumnDesc> columns;
    std::vector<BindSlot> binds;
    // Keyed by column position, counted from 1 as in the OCI calls.
    std::map<ub4, std::unique_ptr<Define>> defines;
    // Starts as the affected rows of the execution and grows with each fetch, while rowsFetched
    // covers the last fetch alone.
    ub4 rowCount = 0;
    ub4 rowsFetched = 0;
};

// Goes by the first word of the text. WITH shares 1 with SELECT because both are queries, and
// OCIStmtExecute treats 1 as a query; a word not in the table gives 0.
ub2 statementType(const QString& sql)
{
    // A bracket ends the word just as a blank does: "select(1) from dual" gives SELECT.
    const QString w = sql.trimmed().section(QRegularExpression(QStringLiteral("[\\s(]")), 0, 0).toUpper();
    static const std::map<QString, ub2> types{{"SELECT", 1}, {"WITH", 1},   {"UPDATE", 2}, {"DELETE", 3},
                                               {"INSERT", 4}, {"CREATE", 5}, {"DROP", 6},   {"ALTER", 7},
                                               {"BEGIN", 8},  {"DECLARE", 9}, {"CALL", 10}, {"MERGE", 16}};
    auto it = types.find(w);
    return it == types.end() ? 0 : it->second;
}

// The data type a real client's describe reports for a column, written as the documented numbers
// rather than the header's names, so that a wrong value in the header shows in the tests.
ub2 internalType(const zq::ColumnDesc& c)
{
    const QString& t = c.oracleType;
    if (t == "CHAR" || t == "NCHAR")
        return 96;
    if (t == "NUMBER" || t == "FLOAT")
        return 2;
    if (t == "BINARY_FLOAT")
        return 100;
    if (t == "BINARY_DOUBLE")
        return 101;
    if (t == "DATE")
        return 12;
    if (t == "RAW")
        return 23;
    if (t == "LONG")
        return 8;
    if (t == "LONG RAW")
        return 24;
    if (t == "CLOB" || t == "NCLOB")
        return 112;
    if (t == "BLOB")
        return 113;
    if (t == "BFILE")
        return 114;
    if (t == "ROWID" || t == "UROWID")
        return 104;
    // LOCAL is tested before ZONE, since "TIMESTAMP WITH LOCAL TIME ZONE" contains both words and
    // must give 232, not 188.
    if (t.startsWith("TIMESTAMP"))
        return t.contains("LOCAL") ? 232 : t.contains("ZONE") ? 188 : 187;
    // INTERVAL YEAR TO MONTH gives 189; the day to second kind lacks the word MONTH and gives 190.
    if (t.startsWith("INTERVAL"))
        return t.contains("MONTH") ? 189 : 190;
    return 1; // VARCHAR2, NVARCHAR2 and the rest
}

// Runs f, turning the server's errors into the error handle's record.
template <typename F>
sword guarded(OCIError* errhp, F&& f)
{
    // May be null: the caller then learns of the failure from the return code alone.
    auto* err = reinterpret_cast<Error*>(errhp);
    // Exceptions stop here because the callers are C entry points. A server error keeps its ORA
    // number, another standard exception is recorded with code 0, and in both cases the result is
    // OCI_ERROR.
    try {
        return f();
    } catch (const EOCINativeException& e) {
        if (err)
            err->set(e.ErrorCode(), e.message());
    } catch (const std::exception& e) {
        if (err)
            err->set(0, QString::fromUtf8(e.what()));
    }
    return OCI_ERROR;
}

// Decodes the driver's buffer by the data type it was bound with. An indicator of -1 means null
// and gives an empty variant without looking at the buffer.
QVariant readBind(const BindSlot& b)
{
    if (b.ind && *b.ind == -1)
        return {};
    const auto* p = static_cast<const char*>(b.value);
    switch (b.dty) {
    case SQLT_INT: {
        sb8 v;
        // Copied rather than read through a cast pointer, as the buffer need not be aligned for
        // the type.
        std::memcpy(&v, p, sizeof v);
        return QVariant::fromValue<qlonglong>(v);
    }
    case SQLT_FLT: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case SQLT_VNU: return zq::DecodeOracleNumber(reinterpret_cast<const unsigned char*>(p));
    case SQLT_DAT: {
        // Oracle's 7-byte date: century and year are stored plus 100, hour, minute and second plus
        // 1. The bytes 120, 124, 3, 5, 15, 31, 1 give 2024-03-05 14:30:00.
        const auto* d = reinterpret_cast<const unsigned char*>(p);
        return QDateTime(QDate((d[0] - 100) * 100 + d[1] - 100, d[2], d[3]), QTime(d[4] - 1, d[5] - 1, d[6] - 1));
    }
    // For timestamps and LOBs the buffer holds a pointer to the descriptor, not the value, hence
    // the extra step.
    case SQLT_TIMESTAMP: return (*reinterpret_cast<DateTime* const*>(p))->value;
    case SQLT_CLOB: return (*reinterpret_cast<Lob* const*>(p))->text;
    case SQLT_BLOB: return (*reinterpret_cast<Lob* const*>(p))->bytes;
    // The actual length comes from alen where the driver gave one, otherwise the whole buffer
    // counts.
    case SQLT_BIN: return QByteArray(p, b.alen ? *b.alen : b.size);
    // The long types take their length from size: alen has 16 bits and could not tell a length
    // above 65535.
    case SQLT_LBI: return QByteArray(p, b.size);
    case SQLT_LNG: return QString::fromUtf8(p, b.size);
    default: return QString::fromUtf8(p, b.alen ? *b.alen : b.size);
    }
}

// The field type the server is told for a bind. It must agree with what readBind makes of the same
// code; codes without a case of their own are text in both.
TFieldType bindType(ub2 dty)
{
    switch (dty) {
    case SQLT_INT: return ftLargeint;
    case SQLT_FLT: return ftFloat;
    case SQLT_VNU: return ftBCD;
    case SQLT_DAT: return ftDateTime;
    case SQLT_TIMESTAMP: return ftTimeStamp;
    case SQLT_CLOB: return ftOraClob;
    case SQLT_BLOB: return ftOraBlob;
    case SQLT_BIN: return ftVarBytes;
    case SQLT_LBI: return ftBlob;
    case SQLT_LNG: return ftMemo;
    case SQLT_RSET: return ftCursor;
    default: return ftWideString;
    }
}

// The way back from readBind: puts a value the server changed into the driver's buffer. A null
// sets only the indicator and leaves the buffer as it was.
void writeBind(const BindSlot& b, const QVariant& v)
{
    if (v.isNull()) {
        if (b.ind)
            *b.ind = -1;
        return;
    }
    if (b.ind)
        *b.ind = 0;
    auto* p = static_cast<char*>(b.value);
    // Cuts data at the buffer's size and reports the length really written: 12 bytes into a buffer
    // of 10 leave 10 in alen.
    auto copy = [&](const QByteArray& data) {
        const qsizetype n = std::min<qsizetype>(data.size(), b.size);
        std::memcpy(p, data.constData(), size_t(n));
        if (b.alen)
            *b.alen = ub2(n);
    };
    switch (b.dty) {
    case SQLT_INT: {
        const sb8 i = v.toLongLong();
        std::memcpy(p, &i, sizeof i);
        break;
    }
    case SQLT_FLT: {
        const double d = v.toDouble();
        std::memcpy(p, &d, sizeof d);
        break;
    }
    case SQLT_VNU: copy(zq::EncodeOracleNumber(v.toString())); break;
    case SQLT_CLOB:
    case SQLT_BLOB: {
        Lob* lob = *reinterpret_cast<Lob**>(p); // the server's LOB behind the locator
        lob->clob = b.dty == SQLT_CLOB;
        // Both forms are filled, and the clob flag set above decides which one the LOB calls read.
        lob->text = v.toString();
        lob->bytes = v.toByteArray();
        break;
    }
    case SQLT_BIN:
    case SQLT_LBI: copy(v.toByteArray()); break;
    case SQLT_DAT: {
        const QDateTime t = v.toDateTime();
        // The reverse of the decoding in readBind: 1999-12-31 23:59:58 becomes 119, 199, 12, 31,
        // 24, 60, 59.
        unsigned char d[7] = {static_cast<unsigned char>(t.date().year() / 100 + 100),
                              static_cast<unsigned char>(t.date().year() % 100 + 100),
                              static_cast<unsigned char>(t.date().month()), static_cast<unsigned char>(t.date().day()),
                              static_cast<unsigned char>(t.time().hour() + 1),
                              static_cast<unsigned char>(t.time().minute() + 1),
                              static_cast<unsigned char>(t.time().second() + 1)};
        std::memcpy(p, d, 7);
        break;
    }
    default: copy(v.toString().toUtf8()); break;
    }
}

// One fetched value into the defined buffer of row r.
void writeDefine(Define& d, ub4 r, const zq::RecordStore& rows, int row, int column)
{
    if (rows.isNull(row, column)) {
        // Only the indicator tells of a null; the row's buffer and length keep whatever they held.
        d.ind[r] = -1;
        return;
    }
    d.ind[r] = 0;
    // Row r starts r times size bytes into the array: with a size of 22, row 3 starts at byte 66.
    char* p = static_cast<char*>(d.value) + size_t(r) * size_t(d.size);
    const QVariant v = rows.valueAt(row, column);
    auto copy = [&](const QByteArray& data) {
        const qsizetype n = std::min<qsizetype>(data.size(), d.size);
        std::memcpy(p, data.constData(), size_t(n));
        if (d.rlen)
            d.rlen[r] = ub2(n);
    };
    switch (d.dty) {
    // A double goes through text with 17 significant digits, enough to bring back exactly the same
    // double.
    case SQLT_VNU: copy(zq::EncodeOracleNumber(v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                                               : v.toString()));
        break;
    case SQLT_BDOUBLE: {
        const double x = v.toDouble();
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQLT_DAT: {
        // Lends the row's 7 bytes to writeBind as a bind of its own, so that the date encoding
        // exists once. The null indicator and length pointers make it write the bytes alone.
        BindSlot b{{}, p, 7, SQLT_DAT, nullptr, nullptr};
        writeBind(b, v);
        break;
    }
    case SQLT_TIMESTAMP:
    case SQLT_TIMESTAMP_TZ:
    case SQLT_TIMESTAMP_LTZ: {
        // Here the array holds descriptor pointers, one per row, and the value goes into the
        // descriptor the driver put there.
        auto* dt = static_cast<DateTime**>(d.value)[r];
        const qint64 micros = rows.microsAt(row, column);
        dt->value = zq::FromMicros(micros);
        // Times 1000 turns microseconds into the nanoseconds the descriptor keeps: 123456 becomes
        // 123456000.
        dt->nanos = zq::MicrosFraction(micros) * 1000;
        break;
    }
    case SQLT_CLOB:
    case SQLT_BLOB:
    case SQLT_BFILEE: {
        Lob* lob = static_cast<Lob**>(d.value)[r];
        // Only a CLOB is read as text; BLOB and BFILE contents are served from bytes.
        lob->clob = d.dty == SQLT_CLOB;
        lob->text = v.toString();
        lob->bytes = v.toByteArray();
        break;
    }
    case SQLT_BIN: copy(v.toByteArray()); break;
    default: {
        // Text of the value as the server would convert it.
        QString text = v.toString();
        // A date fetched as text takes the form 05-Mar-24.
        if (v.typeId() == QMetaType::QDateTime)
            text = v.toDateTime().toString(QStringLiteral("dd-MMM-yy"));
        copy(text.toUtf8());
        break;
    }
    }
}

// A LONG value through the define callback, in pieces of the sizes the callback offers.
void writePieces(Define& d, ub4 r, const zq::RecordStore& rows, int row, int column)
{
    // The bytes are taken straight from the record store and need not end in a zero; the size
    // alone bounds the loop.
    const QByteArrayView data = rows.bytesAt(row, column);
    const bool null = rows.isNull(row, column);
    qsizetype done = 0;
    ub1 piece = OCI_FIRST_PIECE;
    // Runs at least once, so that a null or empty value still sets its indicator and a length of
    // 0. Ten bytes into buffers of 4 go out as 4, 4 and 2.
    do {
        // The callback must set the buffer, length and indicator pointers on each call, as they
        // are used unchecked below; rcode is not used.
        void* buf = nullptr;
        ub4* alen = nullptr;
        void* ind = nullptr;
        ub2* rcode = nullptr;
        d.callback(d.context, reinterpret_cast<OCIDefine*>(&d), r, &buf, &alen, &piece, &ind, &rcode);
        // On return from the callback alen holds the room offered; it is then overwritten with the
        // bytes put there. While data remains, the room must be more than 0 for the loop to
        // advance.
        const qsizetype n = std::min<qsizetype>(data.size() - done, *alen);
        if (n > 0)
            std::memcpy(buf, data.data() + done, size_t(n));
        *alen = ub4(n);
        *static_cast<sb2*>(ind) = null ? -1 : 0;
        done += n;
        piece = OCI_NEXT_PIECE;
    } while (done < data.size());
}

} // namespace

// ---------------------------------------------------------------------------- test controls --

STUB_EXPORT void zqstub_attach(zq::DbDriver* server)
{
    // Takes no ownership, so the server must outlive its use here. Passing null makes later
    // OCIServerAttach calls fail, while sessions already begun go on with their own DbSession.
    g_server = server;
}

STUB_EXPORT void zqstub_set_client_version(int major, int minor, int update, int patch, int port)
{
    // Kept for the whole process until set again, so a test that changes it affects those run
    // after it.
    const int v[5] = {major, minor, update, patch, port};
    std::memcpy(g_version, v, sizeof v);
}

STUB_EXPORT int zqstub_live_handles()
{
    // A test can compare this before and after to see whether the driver freed what it allocated.
    return g_liveHandles;
}

STUB_EXPORT int zqstub_fetch_calls()
{
    // Counts from the loading of the library and is never set back: compare two readings to get
    // the calls in between. Fetches without a result count too.
    return g_fetchCalls;
}

STUB_EXPORT int zqstub_last_fetch_rows()
{
    return g_lastFetchRows;
}

STUB_EXPORT int zqstub_statement_cache_size()
{
    // The size the driver last set on a service context. It is only recorded: statements are not
    // cached here.
    return g_cacheSize;
}

STUB_EXPORT int zqstub_lob_writes()
{
    return g_lobWrites;
}

// ---------------------------------------------------------------------------- entry points --

STUB_EXPORT void OCIClientVersion(sword* major, sword* minor, sword* update, sword* patch, sword* port)
{
    *major = g_version[0];
    *minor = g_version[1];
    *update = g_version[2];
    *patch = g_version[3];
    *port = g_version[4];
}

// The memory callbacks are ignored; handles come from new and must go back through the free calls
// below.
STUB_EXPORT sword OCIEnvNlsCreate(OCIEnv** envhpp, ub4, void*, void* (*)(void*, size_t), void* (*)(void*, void*, size_t),
                                  void (*)(void*, void*), size_t, void**, ub2 charset, ub2 ncharset)
{
    if (charset != AL32UTF8 || ncharset != AL32UTF8)
        return OCI_ERROR; // the driver always asks for Unicode
    *envhpp = reinterpret_cast<OCIEnv*>(new Env);
    // Takes back what the constructor of Handle just counted.
    --g_liveHandles; // the environment lives as long as the process
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCIHandleAlloc(const void*, void** hndlpp, ub4 type, size_t, void**)
{
    // Only these types can be asked for: the environment comes from OCIEnvNlsCreate and defines
    // from OCIDefineByPos. For another type the output pointer is left untouched.
    switch (type) {
    case OCI_HTYPE_ERROR: *hndlpp = new Error; break;
    case OCI_HTYPE_SERVER: *hndlpp = new Server; break;
    case OCI_HTYPE_SVCCTX: *hndlpp = new SvcCtx; break;
    case OCI_HTYPE_SESSION: *hndlpp = new Session; break;
    // This statement has no service context and no db yet. It is meant as the target of a
    // SQLT_RSET bind, and OCIStmtExecute gives it the result to fetch from.
    case OCI_HTYPE_STMT: *hndlpp = new Stmt; break;
    default: return OCI_INVALID_HANDLE;
    }
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCIHandleFree(void* hndlp, ub4)
{
    // The destructor is about to lower a count the environment was never part of, so it is raised
    // first and comes out even.
    if (static_cast<Handle*>(hndlp)->kind == OCI_HTYPE_ENV)
        ++g_liveHandles; // never counted
    delete static_cast<Handle*>(hndlp);
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCIDescriptorAlloc(const void*, void** descpp, ub4 type, size_t, void**)
{
    // The requested type becomes the handle's kind. LOB and BFILE locators share one class, as do
    // the three timestamp types.
    switch (type) {
    case OCI_DTYPE_LOB:
    case OCI_DTYPE_FILE: *descpp = new Lob(type); break;
    case OCI_DTYPE_TIMESTAMP:
    case OCI_DTYPE_TIMESTAMP_TZ:
    case OCI_DTYPE_TIMESTAMP_LTZ: *descpp = new DateTime(type); break;
    default: return OCI_INVALID_HANDLE;
    }
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCIDescriptorFree(void* descp, ub4)
{
    // Frees a Param from OCIParamGet too, since it derives from Handle like the LOB and timestamp
    // descriptors.
    delete static_cast<Handle*>(descp);
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCIAttrSet(void* target, ub4 type, void* value, ub4 size, ub4 attr, OCIError*)
{
    // The pair of handle type and attribute decides how value is read, so both are tested. Server
    // and session are kept as pointers; user and password are copied by length and need no closing
    // zero. A pair not listed is an error, not silently ignored.
    if (type == OCI_HTYPE_SVCCTX && attr == OCI_ATTR_SERVER)
        static_cast<SvcCtx*>(target)->server = static_cast<Server*>(value);
    else if (type == OCI_HTYPE_SVCCTX && attr == OCI_ATTR_SESSION)
        static_cast<SvcCtx*>(target)->session = static_cast<Session*>(value);
    else if (type == OCI_HTYPE_SVCCTX && attr == OCI_ATTR_STMTCACHESIZE)
        g_cacheSize = int(*static_cast<ub4*>(value));
    else if (type == OCI_HTYPE_SESSION && attr == OCI_ATTR_USERNAME)
        static_cast<Session*>(target)->user = QString::fromUtf8(static_cast<const char*>(value), size);
    else if (type == OCI_HTYPE_SESSION && attr == OCI_ATTR_PASSWORD)
        static_cast<Session*>(target)->password = QString::fromUtf8(static_cast<const char*>(value), size);
    else
        return OCI_ERROR;
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCIAttrGet(const void* target, ub4 type, void* value, ub4* sizep, ub4 attr, OCIError*)
{
    if (type == OCI_HTYPE_STMT) {
        const auto* s = static_cast<const Stmt*>(target);
        // Each attribute is written with its own width. A wider write would run over whatever lies
        // next to the caller's variable.
        switch (attr) {
        case OCI_ATTR_STMT_TYPE: *static_cast<ub2*>(value) = s->type; return OCI_SUCCESS;
        // The columns are known after a describe or an execution; before that the count is 0.
        case OCI_ATTR_PARAM_COUNT: *static_cast<ub4*>(value) = ub4(s->columns.size()); return OCI_SUCCESS;
        case OCI_ATTR_ROW_COUNT: *static_cast<ub4*>(value) = s->rowCount; return OCI_SUCCESS;
        case OCI_ATTR_ROWS_FETCHED: *static_cast<ub4*>(value) = s->rowsFetched; return OCI_SUCCESS;
        default: return OCI_ERROR;
        }
    }
    if (type == OCI_DTYPE_PARAM) {
        const auto* p = static_cast<const Param*>(target);
        const zq::ColumnDesc& c = p->column;
        switch (attr) {
        case OCI_ATTR_DATA_TYPE: *static_cast<ub2*>(value) = internalType(c); return OCI_SUCCESS;
        // The caller gets a pointer into the Param, not a copy: it ends when the descriptor is
        // freed. Of the attributes here only this one sets sizep.
        case OCI_ATTR_NAME:
            *static_cast<const char**>(value) = p->name.constData();
            *sizep = ub4(p->name.size());
            return OCI_SUCCESS;
        case OCI_ATTR_DATA_SIZE: *static_cast<ub2*>(value) = ub2(c.size); return OCI_SUCCESS;
        case OCI_ATTR_PRECISION: *static_cast<sb2*>(value) = sb2(c.precision); return OCI_SUCCESS;
        // Oracle marks a FLOAT by the scale -127. Its data type is 2, like that of NUMBER, so the
        // scale is what tells the two apart.
        case OCI_ATTR_SCALE:
            *static_cast<sb1*>(value) = c.oracleType == "FLOAT" ? sb1(-127) : sb1(c.scale);
            return OCI_SUCCESS;
        case OCI_ATTR_IS_NULL: *static_cast<ub1*>(value) = c.nullable; return OCI_SUCCESS;
        case OCI_ATTR_CHAR_SIZE: *static_cast<ub2*>(value) = ub2(c.size); return OCI_SUCCESS;
        // NCHAR, NVARCHAR2 and NCLOB use the national character set. NUMBER also starts with N and
        // must be kept out.
        case OCI_ATTR_CHARSET_FORM:
            *static_cast<ub1*>(value) = c.oracleType.startsWith('N') && c.oracleType != "NUMBER" ? SQLCS_NCHAR
                                                                                                : SQLCS_IMPLICIT;
            return OCI_SUCCESS;
        default: return OCI_ERROR;
        }
    }
    return OCI_ERROR;
}

STUB_EXPORT sword OCIServerAttach(OCIServer* srvhp, OCIError* errhp, const OraText* dblink, sb4 len, ub4)
{
    // Without an attached server the driver sees the error of an unknown connect name. The error
    // handle must not be null here.
    if (!g_server) {
        reinterpret_cast<Error*>(errhp)->set(12154, "ORA-12154: TNS:could not resolve the connect identifier specified");
        return OCI_ERROR;
    }
    // Only the name is noted; the scripted server is first asked in OCISessionBegin.
    reinterpret_cast<Server*>(srvhp)->database = QString::fromUtf8(reinterpret_cast<const char*>(dblink), len);
    return OCI_SUCCESS;
}

// A session not ended goes with the connection: the server rolls back what it holds open.
STUB_EXPORT sword OCIServerDetach(OCIServer* srvhp, OCIError*, ub4)
{
    auto* server = reinterpret_cast<Server*>(srvhp);
    // The pointer leads into the db of a service context, so a detach with a session still begun
    // must come before that context is freed. After OCISessionEnd it is null and nothing is
    // abandoned.
    if (server->begun)
        server->begun->abandon();
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCISessionBegin(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 credt, ub4 mode)
{
    return guarded(errhp, [&] {
        auto* svc = reinterpret_cast<SvcCtx*>(svchp);
        auto* ses = reinterpret_cast<Session*>(usrhp);
        // Server and session must have been set on the context by now, as both are read unchecked.
        zq::ConnectParams p;
        p.user = ses->user;
        p.password = ses->password;
        p.database = svc->server->database;
        p.osAuthent = credt == OCI_CRED_EXT;
        // SYSDBA wins if both bits are set.
        p.authMode = mode & OCI_SYSDBA ? amSysDBA : mode & OCI_SYSOPER ? amSysOper : amNormal;
        // A refused logon throws here: guarded reports it, and neither db nor begun is changed.
        svc->db = g_server->connect(p);
        svc->server->begun = svc->db.get();
        return OCI_SUCCESS;
    });
}

STUB_EXPORT sword OCISessionEnd(OCISvcCtx* svchp, OCIError*, OCISession*, ub4)
{
    auto* svc = reinterpret_cast<SvcCtx*>(svchp);
    // Cleared before the session is destroyed, so that a later detach does not reach for it.
    svc->server->begun = nullptr;
    svc->db.reset();
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCIStmtPrepare2(OCISvcCtx* svchp, OCIStmt** stmthp, OCIError* errhp, const OraText* text, ub4 len,
                                  const OraText*, ub4, ub4, ub4)
{
    return guarded(errhp, [&] {
        auto* svc = reinterpret_cast<SvcCtx*>(svchp);
        // Held by a smart pointer until the end: when prepare throws, the statement is freed and
        // the count of live handles stays right. The caller's pointer is set only on success.
        auto s = std::make_unique<Stmt>();
        s->svc = svc;
        s->sql = QString::fromUtf8(reinterpret_cast<const char*>(text), len);
        s->type = statementType(s->sql);
        s->db = svc->db->prepare(s->sql);
        *stmthp = reinterpret_cast<OCIStmt*>(s.release());
        return OCI_SUCCESS;
    });
}

STUB_EXPORT sword OCIStmtRelease(OCIStmt* stmthp, OCIError*, const OraText*, ub4, ub4)
{
    // Takes the defines and the server's statement along, and with it the result of a cursor
    // opened by this statement.
    delete reinterpret_cast<Stmt*>(stmthp);
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCIBindByName(OCIStmt* stmtp, OCIBind** bindpp, OCIError*, const OraText* ph, sb4 phLen, void* value,
                                sb4 size, ub2 dty, void* indp, ub2* alenp, ub2*, ub4, ub4*, ub4)
{
    auto* s = reinterpret_cast<Stmt*>(stmtp);
    QString name = QString::fromUtf8(reinterpret_cast<const char*>(ph), phLen);
    // The driver may give the name with or without its colon; it is stored without.
    if (name.startsWith(':'))
        name.remove(0, 1);
    // Binding a name again replaces the old slot, whatever the case: ":Id" and then "ID" leave one
    // bind.
    std::erase_if(s->binds, [&](const BindSlot& b) { return b.name.compare(name, Qt::CaseInsensitive) == 0; });
    // The value is not read yet: what counts is the buffer's content when the statement is
    // executed. The driver gets no bind handle back.
    s->binds.push_back({name, value, size, dty, static_cast<sb2*>(indp), alenp});
    *bindpp = nullptr;
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCIStmtExecute(OCISvcCtx*, OCIStmt* stmtp, OCIError* errhp, ub4 iters, ub4, const OCISnapshot*,
                                 OCISnapshot*, ub4 mode)
{
    auto* s = reinterpret_cast<Stmt*>(stmtp);
    auto* err = reinterpret_cast<Error*>(errhp);
    // A query must come with 0 iterations unless it is only described, and other statements with
    // at least 1. This is tested before the server is asked.
    if (s->type == 1 ? iters != 0 && !(mode & OCI_DESCRIBE_ONLY) : iters == 0) {
        err->set(24333, "ORA-24333: zero iteration count");
        return OCI_ERROR;
    }
    return guarded(errhp, [&] {
        // Describing fills the columns only. No binds are read, and source stays as it was, so
        // there is nothing new to fetch.
        if (mode & OCI_DESCRIBE_ONLY) {
            s->columns = s->db->describe();
            return OCI_SUCCESS;
        }
        std::vector<zq::BindValue> values;
        Stmt* cursor = nullptr;
        // Fills values in the order of the binds; the loop that writes results back relies on the
        // same index in both lists.
        for (const BindSlot& b : s->binds) {
            zq::BindValue v;
            v.name = b.name;
            v.type = bindType(b.dty);
            // A bind by name does not say its direction, so values travel both ways, except a
            // cursor, which only comes out.
            v.direction = b.dty == SQLT_RSET ? ptOutput : ptInputOutput;
            if (b.dty == SQLT_RSET)
                cursor = *static_cast<Stmt**>(b.value);
            else
                v.value = readBind(b);
            values.push_back(v);
        }
        // Kept for comparison: only values the server changed are written back, so the buffer of a
        // pure input stays untouched. A bind of 5 that a block sets to 6 is written; one still 5
        // is not.
        std::vector<zq::BindValue> before = values;
        s->db->execute(values, s->type == 1 || cursor, mode & OCI_COMMIT_ON_SUCCESS);
        for (size_t i = 0; i < values.size(); ++i)
            if (s->binds[i].dty != SQLT_RSET && values[i].value != before[i].value)
                writeBind(s->binds[i], values[i].value);
        s->rowCount = ub4(s->db->rowsAffected());
        if (s->type == 1) {
            s->source = s->db.get();
            s->columns = s->db->columns();
        } else if (cursor) {
            // The cursor handle borrows this statement's result and columns; OCIStmtFetch2 then
            // treats it like a query's handle.
            cursor->source = s->db.get();
            cursor->svc = s->svc;
            cursor->columns = s->db->columns();
        }
        const QString warning = s->db->warning();
        if (!warning.isEmpty()) {
            // Takes the number out of the text: from "ORA-24344: success with compilation error"
            // the five characters at index 4 give 24344.
            err->set(warning.mid(4, 5).toInt(), warning);
            // The statement did run: binds, row count and columns are set by now, and the driver
            // can read the warning through OCIErrorGet.
            return OCI_SUCCESS_WITH_INFO;
        }
        return OCI_SUCCESS;
    });
}

STUB_EXPORT sword OCIParamGet(const void* hndlp, ub4, OCIError*, void** parmdpp, ub4 pos)
{
    const auto* s = static_cast<const Stmt*>(hndlp);
    // Positions count from 1; one past the last column is an error, as is any position before a
    // describe or an execution.
    if (pos < 1 || pos > s->columns.size())
        return OCI_ERROR;
    // A new descriptor for each call, which the caller owns and must free.
    auto* p = new Param;
    p->column = s->columns[pos - 1];
    p->name = p->column.name.toUtf8();
    *parmdpp = p;
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCIDefineByPos(OCIStmt* stmtp, OCIDefine** defnpp, OCIError*, ub4 pos, void* value, sb4 size, ub2 dty,
                                 void* indp, ub2* rlenp, ub2*, ub4)
{
    auto* s = reinterpret_cast<Stmt*>(stmtp);
    auto d = std::make_unique<Define>();
    d->value = value;
    d->size = size;
    d->dty = dty;
    d->ind = static_cast<sb2*>(indp);
    d->rlen = rlenp;
    *defnpp = reinterpret_cast<OCIDefine*>(d.get());
    // The statement owns the define, so the driver must not free it. Defining a position again
    // destroys the earlier one with its callback, and the old pointer is dead.
    s->defines[pos] = std::move(d);
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCIDefineDynamic(OCIDefine* defnp, OCIError*, void* octxp, OCICallbackDefine cb)
{
    auto* d = reinterpret_cast<Define*>(defnp);
    // From now on the column is fetched through writePieces, with this context passed back on each
    // call.
    d->context = octxp;
    d->callback = cb;
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCIStmtFetch2(OCIStmt* stmtp, OCIError* errhp, ub4 nrows, ub2, sb4, ub4)
{
    auto* s = reinterpret_cast<Stmt*>(stmtp);
    ++g_fetchCalls;
    g_lastFetchRows = int(nrows);
    // Reset before anything can fail, so that the count of an earlier fetch is not taken for this
    // one's.
    s->rowsFetched = 0;
    // Not executed as a query and not filled by a cursor bind.
    if (!s->source)
        return OCI_NO_DATA;
    // One storage per column in column order, so that position p of a define is column p - 1 of
    // the store.
    std::vector<zq::Storage> storage;
    for (const zq::ColumnDesc& c : s->columns)
        storage.push_back(zq::StorageOf(zq::FieldTypeOf(c)));
    zq::RecordStore rows(storage);
    // The rows before an error are delivered with it, as the server sends them.
    auto deliver = [&] {
        const int n = rows.size();
        // Each fetch fills the driver's arrays from row 0 again. Columns without a define are
        // skipped.
        for (int r = 0; r < n; ++r)
            for (auto& [pos, d] : s->defines) {
                if (d->callback)
                    writePieces(*d, ub4(r), rows, r, int(pos - 1));
                else
                    writeDefine(*d, ub4(r), rows, r, int(pos - 1));
            }
        s->rowsFetched = ub4(n);
        s->rowCount += ub4(n);
        return n;
    };
    const sword rc = guarded(errhp, [&] {
        zq::RowBuilder builder(rows);
        s->source->fetch(builder, int(nrows));
        // Fewer rows than asked mean the end: of 100 asked, 30 arrive with OCI_NO_DATA and
        // rowsFetched 30. If exactly 100 arrive, the end shows only at the next fetch.
        return deliver() < int(nrows) ? OCI_NO_DATA : OCI_SUCCESS;
    });
    // When fetch throws, the delivery above was not reached; the rows built up to then go out now,
    // and the return code still reports the error.
    if (rc == OCI_ERROR)
        deliver();
    return rc;
}

STUB_EXPORT sword OCIErrorGet(void* hndlp, ub4 recordno, OraText*, sb4* errcodep, OraText* bufp, ub4 bufsiz, ub4)
{
    const auto* err = static_cast<const Error*>(hndlp);
    // There is one record per handle, so a caller that loops over the records ends at number 2.
    if (recordno != 1 || err->text.isEmpty())
        return OCI_NO_DATA;
    *errcodep = err->code;
    // One byte is left for the closing zero, so bufsiz must be at least 1; a longer text is cut.
    const size_t n = std::min<size_t>(size_t(err->text.size()), bufsiz - 1);
    std::memcpy(bufp, err->text.constData(), n);
    bufp[n] = 0;
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCITransCommit(OCISvcCtx* svchp, OCIError* errhp, ub4)
{
    return guarded(errhp, [&] {
        // Needs a begun session; a refusal by the server reaches the driver as an error record.
        reinterpret_cast<SvcCtx*>(svchp)->db->commit();
        return OCI_SUCCESS;
    });
}

STUB_EXPORT sword OCITransRollback(OCISvcCtx* svchp, OCIError* errhp, ub4)
{
    return guarded(errhp, [&] {
        reinterpret_cast<SvcCtx*>(svchp)->db->rollback();
        return OCI_SUCCESS;
    });
}

STUB_EXPORT sword OCIBreak(void* hndlp, OCIError*)
{
    auto* svc = static_cast<SvcCtx*>(hndlp);
    // Before the logon and after the session's end there is no call to break, and that counts as
    // success.
    if (svc->db)
        svc->db->breakCall();
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCIServerVersion(void* hndlp, OCIError* errhp, OraText* bufp, ub4 bufsz, ub1)
{
    return guarded(errhp, [&] {
        // The handle is taken for a service context with a begun session, whatever type the caller
        // names.
        const QByteArray v = static_cast<SvcCtx*>(hndlp)->db->serverVersion().toUtf8();
        const size_t n = std::min<size_t>(size_t(v.size()), bufsz - 1);
        std::memcpy(bufp, v.constData(), n);
        bufp[n] = 0;
        return OCI_SUCCESS;
    });
}

STUB_EXPORT sword OCILobGetLength2(OCISvcCtx*, OCIError*, OCILobLocator* locp, oraub8* lenp)
{
    // A CLOB is measured in characters, the other kinds in bytes, the units in which OCILobRead2
    // takes its offset.
    const auto* lob = reinterpret_cast<const Lob*>(locp);
    *lenp = lob->clob ? oraub8(lob->text.size()) : oraub8(lob->bytes.size());
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCILobRead2(OCISvcCtx*, OCIError*, OCILobLocator* locp, oraub8* byte_amtp, oraub8* char_amtp,
                              oraub8 offset, void* bufp, oraub8 bufl, ub1, void*, OCICallbackLobRead2, ub2, ub1)
{
    const auto* lob = reinterpret_cast<const Lob*>(locp);
    QByteArray data;
    if (lob->clob) {
        // Offsets count from 1. For "añb", offset 2 and 2 characters give "ñb": the character
        // amount comes back as 2 and the byte amount as 3, since ñ takes two bytes in UTF-8.
        data = lob->text.mid(qsizetype(offset - 1), qsizetype(*char_amtp)).toUtf8();
        *char_amtp = oraub8(lob->text.mid(qsizetype(offset - 1), qsizetype(*char_amtp)).size());
    } else {
        data = lob->bytes.mid(qsizetype(offset - 1), qsizetype(*byte_amtp));
    }
    // Nothing is copied when the part does not fit. Reading in pieces is not offered, so the
    // buffer must hold the whole amount in UTF-8.
    if (oraub8(data.size()) > bufl)
        return OCI_NEED_DATA;
    std::memcpy(bufp, data.constData(), size_t(data.size()));
    *byte_amtp = oraub8(data.size());
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCILobWrite2(OCISvcCtx*, OCIError*, OCILobLocator* locp, oraub8* byte_amtp, oraub8*, oraub8 offset,
                               void* bufp, oraub8, ub1, void*, OCICallbackLobWrite2, ub2, ub1)
{
    auto* lob = reinterpret_cast<Lob*>(locp);
    ++g_lobWrites;
    const QByteArray data(static_cast<const char*>(bufp), qsizetype(*byte_amtp));
    // Keeps what lies before the offset, puts the data there and drops the rest, as fits a LOB
    // written front to back: "abcdef" with "XY" at offset 3 becomes "abXY". For a CLOB each call
    // must bring whole UTF-8 characters, as it is decoded on its own.
    if (lob->clob)
        lob->text = lob->text.left(qsizetype(offset - 1)) + QString::fromUtf8(data);
    else
        lob->bytes = lob->bytes.left(qsizetype(offset - 1)) + data;
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCILobCreateTemporary(OCISvcCtx*, OCIError*, OCILobLocator* locp, ub2, ub1, ub1 lobtype, boolean,
                                        OCIDuration)
{
    auto* lob = reinterpret_cast<Lob*>(locp);
    // Sets the kind for later reads and writes, and empties a locator that was used before.
    lob->clob = lobtype == OCI_TEMP_CLOB;
    lob->text.clear();
    lob->bytes.clear();
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCILobFreeTemporary(OCISvcCtx*, OCIError*, OCILobLocator*)
{
    // Nothing to do: the content lives in the descriptor and goes with it.
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCILobFileOpen(OCISvcCtx*, OCIError*, OCILobLocator*, ub1)
{
    // The bytes of a BFILE were put into the locator when its row was fetched, so there is no file
    // to open or close.
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCILobFileClose(OCISvcCtx*, OCIError*, OCILobLocator*)
{
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCIDateTimeGetDate(void*, OCIError*, const OCIDateTime* date, sb2* yr, ub1* mnth, ub1* dy)
{
    const QDate d = reinterpret_cast<const DateTime*>(date)->value.date();
    *yr = sb2(d.year());
    *mnth = ub1(d.month());
    *dy = ub1(d.day());
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCIDateTimeGetTime(void*, OCIError*, OCIDateTime* datetime, ub1* hr, ub1* mm, ub1* ss, ub4* fsec)
{
    const auto* dt = reinterpret_cast<const DateTime*>(datetime);
    // Hours to seconds come from the time value, but the fraction below from nanos, which is finer
    // than the milliseconds kept here.
    const QTime t = dt->value.time();
    *hr = ub1(t.hour());
    *mm = ub1(t.minute());
    *ss = ub1(t.second());
    *fsec = ub4(dt->nanos);
    return OCI_SUCCESS;
}

STUB_EXPORT sword OCIDateTimeConstruct(void*, OCIError*, OCIDateTime* datetime, sb2 yr, ub1 mnth, ub1 dy, ub1 hr, ub1 mm,
                                       ub1 ss, ub4 fsec, OraText*, size_t)
{
    auto* dt = reinterpret_cast<DateTime*>(datetime);
    // The fraction arrives in nanoseconds and the time takes milliseconds: 123456789 gives 123
    // here, while nanos keeps the whole number. The time zone text is ignored.
    dt->value = QDateTime(QDate(yr, mnth, dy), QTime(hr, mm, ss, int(fsec / 1000000)));
    dt->nanos = int(fsec);
    return OCI_SUCCESS;
}
