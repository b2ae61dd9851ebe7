#include "tools/zqtemplate.h"

#include "core/zqsub.h"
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
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EzqError(QStringLiteral("无法读取文件“%1”。").arg(fileName));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EzqError(QStringLiteral("无法读取文件“%1”。").arg(fileName));
    SetBytes(bytes);
}

void TTemplateFile::Parse()
{
    FEntries.clear();
    FIndex.clear();
    FNodes.clear();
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
        } else if (IsEntryLine(line)) {
            endBody(i);
            const QString name = EntryName(line);
            const QString key = name.toUpper();
            if (!FIndex.contains(key)) // the first of a name stays
                FIndex.insert(key, int(FEntries.size()));
            FEntries.append({i, -1});
            FNodes.append({name, i, inCategory ? 1 : 0, false});
        }
    }
    endBody(int(FLines.size()));
}

int TTemplateFile::EntryOf(const QString& name) const
{
    return FIndex.value(name.toUpper(), -1);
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
    // The walk of the bodies, without recursion: a long chain of includes must not exhaust the stack.
    struct Frame {
        int Entry;
        int Line;
        qsizetype Pos; // where the search for the next "<" goes on
    };
    QList<Frame> stack;
    auto collect = [&](int e) {
        listed[e] = true;
        order.append(e);
        stack.append({e, FEntries[e].Line + 1, 0});
    };
    collect(first);
    while (!stack.isEmpty()) {
        Frame& f = stack.last();
        if (f.Line >= FEntries[f.Entry].BodyEnd) {
            stack.removeLast();
            continue;
        }
        const QString& text = FLines[f.Line];
        const qsizetype lt = text.indexOf(u'<', f.Pos);
        if (lt < 0) {
            ++f.Line;
            f.Pos = 0;
            continue;
        }
        f.Pos = lt + 1;
        const qsizetype gt = text.indexOf(u'>', lt + 1);
        const int target = EntryOf(gt < 0 ? QString() : text.mid(lt + 1, gt - lt - 1));
        if (target >= 0 && !listed[target])
            collect(target); // f is not used after this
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
    QList<QList<int>> includedBy(n);
    QList<bool> reaches(n, false);
    QList<int> queue;
    for (int e = 0; e < n; ++e) {
        bool holds = FLines[FEntries[e].Line].contains(findText);
        for (int i = FEntries[e].Line + 1; i < FEntries[e].BodyEnd; ++i) {
            const QString& line = FLines[i];
            holds = holds || line.contains(findText);
            if (!line.contains(u'<'))
                continue;
            for (const QString& name : References(line))
                if (const int target = EntryOf(name); target >= 0 && target != e)
                    includedBy[target].append(e);
        }
        if (holds) {
            reaches[e] = true;
            queue.append(e);
        }
    }
    for (int q = 0; q < queue.size(); ++q)
        for (int from : includedBy[queue[q]])
            if (!reaches[from]) {
                reaches[from] = true;
                queue.append(from);
            }
    for (int i = 0; i < FNodes.size(); ++i) {
        if (FNodes[i].Level == 0)
            continue;
        const int e = EntryOf(FNodes[i].Text);
        keep[i] = e >= 0 && reaches[e];
    }
    return keep;
}
