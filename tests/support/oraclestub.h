#pragma once
// Runs a test's connections through the Oracle driver and the stand-in client library: while an
// OracleStub lives, DriverID "Ora" reaches the Oracle driver again, which loads the stub in place
// of libclntsh.so, and the stub answers from the given test server. The counters show how the
// driver used the client.
//
//   zqtest::TestServer server;
//   zqtest::OracleStub stub(server);
//   ... connections, queries: the driver's handles, binds, defines and fetches run ...
//   EXPECT_EQ(stub.LastFetchRows(), 100);

#include "support/testserver.h"

#include "platform/oracledriver.h"

#include <QString>

namespace zqtest {

class OracleStub {
public:
    explicit OracleStub(TestServer& server, const QString& library = Path());
    ~OracleStub();
    OracleStub(const OracleStub&) = delete;
    OracleStub& operator=(const OracleStub&) = delete;

    static QString Path();        // the stand-in library
    static QString PartialPath(); // one that lacks most entry points

    // What OCIClientVersion reports; set before the driver first loads the library.
    void SetClientVersion(int major, int minor, int update = 0, int patch = 0, int port = 0);
    int LiveHandles() const;      // handles and descriptors allocated and not freed
    int FetchCalls() const;       // OCIStmtFetch2 calls so far
    int LastFetchRows() const;    // rows the last of them asked for
    int StatementCacheSize() const;
    int LobWrites() const;

private:
    template <typename F>
    F* Entry(const char* name) const;

    void* handle_;
    zq::DbDriver* replaced_;
    TADPhysOracleDriverLink saved_;
};

} // namespace zqtest
