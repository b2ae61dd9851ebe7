#pragma once
// Logging on shows the login user's objects at once. Tests about something else answer that
// list with no rows.

#include "support/testserver.h"

namespace zqtest {

inline void AnswerEmptyObjectLists(TestServer& server)
{
    server.OnMatch(QStringLiteral("^SELECT OBJECT_TYPE, .* FROM ALL_OBJECTS WHERE OWNER "))
        .Returns(QStringLiteral("OBJECT_TYPE VARCHAR2(30), OBJECT_NAME VARCHAR2(128), OWNER VARCHAR2(30), "
                                "T VARCHAR2(30), STATUS VARCHAR2(1), CREATED DATE, LAST_DDL_TIME DATE"));
}

} // namespace zqtest
