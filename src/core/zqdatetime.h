#pragma once
// The process's date and time formats. Qt has no process-wide format settings, so the program keeps
// its own: LoadOption sets them from the options, and every date or time shown as text uses them.
// Format strings are the program's own ("yyyy/MM/dd", "hh:nn:ss"); QtDateTimeFormat converts them.

#include <QDateTime>
#include <QString>

struct TFormatSettings {
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
};

extern TFormatSettings FormatSettings;

// A format string of the program as a Qt format string. Letters count in any case: y (yy two
// digits, yyy or more four), m month (1-4 letters), n minutes, m right after h also minutes,
// d (1-4 letters; ddddd the short date format, dddddd the long one), h, s, z milliseconds, t the
// short time format, tt the long one, c the short date and the long time, am/pm, a/p and ampm for a
// 12-hour clock. Text in single or double quotes and any other character is written as it is.
QString QtDateTimeFormat(const QString& format);

// The short date format followed by the long time format; the time is left out at midnight exactly.
QString DateTimeToStr(const QDateTime& value);

// Reads a date typed by the user in the process's formats: the short date, optionally followed by
// the long or the short time; leading zeros may be left out; a two-digit year is read as the server
// reads RR (DateTimeFromText). False when the text is no such date.
bool TryStrToDateTime(const QString& text, QDateTime& value);

// A format of the program as an Oracle format mask, its letters read as QtDateTimeFormat reads
// them: y or yy the year in two digits, read as RR so that the server takes the century the
// program takes (TryStrToDateTime), yyy or more in four; m or mm the month, mmm its short name,
// mmmm its full name; m right after h, and n, minutes; d or dd the day, ddd and dddd the day's
// name (ddddd and dddddd, t, tt and c the settings formats they name); h hours, of 12 with
// am/pm, a/p or ampm anywhere in the format, else of 24; s seconds. What Oracle reads alike keeps
// its letters, so "yyyy/MM/dd" stays as it is and "HH:mm:ss" becomes "hh24:mi:ss". Other text goes
// in double quotes unless it is punctuation.
QString OracleDateMask(const QString& format);

// The mask every date goes into SQL with, whatever the display formats and the session's date
// format: the year in four digits with its sign, 24-hour time. The unload writes and reads its
// data files by it too.
extern const QString kSqlDateMask; // "SYYYY-MM-DD HH24:MI:SS"
// A date's text in kSqlDateMask: "1981-05-01 14:07:09"; a year before the common era is negative.
QString SqlDateText(const QDateTime& value);
// TO_DATE of a date in kSqlDateMask.
QString OracleDateSQL(const QDateTime& value);

// What is said of a typed text that is no date in the process's formats; field names the input.
QString NotADateMessage(const QString& text, const QString& field);
// A date the user typed in the process's formats (TryStrToDateTime) as TO_DATE in kSqlDateMask.
// Raises EzqError with NotADateMessage when the text is no such date.
QString TypedDateSQL(const QString& text, const QString& field);
