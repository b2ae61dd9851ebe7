// libFuzzer target for the code template files: any bytes are read (by their byte-order mark or
// in the legacy code page), every node's text is assembled and the tree is filtered, without a
// crash or a hang. An assembled text begins with its entry's line and holds lines of the file
// only; the filter keeps what assembling and searching keeps.
// Input: byte 0 is the length of the find text taken from the start of the file's first line
// (0 to 7; 7 adds a line break and the second line's start, the filter's other path); the rest
// is the file.

#include "tools/zqtemplate.h"

#include <QSet>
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
    if (size < 1)
        return 0;
    TTemplateFile file;
    file.SetBytes(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    const QStringList& lines = file.Lines();
    const QSet<QString> known(lines.begin(), lines.end());

    const int length = data[0] % 8;
    QString find = lines.value(0).left(length);
    if (length == 7)
        find = lines.value(0).left(3) + u'\n' + lines.value(1).left(3);
    const QList<bool> keep = file.Filter(find);
    check(keep.size() == file.Nodes().size());

    // Each assembly costs up to the whole file: a few nodes are enough to compare.
    const int checked = std::min(int(file.Nodes().size()), 48);
    for (int i = 0; i < checked; ++i) {
        const TTemplateNode& node = file.Nodes()[i];
        const QStringList text = file.AssembleTemplate(node);
        if (node.Level == 0) {
            check(text.isEmpty());
            check(keep[i]);
            continue;
        }
        check(!text.isEmpty() && TTemplateFile::IsEntryLine(text.first()));
        check(TTemplateFile::EntryName(text.first()).toUpper() == node.Text.toUpper());
        for (const QString& line : text)
            check(known.contains(line));
        check(keep[i] == (find.isEmpty() || text.join(u'\n').contains(find)));
    }
    return 0;
}
