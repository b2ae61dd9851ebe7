#pragma once
// The host of the object editors' window tests: FrameTest with the DDL windows set to run without
// a preview and to close after a clean run, and helpers to watch what reached the server.

#include "app/zqdialogs.h"
#include "core/zqdepsql.h"
#include "core/zqreg.h"
#include "frames/fddlexec.h"
#include "frames/framefixture.h"
#include "frames/zqobjform.h"
#include "app/zqdispatch.h"
#include "support/dialogresponder.h"
#include "support/ddlrun.h"

#include <QBuffer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

// The columns of the constraint editor's read of a key's index storage.
inline const char* const kKeyIndexColumns =
    "PCT_FREE NUMBER, INI_TRANS NUMBER, MAX_TRANS NUMBER, TABLESPACE_NAME VARCHAR2(30), INITIAL_EXTENT NUMBER, "
    "NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, FREELISTS NUMBER, "
    "FREELIST_GROUPS NUMBER, BUFFER_POOL VARCHAR2(7), LOGGING VARCHAR2(3), DURATION VARCHAR2(15)";

using zqtest::WhenStopped;

// Answers the dependency frame's queries: nothing is referred to, and table is referred to by the
// one object referrer (owner, name, type).
inline void AnswerDependencies(zqtest::TestServer& server, const QString& table, const QVariantList& referrer)
{
    auto references = [](const zqtest::Call&) {
        zqtest::Reply reply;
        reply.result = zqtest::ResultSet("OWNER VARCHAR2(30), REFERENCED_NAME VARCHAR2(30), "
                                         "REFERENCED_TYPE VARCHAR2(30), TYPE VARCHAR2(30), NAME VARCHAR2(30)");
        return reply;
    };
    auto referencedBy = [table, referrer](const zqtest::Call& call) {
        zqtest::Reply reply;
        reply.result = zqtest::ResultSet("OWNER VARCHAR2(30), NAME VARCHAR2(30), TYPE VARCHAR2(30)");
        if (call.binds.value("TABLE_NAME") == table)
            reply.result->rows.push_back(referrer);
        return reply;
    };
    server.On(kDependencySQL).Answers(references);
    server.On(kDependencyDictionarySQL).Answers(references);
    server.On(kReferencedBySQL).Answers(referencedBy);
    server.On(kReferencedByDictionarySQL).Answers(referencedBy);
}

class EditorTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        savedScriptOption = ScriptOption;
        ScriptOption.Owner = 0;
        zqOption.ShowDDL = false;
        zqOption.CloseDDL = true;
    }
    void TearDown() override
    {
        EXPECT_EQ(server.Unanswered(), QStringList()) << "every query of the editors is known";
        // Nothing asks about unsaved changes when the windows go.
        for (QWidget* w : main->ChildWindows())
            if (auto* form = dynamic_cast<TzqForm*>(w))
                form->SetModified(false);
        FrameTest::TearDown();
        ScriptOption = savedScriptOption;
    }
    TScriptOption savedScriptOption;
    // The DDL that reached the server since the journal was cleared.
    QStringList Ran() const
    {
        QStringList ran;
        for (const QString& s : server.Statements().filter(QRegularExpression("^(CREATE|DROP|ALTER|GRANT|REVOKE)")))
            ran << QString(s).replace("\r\n", "\n").trimmed();
        return ran;
    }
    template <class T>
    T* Open(int code, const QString& schema, const QString& name, TOpenMode mode = omDefine)
    {
        return dynamic_cast<T*>(OpenObject(Logon()->Session(), code, schema, name, mode, false, 0));
    }
    int Windows() const { return int(main->ChildWindows().size()); }
    // The script output of an object into memory, decoded.
    QString Script(int code, const QString& schema, const QString& name)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        OutputScript(Logon()->Session(), code, schema, name, &buffer, {}, {});
        const QByteArray bytes = buffer.data();
        EXPECT_FALSE(bytes.startsWith("\xFF\xFE")) << "no byte-order mark";
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }
};
