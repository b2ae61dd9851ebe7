/*
 * Runs database sessions through an Oracle client library that is found and loaded at run time.
 * OracleDriver::connect loads the library, creates its environment, logs on with a fresh set of
 * Handles and returns an OracleSession, whose prepare makes statements sharing those Handles. A
 * statement binds and executes, and its first fetch sets up the row buffers that later fetches of
 * the same size use again. The next execute frees binds and result of the one before. Calls whose
 * failure matters go through Handles::check, which throws, while cleanup ignores return codes.
 */
#include "platform/oracledriver.h"

#include "platform/ociapi.h"
#include "platform/oranumber.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>

// Settings of the whole process, read at each connect. A change reaches later connects only, and a
// library once loaded stays loaded.
TADPhysOracleDriverLink OracleDriverLink;

namespace zq {

using namespace oci;

namespace {

// ------------------------------------------------------------------------------- the library --

// A loaded client library with its environment. Loaded once per path and kept for the life of
// the process, as sessions may use it until the end; the environment is freed at exit, after
// every session has ended, and the library stays loaded.
struct Library {
    // Filled completely before the Library enters g_libraries, so code that gets one from there
    // need not test a slot for null.
    Api api{};
    QString path;
    QString version;
    // Null until the first connect that uses this library; set in clientLibrary under
    // g_libraryLock.
    OCIEnv* env = nullptr;
    // Counts the Handles objects, raised in newHandles and lowered in their destructor; atomic
    // because sessions may end on different threads.
    std::atomic<int> sessions{0}; // handles of sessions not yet freed

    Library() = default;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    // A library refused while loading is destroyed after its dlclose. Its env is still null then,
    // so no function of the closed library is called.
    ~Library()
    {
        // A session still alive at exit keeps the environment: its handles belong to it.
        if (env && sessions == 0)
            api.OCIHandleFree(env, OCI_HTYPE_ENV);
    }
};

std::mutex g_libraryLock; // only while a library is loaded, never during a call
// Keyed by the path as it was tried. No entry is removed while the program runs, so the plain
// pointers in Handles stay valid.
std::map<QString, std::unique_ptr<Library>> g_libraries;

// F is deduced from the slot, so the looked-up address gets the exact signature of that Api
// member. A missing name is collected instead of raised, so that one error can list them all.
template <typename F>
bool resolve(void* handle, F& slot, const char* name, QStringList& missing)
{
    slot = reinterpret_cast<F>(dlsym(handle, name));
    if (!slot)
        missing << QString::fromLatin1(name);
    return slot != nullptr;
}

// Works on handle, lib and missing of the place where it is used. Writing the name once keeps the
// member and the symbol looked up for it the same.
#define ZQ_RESOLVE(name) resolve(handle, lib->api.name, #name, missing)

// Loads the first library of the candidates that loads; raises one error that names every path
// tried and why it failed.
Library& loadLibrary(const QStringList& candidates)
{
    // Held during the whole load, so two threads that connect at the same time do not load and
    // register one path twice.
    std::lock_guard lock(g_libraryLock);
    QStringList tried;
    for (const QString& path : candidates) {
        // A path loaded before ends the search without another dlopen. Candidates before it that
        // failed are tried again each time.
        if (auto it = g_libraries.find(path); it != g_libraries.end())
            return *it->second;
        // RTLD_NOW makes an unresolved symbol fail here, where the next candidate can still be
        // tried, rather than at a later call. RTLD_LOCAL keeps the client's symbols from serving
        // other libraries.
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // dlerror tells of the last dl call only, so its text is taken before the next
            // candidate is opened.
            tried << path + QStringLiteral("：") + QString::fromLocal8Bit(dlerror());
            continue;
        }
        auto lib = std::make_unique<Library>();
        lib->path = path;
        QStringList missing;
        ZQ_RESOLVE(OCIEnvNlsCreate);
        ZQ_RESOLVE(OCIHandleAlloc);
        ZQ_RESOLVE(OCIHandleFree);
        ZQ_RESOLVE(OCIDescriptorAlloc);
        ZQ_RESOLVE(OCIDescriptorFree);
        ZQ_RESOLVE(OCIAttrSet);
        ZQ_RESOLVE(OCIAttrGet);
        ZQ_RESOLVE(OCIServerAttach);
        ZQ_RESOLVE(OCIServerDetach);
        ZQ_RESOLVE(OCISessionBegin);
        ZQ_RESOLVE(OCISessionEnd);
        ZQ_RESOLVE(OCIStmtPrepare2);
        ZQ_RESOLVE(OCIStmtRelease);
        ZQ_RESOLVE(OCIStmtExecute);
        ZQ_RESOLVE(OCIStmtFetch2);
        ZQ_RESOLVE(OCIBindByName);
        ZQ_RESOLVE(OCIDefineByPos);
        ZQ_RESOLVE(OCIDefineDynamic);
        ZQ_RESOLVE(OCIParamGet);
        ZQ_RESOLVE(OCIErrorGet);
        ZQ_RESOLVE(OCITransCommit);
        ZQ_RESOLVE(OCITransRollback);
        ZQ_RESOLVE(OCIBreak);
        ZQ_RESOLVE(OCIServerVersion);
        ZQ_RESOLVE(OCIClientVersion);
        ZQ_RESOLVE(OCILobGetLength2);
        ZQ_RESOLVE(OCILobRead2);
        ZQ_RESOLVE(OCILobWrite2);
        ZQ_RESOLVE(OCILobCreateTemporary);
        ZQ_RESOLVE(OCILobFreeTemporary);
        ZQ_RESOLVE(OCILobFileOpen);
        ZQ_RESOLVE(OCILobFileClose);
        ZQ_RESOLVE(OCIDateTimeGetDate);
        ZQ_RESOLVE(OCIDateTimeGetTime);
        ZQ_RESOLVE(OCIDateTimeConstruct);
        // A library that loads but lacks functions ends the search with an error; the candidates
        // after it are not tried.
        if (!missing.isEmpty()) {
            dlclose(handle);
            throw EDatabaseError(QStringLiteral("Oracle 客户端库 %1 缺少入口点 %2。客户端过旧，需要 Oracle 10.2 或更新的客户端。")
                                     .arg(path, missing.join(QStringLiteral("、"))));
        }
        sword major = 0, minor = 0, update = 0, patch = 0, port = 0;
        // This function needs no environment, so the version can be checked before one is created.
        lib->api.OCIClientVersion(&major, &minor, &update, &patch, &port);
        lib->version = QStringLiteral("%1.%2.%3.%4.%5").arg(major).arg(minor).arg(update).arg(patch).arg(port);
        // Major and minor as one number: 9.2 gives 902 and is refused, 10.2 gives 1002 and passes,
        // 19.3 gives 1903.
        if (major * 100 + minor < 1002) {
            dlclose(handle);
            throw EDatabaseError(QStringLiteral("Oracle 客户端库 %1 的版本 %2 过旧，需要 Oracle 10.2 或更新的客户端。")
                                     .arg(path, lib->version));
        }
        // Taken before the move: lib is null afterwards, while the object itself stays at its
        // address.
        Library& result = *lib;
        g_libraries.emplace(path, std::move(lib));
        return result;
    }
    throw EDatabaseError(QStringLiteral("没有找到可用的 Oracle 客户端库（libclntsh.so）。已尝试：\n%1\n"
                                        "请安装 Oracle 客户端或 Instant Client，并用 ORACLE_HOME、PATH 或 "
                                        "LD_LIBRARY_PATH 指明它的位置，或在选项中设定 Oracle 主目录。")
                             .arg(tried.join(u'\n')));
}

#undef ZQ_RESOLVE

// The order is the preference. A library set explicitly stands alone, so a wrong setting shows as
// an error instead of another client being used silently. Otherwise the one under the Oracle home
// comes first, then the bare name, which dlopen looks for on the system's search path.
QStringList candidates()
{
    const TADPhysOracleDriverLink& link = OracleDriverLink;
    if (!link.VendorLib.isEmpty())
        return {link.VendorLib};
    QStringList out;
    const QString home = link.VendorHome.isEmpty() ? qEnvironmentVariable("ORACLE_HOME") : link.VendorHome;
    if (!home.isEmpty())
        out << QDir(home).filePath(QStringLiteral("lib/libclntsh.so"));
    out << QStringLiteral("libclntsh.so");
    return out;
}

// The environment of a library: threaded, Unicode (AL32UTF8) for both character sets.
Library& clientLibrary()
{
    const TADPhysOracleDriverLink& link = OracleDriverLink;
    // The client reads both variables from the process environment, so they are set before it is
    // loaded. An empty setting leaves the variable as the program was started with.
    if (!link.VendorHome.isEmpty())
        qputenv("ORACLE_HOME", QFile::encodeName(link.VendorHome));
    if (!link.TNSAdmin.isEmpty())
        qputenv("TNS_ADMIN", QFile::encodeName(link.TNSAdmin));
    Library& lib = loadLibrary(candidates());
    // loadLibrary has given the lock back by now. It is taken again so that two first connects do
    // not create two environments.
    std::lock_guard lock(g_libraryLock);
    if (!lib.env) {
        OCIEnv* env = nullptr;
        // The threaded mode lets sessions on different threads share this environment; the null
        // function pointers leave memory to the client's own allocator.
        const sword rc = lib.api.OCIEnvNlsCreate(&env, OCI_THREADED, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                                 AL32UTF8, AL32UTF8);
        if (rc != OCI_SUCCESS || !env)
            throw EDatabaseError(
                QStringLiteral("无法初始化 Oracle 客户端库 %1 的环境（返回值 %2）。").arg(lib.path).arg(rc));
        lib.env = env;
    }
    return lib;
}

// ------------------------------------------------------------------------------- a session --

// The handles of one session. Statements keep them alive, so that a statement freed after its
// connection closed still finds its handles.
struct Handles {
    // Not owned; the Library stays in g_libraries.
    Library* lib = nullptr;
    OCIError* err = nullptr;
    OCIError* breakErr = nullptr; // breaks come from another thread: an error handle of their own
    OCIServer* srv = nullptr;
    OCISvcCtx* svc = nullptr;
    OCISession* ses = nullptr;
    // Each of the two flags is set only after its call succeeded, so that after a connect that
    // failed half way the destructor undoes just what was done.
    bool attached = false;
    bool begun = false;
    // A break came: a fetch of many round trips stops before the next one.
    std::atomic<bool> breakRequested{false};

    const Api& api() const { return lib->api; }

    // Undoes a connect in reverse. The session ends while the server is still attached, and the
    // handles are freed after both calls that use them. err goes last, as those calls report into
    // it. Their results are ignored, since a destructor must not throw.
    ~Handles()
    {
        --lib->sessions;
        if (begun)
            api().OCISessionEnd(svc, err, ses, OCI_DEFAULT);
        if (attached)
            api().OCIServerDetach(srv, err, OCI_DEFAULT);
        if (ses)
            api().OCIHandleFree(ses, OCI_HTYPE_SESSION);
        if (svc)
            api().OCIHandleFree(svc, OCI_HTYPE_SVCCTX);
        if (srv)
            api().OCIHandleFree(srv, OCI_HTYPE_SERVER);
        if (breakErr)
            api().OCIHandleFree(breakErr, OCI_HTYPE_ERROR);
        if (err)
            api().OCIHandleFree(err, OCI_HTYPE_ERROR);
    }

    // The error text of the last call, "ORA-nnnnn: ...", and its number.
    QString errorText(sword rc, int* code) const
    {
        *code = 0;
        // An invalid handle leaves no record to read, so the name of the code serves as text and
        // the number stays 0.
        if (rc == OCI_INVALID_HANDLE)
            return QStringLiteral("OCI_INVALID_HANDLE");
        OraText buf[3072];
        sb4 errcode = 0;
        buf[0] = 0;
        // Reads the first record of the error handle. The session's calls share that handle, so
        // this must come before any other call that reports into it.
        if (api().OCIErrorGet(err, 1, nullptr, &errcode, buf, sizeof buf, OCI_HTYPE_ERROR) != OCI_SUCCESS)
            return QStringLiteral("Oracle 客户端返回了错误 %1，但没有错误信息。").arg(rc);
        *code = errcode;
        // The client ends its message with a line break, which trimmed takes off.
        return QString::fromUtf8(reinterpret_cast<const char*>(buf)).trimmed();
    }

    // Throws for OCI_NO_DATA too. fetch, for which that code is the normal end, therefore judges
    // its return code itself.
    void check(sword rc) const
    {
        if (rc == OCI_SUCCESS || rc == OCI_SUCCESS_WITH_INFO)
            return;
        int code = 0;
        const QString text = errorText(rc, &code);
        throw EOCINativeException(code, text);
    }

    // T must have the width the client writes for the attribute, such as ub2 for a data type and
    // sb1 for a scale. With a narrower T the library would write past value, with a wider one only
    // part of it would be set.
    template <typename T>
    T attr(const void* handle, ub4 type, ub4 attribute) const
    {
        T value{};
        check(api().OCIAttrGet(handle, type, &value, nullptr, attribute, err));
        return value;
    }
};

std::shared_ptr<Handles> newHandles(Library& lib)
{
    auto h = std::make_shared<Handles>();
    h->lib = &lib;
    // Raised before the first allocation, because the destructor of Handles lowers it even when an
    // allocation below throws. The handles allocated up to then are freed there as well.
    ++lib.sessions;
    auto alloc = [&](void** p, ub4 type) {
        if (lib.api.OCIHandleAlloc(lib.env, p, type, 0, nullptr) != OCI_SUCCESS)
            throw EDatabaseError(QStringLiteral("无法分配 Oracle 客户端的句柄。"));
    };
    alloc(reinterpret_cast<void**>(&h->err), OCI_HTYPE_ERROR);
    alloc(reinterpret_cast<void**>(&h->breakErr), OCI_HTYPE_ERROR);
    alloc(reinterpret_cast<void**>(&h->srv), OCI_HTYPE_SERVER);
    alloc(reinterpret_cast<void**>(&h->svc), OCI_HTYPE_SVCCTX);
    alloc(reinterpret_cast<void**>(&h->ses), OCI_HTYPE_SESSION);
    return h;
}

QString typeName(ub2 type, ub1 form, int precision, int scale)
{
    // The type code is the same for both character sets; only the form tells NCHAR, NVARCHAR2 and
    // NCLOB from their plain kinds.
    const bool national = form == SQLCS_NCHAR;
    switch (type) {
    case SQLT_CHR: return national ? QStringLiteral("NVARCHAR2") : QStringLiteral("VARCHAR2");
    case SQLT_AFC: return national ? QStringLiteral("NCHAR") : QStringLiteral("CHAR");
    // FLOAT is described as a number with a precision and scale -127: precision 126 with scale
    // -127 gives FLOAT. A plain NUMBER has that scale too but precision 0, and NUMBER(10,2) has
    // scale 2, so both stay NUMBER.
    case SQLT_NUM: return precision > 0 && scale == -127 ? QStringLiteral("FLOAT") : QStringLiteral("NUMBER");
    case SQLT_LNG: return QStringLiteral("LONG");
    case SQLT_DAT: return QStringLiteral("DATE");
    case SQLT_BIN: return QStringLiteral("RAW");
    case SQLT_LBI: return QStringLiteral("LONG RAW");
    case SQLT_IBFLOAT: return QStringLiteral("BINARY_FLOAT");
    case SQLT_IBDOUBLE: return QStringLiteral("BINARY_DOUBLE");
    case SQLT_RDD: return QStringLiteral("ROWID");
    case SQLT_CLOB: return national ? QStringLiteral("NCLOB") : QStringLiteral("CLOB");
    case SQLT_BLOB: return QStringLiteral("BLOB");
    case SQLT_BFILEE: return QStringLiteral("BFILE");
    case SQLT_TIMESTAMP: return QStringLiteral("TIMESTAMP");
    case SQLT_TIMESTAMP_TZ: return QStringLiteral("TIMESTAMP WITH TIME ZONE");
    case SQLT_TIMESTAMP_LTZ: return QStringLiteral("TIMESTAMP WITH LOCAL TIME ZONE");
    case SQLT_INTERVAL_YM: return QStringLiteral("INTERVAL YEAR TO MONTH");
    case SQLT_INTERVAL_DS: return QStringLiteral("INTERVAL DAY TO SECOND");
    case SQLT_RSET:
    case SQLT_CUR: return QStringLiteral("REF CURSOR");
    case SQLT_NTY: return QStringLiteral("OBJECT");
    case SQLT_REF: return QStringLiteral("REF");
    default: return QStringLiteral("UNKNOWN");
    }
}

// The columns of an executed or described statement, with their internal types and forms.
struct Column {
    ColumnDesc desc;
    ub2 type = 0;
    // Kept beside the description because readLob must read an NCLOB in its own form.
    ub1 form = SQLCS_IMPLICIT;
};

// stmt may be the statement itself or the handle of a cursor that a block opened; both offer their
// select list in the same way.
std::vector<Column> describeColumns(const Handles& h, OCIStmt* stmt)
{
    const ub4 count = h.attr<ub4>(stmt, OCI_HTYPE_STMT, OCI_ATTR_PARAM_COUNT);
    std::vector<Column> out;
    // OCI counts the columns from 1.
    for (ub4 i = 1; i <= count; ++i) {
        void* p = nullptr;
        h.check(h.api().OCIParamGet(stmt, OCI_HTYPE_STMT, h.err, &p, i));
        Column c;
        c.type = h.attr<ub2>(p, OCI_DTYPE_PARAM, OCI_ATTR_DATA_TYPE);
        OraText* name = nullptr;
        ub4 nameLen = 0;
        // name points into the client's memory and has no closing zero. It is copied by its length
        // before the descriptor is freed below.
        h.check(h.api().OCIAttrGet(p, OCI_DTYPE_PARAM, &name, &nameLen, OCI_ATTR_NAME, h.err));
        c.desc.name = QString::fromUtf8(reinterpret_cast<const char*>(name), qsizetype(nameLen));
        const ub2 dataSize = h.attr<ub2>(p, OCI_DTYPE_PARAM, OCI_ATTR_DATA_SIZE);
        const sb2 precision = h.attr<sb2>(p, OCI_DTYPE_PARAM, OCI_ATTR_PRECISION);
        // Signed, as a scale may be negative: read unsigned, -127 would come out as 129 and FLOAT
        // would not be recognised.
        const sb1 scale = h.attr<sb1>(p, OCI_DTYPE_PARAM, OCI_ATTR_SCALE);
        const ub2 charSize = h.attr<ub2>(p, OCI_DTYPE_PARAM, OCI_ATTR_CHAR_SIZE);
        c.form = h.attr<ub1>(p, OCI_DTYPE_PARAM, OCI_ATTR_CHARSET_FORM);
        c.desc.nullable = h.attr<ub1>(p, OCI_DTYPE_PARAM, OCI_ATTR_IS_NULL) != 0;
        c.desc.oracleType = typeName(c.type, c.form, precision, scale);
        c.desc.precision = precision;
        c.desc.scale = scale;
        const bool text = c.type == SQLT_CHR || c.type == SQLT_AFC;
        // A VARCHAR2(10 CHAR) may report 40 bytes but 10 characters, and ColumnDesc wants
        // characters for a text. Other types keep their size in bytes.
        c.desc.size = text && charSize > 0 ? charSize : dataSize;
        // A descriptor handed out by OCIParamGet belongs to the caller.
        h.api().OCIDescriptorFree(p, OCI_DTYPE_PARAM);
        out.push_back(c);
    }
    return out;
}

// Reads Oracle's DATE of 7 bytes: century and year are each stored plus 100, and hour, minute and
// second plus 1. The bytes 120, 124, 3, 5, 15, 31, 1 give (120 - 100) * 100 + 24 = 2024, so
// 2024-03-05 14:30:00. The subtraction is done in int, so a year before Christ comes out negative.
QDateTime oracleDate(const unsigned char* d)
{
    const int year = (d[0] - 100) * 100 + (d[1] - 100);
    return QDateTime(QDate(year, d[2], d[3]), QTime(d[4] - 1, d[5] - 1, d[6] - 1));
}

// The inverse of oracleDate: 1999 is written as 119 and 199. Milliseconds are dropped, as a DATE
// has none. Division and remainder both keep the sign of the year, so -4712 gives 53 and 88, which
// oracleDate reads back.
void toOracleDate(const QDateTime& v, unsigned char* d)
{
    const int year = v.date().year();
    d[0] = static_cast<unsigned char>(year / 100 + 100);
    d[1] = static_cast<unsigned char>(year % 100 + 100);
    d[2] = static_cast<unsigned char>(v.date().month());
    d[3] = static_cast<unsigned char>(v.date().day());
    d[4] = static_cast<unsigned char>(v.time().hour() + 1);
    d[5] = static_cast<unsigned char>(v.time().minute() + 1);
    d[6] = static_cast<unsigned char>(v.time().second() + 1);
}

// One prepared statement that can be executed repeatedly. stmt_ lives as long as the object,
// binds_ until the next execute, and cursor_, columns_ and defines_ belong to one result. The
// result is closed before the binds are freed, since its cursor may be a handle that a bind owns.
class OracleStatement : public DbStatement {
public:
    OracleStatement(std::shared_ptr<Handles> h, const QString& sql) : h_(std::move(h))
    {
        const QByteArray text = sql.toUtf8();
        // The length is in bytes of UTF-8, not in characters.
        h_->check(api().OCIStmtPrepare2(h_->svc, &stmt_, h_->err, reinterpret_cast<const OraText*>(text.constData()),
                                        ub4(text.size()), nullptr, 0, OCI_NTV_SYNTAX, OCI_DEFAULT));
        // Decides later how often an execute iterates and whether stmt_ itself is the cursor to
        // fetch from.
        type_ = h_->attr<ub2>(stmt_, OCI_HTYPE_STMT, OCI_ATTR_STMT_TYPE);
    }

    ~OracleStatement() override
    {
        closeResult();
        freeBinds();
        api().OCIStmtRelease(stmt_, h_->err, nullptr, 0, OCI_DEFAULT);
    }

    std::vector<ColumnDesc> describe() override
    {
        // A query is described with no iterations, as no defines are in place.
        const ub4 iters = type_ == OCI_STMT_SELECT ? 0 : 1;
        // The server only parses the statement here; its select list can be read afterwards, but
        // nothing has run.
        h_->check(api().OCIStmtExecute(h_->svc, stmt_, h_->err, iters, 0, nullptr, nullptr, OCI_DESCRIBE_ONLY));
        std::vector<ColumnDesc> out;
        for (const Column& c : describeColumns(*h_, stmt_))
            out.push_back(c.desc);
        return out;
    }

    void execute(std::vector<BindValue>& binds, bool, bool commitOnSuccess) override
    {
        // Everything left by the last execute goes first, so a failure below leaves no old rows,
        // count or warning behind.
        closeResult();
        freeBinds();
        warning_.clear();
        rowsAffected_ = 0;
        // bind adds exactly one entry to binds_ for each parameter, in this order; the loop with
        // readOut below pairs the two lists by index.
        for (const BindValue& b : binds)
            bind(b);
        // A query runs with 0 iterations because its row buffers are set up only at the first
        // fetch. Other statements need 1 to run at all.
        const ub4 iters = type_ == OCI_STMT_SELECT ? 0 : 1;
        const sword rc = api().OCIStmtExecute(h_->svc, stmt_, h_->err, iters, 0, nullptr, nullptr,
                                              commitOnSuccess ? OCI_COMMIT_ON_SUCCESS : OCI_DEFAULT);
        // The statement has taken effect, so its message is kept as a warning instead of being
        // thrown.
        if (rc == OCI_SUCCESS_WITH_INFO) {
            int code = 0;
            warning_ = h_->errorText(rc, &code);
        } else {
            h_->check(rc);
        }
        // A query has fetched nothing yet and keeps the 0 set above.
        if (type_ != OCI_STMT_SELECT)
            rowsAffected_ = h_->attr<ub4>(stmt_, OCI_HTYPE_STMT, OCI_ATTR_ROW_COUNT);
        for (size_t i = 0; i < binds.size(); ++i)
            readOut(*binds_[i], binds[i]);
        // A query is its own cursor. For any other statement the first cursor parameter in the
        // order of binds becomes the result, and further ones are not fetched.
        OCIStmt* result = type_ == OCI_STMT_SELECT ? stmt_ : nullptr;
        for (auto& b : binds_)
            if (!result && b->cursor)
                result = b->cursor;
        if (result) {
            cursor_ = result;
            // Described already here, so that columns answers before the first fetch.
            columns_ = describeColumns(*h_, cursor_);
        }
    }

    std::vector<ColumnDesc> columns() override
    {
        std::vector<ColumnDesc> out;
        for (const Column& c : columns_)
            out.push_back(c.desc);
        return out;
    }

    int fetch(RowBuilder& rows, int maxRows) override;

    qint64 rowsAffected() override { return rowsAffected_; }
    QString warning() override { return warning_; }

private:
    const Api& api() const { return h_->api(); }

    // One bound parameter: its buffer lives until the next execute.
    struct Bind {
        ub2 dty = SQLT_CHR;
        // OCI holds the address of these bytes from the bind until the execute, so they may not be
        // resized in between.
        QByteArray buf;
        // -1 means NULL, both for the value sent and for the one that comes back.
        sb2 ind = 0;
        // Bytes of buf in use: the input's length before the execute, the out value's after it.
        ub2 alen = 0;
        void* desc = nullptr; // LOB locator or timestamp
        ub4 descType = 0;
        bool temporary = false;
        OCIStmt* cursor = nullptr;
    };

    // One defined column of the result, for arraySize_ rows.
    struct Define {
        ub2 dty = 0;
        // Bytes per row in buf: the value of row r starts at r * width. It stays 0 for columns
        // fetched through descriptors.
        int width = 0;
        std::vector<char> buf;
        std::vector<sb2> ind;
        std::vector<ub2> len;
        std::vector<void*> descs;
        ub4 descType = 0;
        // LONG and LONG RAW arrive in pieces through the callback, one row at a time.
        bool pieces = false;
        // Grows as needed and is not shrunk between rows, so the length of the value is used, not
        // data.size().
        QByteArray data;
        qsizetype used = 0;
        // The room offered for a piece on the way in, the bytes the client put there on the way
        // out.
        ub4 pieceLen = 0;
        // A piece has been offered whose length is not yet added to used.
        bool pending = false;
        sb2 pieceInd = 0;
        ub2 pieceCode = 0;
    };

    // Called by the client during OCIStmtFetch2 when it needs room for the next piece. The length
    // of a piece is known only after the client has filled it, so each call adds the one before,
    // and fetch adds the last. For 100000 bytes in full pieces, the first call offers 65536 bytes
    // at 0 and the second as many at 65536; fetch then adds the remaining 34464.
    static sb4 longPiece(void* ctx, OCIDefine*, ub4, void** bufpp, ub4** alenp, ub1* piecep, void** indp, ub2** rcodep)
    {
        auto* d = static_cast<Define*>(ctx);
        if (d->pending)
            d->used += d->pieceLen;
        constexpr qsizetype chunk = 65536;
        // Resizing keeps the pieces already received but may move them, so the address for the
        // client is taken only afterwards.
        if (d->data.size() < d->used + chunk)
            d->data.resize(d->used + chunk);
        *bufpp = d->data.data() + d->used;
        d->pieceLen = ub4(chunk);
        *alenp = &d->pieceLen;
        *indp = &d->pieceInd;
        *rcodep = &d->pieceCode;
        if (*piecep != OCI_ONE_PIECE && *piecep != OCI_FIRST_PIECE)
            *piecep = OCI_NEXT_PIECE;
        d->pending = true;
        return OCI_CONTINUE;
    }

    void bind(const BindValue& b);
    void readOut(Bind& b, BindValue& v);
    void freeBinds();
    void defineColumns(int rows);
    void closeResult();
    QByteArray readLob(OCILobLocator* loc, bool clob, bool file, ub1 form) const;

    std::shared_ptr<Handles> h_;
    OCIStmt* stmt_ = nullptr;
    ub2 type_ = 0;
    std::vector<std::unique_ptr<Bind>> binds_;
    // Not owned: stmt_ or the cursor of a bind, and null when there is nothing to fetch.
    OCIStmt* cursor_ = nullptr;
    std::vector<Column> columns_;
    // One entry per column in the order of columns_, also for a column that is not fetched,
    // because fetch uses one index for both.
    std::vector<std::unique_ptr<Define>> defines_;
    // The number of rows the buffers hold; 0 until the first fetch, which makes that fetch build
    // them.
    int arraySize_ = 0;
    // Set at the end of the result and after a failed fetch; fetch then returns 0 until the next
    // execute.
    bool done_ = false;
    qint64 rowsAffected_ = 0;
    QString warning_;
};

// Puts the value into the external form its field type calls for and gives OCI the addresses. The
// field type decides, so the variant is converted to it. Each Bind is allocated on its own because
// OCI reads and writes its indicator, length and handles at execute, and these must not move when
// binds_ grows.
void OracleStatement::bind(const BindValue& v)
{
    auto b = std::make_unique<Bind>();
    const bool out = v.direction == ptOutput || v.direction == ptInputOutput || v.direction == ptResult;
    const bool null = v.value.isNull();
    b->ind = null ? -1 : 0;
    // Set by the cases that bind a handle or descriptor. For the others it is taken from buf after
    // the switch, once buf has its final size.
    void* valuep = nullptr;
    sb4 size = 0;
    ub2* alenp = nullptr;
    const Api& a = api();
    switch (v.type) {
    case ftCursor:
        h_->check(a.OCIHandleAlloc(h_->lib->env, reinterpret_cast<void**>(&b->cursor), OCI_HTYPE_STMT, 0, nullptr));
        b->dty = SQLT_RSET;
        valuep = &b->cursor;
        // The variant of a cursor parameter is usually null, but the bound handle itself is not
        // NULL.
        b->ind = 0;
        break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftLongWord:
    case ftAutoInc:
    case ftBoolean: {
        b->dty = SQLT_INT;
        // Each integer type goes as 8 bytes, so readOut can read them all back in one way.
        const sb8 i = null ? 0 : v.value.toLongLong();
        b->buf = QByteArray(reinterpret_cast<const char*>(&i), sizeof i);
        size = sizeof i;
        break;
    }
    case ftFloat:
    case ftCurrency: {
        b->dty = SQLT_FLT;
        const double d = null ? 0 : v.value.toDouble();
        b->buf = QByteArray(reinterpret_cast<const char*>(&d), sizeof d);
        size = sizeof d;
        break;
    }
    case ftBCD:
    case ftFMTBcd: {
        b->dty = SQLT_VNU;
        b->buf = QByteArray(22, '\0');
        if (!null) {
            // 17 significant digits are enough to get the same double back, so 0.1 is sent as
            // 0.10000000000000001. Other values go by their own text, which keeps digits a double
            // could not hold.
            const QString text = v.value.typeId() == QMetaType::Double ? QString::number(v.value.toDouble(), 'g', 17)
                                                                        : v.value.toString();
            const QByteArray vnu = EncodeOracleNumber(text);
            if (vnu.isEmpty())
                throw EDatabaseError(QStringLiteral("参数 %1 的值“%2”不是有效的数值。").arg(v.name, text));
            // Overwrites the front of the buffer and leaves its 22 bytes in place, as an out value
            // may need them all.
            b->buf.replace(0, vnu.size(), vnu);
        }
        size = 22;
        break;
    }
    case ftDate:
    case ftTime:
    case ftDateTime:
        b->dty = SQLT_DAT;
        b->buf = QByteArray(7, '\0');
        if (!null)
            toOracleDate(v.value.toDateTime(), reinterpret_cast<unsigned char*>(b->buf.data()));
        size = 7;
        break;
    case ftTimeStamp:
    case ftOraTimeStamp: {
        b->dty = SQLT_TIMESTAMP;
        b->descType = OCI_DTYPE_TIMESTAMP;
        h_->check(a.OCIDescriptorAlloc(h_->lib->env, &b->desc, b->descType, 0, nullptr));
        if (!null) {
            const QDateTime t = v.value.toDateTime();
            // Milliseconds become nanoseconds: 250 gives 250000000, and the largest, 999000000,
            // fits a ub4.
            h_->check(a.OCIDateTimeConstruct(h_->ses, h_->err, static_cast<OCIDateTime*>(b->desc),
                                             sb2(t.date().year()), ub1(t.date().month()), ub1(t.date().day()),
                                             ub1(t.time().hour()), ub1(t.time().minute()), ub1(t.time().second()),
                                             ub4(t.time().msec()) * 1000000u, nullptr, 0));
        }
        // OCI wants the address of the descriptor pointer, so the size is that of a pointer too.
        valuep = &b->desc;
        size = sizeof(void*);
        break;
    }
    case ftOraBlob:
    case ftOraClob:
    case ftWideMemo: {
        const bool clob = v.type != ftOraBlob;
        b->dty = clob ? SQLT_CLOB : SQLT_BLOB;
        b->descType = OCI_DTYPE_LOB;
        h_->check(a.OCIDescriptorAlloc(h_->lib->env, &b->desc, b->descType, 0, nullptr));
        if (!null) {
            // The value goes into a temporary LOB, whatever its size.
            auto* loc = static_cast<OCILobLocator*>(b->desc);
            h_->check(a.OCILobCreateTemporary(h_->svc, h_->err, loc, 0, SQLCS_IMPLICIT,
                                              clob ? OCI_TEMP_CLOB : OCI_TEMP_BLOB, 0, OCI_DURATION_SESSION));
            b->temporary = true;
            QByteArray data = clob ? v.value.toString().toUtf8() : v.value.toByteArray();
            // An empty value leaves the temporary LOB at length 0, which the server sees as an
            // empty LOB and not as NULL.
            if (!data.isEmpty()) {
                // With chars at 0 the amount counts in bytes, so the characters of a UTF-8 text
                // need not be counted.
                oraub8 bytes = oraub8(data.size()), chars = 0;
                h_->check(a.OCILobWrite2(h_->svc, h_->err, loc, &bytes, &chars, 1, data.data(), oraub8(data.size()),
                                         OCI_ONE_PIECE, nullptr, nullptr, 0, SQLCS_IMPLICIT));
            }
        }
        valuep = &b->desc;
        size = sizeof(void*);
        break;
    }
    case ftBytes:
    case ftVarBytes:
    case ftBlob: {
        b->buf = null ? QByteArray() : v.value.toByteArray();
        const qsizetype length = b->buf.size();
        // Beyond 32767 bytes, the limit of a RAW in PL/SQL, the value goes as LONG RAW. That form
        // passes its length as size and has no alen.
        b->dty = v.type == ftBlob || length > 32767 ? SQLT_LBI : SQLT_BIN;
        // The buffer is widened to the largest out value while length still tells the input: 3
        // bytes with a size of 2000 give a buffer of 2000 and an alen of 3.
        if (out)
            b->buf.resize(std::max<qsizetype>({length, v.size, 1}));
        size = sb4(std::max<qsizetype>(b->buf.size(), 1));
        if (b->dty == SQLT_BIN) {
            b->alen = ub2(length);
            alenp = &b->alen;
        } else {
            size = sb4(length);
        }
        break;
    }
    default: { // texts, LONG among them
        b->buf = null ? QByteArray() : v.value.toString().toUtf8();
        const qsizetype length = b->buf.size();
        const bool longText = v.type == ftMemo || length > 32767;
        b->dty = longText ? SQLT_LNG : SQLT_CHR;
        // The size counts characters, which take up to 4 bytes each. A size of 100 still gets the
        // minimum of 4000 bytes, 2000 gets 8000, and 20000 is cut to 65535, the most that alen can
        // express.
        if (out && !longText)
            b->buf.resize(std::min<qsizetype>(std::max<qsizetype>({length, qsizetype(v.size) * 4, 4000}), 65535));
        if (longText) {
            size = sb4(length);
        } else {
            size = sb4(std::max<qsizetype>(b->buf.size(), 1));
            b->alen = ub2(length);
            alenp = &b->alen;
        }
        break;
    }
    }
    if (!valuep)
        valuep = b->buf.data();
    // BindValue names come without the colon, which OCI expects.
    const QByteArray placeholder = QByteArray(":") + v.name.toUtf8();
    OCIBind* handle = nullptr;
    h_->check(a.OCIBindByName(stmt_, &handle, h_->err, reinterpret_cast<const OraText*>(placeholder.constData()),
                              sb4(placeholder.size()), valuep, size, b->dty, &b->ind, alenp, nullptr, 0, nullptr,
                              OCI_DEFAULT));
    binds_.push_back(std::move(b));
}

// Takes an out value from its Bind after an execute. The cases go by the external type that bind
// chose, so a type changed there must be changed here too. Input parameters keep their value.
void OracleStatement::readOut(Bind& b, BindValue& v)
{
    if (v.direction != ptOutput && v.direction != ptInputOutput && v.direction != ptResult)
        return;
    // A cursor is not a value: execute makes it the result, and its rows come through fetch.
    if (b.dty == SQLT_RSET)
        return;
    if (b.ind == -1) {
        v.value = QVariant();
        return;
    }
    switch (b.dty) {
    case SQLT_INT: {
        sb8 i;
        // Copied rather than cast, as the bytes in buf need not be aligned for an sb8.
        std::memcpy(&i, b.buf.constData(), sizeof i);
        v.value = QVariant::fromValue<qlonglong>(i);
        break;
    }
    case SQLT_FLT: {
        double d;
        std::memcpy(&d, b.buf.constData(), sizeof d);
        v.value = d;
        break;
    }
    case SQLT_VNU: v.value = DecodeOracleNumber(reinterpret_cast<const unsigned char*>(b.buf.constData())); break;
    case SQLT_DAT: v.value = oracleDate(reinterpret_cast<const unsigned char*>(b.buf.constData())); break;
    case SQLT_TIMESTAMP: {
        sb2 y = 0;
        ub1 mo = 0, d = 0, hh = 0, mi = 0, ss = 0;
        ub4 fsec = 0;
        auto* dt = static_cast<OCIDateTime*>(b.desc);
        h_->check(api().OCIDateTimeGetDate(h_->ses, h_->err, dt, &y, &mo, &d));
        h_->check(api().OCIDateTimeGetTime(h_->ses, h_->err, dt, &hh, &mi, &ss, &fsec));
        // Nanoseconds are cut to milliseconds, the finest a QTime holds: 123456789 gives 123.
        v.value = QDateTime(QDate(y, mo, d), QTime(hh, mi, ss, int(fsec / 1000000)));
        break;
    }
    case SQLT_CLOB:
    case SQLT_BLOB: {
        const QByteArray data = readLob(static_cast<OCILobLocator*>(b.desc), b.dty == SQLT_CLOB, false, SQLCS_IMPLICIT);
        v.value = b.dty == SQLT_CLOB ? QVariant(QString::fromUtf8(data)) : QVariant(data);
        break;
    }
    // Only the first alen bytes belong to the value; the rest of the buffer is unused room.
    case SQLT_BIN: v.value = b.buf.left(b.alen); break;
    case SQLT_CHR: v.value = QString::fromUtf8(b.buf.constData(), b.alen); break;
    default: break; // LONG and LONG RAW binds are in values
    }
}

void OracleStatement::freeBinds()
{
    for (auto& b : binds_) {
        // Must come before the descriptor is freed, since the locator is what names the temporary
        // LOB.
        if (b->temporary)
            api().OCILobFreeTemporary(h_->svc, h_->err, static_cast<OCILobLocator*>(b->desc));
        if (b->desc)
            api().OCIDescriptorFree(b->desc, b->descType);
        if (b->cursor)
            api().OCIHandleFree(b->cursor, OCI_HTYPE_STMT);
    }
    binds_.clear();
}

// Drops the result but keeps the statement prepared. With arraySize_ back at 0, the first fetch of
// the next result builds buffers for its own columns.
void OracleStatement::closeResult()
{
    for (auto& d : defines_)
        for (void* desc : d->descs)
            api().OCIDescriptorFree(desc, d->descType);
    defines_.clear();
    arraySize_ = 0;
    done_ = false;
    cursor_ = nullptr; // a bound cursor goes with its bind
    columns_.clear();
}

// Gives each column buffers for the wanted number of rows and registers them with the cursor. It
// runs again when the batch size changes; the new defines then replace the old addresses before
// the next fetch writes.
void OracleStatement::defineColumns(int rows)
{
    for (auto& d : defines_)
        for (void* desc : d->descs)
            api().OCIDescriptorFree(desc, d->descType);
    defines_.clear();
    for (size_t c = 0; c < columns_.size(); ++c) {
        const Column& col = columns_[c];
        auto d = std::make_unique<Define>();
        switch (col.type) {
        // Fetched as the decimal number itself, so no digit is lost through a double.
        case SQLT_NUM: d->dty = SQLT_VNU; d->width = 22; break;
        case SQLT_IBFLOAT:
        case SQLT_IBDOUBLE: d->dty = SQLT_BDOUBLE; d->width = 8; break;
        case SQLT_DAT: d->dty = SQLT_DAT; d->width = 7; break;
        case SQLT_BIN: d->dty = SQLT_BIN; d->width = std::max(col.desc.size, 1); break;
        case SQLT_LNG:
        // The width is only an upper bound for the whole value. No memory of that size is taken,
        // since longPiece supplies it in pieces.
        case SQLT_LBI: d->dty = col.type; d->pieces = true; d->width = 0x7fffffff; break;
        case SQLT_CLOB:
        case SQLT_BLOB: d->dty = col.type; d->descType = OCI_DTYPE_LOB; break;
        case SQLT_BFILEE: d->dty = col.type; d->descType = OCI_DTYPE_FILE; break;
        case SQLT_TIMESTAMP: d->dty = col.type; d->descType = OCI_DTYPE_TIMESTAMP; break;
        case SQLT_TIMESTAMP_TZ: d->dty = col.type; d->descType = OCI_DTYPE_TIMESTAMP_TZ; break;
        case SQLT_TIMESTAMP_LTZ: d->dty = col.type; d->descType = OCI_DTYPE_TIMESTAMP_LTZ; break;
        case SQLT_NTY:
        case SQLT_REF:
        case SQLT_RSET:
        case SQLT_CUR: break; // objects and nested cursors are not fetched: NULL
        default: // every other type arrives as its text: VARCHAR2, CHAR, ROWID, INTERVAL ...
            // Four bytes per character, and at least 64 because the described size of a type such
            // as INTERVAL is not the length of its text. VARCHAR2(10) gets 64 bytes, VARCHAR2(100)
            // gets 400.
            d->dty = SQLT_CHR;
            // The lengths come back as ub2, so one value's buffer cannot be larger than 65535 bytes.
            d->width = std::clamp(col.desc.size * 4, 64, 65535);
            break;
        }
        // An empty entry keeps the index in step with columns_. Nothing is defined for the column,
        // and fetch reads the missing type as NULL.
        if (d->dty == 0) {
            defines_.push_back(std::move(d));
            continue;
        }
        d->ind.assign(size_t(rows), -1);
        d->len.assign(size_t(rows), 0);
        void* valuep;
        sb4 size;
        if (d->descType) {
            d->descs.assign(size_t(rows), nullptr);
            for (void*& desc : d->descs)
                h_->check(api().OCIDescriptorAlloc(h_->lib->env, &desc, d->descType, 0, nullptr));
            valuep = d->descs.data();
            size = sizeof(void*);
        } else if (d->pieces) {
            valuep = nullptr;
            size = d->width;
        } else {
            // One block with the rows behind each other: 100 rows of 400 bytes take 40000. OCI
            // steps from row to row by the size given to the define.
            d->buf.resize(size_t(d->width) * size_t(rows));
            valuep = d->buf.data();
            size = d->width;
        }
        OCIDefine* handle = nullptr;
        // From here on OCI writes to these addresses at each fetch, so the vectors of d may not be
        // resized. A column in pieces has no length array, because the callback reports its
        // lengths.
        h_->check(api().OCIDefineByPos(cursor_, &handle, h_->err, ub4(c + 1), valuep, size, d->dty, d->ind.data(),
                                       d->pieces ? nullptr : d->len.data(), nullptr,
                                       d->pieces ? OCI_DYNAMIC_FETCH : OCI_DEFAULT));
        // The Define is the callback's context; its address stays the same when the pointer moves
        // into defines_.
        if (d->pieces)
            h_->check(api().OCIDefineDynamic(handle, h_->err, d.get(), &OracleStatement::longPiece));
        defines_.push_back(std::move(d));
    }
    arraySize_ = rows;
}

// Reads a whole LOB in one call, a character LOB as UTF-8 and the others as their bytes. form
// matters for character LOBs only. An empty LOB gives an empty array without a read.
QByteArray OracleStatement::readLob(OCILobLocator* loc, bool clob, bool file, ub1 form) const
{
    const Api& a = api();
    // A BFILE must be open before its length or content can be asked for; other LOBs need no
    // opening.
    if (file)
        h_->check(a.OCILobFileOpen(h_->svc, h_->err, loc, OCI_FILE_READONLY));
    QByteArray out;
    try {
        oraub8 length = 0;
        h_->check(a.OCILobGetLength2(h_->svc, h_->err, loc, &length));
        if (length > 0) {
            // The length of a character LOB counts characters, so 1000 of them reserve 4000 bytes.
            // The array is cut to the bytes really read afterwards.
            const oraub8 capacity = clob ? length * 4 : length;
            out.resize(qsizetype(capacity));
            // The amount that is not 0 tells the client the unit, characters for text and bytes
            // otherwise. bytes holds the size read in both cases.
            oraub8 bytes = clob ? 0 : length, chars = clob ? length : 0;
            h_->check(a.OCILobRead2(h_->svc, h_->err, loc, &bytes, &chars, 1, out.data(), capacity, OCI_ONE_PIECE,
                                    nullptr, nullptr, 0, clob ? form : SQLCS_IMPLICIT));
            out.resize(qsizetype(bytes));
        }
    } catch (...) {
        // The file is closed on the way out of a failure too, as a session may hold only a limited
        // number open. The result is ignored so that the first error is the one raised.
        if (file)
            a.OCILobFileClose(h_->svc, h_->err, loc);
        throw;
    }
    if (file)
        a.OCILobFileClose(h_->svc, h_->err, loc);
    return out;
}

// Appends up to maxRows rows to the builder and returns their number. Usually this takes one round
// trip for the whole batch; with a LONG column the loop fetches row by row. Values are converted
// from the buffers straight into the current row of the builder. Without a result, or after its
// end, it returns 0.
int OracleStatement::fetch(RowBuilder& rows, int maxRows)
{
    if (!cursor_ || done_ || maxRows <= 0)
        return 0;
    // On the first fetch there are no defines yet, so the column types are looked at as well.
    const bool pieces = std::any_of(defines_.begin(), defines_.end(), [](const auto& d) { return d->pieces; }) ||
                        std::any_of(columns_.begin(), columns_.end(),
                                    [](const Column& c) { return c.type == SQLT_LNG || c.type == SQLT_LBI; });
    const int batch = pieces ? 1 : maxRows; // LONG values come one row at a time
    // Calls with the same maxRows use the buffers again; 100 rows and then 50 would build them
    // anew.
    if (arraySize_ != batch)
        defineColumns(batch);
    int total = 0;
    // Forgets a break meant for an earlier call, which would otherwise stop this one after its
    // first round trip.
    h_->breakRequested = false;
    while (total < maxRows) {
        // Catches a break that came between two round trips. Taking the flag also clears it. Rows
        // appended before stay in the store.
        if (total > 0 && h_->breakRequested.exchange(false))
            RaiseOracleError(1013, QStringLiteral("user requested cancel of current operation"));
        const int want = std::min(batch, maxRows - total);
        for (auto& d : defines_)
            if (d->pieces) {
                // Starts the value of this row at the front of data; without this it would be
                // added behind that of the last row. The indicator begins as NULL until the client
                // writes it.
                d->used = 0;
                d->pending = false;
                d->pieceInd = -1;
            }
        const sword rc = api().OCIStmtFetch2(cursor_, h_->err, ub4(want), OCI_FETCH_NEXT, 0, OCI_DEFAULT);
        // A fetch that fails part way still delivers the rows before the error: they are kept,
        // then the error is raised.
        const bool failed = rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO && rc != OCI_NO_DATA;
        int errorCode = 0;
        // Read at once, because the attribute call below reports into the same error handle and
        // could replace the message.
        const QString errorText = failed ? h_->errorText(rc, &errorCode) : QString();
        ub4 fetched = 0;
        if (failed && api().OCIAttrGet(cursor_, OCI_HTYPE_STMT, &fetched, nullptr, OCI_ATTR_ROWS_FETCHED, h_->err) !=
                          OCI_SUCCESS)
            fetched = 0;
        // After a failure the count is capped at the rows asked for, so that the loop below stays
        // inside the buffers.
        const int got = failed ? int(std::min<ub4>(fetched, ub4(want)))
                               : int(h_->attr<ub4>(cursor_, OCI_HTYPE_STMT, OCI_ATTR_ROWS_FETCHED));
        // The callback adds a piece only when it is called again, so the last one is added here,
        // where its length is known.
        for (auto& d : defines_)
            if (d->pieces && d->pending)
                d->used += d->pieceLen;
        for (int r = 0; r < got; ++r) {
            for (size_t c = 0; c < defines_.size(); ++c) {
                const Define& d = *defines_[c];
                const int col = int(c);
                // A column in pieces has a single indicator, as its batch is one row. A column
                // without a define has none and counts as NULL.
                const sb2 ind = d.pieces ? d.pieceInd : d.dty ? d.ind[size_t(r)] : sb2(-1);
                if (ind == -1) {
                    rows.setNull(col);
                    continue;
                }
                // Used by the columns with a buffer. For descriptors the width is 0 and for pieces
                // r is 0, so the offset is 0 there.
                const char* p = d.buf.data() + size_t(r) * size_t(d.width);
                switch (d.dty) {
                case SQLT_VNU: rows.setText(col, DecodeOracleNumber(reinterpret_cast<const unsigned char*>(p))); break;
                case SQLT_BDOUBLE: {
                    double v;
                    std::memcpy(&v, p, sizeof v);
                    rows.setFloat(col, v);
                    break;
                }
                case SQLT_DAT: {
                    const QDateTime v = oracleDate(reinterpret_cast<const unsigned char*>(p));
                    rows.setMicros(col, ToMicros(v.date(), v.time()));
                    break;
                }
                case SQLT_TIMESTAMP:
                case SQLT_TIMESTAMP_TZ:
                case SQLT_TIMESTAMP_LTZ: {
                    sb2 y = 0;
                    ub1 mo = 0, dd = 0, hh = 0, mi = 0, ss = 0;
                    ub4 fsec = 0;
                    auto* dt = static_cast<OCIDateTime*>(d.descs[size_t(r)]);
                    h_->check(api().OCIDateTimeGetDate(h_->ses, h_->err, dt, &y, &mo, &dd));
                    h_->check(api().OCIDateTimeGetTime(h_->ses, h_->err, dt, &hh, &mi, &ss, &fsec));
                    // Nanoseconds are cut to microseconds here, so 123456789 gives 123456, finer
                    // than the milliseconds readOut keeps.
                    rows.setMicros(col, ToMicros(QDate(y, mo, dd), QTime(hh, mi, ss), int(fsec / 1000)));
                    break;
                }
                case SQLT_CLOB:
                case SQLT_BLOB:
                case SQLT_BFILEE: {
                    // The row buffer holds only a locator; the content takes calls of its own for
                    // each row and column.
                    const QByteArray v = readLob(static_cast<OCILobLocator*>(d.descs[size_t(r)]), d.dty == SQLT_CLOB,
                                                 d.dty == SQLT_BFILEE, columns_[c].form);
                    rows.setBytes(col, v.constData(), v.size());
                    break;
                }
                case SQLT_LNG:
                case SQLT_LBI: rows.setBytes(col, d.data.constData(), d.used); break;
                default: rows.setUtf8(col, p, d.len[size_t(r)]); break; // SQLT_CHR, SQLT_BIN
                }
            }
            // Comes after the column loop, in which each column has been given a value or set to
            // NULL.
            rows.append();
        }
        total += got;
        if (failed) {
            // Set before the throw, so that a caller who fetches again after the error gets 0
            // rows.
            done_ = true;
            throw EOCINativeException(errorCode, errorText);
        }
        // OCI_NO_DATA may come with rows: 30 of 100 wanted have been appended above before the
        // loop ends. A short batch is taken as the end too, which saves another round trip.
        if (rc == OCI_NO_DATA || got < want) {
            done_ = true;
            break;
        }
    }
    return total;
}

// The session as the layer sees it. It holds only a share of the Handles, so the logoff happens
// when the last of the session and its statements is destroyed.
class OracleSession : public DbSession {
public:
    explicit OracleSession(std::shared_ptr<Handles> h) : h_(std::move(h)) {}

    std::unique_ptr<DbStatement> prepare(const QString& sql) override
    {
        return std::make_unique<OracleStatement>(h_, sql);
    }
    void commit() override { h_->check(h_->api().OCITransCommit(h_->svc, h_->err, OCI_DEFAULT)); }
    void rollback() override { h_->check(h_->api().OCITransRollback(h_->svc, h_->err, OCI_DEFAULT)); }
    void setAutoCommit(bool) override {} // each execute says whether it commits
    // OCISessionEnd would commit: the server is detached without it and rolls back.
    void abandon() override { h_->begun = false; }
    void breakCall() override
    {
        // Set before the break, because between two round trips there may be no call for OCIBreak
        // to reach; fetch then finds the flag before its next one.
        h_->breakRequested = true;
        h_->api().OCIBreak(h_->svc, h_->breakErr);
    }
    QString serverVersion() override
    {
        OraText buf[1024];
        buf[0] = 0;
        h_->check(h_->api().OCIServerVersion(h_->svc, h_->err, buf, sizeof buf, OCI_HTYPE_SVCCTX));
        return QString::fromUtf8(reinterpret_cast<const char*>(buf)).trimmed();
    }

private:
    std::shared_ptr<Handles> h_;
};

} // namespace

// Loads a library only to ask its version, without entering it in g_libraries. dlopen counts its
// users, so the dlclose below does not unload a library that sessions are using.
QString OracleClientVersion(const QString& library)
{
    void* handle = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw EDatabaseError(QStringLiteral("无法加载 Oracle 客户端库 %1：%2").arg(library, QString::fromLocal8Bit(dlerror())));
    decltype(Api::OCIClientVersion) version = nullptr;
    // resolve wants a list to report to; here the null pointer itself is tested instead.
    QStringList missing;
    resolve(handle, version, "OCIClientVersion", missing);
    QString text;
    if (version) {
        sword v[5] = {};
        version(&v[0], &v[1], &v[2], &v[3], &v[4]);
        text = QStringLiteral("%1.%2.%3.%4.%5").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]).arg(v[4]);
    }
    // Closed before the error is raised, so that both outcomes give the library back. text is a
    // copy of its own.
    dlclose(handle);
    if (!version)
        throw EDatabaseError(QStringLiteral("Oracle 客户端库 %1 没有入口点 OCIClientVersion。").arg(library));
    return text;
}

OracleDriver& OracleDriver::Instance()
{
    static OracleDriver driver;
    return driver;
}

// The order of the steps is fixed by OCI: attach, put the server into the service context, set the
// credentials, begin the session, then put it into the context. When a step throws, the last share
// of the Handles goes and its destructor undoes the steps before.
std::unique_ptr<DbSession> OracleDriver::connect(const ConnectParams& p)
{
    Library& lib = clientLibrary();
    std::shared_ptr<Handles> h = newHandles(lib);
    const Api& a = lib.api;
    const QByteArray db = p.database.toUtf8();
    h->check(a.OCIServerAttach(h->srv, h->err, reinterpret_cast<const OraText*>(db.constData()), sb4(db.size()),
                               OCI_DEFAULT));
    h->attached = true;
    // OCISessionBegin finds the server through the service context, so this must come before it.
    h->check(a.OCIAttrSet(h->svc, OCI_HTYPE_SVCCTX, h->srv, 0, OCI_ATTR_SERVER, h->err));
    QByteArray user = p.user.toUtf8(), password = p.password.toUtf8();
    // Without both a user and a password the logon is external. A user name with an empty password
    // still goes as an ordinary logon.
    const bool external = p.osAuthent || (user.isEmpty() && password.isEmpty());
    if (!external) {
        h->check(a.OCIAttrSet(h->ses, OCI_HTYPE_SESSION, user.data(), ub4(user.size()), OCI_ATTR_USERNAME, h->err));
        h->check(a.OCIAttrSet(h->ses, OCI_HTYPE_SESSION, password.data(), ub4(password.size()), OCI_ATTR_PASSWORD,
                              h->err));
    }
    // OCIAttrSet has taken its own copy, so the bytes made here can be wiped before the logon. The
    // text in p stays as the caller holds it.
    password.fill('\0');
    // One privilege at most joins the cache flag: with amSysDBA the mode is 0x40 | 0x02 = 0x42.
    const ub4 mode = OCI_STMT_CACHE | (p.authMode == amSysDBA ? OCI_SYSDBA : p.authMode == amSysOper ? OCI_SYSOPER : 0);
    h->check(a.OCISessionBegin(h->svc, h->err, h->ses, external ? OCI_CRED_EXT : OCI_CRED_RDBMS, mode));
    h->begun = true;
    // Statements run through the service context and need to find the session in it, so it is set
    // before anything is prepared.
    h->check(a.OCIAttrSet(h->svc, OCI_HTYPE_SVCCTX, h->ses, 0, OCI_ATTR_SESSION, h->err));
    // A negative setting counts as 0. The attribute is passed by its address, unlike the handles
    // above.
    ub4 cache = ub4(std::max(0, OracleDriverLink.StatementCacheSize));
    h->check(a.OCIAttrSet(h->svc, OCI_HTYPE_SVCCTX, &cache, 0, OCI_ATTR_STMTCACHESIZE, h->err));
    return std::make_unique<OracleSession>(std::move(h));
}

} // namespace zq
