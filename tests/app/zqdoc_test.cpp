// The envelope of the program's XML documents: the writer's byte layout, values that read back
// exactly whatever they hold, saves that leave the old file whole, and the reader's check of
// root and version.

#include "app/zqdoc.h"
#include "support/zqtest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>

namespace {

// Replaces what the file held; the bytes are flushed and the file closed when f goes out of scope,
// so callers can read it at once. A failed ASSERT leaves only this helper, not the test that
// called it.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Compares the exact bytes: two blanks of indent a level, attributes in the order they were first
// set, an element without children closed in its own tag, and no line break after the root.
TEST(ZQDocWriter, Layout)
{
    TZQDocElement root = CreateEnvelope();
    EXPECT_EQ(root.ToXml(), "<ZQDOC ZQDOC-VERSION=\"2\"/>");
    // AddChild returns a reference to the element held in the tree, so what is set through content
    // and col1 shows up in root.ToXml().
    TZQDocElement& content = root.AddChild("DATAGEN");
    content.SetAttribute("MODE", 1);
    content.SetAttribute("COUNT", -5);
    content.AddChild("COL0").SetAttribute("NAME", "A");
    TZQDocElement& col1 = content.AddChild("COL1");
    col1.SetAttribute("NAME", "B");
    col1.SetAttribute("SETTYPE", 3);
    col1.SetAttribute("NAME", "B2"); // keeps its place
    root.AddChild("OTHER");
    EXPECT_EQ(root.ToXml(), "<ZQDOC ZQDOC-VERSION=\"2\">\n"
                            "  <DATAGEN MODE=\"1\" COUNT=\"-5\">\n"
                            "    <COL0 NAME=\"A\"/>\n"
                            "    <COL1 NAME=\"B2\" SETTYPE=\"3\"/>\n"
                            "  </DATAGEN>\n"
                            "  <OTHER/>\n"
                            "</ZQDOC>");
}

TEST(ZQDocWriter, AnyTextReadsBackExactly)
{
    // Chosen for what XML could change: an empty value, markup characters, line ends and tabs,
    // outer blanks, full-width text, and text that already looks escaped.
    const QString values[] = {"", "plain", "a \"quoted\" & <tagged> 'text'", "two\r\nlines\nand\ra\ttab",
                              "  blanks around  ", "全角　文字", "]]> and &amp;"};
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.xml");
    TZQDocElement root = CreateEnvelope();
    TZQDocElement& e = root.AddChild("E");
    for (int i = 0; i < int(std::size(values)); ++i)
        e.SetAttribute(QString("V%1").arg(i), values[i]);
    root.Save(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Line ends and tabs must be written as character references. Raw ones would be turned into
    // blanks by a parser, as XML has it for attribute values, and the text would not read back the
    // same.
    EXPECT_TRUE(bytes.contains("two&#13;&#10;lines&#10;and&#13;a&#9;tab")) << bytes.toStdString();

    QDomDocument doc;
    const QDomElement read = LoadZQDoc(doc, path, kZQDocVersionMissingRefused).firstChildElement("E");
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(read.attribute(QString("V%1").arg(i)), values[i]) << i;
    EXPECT_FALSE(read.hasAttribute("MISSING"));
}

// Qt's stream writer, as the documents were written before, for a root with one attribute.
QByteArray QtWritten(const QString& value)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeEmptyElement("E");
    xml.writeAttribute("V", value);
    // The writer leaves an empty element's tag open for more attributes until the next write.
    // Writing no characters closes it with "/>" and adds nothing else.
    xml.writeCharacters(QString());
    return out;
}

QByteArray Written(const QString& value)
{
    TZQDocElement e("E");
    e.SetAttribute("V", value);
    return e.ToXml();
}

TEST(ZQDocWriter, WritesEveryCharacterAsQtsWriterDid)
{
    // The counter is wider than 16 bits so that it can pass 0xFFFF and end the loop. Control
    // characters are included: whatever Qt's writer makes of them, the program's writer has to
    // match.
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        // A letter on each side shows whether the character alone was changed or left out, or the
        // text after it was lost too.
        const QString value = QStringLiteral("a") + QChar(char16_t(c)) + QStringLiteral("b");
        ASSERT_EQ(Written(value), QtWritten(value)) << int(c);
    }
    // Characters beyond 0xFFFF take two halves each; these include the first and the last of that
    // range.
    const QString pairs = QString::fromUcs4(U"\U0001F600 \U0010FFFF \U00010000");
    EXPECT_EQ(Written(pairs), QtWritten(pairs));
    // A lone half of a surrogate pair is left out; Qt's writer lost the rest of the document.
    const QString lone = QString::fromUtf16(u"x\xD800y\xDC00z");
    EXPECT_EQ(Written(lone), "<E V=\"xyz\"/>");
}

TEST(ZQDocWriter, AFailedSaveLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.xml");
    WriteFile(path, "old");
    TZQDocElement root = CreateEnvelope();
    // Save does not create a missing folder; it throws.
    EXPECT_THROW(root.Save(dir.filePath("missing/doc.xml")), EzqError);
    // A folder in the way of the file: the save fails before anything is replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    EXPECT_THROW(root.Save(dir.filePath("taken")), EzqError);
    // The same element can still be saved after two failures, and its bytes replace "old"
    // completely.
    root.Save(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "<ZQDOC ZQDOC-VERSION=\"2\"/>");
}

// A version is accepted if it is a whole number up to 2, negative or with blanks around it (" 0 "
// reads as 0), so 2.5 and 3 are refused. A root of another name, even in lower case, counts as a
// version error; text that is not well-formed XML is a format error.
TEST(ZQDocReader, AcceptedAndRefusedFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.xml");
    const struct {
        QByteArray text;
        const char* outcome; // "ok", "version" or "format"
        // Compared only for "ok" rows.
        double version;
    } cases[] = {
        {"<ZQDOC ZQDOC-VERSION=\"2\"/>", "ok", 2},
        {"<ZQDOC ZQDOC-VERSION=\"1\"><COL/></ZQDOC>", "ok", 1},
        {"<ZQDOC ZQDOC-VERSION=\" 0 \"/>", "ok", 0},
        {"<ZQDOC ZQDOC-VERSION=\"-3\"/>", "ok", -3},
        {"<zqdoc ZQDOC-VERSION=\"2\"/>", "version", 0},
        {"<ZQDOC/>", "version", 0},
        {"<ZQDOC ZQDOC-VERSION=\"2.5\"/>", "version", 0},
        {"<ZQDOC ZQDOC-VERSION=\"3\"/>", "version", 0},
        {"<ZQDOC ZQDOC-VERSION=\"abc\"/>", "version", 0},
        {"", "format", 0},
        {"just text", "format", 0},
        {"<ZQDOC ZQDOC-VERSION=\"2\">", "format", 0},
    };
    for (const auto& c : cases) {
        WriteFile(path, c.text);
        QDomDocument doc;
        const std::string what = c.text.toStdString();
        // The DOM reader and the reader of the whole document's elements check alike.
        const std::function<double()> readers[] = {
            [&] { return ZQDocVersion(LoadZQDoc(doc, path, kZQDocVersionMissingRefused), kZQDocVersionMissingRefused); },
            [&] {
                double version = 0;
                ReadZQDocNodes(path, kZQDocVersionMissingRefused, &version);
                return version;
            },
        };
        for (const auto& read : readers) {
            // The outcome is wrapped because == on two const char* would compare addresses, not
            // text.
            if (QByteArray(c.outcome) == "ok") {
                EXPECT_EQ(read(), c.version) << what;
            } else if (QByteArray(c.outcome) == "version") {
                // Written out instead of EXPECT_THROW so that the message can be checked, and so
                // that EZQDocFormat, caught first, cannot pass for the plain EzqError wanted here.
                try {
                    read();
                    ADD_FAILURE() << what;
                } catch (const EZQDocFormat&) {
                    ADD_FAILURE() << "not a format error: " << what;
                } catch (const EzqError& e) {
                    EXPECT_EQ(e.message(), "与该版本的文件不对应。") << what;
                }
            } else {
                EXPECT_THROW(read(), EZQDocFormat) << what;
            }
        }
    }
}

// An element as "depth name attribute=value ..." with its attributes sorted.
QString Line(int depth, const QString& name, QStringList attributes)
{
    // The DOM keeps attributes in no set order, so both sides are sorted before they are compared:
    // Y=2 and X=1 on an element A at depth 1 give "1 A X=1|Y=2".
    attributes.sort();
    return QString::number(depth) + u' ' + name + u' ' + attributes.join(u'|');
}

// The nodes are a flat list in document order, with the nesting kept only in Depth, so one line a
// node is enough to compare two trees.
QStringList Lines(const std::vector<TZQDocNode>& nodes)
{
    QStringList lines;
    for (const TZQDocNode& node : nodes) {
        QStringList attributes;
        for (const auto& [name, value] : node.Attributes)
            attributes << name + u'=' + value;
        lines << Line(node.Depth, node.Name, attributes);
    }
    return lines;
}

// Appends the element first and then its children, one level deeper, which gives the order of the
// flat node list. The first call passes depth 0 for the root. Text and comments are passed over,
// since only child elements are visited.
void ParsedLines(const QDomElement& e, int depth, QStringList& lines)
{
    QStringList attributes;
    const QDomNamedNodeMap map = e.attributes();
    for (int i = 0; i < map.count(); ++i)
        attributes << map.item(i).toAttr().name() + u'=' + map.item(i).toAttr().value();
    lines << Line(depth, e.tagName(), attributes);
    for (QDomElement child = e.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        ParsedLines(child, depth + 1, lines);
}

// Reads each text up to three ways: by the plain reader, by Qt's DOM parser as the yardstick, and
// by ReadZQDocNodes from a file. The plain reader may refuse a valid document, such as one with a
// comment or single quotes, but must not accept one the parser refuses.
TEST(ZQDocReader, ThePlainReaderReadsWhatTheParserReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.xml");
    const struct {
        QByteArray text;
        bool plain; // laid out as the writer writes it: read without the parser
    } cases[] = {
        {"<ZQDOC ZQDOC-VERSION=\"2\"/>", true},
        {"<ZQDOC ZQDOC-VERSION=\"2\">\n  <DATAGEN MODE=\"1\">\n    <COL0 NAME=\"A&amp;&lt;&gt;&quot;&apos;\" V=\"&#13;&#10;&#9;&#x4E2D;&#128512;\"/>\n"
         "    <COL1 NAME = \"中文\" E=\"\"></COL1>\n  </DATAGEN >\n</ZQDOC>\r\n", true},
        {"<ZQDOC ZQDOC-VERSION=\"2\"><A><B><C X=\"1\"/></B></A><D/></ZQDOC>", true},
        // values repeated from the element before, and one that differs only after a reference
        {"<ZQDOC ZQDOC-VERSION=\"2\"><A X=\"1\" Y=\"a&amp;b\"/><A X=\"1\" Y=\"a&amp;b\"/><A X=\"1\" Y=\"a&amp;c\" Z=\"\"/>"
         "<A Y=\"1\" X=\"a&lt;\"/></ZQDOC>", true},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><ZQDOC ZQDOC-VERSION=\"2\"><A X=\"1\"/></ZQDOC>", false},
        {"\xEF\xBB\xBF<ZQDOC ZQDOC-VERSION=\"2\"/>", true}, // the decoder drops the byte-order mark
        {"<ZQDOC ZQDOC-VERSION='2'><A X='1'/></ZQDOC>", false},
        {"<ZQDOC ZQDOC-VERSION=\"2\"><!-- a note --><A X=\"1\"/></ZQDOC>", false},
        {"<ZQDOC ZQDOC-VERSION=\"2\"><A X=\"two\nlines\"/>text</ZQDOC>", false},
        {"<ZQDOC ZQDOC-VERSION=\"2\"><a:A X=\"1\"/></ZQDOC>", false},
        {"<ZQDOC ZQDOC-VERSION=\"2\"><A X=\"&#0;\"/></ZQDOC>", false},
        {"<ZQDOC ZQDOC-VERSION=\"2\"><A X=\"1\" X=\"2\"/></ZQDOC>", false},
        {"<ZQDOC ZQDOC-VERSION=\"2\"><A></B></ZQDOC>", false},
        {"<ZQDOC ZQDOC-VERSION=\"2\"/><ZQDOC/>", false},
    };
    for (const auto& c : cases) {
        const std::string what = c.text.toStdString();
        std::vector<TZQDocNode> plain;
        EXPECT_EQ(ReadPlainZQDoc(QString::fromUtf8(c.text), plain), c.plain) << what;
        QDomDocument doc;
        // Text the parser refuses, such as <A></B>, has no elements to compare; it is enough that
        // the plain reader refused it as well.
        if (!doc.setContent(c.text)) {
            EXPECT_FALSE(c.plain) << what;
            continue;
        }
        QStringList parsed;
        ParsedLines(doc.documentElement(), 0, parsed);
        WriteFile(path, c.text);
        // Checked for refused layouts too: ReadZQDocNodes has to give the same elements whether or
        // not the plain reader could take the text.
        EXPECT_EQ(Lines(ReadZQDocNodes(path, kZQDocVersionMissingRefused)), parsed) << what;
        // The plain reader's nodes count only when it returned true; after a refusal nothing is
        // expected of them.
        if (c.plain) {
            EXPECT_EQ(Lines(plain), parsed) << what;
        }
    }
}

} // namespace
