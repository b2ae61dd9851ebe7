#include "tools/zqtemplate.h"

#include "core/zqsub.h"
#include "core/zqtextfile.h"
#include "platform/regularfile.h"
#include "platform/textencoding.h"
#include "sqltext/zqscript.h"

#include <QFile>

namespace {

const QString kCategoryMark = QStringLiteral("%%%");
const QString kEntryMark = QStringLiteral("【 ");
const QString kEntryEnd = QStringLiteral(" 】");

} // namespace

bool TTemplateFile::IsCategoryLine(const QString& line)
{
    return line.startsWith(kCategoryMark);
}

bool TTemplateFile::IsEntryLine(const QString& line)
{
    return line.startsWith(kEntryMark);
}

QString TTemplateFile::EntryName(const QString& line)
{
    const qsizetype end = line.indexOf(kEntryEnd);
    return end < kEntryMark.size() ? QString() : line.mid(kEntryMark.size(), end - kEntryMark.size());
}

QStringList TTemplateFile::References(const QString& line)
{
    QStringList names;
    for (qsizetype lt = line.indexOf(u'<'); lt >= 0; lt = line.indexOf(u'<', lt + 1)) {
        const qsizetype gt = line.indexOf(u'>', lt + 1);
        names << (gt < 0 ? QString() : line.mid(lt + 1, gt - lt - 1));
    }
    return names;
}

void TTemplateFile::SetBytes(const QByteArray& bytes)
{
    SetLines(TextLineList(zq::TextEncoding::of(zq::TextEncoding::Ansi).decodeFile(bytes)));
}

void TTemplateFile::SetLines(const QStringList& lines)
{
    FLines = lines;
    Parse();
}

void TTemplateFile::LoadFromFile(const QString& fileName)
{
    QString error;
    const std::optional<QByteArray> bytes = zq::ReadRegularFile(fileName, kTextFileLimit, &error);
    if (!bytes)
        throw EzqError(error);
    SetBytes(*bytes);
}

void TTemplateFile::Parse()
{
    FEntries.clear();
    FIndex.clear();
    FNodes.clear();
    FNodeEntry.clear();
    FRefs.clear();
    bool inCategory = false;
    auto endBody = [this](int line) {
        if (!FEntries.isEmpty() && FEntries.last().BodyEnd < 0)
            FEntries.last().BodyEnd = line;
    };
    for (int i = 0; i < FLines.size(); ++i) {
        const QString& line = FLines[i];
        if (IsCategoryLine(line)) {
            endBody(i);
            inCategory = true;
            FNodes.append({line.mid(kCategoryMark.size()), i, 0, true});
            FNodeEntry.append(-1);
        } else if (IsEntryLine(line)) {
            endBody(i);
            const QString name = EntryName(line);
            const QString key = name.toUpper();
            if (!FIndex.contains(key)) // the first of a name stays
                FIndex.insert(key, int(FEntries.size()));
            FNodeEntry.append(FIndex.value(key));
            FEntries.append({i, -1, 0, 0});
            FNodes.append({name, i, inCategory ? 1 : 0, false});
        }
    }
    endBody(int(FLines.size()));
    // A reference may name an entry further down: the references are found once all are known.
    for (TEntry& e : FEntries) {
        e.RefBegin = int(FRefs.size());
        for (int i = e.Line + 1; i < e.BodyEnd; ++i)
            if (FLines[i].contains(u'<'))
                for (const QString& name : References(FLines[i]))
                    if (const int target = EntryOf(name); target >= 0)
                        FRefs.append(target);
        e.RefEnd = int(FRefs.size());
    }
}

int TTemplateFile::EntryOf(const QString& name) const
{
    return FIndex.value(name.isUpper() ? name : name.toUpper(), -1);
}

int TTemplateFile::FindEntry(const QString& name) const
{
    const int e = EntryOf(name);
    return e < 0 ? -1 : FEntries[e].Line;
}

QList<int> TTemplateFile::Collect(int first) const
{
    QList<int> order;
    if (first < 0)
        return order;
    QList<bool> listed(FEntries.size(), false);
    // The walk of the references, without recursion: a long chain of includes must not exhaust
    // the stack. Each frame holds the next reference of its entry to follow.
    QList<int> stack;
    auto collect = [&](int e) {
        listed[e] = true;
        order.append(e);
        stack.append(FEntries[e].RefBegin);
    };
    QList<int> entries; // the entry of each frame
    entries.append(first);
    collect(first);
    while (!stack.isEmpty()) {
        int& next = stack.last();
        if (next >= FEntries[entries.last()].RefEnd) {
            stack.removeLast();
            entries.removeLast();
            continue;
        }
        const int target = FRefs[next++];
        if (!listed[target]) {
            entries.append(target);
            collect(target); // next is not used after this
        }
    }
    return order;
}

QStringList TTemplateFile::AssembleTemplate(const TTemplateNode& node) const
{
    QStringList lines;
    if (node.Level == 0)
        return lines;
    for (int e : Collect(EntryOf(node.Text)))
        for (int i = FEntries[e].Line; i < FEntries[e].BodyEnd; ++i)
            lines << FLines[i];
    return lines;
}

QList<bool> TTemplateFile::Filter(const QString& findText) const
{
    QList<bool> keep(FNodes.size(), true);
    if (findText.isEmpty())
        return keep;
    if (findText.contains(u'\n') || findText.contains(u'\r')) {
        // A text across lines can match where two entries meet: the assembled text decides.
        for (int i = 0; i < FNodes.size(); ++i)
            if (FNodes[i].Level > 0)
                keep[i] = AssembleTemplate(FNodes[i]).join(u'\n').contains(findText);
        return keep;
    }
    // Within one line the text is in an assembled text exactly when it is in a line of one of the
    // entries listed, which are the entries reachable through the includes: mark the entries that
    // hold it and everything that reaches them, going back along the references once.
    const int n = int(FEntries.size());
    // Who includes whom, turned round: the includers of entry t are from[start[t]] to
    // from[start[t + 1]], in two flat lists.
    QList<int> start(n + 1, 0), from(FRefs.size());
    for (int t : FRefs)
        ++start[t + 1];
    for (int t = 0; t < n; ++t)
        start[t + 1] += start[t];
    QList<int> fill = start;
    for (int e = 0; e < n; ++e)
        for (int r = FEntries[e].RefBegin; r < FEntries[e].RefEnd; ++r)
            from[fill[FRefs[r]]++] = e;
    QList<bool> reaches(n, false);
    QList<int> queue;
    for (int e = 0; e < n; ++e) {
        bool holds = false;
        for (int i = FEntries[e].Line; i < FEntries[e].BodyEnd && !holds; ++i)
            holds = FLines[i].contains(findText);
        if (holds) {
            reaches[e] = true;
            queue.append(e);
        }
    }
    for (int q = 0; q < queue.size(); ++q)
        for (int k = start[queue[q]]; k < start[queue[q] + 1]; ++k)
            if (!reaches[from[k]]) {
                reaches[from[k]] = true;
                queue.append(from[k]);
            }
    for (int i = 0; i < FNodes.size(); ++i) {
        if (FNodes[i].Level == 0)
            continue;
        const int e = FNodeEntry[i];
        keep[i] = e >= 0 && reaches[e];
    }
    return keep;
}
