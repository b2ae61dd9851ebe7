// libFuzzer target for the file in which a copy that ended while another held the SQL history kept
// the texts and the change of the index it could not write. Input: the file, beside the history's
// index in the work folder. The next start takes it in without crashing, writes each of its texts
// as an entry that reads back, lists no entry the file only names, and removes it.

#include "core/zqoption.h"
#include "core/zqsqllog.h"
#include "core/zqsub.h"
#include "platform/registrystore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    zqOption.TempDir = dir.path() + QStringLiteral("/work/");
    QDir(zqOption.TempDir).removeRecursively();
    check(QDir().mkpath(zqOption.TempDir));
    zqOption.SQLBuf = 1000;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        // A copy gone long ago (above any process id the kernel gives).
        QFile kept(SQLLogIndexFile() + QStringLiteral(".kept-2147483647"));
        check(kept.open(QIODevice::WriteOnly));
        kept.write(bytes);
    }
    qsizetype texts = 0;
    if (const auto tree = zq::RegistryStore::parse(bytes, nullptr))
        if (const auto found = tree->keys.find(QStringLiteral("TEXTS")); found != tree->keys.end())
            for (const auto& [number, entry] : found->second->values)
                texts += entry.value.kind == zq::RegValue::String && entry.value.text.size() <= kMaxSQLLogText;
    LoadSQLLogIndex();
    check(QDir(zqOption.TempDir).entryList({QStringLiteral("SQLLOG.IDX.kept-*")}, QDir::Files | QDir::Hidden).isEmpty());
    check(SQLLogList.size() == std::min(texts, qsizetype(zqOption.SQLBuf)));
    for (const QString& name : SQLLogList) {
        bool readable = false;
        ReadSQLLog(name, &readable);
        check(readable);
    }
    return 0;
}
