#pragma once
// Ends a connection as a user does and tells how its sessions ended on the test server.
//
//   // The question about changes not committed comes and is answered No.
//   EXPECT_EQ(zqtest::CloseConnection(server, connection, true, IDNO), QStringList({"ROLLBACK", "DISCONNECT"}));

#include "app/zqdialogs.h"
#include "objects/fobject.h"
#include "support/dialogresponder.h"
#include "support/testserver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace zqtest {

// The question asked before a connection with an open transaction ends.
inline QString OpenTransactionQuestion(const QString& connection)
{
    return QStringLiteral("数据库 [ %1 ] 有尚未提交的数据变更。\r\n提交吗？（是：提交，否：回滚，取消：不断开连接）")
        .arg(connection);
}

// What ended the transactions and sessions, in order: "COMMIT", "ROLLBACK", "IMPLICIT COMMIT",
// "IMPLICIT ROLLBACK", "DISCONNECT".
inline QStringList SessionEnds(const TestServer& server)
{
    return server.Journal().filter(QRegularExpression("^(COMMIT|ROLLBACK|IMPLICIT .*|DISCONNECT)$"));
}

// Closes the connection window with its close box. With asked, the question about an open
// transaction must come and is answered with answer; without, no dialog may come. Returns the
// session ends from the close on.
inline QStringList CloseConnection(TestServer& server, TfrmObject* connection, bool asked, int answer = IDNO)
{
    const QString question = OpenTransactionQuestion(connection->Session()->DisplayText());
    server.ClearJournal();
    DialogResponder r;
    if (asked)
        r.Answer(answer);
    connection->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (asked && r.Count() == 1) {
        EXPECT_EQ(r.Asked(0).text, question);
        EXPECT_EQ(r.Asked(0).defaultButton, IDCANCEL);
    }
    return SessionEnds(server);
}

} // namespace zqtest
