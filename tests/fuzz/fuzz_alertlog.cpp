// libFuzzer target for the monitor's readers of server files: the alert-log scanner, fed whole and
// in small pieces, finds the same deadlocks, each with a trace file; the
// trace viewer's text of a trace or report holds no NUL character.

#include "monitor/zqalertlog.h"
#include "monitor/zqtkprof.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::vector<TDeadLockItem> scan(const QByteArray& bytes, qsizetype chunk)
{
    TAlertLogScanner scanner;
    for (qsizetype at = 0; at < bytes.size(); at += chunk)
        scanner.Add(bytes.constData() + at, std::min(chunk, bytes.size() - at));
    scanner.Finish();
    return scanner.Items;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<TDeadLockItem> whole = scan(bytes, std::max<qsizetype>(1, bytes.size()));
    const std::vector<TDeadLockItem> pieces = scan(bytes, 1 + qsizetype(size % 7));
    check(whole.size() == pieces.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        check(whole[i].Date == pieces[i].Date && whole[i].Path == pieces[i].Path);
        check(!whole[i].Path.trimmed().isEmpty());
    }
    check(!TraceText(bytes).contains(QChar(0)));
    return 0;
}
