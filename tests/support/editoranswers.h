#pragma once
// Answers to the editors' queries that the test dictionary does not give (expressions and joins):
// every object of the kind the editor opens then has the attributes written here.

#include "support/testserver.h"

namespace zqtest {

// A plain index of owner.table in USERS.
inline void AnswerIndexQuery(TestServer& server, const QString& owner, const QString& table,
                             const QString& visibility = QStringLiteral("VISIBLE"))
{
    server.OnMatch(QStringLiteral("^SELECT UNIQUENESS, TABLE_TYPE, INDEX_TYPE"))
        .Returns(QStringLiteral("UNIQUENESS VARCHAR2(9), TABLE_TYPE VARCHAR2(11), INDEX_TYPE VARCHAR2(27), "
                                "TABLE_OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30), PCT_FREE NUMBER, INI_TRANS NUMBER, "
                                "MAX_TRANS NUMBER, TABLESPACE_NAME VARCHAR2(30), INITIAL_EXTENT NUMBER, "
                                "NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, "
                                "FREELISTS NUMBER, FREELIST_GROUPS NUMBER, BUFFER_POOL VARCHAR2(7), LOGGING VARCHAR2(3), "
                                "DURATION VARCHAR2(15), VISIBILITY VARCHAR2(9)"),
                 {{QStringLiteral("NONUNIQUE"), QStringLiteral("TABLE"), QStringLiteral("NORMAL"), owner, table, 10, 2,
                   255, QStringLiteral("USERS"), 65536, 1048576, 1, 2147483645, QVariant(), 1, 1,
                   QStringLiteral("DEFAULT"), QStringLiteral("YES"), QVariant(), visibility}});
}

// An index cluster of 2 KB keys in USERS.
inline void AnswerClusterQuery(TestServer& server)
{
    server.OnMatch(QStringLiteral("FROM ALL_CLUSTERS WHERE"))
        .Returns(QStringLiteral("CLUSTER_TYPE VARCHAR2(5), HASHKEYS NUMBER, KEY_SIZE NUMBER, CACHE VARCHAR2(5), "
                                "PCT_FREE NUMBER, PCT_USED NUMBER, INI_TRANS NUMBER, MAX_TRANS NUMBER, "
                                "TABLESPACE_NAME VARCHAR2(30), INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, "
                                "MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, FREELISTS NUMBER, "
                                "FREELIST_GROUPS NUMBER, BUFFER_POOL VARCHAR2(7)"),
                 {{QStringLiteral("INDEX"), QVariant(), 2048, QStringLiteral("N"), 10, 40, 2, 255, QStringLiteral("USERS"),
                   65536, 65536, 1, 2147483645, 0, 1, 1, QStringLiteral("DEFAULT")}});
}

} // namespace zqtest
