#include "core/zqdatetime.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "support/oradatemask.h"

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

TEST_F(DateTimeFormat, OracleMasksReadTheLettersAsTheProgramDoes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"yyyy/MM/dd", "yyyy/MM/dd"},    // what Oracle reads alike stays as it is
        {"HH:mm:ss", "hh24:mi:ss"},      // m after h: minutes
        {"hh:nn", "hh24:mi"},
        {"H:mm:ss", "hh24:mi:ss"},       // a lone H is no element of a mask
        {"yy/m/d", "RR/MM/dd"},          // two digits read in the century the program reads them in
        {"y-M-d", "RR-MM-dd"},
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

TEST_F(DateTimeFormat, DatesGoIntoSQLInOneFixedMask)
{
    EXPECT_EQ(OracleDateSQL(kWhen), "TO_DATE('2024-03-05 14:07:09', 'SYYYY-MM-DD HH24:MI:SS')");
    FormatSettings.ShortDateFormat = "d-mmm-yy";
    EXPECT_EQ(OracleDateSQL(QDateTime(QDate(2024, 3, 5), QTime(0, 0))),
              "TO_DATE('2024-03-05 00:00:00', 'SYYYY-MM-DD HH24:MI:SS')");
    // A date before the common era keeps its sign.
    const QDateTime ides(QDate(-44, 3, 15), QTime(12, 0));
    EXPECT_EQ(SqlDateText(ides), "-0044-03-15 12:00:00");
    EXPECT_EQ(zqtest::ReadOracleDate(SqlDateText(ides), kSqlDateMask), ides);
}

// The date and time formats the options dialog offers, and the time formats users type there.
const char* const kOfferedDates[] = {"yy/MM/dd", "yyyy/MM/dd", "MM/dd/yy", "MM/dd/yyyy", "dd/MM/yy", "dd/MM/yyyy"};
const char* const kTimes[] = {"HH:mm:ss", "H:mm:ss", "hh:nn", "h:mm:ss AM/PM", "hh:mm am/pm"};
const QDateTime kDates[] = {QDateTime(QDate(1981, 5, 1), QTime(14, 7, 9)), QDateTime(QDate(2081, 5, 1), QTime(0, 0)),
                            QDateTime(QDate(1981, 12, 31), QTime(9, 5, 0)),
                            QDateTime(QDate(2081, 2, 28), QTime(23, 59, 59))};

// What a text of the date in date and time formats says: the seconds only when the format shows
// them, and of a two-digit year the year the server's RR gives.
QDateTime Shown(const QDateTime& d, const QString& date, const QString& time)
{
    QDate day = d.date();
    if (!date.contains(QLatin1String("yyyy")))
        day = QDate(zqtest::OracleRRYear(day.year() % 100), day.month(), day.day());
    const QTime t = time.contains(u's') ? d.time() : QTime(d.time().hour(), d.time().minute());
    return QDateTime(day, t);
}

TEST_F(DateTimeFormat, EveryOfferedFormatGoesIntoSQLAsTheSameDate)
{
    for (const char* date : kOfferedDates) {
        for (const char* time : kTimes) {
            FormatSettings = {date, date, time, time};
            const QString label = QString(date) + u' ' + time;
            for (const QDateTime& d : kDates) {
                // A date value: whatever the formats, the server reads back the very date.
                const auto written = zqtest::ReadOracleDateCalls(OracleDateSQL(d));
                ASSERT_EQ(written.size(), 1u);
                EXPECT_EQ(written[0], d) << label.toStdString();

                // Typed as the program shows it: read by the program, then written in the fixed mask.
                const QString text = QLocale::c().toString(d, QtDateTimeFormat(label));
                const auto typed = zqtest::ReadOracleDateCalls(TypedDateSQL(text, "X"));
                ASSERT_EQ(typed.size(), 1u) << text.toStdString();
                EXPECT_EQ(typed[0], Shown(d, date, time)) << text.toStdString() << " in " << label.toStdString();
            }
        }
    }
    // While the server reads 81 as 1981, so does the program.
    FormatSettings = {"yy/MM/dd", "yy/MM/dd", "HH:mm:ss", "HH:mm:ss"};
    if (zqtest::OracleRRYear(81) == 1981) {
        EXPECT_EQ(TypedDateSQL("81/05/01", "X"), "TO_DATE('1981-05-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS')");
    }
}

TEST_F(DateTimeFormat, TheSessionDateFormatReadsWhatTheProgramShows)
{
    for (const char* date : kOfferedDates) {
        for (const char* time : kTimes) {
            TzqOption o;
            o.DateFormat = date;
            o.TimeDelphi = time;
            for (int nls : {1, 2}) {
                o.NLSDateFormat = nls;
                const QString mask = SessionDateMask(o);
                EXPECT_TRUE(zqtest::OracleMaskAccepted(mask)) << mask.toStdString();
                const QString shown = nls == 1 ? QString(date) + u' ' + time : QString(date);
                for (const QDateTime& d : kDates) {
                    const QString text = QLocale::c().toString(d, QtDateTimeFormat(shown));
                    QDateTime expected = Shown(d, date, time);
                    if (nls == 2)
                        expected.setTime(QTime(0, 0));
                    EXPECT_EQ(zqtest::ReadOracleDate(text, mask), expected) << text.toStdString() << " by " << mask.toStdString();
                }
            }
        }
    }
    TzqOption none;
    EXPECT_EQ(SessionDateMask(none), "");
}

TEST_F(DateTimeFormat, TwoDigitYearsReadInTheServersCentury)
{
    FormatSettings = {"yy/MM/dd", "yy/MM/dd", "HH:mm:ss", "HH:mm:ss"};
    const int now = QDate::currentDate().year();
    const struct {
        QString text;
        QDate date;
    } cases[] = {
        {QString("%1/05/01").arg(now % 100, 2, 10, QChar('0')), QDate(now, 5, 1)}, // this year, not 19xx
        {"81/05/01", QDate(zqtest::OracleRRYear(81), 5, 1)},
        {"00/02/29", QDate(zqtest::OracleRRYear(0), 2, 29)}, // a leap day although 1900 had none
        {"49/12/31", QDate(zqtest::OracleRRYear(49), 12, 31)},
        {"50/01/01", QDate(zqtest::OracleRRYear(50), 1, 1)},
    };
    for (const auto& c : cases) {
        QDateTime value;
        ASSERT_TRUE(TryStrToDateTime(c.text, value)) << c.text.toStdString();
        EXPECT_EQ(value.date(), c.date) << c.text.toStdString();
    }
}

TEST_F(DateTimeFormat, ATypedTextThatIsNoDateIsRefusedNamingTheField)
{
    for (const char* text : {"2024/99/99", "SYSDATE + 1", "TO_DATE('2024-01-01', 'YYYY-MM-DD')", ""}) {
        try {
            TypedDateSQL(text, "开始时刻");
            ADD_FAILURE() << text;
        } catch (const EzqError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QString("“%1”不是日期。\r\n请按“yyyy/MM/dd hh:nn:ss”的格式输入开始时刻。").arg(text));
        }
    }
}

// The reader the tests above trust: the server's refusals and readings.
TEST(OracleDateReader, ReadsAndRefusesAsTheServerDoes)
{
    const int year = QDate::currentDate().year();
    const struct {
        const char* literal;
        const char* mask;
        QDateTime value; // invalid: refused
    } cases[] = {
        {"1981-05-01 14:07:09", "SYYYY-MM-DD HH24:MI:SS", QDateTime(QDate(1981, 5, 1), QTime(14, 7, 9))},
        {"81/05/01", "yy/MM/dd", QDateTime(QDate(year / 100 * 100 + 81, 5, 1), QTime(0, 0))},
        {"1981/5/1", "RR/MM/DD", QDateTime(QDate(1981, 5, 1), QTime(0, 0))}, // RR takes four digits
        {"2:07:09 PM", "hh:mi:ss AM", QDateTime(QDate(year, QDate::currentDate().month(), 1), QTime(14, 7, 9))},
        {"01-May-1981", "DD-MON-YYYY", QDateTime(QDate(1981, 5, 1), QTime(0, 0))},
        {"1981/05/01", "yyyy/MM/dd hh24:mi:ss", QDateTime(QDate(1981, 5, 1), QTime(0, 0))}, // ends early
        {"1:07:09", "H:mi:ss", QDateTime()},                  // no element H
        {"14:07:09 PM", "hh24:mi:ss AM", QDateTime()},        // HH24 with a meridian
        {"1981/05/05", "yyyy/MM/MM", QDateTime()},            // an element twice
        {"1981/02/30", "yyyy/MM/dd", QDateTime()},
        {"1981/05/01 x", "yyyy/MM/dd", QDateTime()},          // more than the mask reads
    };
    for (const auto& c : cases) {
        const auto read = zqtest::ReadOracleDate(c.literal, c.mask);
        EXPECT_EQ(read.has_value(), c.value.isValid()) << c.literal << " by " << c.mask;
        if (read && c.value.isValid()) {
            EXPECT_EQ(*read, c.value) << c.literal << " by " << c.mask;
        }
    }
}

} // namespace
