// Text of every language through each writer of the program's text files, under each option of
// the encoding, reads back as it was written: the program's own files (the SQL history and its
// index, the WHERE history) whatever the option is when they are read; the files saved for the
// user (the SQL window, the DDL preview, the object windows and the load test save through one
// writer) by the reader that opens them again, under the same option.

#include "app/zqdialogs.h"
#include "core/zqoption.h"
#include "core/zqrunner.h"
#include "core/zqsqllog.h"
#include "core/zqtextfile.h"
#include "platform/textcodec.h"
#include "support/dialogresponder.h"
#include "support/realtexts.h"
#include "support/zqtest.h"

#include <QDir>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// The option's values: ANSI, UTF-7, UTF-8, UTF-16LE, UTF-16BE.
constexpr int kOptions[] = {0, 1, 2, 3, 4};

class TextRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = zqOption;
        zqOption.TempDir = zqtest::TestDir() + QStringLiteral("/work/");
        QDir().mkpath(zqOption.TempDir);
        zqOption.SQLBuf = 1000;
        LoadSQLLogIndex();
        texts = zqtest::RealTexts();
        ASSERT_GT(texts.size(), 30);
    }
    void TearDown() override
    {
        SQLLogList.clear();
        zqOption = saved;
    }
    static QString Wrong(const QString& what, int written, int read, const QStringList& sent, const QStringList& back)
    {
        return QStringLiteral("%1 written under %2, read under %3:\n  %4\n  %5")
            .arg(what).arg(written).arg(read).arg(sent.join(u" | "), back.join(u" | "));
    }
    // A language's WHERE history: a condition of each text, as many as it keeps.
    static QStringList Conditions(const zqtest::RealText& language)
    {
        QStringList where;
        for (const QString& text : language.Texts.mid(0, 20))
            where << QStringLiteral("NAME = '%1'").arg(text);
        return where;
    }
    TzqOption saved;
    QList<zqtest::RealText> texts;
};

// Each language in an entry and a WHERE history of its own: text GBK holds alone (Chinese) is
// where an ANSI file without a mark was read as something else.
TEST_F(TextRoundTrip, TheProgramsOwnFilesReadBackAsWrittenUnderEveryOption)
{
    QStringList wrong;
    for (const int written : kOptions) {
        zqOption.Encoding = written;
        for (const zqtest::RealText& language : std::as_const(texts)) {
            ASSERT_TRUE(SaveSQLLog(language.Texts));
            SaveWhereHistory(QString::number(written), language.Language, Conditions(language));
        }
    }
    const qsizetype entries = SQLLogList.size();
    ASSERT_EQ(entries, std::size(kOptions) * texts.size());
    for (const int read : kOptions) {
        zqOption.Encoding = read;
        // The index as the next start reads it: the newest entry first.
        LoadSQLLogIndex();
        ASSERT_EQ(SQLLogList.size(), entries) << "read under " << read;
        qsizetype entry = entries;
        for (const int written : kOptions) {
            for (const zqtest::RealText& language : std::as_const(texts)) {
                const QStringList back = ReadSQLLog(SQLLogList[--entry]);
                if (back != language.Texts)
                    wrong << Wrong("SQL history of " + language.Language, written, read, language.Texts, back);
                QStringList where;
                LoadWhereHistory(QString::number(written), language.Language, where);
                if (where != Conditions(language))
                    wrong << Wrong("WHERE history of " + language.Language, written, read, Conditions(language), where);
            }
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong:\n" << wrong.join(u'\n').toStdString();
}

// A file saved for the user, each language in a file of its own: without a mark, under ANSI and
// UTF-8, the reader weighs what the bytes are.
TEST_F(TextRoundTrip, FilesSavedForTheUserReadBackAsWrittenUnderTheirOption)
{
    const QString file = zqtest::TestDir() + QStringLiteral("/saved.sql");
    QStringList wrong;
    int files = 0, widened = 0;
    for (const int option : kOptions) {
        zqOption.Encoding = option;
        for (const zqtest::RealText& language : std::as_const(texts)) {
            TzqTextFormat format = NewTextFormat(GetTextEncoding());
            const QString text = language.Texts.join(u'\n') + u'\n';
            // What GBK cannot hold goes out in UTF-8 when the user agrees.
            const bool fits = option != 0 || zq::AnsiEncodeExact(text);
            {
                DialogResponder r;
                if (!fits)
                    r.Answer(IDYES);
                ASSERT_TRUE(SaveUserTextFile(file, text, format));
                widened += !fits;
            }
            ++files;
            const TzqTextRead read = ReadTextFile(file, GetTextEncoding());
            if (read.Lines() != language.Texts || !read.Format.Clean)
                wrong << Wrong("saved file of " + language.Language, option, option, language.Texts, read.Lines());
            if (option == 3 || option == 4) {
                EXPECT_TRUE(read.Format.Mark) << "a new UTF-16 file carries its mark";
            }
        }
    }
    EXPECT_GT(widened, 0);
    std::cout << files << " saved files read back, " << wrong.size() << " wrong\n";
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

} // namespace
