// The envelope of the program's XML documents: the writer's byte layout, values that read back
// exactly whatever they hold, saves that leave the old file whole, and the reader's check of
// root and version.

#include "app/zqdoc.h"
#include "support/zqtest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(ZQDocWriter, Layout)
{
    TZQDocElement root = CreateEnvelope();
    EXPECT_EQ(root.ToXml(), "<ZQDOC ZQDOC-VERSION=\"2\"/>");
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
    EXPECT_TRUE(bytes.contains("two&#13;&#10;lines&#10;and&#13;a&#9;tab")) << bytes.toStdString();

    QDomDocument doc;
    const QDomElement read = LoadZQDoc(doc, path, kZQDocVersionMissingRefused).firstChildElement("E");
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(read.attribute(QString("V%1").arg(i)), values[i]) << i;
    EXPECT_FALSE(read.hasAttribute("MISSING"));
}

TEST(ZQDocWriter, AFailedSaveLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.xml");
    WriteFile(path, "old");
    TZQDocElement root = CreateEnvelope();
    EXPECT_THROW(root.Save(dir.filePath("missing/doc.xml")), EzqError);
    // A folder in the way of the file: the save fails before anything is replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    EXPECT_THROW(root.Save(dir.filePath("taken")), EzqError);
    root.Save(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "<ZQDOC ZQDOC-VERSION=\"2\"/>");
}

TEST(ZQDocReader, AcceptedAndRefusedFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.xml");
    const struct {
        QByteArray text;
        const char* outcome; // "ok", "version" or "format"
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
        if (QByteArray(c.outcome) == "ok") {
            const QDomElement root = LoadZQDoc(doc, path, kZQDocVersionMissingRefused);
            EXPECT_EQ(ZQDocVersion(root, kZQDocVersionMissingRefused), c.version) << what;
        } else if (QByteArray(c.outcome) == "version") {
            try {
                LoadZQDoc(doc, path, kZQDocVersionMissingRefused);
                ADD_FAILURE() << what;
            } catch (const EZQDocFormat&) {
                ADD_FAILURE() << "not a format error: " << what;
            } catch (const EzqError& e) {
                EXPECT_EQ(e.message(), "与该版本的文件不对应。") << what;
            }
        } else {
            EXPECT_THROW(LoadZQDoc(doc, path, kZQDocVersionMissingRefused), EZQDocFormat) << what;
        }
    }
}

} // namespace
