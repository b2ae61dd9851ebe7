// LONG values of the dictionary: raw UTF-16 big-endian bytes from an old client are decoded,
// text is taken as it is, whatever the client.

#include "core/zqlongtext.h"

#include "platform/zqdb.h"
#include "support/testserver.h"

#include <gtest/gtest.h>

TEST(DictionaryLongText, DecodesOldClientsBytesAndKeepsText)
{
    zqtest::TestServer server;
    const QByteArray be("\x00S\x00" "A\x00L\x00 \x00>\x00 \x00" "0\x4E\x2D", 16);
    server.On("SELECT C, T, N FROM X").Returns("C LONG RAW, T LONG, N LONG", {{be, "SAL > 0", QVariant()}});
    TADConnection db;
    db.Params().Add("DriverID=Ora");
    db.Params().Add("User_Name=scott");
    db.Params().Add("Password=tiger");
    db.Params().Add("Database=ORCL");
    db.Open();
    TADQuery q(&db);
    q.SetSQL("SELECT C, T, N FROM X");
    q.Open();
    EXPECT_EQ(DictionaryLongText(q.Fields(0), 920000000), QString::fromUtf8("SAL > 0中"));
    for (qint64 client : {920000000LL, 1902000000LL}) {
        EXPECT_EQ(DictionaryLongText(q.Fields(1), client), "SAL > 0") << client;
        EXPECT_EQ(DictionaryLongText(q.Fields(2), client), "") << client;
    }
}
