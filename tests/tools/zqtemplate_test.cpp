// Code template files without a window: how lines are read, named and included, and which tree
// nodes a find text keeps.

#include "tools/zqtemplate.h"

#include "core/zqsub.h"
#include "platform/textencoding.h"
#include "support/zqtest.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Builds a file straight from lines, without bytes or decoding, so a node's Line is the index in
// the list passed in.
TTemplateFile Parsed(const QStringList& lines)
{
    TTemplateFile file;
    file.SetLines(lines);
    return file;
}

// The node named text (the first of that name).
const TTemplateNode& Node(const TTemplateFile& file, const QString& text)
{
    for (const TTemplateNode& node : file.Nodes())
        if (node.Text == text)
            return node;
    // ADD_FAILURE marks the test as failed but does not stop it, so a reference must still be
    // returned. The empty node is static because a plain local would be gone by the time the
    // caller used it.
    ADD_FAILURE() << "no node " << text.toStdString();
    static const TTemplateNode none;
    return none;
}

// Filter returns one flag per node in the order of Nodes(). The kept names stay in that order, so
// comparing the lists checks order as well as membership.
QStringList Kept(const TTemplateFile& file, const QString& find)
{
    QStringList kept;
    const QList<bool> keep = file.Filter(find);
    for (int i = 0; i < file.Nodes().size(); ++i)
        if (keep[i])
            kept << file.Nodes()[i].Text;
    return kept;
}

// A category line starts with "%%%" and an entry line with "【 " including the blank, both in the
// first column. Entries get level 0 until a category has appeared and level 1 after it.
TEST(TemplateFile, LinesAreCategoriesEntriesBodiesOrNothing)
{
    const TTemplateFile file = Parsed({
        "header text, no entry",              // 0: belongs to nothing
        "【 LOOSE 】 before any category",      // 1: top-level entry
        "loose body",                         // 2
        "%%% Select ",                        // 3: category named " Select " (not trimmed)
        "between category and entry",         // 4: nothing
        "【 SEL1 】",                           // 5
        "SELECT * FROM T",                    // 6
        "【 no closing mark",                   // 7: empty name
        "%%%",                                // 8: category with an empty name
        "【SEL2 】 no blank after the bracket",  // 9: not an entry line: nothing
        " 【 SEL3 】 indented",                  // 10: not an entry line either
    });
    struct Want {
        QString text;
        int line, level;
        bool category;
    };
    const Want want[] = {{"LOOSE", 1, 0, false}, {" Select ", 3, 0, true}, {"SEL1", 5, 1, false},
                         {"", 7, 1, false},       {"", 8, 0, true}};
    ASSERT_EQ(file.Nodes().size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const TTemplateNode& n = file.Nodes()[int(i)];
        EXPECT_EQ(n.Text, want[i].text) << i;
        EXPECT_EQ(n.Line, want[i].line) << i;
        EXPECT_EQ(n.Level, want[i].level) << i;
        EXPECT_EQ(n.Category, want[i].category) << i;
    }
    // LOOSE, SEL1 and the entry without a closing mark are counted; the two categories are not.
    EXPECT_EQ(file.EntryCount(), 3);
    // Each entry is its line and its body, up to the next entry or category line.
    EXPECT_EQ(file.AssembleTemplate(file.Nodes()[2]), QStringList({"【 SEL1 】", "SELECT * FROM T"}));
    // The "%%%" on the next line ends this entry at once, so its own line is all it has.
    EXPECT_EQ(file.AssembleTemplate(file.Nodes()[3]), QStringList({"【 no closing mark"}));
    // A top-level node, category or entry, shows nothing.
    EXPECT_TRUE(file.AssembleTemplate(file.Nodes()[0]).isEmpty());
    // LOOSE does have a body line, but its level 0 is what decides.
    EXPECT_TRUE(file.AssembleTemplate(file.Nodes()[1]).isEmpty());
}

TEST(TemplateFile, EntryNamesAndReferences)
{
    // The name runs from after "【 " to the first " 】", blank included. That is why "a】b" stays
    // whole, and why a second mark later in a comment changes nothing. Without a closing mark the
    // name is empty.
    const std::pair<QString, QString> names[] = {
        {"【 NAME 】", "NAME"},
        {"【 NAME 】 comment after the mark 】", "NAME"},
        {"【 two words 】", "two words"},
        {"【  】", ""},
        {"【 】", ""},
        {"【 no end", ""},
        {"【 a】b 】", "a】b"},
    };
    for (const auto& [line, name] : names)
        EXPECT_EQ(TTemplateFile::EntryName(line), name) << line.toStdString();

    // Each "<" starts a name that runs to the next ">", and the search goes on right after that
    // "<", not after the ">". So "<A<B>" gives "A<B" and then "B". Comparison signs in SQL are
    // taken for references too.
    const std::pair<QString, QStringList> refs[] = {
        {"no reference", {}},
        {"<A>", {"A"}},
        {"x <A> y <b c> z", {"A", "b c"}},
        {"WHERE A < 10", {""}},              // no ">" follows: an empty name
        {"WHERE A < 10 AND B > 3", {" 10 AND B "}},
        {"<A<B>", {"A<B", "B"}},
        {"<>", {""}},
    };
    for (const auto& [line, want] : refs)
        EXPECT_EQ(TTemplateFile::References(line), want) << line.toStdString();
}

// References find entries without regard to case, and an entry already listed is not listed again,
// which is also what ends cycles such as A to B to A.
TEST(TemplateFile, AssemblyListsIncludesDepthFirstEachOnce)
{
    const TTemplateFile file = Parsed({
        "%%%CAT",
        "【 A 】 the main one",
        "a1 <B> then <c>",
        "a2 <b> again",
        "【 B 】",
        "b1 <D> <A>",
        "【 C 】",
        "c1 <missing> <C>",
        "【 D 】",
        "d1 <d> <",
        "【 b 】 same name as B in another case: never found",
        "b2",
    });
    // A pulls in B, and B pulls in D before A's second reference is followed, so D comes ahead of
    // C. <b>, <A>, <d> and <C> point to entries already listed, and <missing> matches none and
    // adds nothing.
    EXPECT_EQ(file.AssembleTemplate(Node(file, "A")),
              QStringList({"【 A 】 the main one", "a1 <B> then <c>", "a2 <b> again", "【 B 】", "b1 <D> <A>", "【 D 】",
                           "d1 <d> <", "【 C 】", "c1 <missing> <C>"}));
    // The second "b" node shows the first entry of that name.
    const TTemplateNode& second = file.Nodes().last();
    // Assembly goes by the node's name and not by its line, so this node yields the text of "【 B
    // 】". FindEntry gives a line index, here 4 and not the node's position, or -1 when there is no
    // such entry.
    ASSERT_EQ(second.Text, "b");
    EXPECT_EQ(file.AssembleTemplate(second).first(), "【 B 】");
    EXPECT_EQ(file.FindEntry("b"), 4);
    EXPECT_EQ(file.FindEntry("nothing"), -1);
}

// The "<" in "N < 3" has no ">" after it and so refers to the empty name. An entry line without a
// closing mark has just that name, and is therefore pulled in.
TEST(TemplateFile, AnEmptyNameIsIncludedByALessThanWithoutGreaterThan)
{
    const TTemplateFile file = Parsed({"%%%X", "【 Q 】", "WHERE N < 3", "【 broken entry line", "empty-named body"});
    EXPECT_EQ(file.AssembleTemplate(Node(file, "Q")),
              QStringList({"【 Q 】", "WHERE N < 3", "【 broken entry line", "empty-named body"}));
}

TEST(TemplateFile, FilterKeepsEntriesWhoseAssembledTextHoldsTheFindTextAndEveryTopLevelNode)
{
    // The find text is case-sensitive, unlike the names in includes: <inner> reaches INNER, but
    // "select" does not match "SELECT". The two CYCLE entries include each other, so the filter
    // must end without having found anything.
    const TTemplateFile file = Parsed({
        "【 TOP 】", "nothing to find",      // top level: always kept
        "%%%EMPTY CAT",                       // a category whose entries all go: kept
        "【 GONE 】", "select",                // lower case never matches an upper-case find
        "%%%CAT",
        "【 HAS 】", "SELECT 1",
        "【 VIA 】", "<inner>",                // holds it through an include
        "【 INNER 】", "... SELECT ...",
        "【 CYCLE1 】", "<cycle2>",            // a cycle without the text
        "【 CYCLE2 】", "<cycle1>",
        "【 SELECT IN NAME 】",                // the entry line counts
    });
    EXPECT_EQ(Kept(file, "SELECT"), QStringList({"TOP", "EMPTY CAT", "CAT", "HAS", "VIA", "INNER", "SELECT IN NAME"}));
    EXPECT_EQ(Kept(file, "NOWHERE"), QStringList({"TOP", "EMPTY CAT", "CAT"}));
    // An empty find text is contained in any text, so no node is dropped.
    EXPECT_EQ(Kept(file, "").size(), file.Nodes().size());
}

// The filter's shortcut through the includes gives what assembling every node and searching its
// text gives, on files of random entries, includes, cycles and duplicate names.
TEST(TemplateFile, FilterAgreesWithAssemblingEveryNode)
{
    // The fixed seed gives the same files on each run, so a failing round can be repeated.
    QRandomGenerator random(35);
    // "b" and "B" collide when case is ignored, and the empty name can be reached by a "<" without
    // ">". "SEL" and "ECT" are halves of a find text, so near misses turn up often.
    const QStringList names = {"A", "b", "B", "C", "dd", "", "E"};
    const QStringList words = {"SELECT", "FROM", "X", "select", "SEL", "ECT"};
    for (int round = 0; round < 200; ++round) {
        QStringList lines;
        const int count = 1 + int(random.bounded(25));
        for (int i = 0; i < count; ++i) {
            // Of ten values, 0 makes a category, 1 to 3 an entry, 4 to 6 a line with a reference
            // and 7 to 9 a plain line. About a quarter of the entries lack the closing mark, and
            // about a third of the plain lines end in an open " < 1", so both sides of the
            // empty-name include occur.
            const int kind = int(random.bounded(10));
            if (kind == 0)
                lines << "%%%" + words[int(random.bounded(words.size()))];
            else if (kind < 4)
                lines << "【 " + names[int(random.bounded(names.size()))] + (random.bounded(4) ? " 】" : "");
            else if (kind < 7)
                lines << words[int(random.bounded(words.size()))] + " <" + names[int(random.bounded(names.size()))] + ">";
            else
                lines << words[int(random.bounded(words.size()))] + (random.bounded(3) ? "" : " < 1");
        }
        const TTemplateFile file = Parsed(lines);
        // "ECT\nSEL" matches only across a line end, which a search line by line would miss. "T <"
        // spans a word and the bracket that follows it.
        for (const QString& find : {QString("SELECT"), QString("X"), QString("SEL"), QString("ECT\nSEL"), QString("T <")}) {
            const QList<bool> keep = file.Filter(find);
            for (int i = 0; i < file.Nodes().size(); ++i) {
                const TTemplateNode& node = file.Nodes()[i];
                // The slow but plain rule the filter must equal: level 0 is kept, and other nodes
                // are kept when their assembled lines, joined by line feeds, contain the find
                // text.
                const bool want = node.Level == 0 || file.AssembleTemplate(node).join('\n').contains(find);
                ASSERT_EQ(keep[i], want) << "round " << round << " node " << i << " find " << find.toStdString() << "\n"
                                         << lines.join('\n').toStdString();
            }
        }
    }
}

TEST(TemplateFile, TextIsReadByItsByteOrderMarkElseInTheLegacyCodePage)
{
    const QString text = QStringLiteral("%%%查询\r\n【 表 】\r\nSELECT '中文'\n最后");
    const QStringList lines = {"%%%查询", "【 表 】", "SELECT '中文'", "最后"};
    using zq::TextEncoding;
    // The first three carry a byte order mark and the last has none, so it must fall back to the
    // Ansi encoding. The mark must not stay in the text: the first line would then no longer start
    // with "%%%" and its category node would be lost.
    const std::pair<const char*, QByteArray> files[] = {
        {"UTF-8", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-16LE", TextEncoding::of(TextEncoding::Utf16LE).preamble() + TextEncoding::of(TextEncoding::Utf16LE).encode(text)},
        {"UTF-16BE", TextEncoding::of(TextEncoding::Utf16BE).preamble() + TextEncoding::of(TextEncoding::Utf16BE).encode(text)},
        {"GBK", TextEncoding::of(TextEncoding::Ansi).encode(text)},
    };
    for (const auto& [name, bytes] : files) {
        TTemplateFile file;
        file.SetBytes(bytes);
        EXPECT_EQ(file.Lines(), lines) << name;
        EXPECT_EQ(file.Nodes().size(), 2) << name;
    }
    // Line ends: CR LF, LF and CR; a final one adds no line.
    const std::pair<QByteArray, QStringList> ends[] = {
        {"", {}},
        {"\xEF\xBB\xBF", {}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n\n", {"a", ""}},
        {"\r\n", {""}},
    };
    // A line end closes a line and does not open another, so "a\n\n" is "a" and one empty line,
    // and "\r\n" alone is a single empty line. Empty input, or a byte order mark alone, gives no
    // lines at all.
    for (const auto& [bytes, want] : ends) {
        TTemplateFile file;
        file.SetBytes(bytes);
        EXPECT_EQ(file.Lines(), want) << bytes.toStdString();
    }
}

TEST(TemplateFile, AFileThatCannotBeReadIsNamedInTheError)
{
    TTemplateFile file;
    const QString missing = zqtest::TestDir() + "/missing.tpl";
    // The message must hold the full path, so that the user can tell which file failed. FAIL
    // covers the case where loading returns without throwing.
    try {
        file.LoadFromFile(missing);
        FAIL() << "no error";
    } catch (const EzqError& e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
    }
    QFile out(zqtest::TestDir() + "/ok.tpl");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("\xEF\xBB\xBF%%%C\n【 E 】\nbody\n");
    out.close();
    // Loads into the same object whose earlier load threw, which must still be usable. The file is
    // closed first so that its buffered bytes are on disk.
    file.LoadFromFile(out.fileName());
    EXPECT_EQ(file.Lines(), QStringList({"%%%C", "【 E 】", "body"}));
}

} // namespace
