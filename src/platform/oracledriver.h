#pragma once
// The Oracle driver: sessions over the Oracle Call Interface of the client library, loaded at run
// time. One environment per library in threaded mode; each session has its own handles, so that
// sessions never wait for each other in the client, and a call can be broken from another thread.

#include "platform/dbdriver.h"

#include <QString>

// Where the driver finds the client (the data-access components' driver link). The program sets
// it before the first connection; an empty VendorLib means libclntsh.so under $ORACLE_HOME/lib,
// then the system's library search.
struct TADPhysOracleDriverLink {
    QString VendorLib;  // the client library
    QString VendorHome; // the client's home, given to the library as ORACLE_HOME
    QString TNSAdmin;   // the folder of tnsnames.ora, given to the library as TNS_ADMIN
    int StatementCacheSize = 20;
};
extern TADPhysOracleDriverLink OracleDriverLink;

namespace zq {

// The version of a client library, "a.b.c.d.e", from its OCIClientVersion, whether or not the
// driver can use that client. Raises EDatabaseError naming the path when the library cannot be
// loaded or has no OCIClientVersion.
QString OracleClientVersion(const QString& library);

class OracleDriver : public DbDriver {
public:
    static OracleDriver& Instance();
    std::unique_ptr<DbSession> connect(const ConnectParams& params) override;
};

} // namespace zq
