#pragma once
// The scripted server as the monitor windows' tests and benchmarks need it: a server version, the
// user SCOTT, and the object list a logon's object window reads.

#include "support/testserver.h"

namespace zqtest {

inline void ServeMonitorLogon(TestServer& server, const char* version = "11.2.0.1.0")
{
    server.SetVersion(version);
    server.Dictionary().User("SCOTT");
    server.OnMatch("^SELECT OBJECT_TYPE, OBJECT_NAME")
        .Returns("OBJECT_TYPE VARCHAR2(30), OBJECT_NAME VARCHAR2(30), OWNER VARCHAR2(30), T VARCHAR2(30), "
                 "STATUS VARCHAR2(1), CREATED DATE, LAST_DDL DATE");
}

} // namespace zqtest
