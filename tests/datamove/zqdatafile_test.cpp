// The generator's rule files and template lists: every attribute round-trips, files of earlier
// versions and locales are read, refused files read nothing, saves are atomic, names are safe
// and files another user could have written are not read.

#include "core/zqoption.h"
#include "core/zqsub.h"
#include "datamove/zqdatafile.h"
#include "support/zqtest.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Creates the folder as well. A failed assertion leaves only this helper, not the test.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    // Rule files that others can write are refused, so the permissions are set outright and do not
    // depend on the umask.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The marker for a missing file differs from the empty bytes of an empty one, so a failed
// comparison shows which of the two it was.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Only the name is set and the rest keeps its defaults, as for columns whose rules are still to be
// read.
std::vector<TColParams> Columns(std::initializer_list<const char*> names)
{
    std::vector<TColParams> out;
    for (const char* n : names) {
        TColParams c;
        c.ColumnName = n;
        out.push_back(c);
    }
    return out;
}

TEST(DataGenRuleFile, EveryAttributeRoundTrips)
{
    std::vector<TColParams> columns = Columns({"ID", "NAME", "NOTE", "Mixed \"Case\""});
    TColParams& id = columns[0];
    id.SetType = stSeqNum;
    id.NumFrom = -1.25;
    id.NumTo = 1e20;
    id.Marume = 0.001;
    id.StrFull = true;
    id.FlgPrefix = true;
    // Holds the characters with a meaning in XML. In the expected bytes the ampersand, the
    // less-than sign and the double quote are escaped, while the apostrophe stays as it is.
    id.StrPrefix = "A&<\"'";
    TColParams& name = columns[1];
    name.SetType = stRandDate;
    name.NullPar = 15;
    name.DateType = 1;
    name.DateFrom = QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15));
    name.DateTo = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    // A string setting on a date rule: attributes are written whatever the SetType, so settings
    // not in use survive a save as well.
    name.StrType = 5;
    name.StrDigit = "12";
    TColParams& note = columns[2];
    note.SetType = stVar;
    // XML readers turn a plain tab or line break inside an attribute into a space, so these
    // survive only if they are escaped. The empty line and the outer blanks have to come back too.
    note.Variable = {"(SELECT MAX(ID)", "\tFROM T)", "", "  'x'  "};
    note.TemplateName1 = "FIRST";
    note.TemplateName2 = "LAST";
    note.TemplateSep = " \t ";
    note.LinkOwner = "HR";
    note.LinkTable = "EMP";
    note.LinkColumn = "EMPNO";
    TDataGenOptions options{1, 250, "SALES", "CUSTOMERS", 2, 7, "A = 'x'\nAND B < 3"};

    const QString path = RuleFilePath("ORDERS");
    EXPECT_EQ(path, DataFolder + "DATAGEN/ORDERS.prm");
    SaveRuleFile(path, options, columns);

    // The order differs from the saved one and NEW is not in the file, so the rules can be matched
    // only by column name. ID, saved first, is read into index 2, which is why the pairs compared
    // below are crossed.
    std::vector<TColParams> read = Columns({"Mixed \"Case\"", "NOTE", "ID", "NAME", "NEW"});
    TDataGenOptions back;
    QString error;
    ASSERT_EQ(ReadRuleFile(path, back, read, &error), rfRead) << error.toStdString();
    EXPECT_EQ(back.Mode, 1);
    EXPECT_EQ(back.Count, 250);
    EXPECT_EQ(back.MastOwner, "SALES");
    EXPECT_EQ(back.MastTable, "CUSTOMERS");
    EXPECT_EQ(back.CountFrom, 2);
    EXPECT_EQ(back.CountTo, 7);
    EXPECT_EQ(back.UpdWhere, options.UpdWhere);
    const auto same = [](const TColParams& a, const TColParams& b) {
        EXPECT_EQ(a.SetType, b.SetType) << a.ColumnName.toStdString();
        EXPECT_EQ(a.NullPar, b.NullPar);
        EXPECT_EQ(a.NumFrom, b.NumFrom);
        EXPECT_EQ(a.NumTo, b.NumTo);
        EXPECT_EQ(a.Marume, b.Marume);
        EXPECT_EQ(a.StrType, b.StrType);
        EXPECT_EQ(a.StrFull, b.StrFull);
        EXPECT_EQ(a.FlgPrefix, b.FlgPrefix);
        EXPECT_EQ(a.StrPrefix, b.StrPrefix);
        EXPECT_EQ(a.StrDigit, b.StrDigit);
        EXPECT_EQ(a.DateType, b.DateType);
        EXPECT_EQ(a.DateFrom, b.DateFrom);
        EXPECT_EQ(a.DateTo, b.DateTo);
        EXPECT_EQ(a.Variable, b.Variable);
        EXPECT_EQ(a.TemplateName1, b.TemplateName1);
        EXPECT_EQ(a.TemplateName2, b.TemplateName2);
        EXPECT_EQ(a.TemplateSep, b.TemplateSep);
        EXPECT_EQ(a.LinkOwner, b.LinkOwner);
        EXPECT_EQ(a.LinkTable, b.LinkTable);
        EXPECT_EQ(a.LinkColumn, b.LinkColumn);
    };
    same(read[2], columns[0]);
    same(read[3], columns[1]);
    same(read[1], columns[2]);
    same(read[0], columns[3]);
    EXPECT_EQ(read[4].SetType, stNone) << "a column the file does not name keeps no rule";

    const QByteArray bytes = ReadFile(path);
    // Pins the exact bytes of the format. Elements are numbered and carry the column in NAME,
    // since a name with blanks and quotes cannot be an element name. A line break in UPDWHERE
    // becomes &#13;&#10; and one more is added at the end, yet reading gives back the original
    // text. STRFULL is written as 1 but FLGPREFIX as True.
    EXPECT_TRUE(bytes.startsWith("<ZQDOC ZQDOC-VERSION=\"2\">\n  <DATAGEN MODE=\"1\" COUNT=\"250\" MASTOWNER=\"SALES\" "
                                 "MASTTABLE=\"CUSTOMERS\" COUNTF=\"2\" COUNTT=\"7\" UPDWHERE=\"A = 'x'&#13;&#10;AND B &lt; 3&#13;&#10;\">\n"
                                 "    <COL0 NAME=\"ID\" SETTYPE=\"1\" NULLPAR=\"0\" NUMFROM=\"-1.25\" NUMTO=\"1E20\" "
                                 "MARUME=\"0.001\" STRTYPE=\"0\" STRFULL=\"1\" FLGPREFIX=\"True\" STRPREFIX=\"A&amp;&lt;&quot;'\" "
                                 "STRDIGIT=\"\" DATETYPE=\"0\" DATEFROM=\"\" DATETO=\"\" VARIABLE=\"\" TEMP1=\"\" TEMP2=\"\" "
                                 "TEMPSEP=\"\" LINKOWNER=\"\" LINKTABLE=\"\" LINKCOLUMN=\"\"/>\n"))
        << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("DATEFROM=\"2024-02-29T13:14:15\""));
}

TEST(DataGenRuleFile, DatesAreWrittenAsQtWritesISO8601)
{
    // The dates cover milliseconds, the ends of the four-digit years, a year below 1000, UTC and a
    // negative offset.
    const QDateTime dates[] = {
        QDateTime(QDate(1, 1, 1), QTime(0, 0, 0, 5)),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)),
        QDateTime(QDate(987, 6, 5), QTime(4, 3, 2)),
        QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15), Qt::UTC),
        QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15, 160), Qt::OffsetFromUTC, -5 * 3600),
        QDateTime(QDate(10000, 1, 1), QTime(0, 0)), // no ISO text: written empty
    };
    const QString path = RuleFilePath("DATES");
    for (const QDateTime& d : dates) {
        std::vector<TColParams> columns = Columns({"D"});
        columns[0].DateFrom = d;
        SaveRuleFile(path, {}, columns);
        // Qt itself supplies the expected text, with milliseconds only when there are some. For
        // the year 10000 it is empty, so the check looks for DATEFROM="".
        const QString expected = d.toString(d.time().msec() ? Qt::ISODateWithMs : Qt::ISODate);
        EXPECT_TRUE(ReadFile(path).contains("DATEFROM=\"" + expected.toUtf8() + "\"")) << expected.toStdString();
    }
}

TEST(DataGenRuleFile, EarlierFilesAndOtherLocales)
{
    const QString path = DataFolder + "DATAGEN/T.prm";
    // Version 1 names its column elements after the columns; a comma locale wrote "2,5" and its
    // own date form; a fixed value read with a NULL ratio loses it.
    WriteFile(path, "<ZQDOC ZQDOC-VERSION=\"1\"><DATAGEN MODE=\"7\" COUNT=\"-4\">\n"
                    "<ORDER_ID SETTYPE=\"3\" NUMFROM=\"2,5\" NUMTO=\"abc\" STRFULL=\"True\" FLGPREFIX=\"1\" "
                    "DATEFROM=\"2001/02/03 04:05:06\" DATETO=\"1899/12/30\"/>\n"
                    "<GONE SETTYPE=\"1\"/>\n"
                    "<CODE SETTYPE=\"7\" NULLPAR=\"30\" VARIABLE=\"SYSDATE\"/>\n"
                    "<BAD SETTYPE=\"99\"/></DATAGEN></ZQDOC>");
    // The file also has a rule for GONE, which is not among these columns and is passed over.
    std::vector<TColParams> columns = Columns({"ORDER_ID", "CODE", "BAD"});
    TDataGenOptions options;
    // A value other than the default, so that a reset by the unknown MODE 7 in the file would be
    // noticed.
    options.Mode = 2;
    ASSERT_EQ(ReadRuleFile(path, options, columns, nullptr), rfRead);
    EXPECT_EQ(options.Mode, 2) << "an unknown mode leaves the mode alone";
    EXPECT_EQ(options.Count, -4);
    EXPECT_EQ(columns[0].SetType, stRandNum);
    // The decimal comma is understood, so "2,5" gives 2.5, while a text that is no number gives 0
    // and does not refuse the file.
    EXPECT_EQ(columns[0].NumFrom, 2.5);
    EXPECT_EQ(columns[0].NumTo, 0);
    // The file has True here and 1 for FLGPREFIX, the reverse of what a save writes; both
    // spellings count as true for either attribute.
    EXPECT_TRUE(columns[0].StrFull);
    EXPECT_TRUE(columns[0].FlgPrefix);
    EXPECT_EQ(columns[0].DateFrom, QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    EXPECT_FALSE(columns[0].DateTo.isValid()) << "the date-time 0 reads as none";
    EXPECT_EQ(columns[1].SetType, stVar);
    EXPECT_EQ(columns[1].NullPar, 0);
    EXPECT_EQ(columns[1].Variable, QStringList({"SYSDATE"}));
    // The unknown SETTYPE 99 leaves this column without a rule, and the rest of the file is still
    // read.
    EXPECT_EQ(columns[2].SetType, stNone);

    // The same file of version 3 is refused: nothing is read.
    WriteFile(path, "<ZQDOC ZQDOC-VERSION=\"3\"><DATAGEN COUNT=\"5\"><ORDER_ID SETTYPE=\"1\"/></DATAGEN></ZQDOC>");
    std::vector<TColParams> none = Columns({"ORDER_ID"});
    TDataGenOptions untouched;
    QString error;
    EXPECT_EQ(ReadRuleFile(path, untouched, none, &error), rfRefused);
    EXPECT_EQ(error, "与该版本的文件不对应。");
    EXPECT_EQ(none[0].SetType, stNone);
    EXPECT_EQ(untouched.Count, 0);

    // The last of these has a supported version but another root element, so a matching version
    // alone is not enough.
    for (const QByteArray& bad : {QByteArray(), QByteArray("not xml"), QByteArray("<OTHER ZQDOC-VERSION=\"2\"/>")}) {
        WriteFile(path, bad);
        EXPECT_EQ(ReadRuleFile(path, untouched, none, &error), rfRefused) << bad.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(DataGenRuleFile, ACommaLocaleWritesWhatAnyLocaleReads)
{
    const QLocale saved;
    // The default locale holds for the whole process, so it is put back right after the save. The
    // file is thus written under a decimal comma and read under the earlier locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::vector<TColParams> columns = Columns({"A"});
    columns[0].NumFrom = 0.5;
    columns[0].DateFrom = QDateTime(QDate(2024, 12, 1), QTime(8, 0));
    const QString path = RuleFilePath("A");
    SaveRuleFile(path, {}, columns);
    QLocale::setDefault(saved);
    EXPECT_TRUE(ReadFile(path).contains("NUMFROM=\"0.5\""));
    std::vector<TColParams> read = Columns({"A"});
    TDataGenOptions options;
    ASSERT_EQ(ReadRuleFile(path, options, read, nullptr), rfRead);
    EXPECT_EQ(read[0].NumFrom, 0.5);
    EXPECT_EQ(read[0].DateFrom, columns[0].DateFrom);
}

TEST(DataGenRuleFile, NamesSavesAndTrust)
{
    EXPECT_EQ(RuleFilePath("A/B"), DataFolder + "DATAGEN/" + SafeFileName("A/B") + ".prm");
    // The 8 is the length of "DATAGEN/", so only the file name is searched: a slash in the rule's
    // name must not lead into another folder.
    EXPECT_FALSE(RuleFilePath("A/B").mid(DataFolder.size() + 8).contains('/'));
    EXPECT_THROW(RuleFilePath(""), EzqError);
    EXPECT_THROW(RuleFilePath(".HIDDEN"), EzqError);

    const QString path = RuleFilePath("KEEP");
    WriteFile(path, "old");
    // A folder in the file's place: the save fails and nothing is lost.
    const QString blocked = RuleFilePath("BLOCKED");
    // A folder in the way makes the save fail for any user, even one whom file permissions would
    // not stop.
    QDir().mkpath(blocked);
    EXPECT_THROW(SaveRuleFile(blocked, {}, Columns({"A"})), EzqError);
    EXPECT_EQ(ReadFile(path), "old");

    SaveRuleFile(path, {}, Columns({"A"}));
    std::vector<TColParams> columns = Columns({"A"});
    TDataGenOptions options;
    EXPECT_EQ(ReadRuleFile(path, options, columns, nullptr), rfRead);
    // The same file was read just above, so the added write permission for others is the only
    // reason for the refusal.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteOther);
    QString error;
    EXPECT_EQ(ReadRuleFile(path, options, columns, &error), rfRefused) << "others can write it";
    EXPECT_FALSE(TrustedDataGenFile(DataFolder + "DATAGEN/none.prm"));
}

TEST(DataGenTemplates, ListsAreReadInTheOptionEncoding)
{
    const int saved = zqOption.Encoding;
    zqOption.Encoding = 2; // UTF-8
    // The byte order mark is dropped, the empty line is kept as an entry, and the last name counts
    // although no line break follows it.
    WriteFile(DataFolder + "DATAGEN/NAMES.txt", "\xEF\xBB\xBFJohn\r\n\r\n王\r\nMary");
    WriteFile(DataFolder + "DATAGEN/BROKEN.txt", "\x80\xff");
    // The names come sorted and without their extension. BROKEN is listed as well, because its
    // content is looked at only when the list is read.
    EXPECT_EQ(TemplateNames(), QStringList({"BROKEN", "NAMES"}));
    EXPECT_EQ(ReadTemplateList("NAMES"), QStringList({"John", "", "王", "Mary"}));
    EXPECT_THROW(ReadTemplateList("BROKEN"), EzqError);
    EXPECT_THROW(ReadTemplateList("MISSING"), EzqError);
    // A name that leads out of the folder is refused like a missing list.
    EXPECT_THROW(ReadTemplateList("../NAMES"), EzqError);
    zqOption.Encoding = 3; // UTF-16LE
    // Both pieces are given their lengths because the text contains zero bytes, at the first of
    // which a plain literal would end: A, the line break and B take two bytes each, six in all.
    WriteFile(DataFolder + "DATAGEN/WIDE.txt", QByteArray("\xff\xfe", 2) + QByteArray("A\0\n\0B\0", 6));
    EXPECT_EQ(ReadTemplateList("WIDE"), QStringList({"A", "B"}));
    // GBK, as the ANSI setting wrote it, whatever the option says now; also where its bytes are
    // valid UTF-8.
    WriteFile(DataFolder + "DATAGEN/GBK.txt", "\xCF\xB5\xCD\xB3\r\n\xD7\xB4\xCC\xAC\r\n");
    // The option still says UTF-16LE here, so the file's own bytes have to override it.
    EXPECT_EQ(ReadTemplateList("GBK"), QStringList({"系统", "状态"}));
    zqOption.Encoding = saved;
}

} // namespace
