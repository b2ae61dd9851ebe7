#include "core/zqdatetime.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Fixed English names and a known set of process formats for every case.
class DateTimeFormat : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = FormatSettings;
        QLocale::setDefault(QLocale::c());
        FormatSettings = {"yyyy/MM/dd", "yyyy'年'm'月'd'日'", "h:nn", "hh:nn:ss"};
    }
    void TearDown() override
    {
        FormatSettings = saved_;
        QLocale::setDefault(QLocale::system());
    }

    TFormatSettings saved_;
};

const QDateTime kWhen(QDate(2024, 3, 5), QTime(14, 7, 9, 45));

TEST_F(DateTimeFormat, ProgramFormatsGiveTheSameTextInQt)
{
    const std::pair<const char*, const char*> cases[] = {
        {"yyyy/MM/dd", "2024/03/05"},
        {"yy/m/d", "24/3/5"},
        {"YYYY-MM-DD", "2024-03-05"},          // letters count in any case
        {"hh:nn:ss", "14:07:09"},              // nn is minutes
        {"HH:mm:ss", "14:07:09"},              // an m right after h is minutes too
        {"hh:mm:ss mm", "14:07:09 03"},        // ... but not after another token
        {"mmm mmmm", "Mar March"},
        {"ddd dddd", "Tue Tuesday"},
        {"h:nn am/pm", "2:07 pm"},
        {"h:nn AM/PM", "2:07 PM"},
        {"hh:nn:ss.zzz", "14:07:09.045"},
        {"ss.z", "09.045"},
        {"yyyy年m月d日", "2024年3月5日"},
        {"'at' h \"o'clock\"", "at 14 o'clock"}, // quoted text and a quote inside it
        {"yyyy/MM/dd 'x' ss", "2024/03/05 x 09"},
        {"ddddd", "2024/03/05"},               // the short date format
        {"dddddd", "2024年3月5日"},              // the long date format
        {"t|tt", "14:07|14:07:09"},
        {"c", "2024/03/05 14:07:09"},
        {"'unterminated", "unterminated"},
        {"", ""},
    };
    for (const auto& [format, text] : cases)
        EXPECT_EQ(kWhen.toString(QtDateTimeFormat(QString::fromUtf8(format))), QString::fromUtf8(text)) << format;
}

TEST_F(DateTimeFormat, ASettingThatNamesItselfDoesNotLoopForever)
{
    FormatSettings.ShortDateFormat = "ddddd/yyyy";
    EXPECT_EQ(kWhen.toString(QtDateTimeFormat("ddddd")), "/2024");
}

TEST_F(DateTimeFormat, DateTimeToStrLeavesOutTheTimeAtMidnightExactly)
{
    EXPECT_EQ(DateTimeToStr(kWhen), "2024/03/05 14:07:09");
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), "2024/03/05");
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 1))), "2024/03/05 00:00:01");
}

TEST_F(DateTimeFormat, TypedDatesReadInTheProcessFormats)
{
    const struct {
        const char* text;
        QDateTime value; // invalid: no date
    } cases[] = {
        {"2024/03/05", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {" 2024/3/5 ", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},            // leading zeros left out
        {"2024/03/05 14:07:09", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))}, // the long time
        {"2024/03/05 9:07", QDateTime(QDate(2024, 3, 5), QTime(9, 7))},         // the short time
        {"2024-03-05", QDateTime()},
        {"2024/02/30", QDateTime()},
        {"SYSDATE", QDateTime()},
        {"", QDateTime()},
    };
    for (const auto& c : cases) {
        QDateTime value;
        EXPECT_EQ(TryStrToDateTime(c.text, value), c.value.isValid()) << c.text;
        if (c.value.isValid()) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

} // namespace

TEST_F(DateTimeFormat, OracleMasksReadTheLettersAsTheProgramDoes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"yyyy/MM/dd", "yyyy/MM/dd"},    // what Oracle reads alike stays as it is
        {"HH:mm:ss", "hh24:mi:ss"},      // m after h: minutes
        {"hh:nn", "hh24:mi"},
        {"yy/m/d", "yy/MM/dd"},          // Oracle reads a shorter number into MM and dd
        {"y-M-d", "yy-MM-dd"},
        {"dd-mmm-yyyy", "dd-MON-yyyy"},
        {"dddd, mmmm d", "DAY, MONTH dd"},
        {"h:nn am/pm", "hh:mi AM"},      // a 12-hour clock
        {"yyyy年m月d日", "yyyy\"年\"MM\"月\"dd\"日\""},
        {"'at' h", "\"at \"hh24"},
        {"c", "yyyy/MM/dd hh24:mi:ss"},  // the settings formats
        {"", ""},
    };
    for (const auto& [format, mask] : cases)
        EXPECT_EQ(OracleDateMask(QString::fromUtf8(format)), QString::fromUtf8(mask)) << format;
}

TEST_F(DateTimeFormat, DatesGoIntoSQLWithTheirMask)
{
    EXPECT_EQ(OracleDateSQL(kWhen), "TO_DATE('2024/03/05 14:07:09', 'yyyy/MM/dd hh24:mi:ss')");
    FormatSettings.ShortDateFormat = "d-mmm-yy";
    EXPECT_EQ(OracleDateSQL(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), "TO_DATE('5-Mar-24 00:00:00', 'dd-MON-yy hh24:mi:ss')");
}
