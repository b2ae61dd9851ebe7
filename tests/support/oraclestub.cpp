/*
 * Points the Oracle driver at a chosen client library for the lifetime of one object and reads
 * that library's counters. The constructor loads the library, hands it the test server, then swaps
 * the "Ora" registration and the global OracleDriverLink; the destructor puts both back. Both
 * belong to the whole process, so objects whose lifetimes overlap must end in reverse order of
 * creation.
 */
#include "support/oraclestub.h"

#include <QFile>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace zqtest {

QString OracleStub::Path()
{
    return QStringLiteral(ZQ_OCISTUB);
}

QString OracleStub::PartialPath()
{
    return QStringLiteral(ZQ_OCISTUB_PARTIAL);
}

OracleStub::OracleStub(TestServer& server, const QString& library) : saved_(OracleDriverLink)
{
    handle_ = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle_, nullptr) << dlerror();
    Entry<void(zq::DbDriver*)>("zqstub_attach")(&server);
    // The returned driver is kept for the destructor to register again.
    replaced_ = zq::RegisterDriver(QStringLiteral("Ora"), nullptr); // the Oracle driver answers again
    OracleDriverLink.VendorLib = library;
}

OracleStub::~OracleStub()
{
    OracleDriverLink = saved_;
    zq::RegisterDriver(QStringLiteral("Ora"), replaced_);
    Entry<void(zq::DbDriver*)>("zqstub_attach")(nullptr);
    dlclose(handle_); // the driver keeps its own reference
}

// F is a function type such as int(). dlsym checks no types, so F must match the exported function
// exactly.
template <typename F>
F* OracleStub::Entry(const char* name) const
{
    auto* f = reinterpret_cast<F*>(dlsym(handle_, name));
    if (!f)
        throw std::runtime_error(std::string("stand-in client library without ") + name);
    return f;
}

void OracleStub::SetClientVersion(int major, int minor, int update, int patch, int port)
{
    Entry<void(int, int, int, int, int)>("zqstub_set_client_version")(major, minor, update, patch, port);
}

int OracleStub::LiveHandles() const
{
    return Entry<int()>("zqstub_live_handles")();
}

int OracleStub::FetchCalls() const
{
    return Entry<int()>("zqstub_fetch_calls")();
}

int OracleStub::LastFetchRows() const
{
    return Entry<int()>("zqstub_last_fetch_rows")();
}

int OracleStub::StatementCacheSize() const
{
    return Entry<int()>("zqstub_statement_cache_size")();
}

int OracleStub::LobWrites() const
{
    return Entry<int()>("zqstub_lob_writes")();
}

} // namespace zqtest
