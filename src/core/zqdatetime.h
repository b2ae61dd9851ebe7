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
// the long or the short time; leading zeros may be left out. False when the text is no such date.
bool TryStrToDateTime(const QString& text, QDateTime& value);

// A format of the program as an Oracle format mask, its letters read as QtDateTimeFormat reads
// them: y or yy the year in two digits, yyy or more in four; m or mm the month, mmm its short name,
// mmmm its full name; m right after h, and n, minutes; d or dd the day, ddd and dddd the day's
// name (ddddd and dddddd, t, tt and c the settings formats they name); h hours, of 12 with
// am/pm, a/p or ampm, else of 24; s seconds. Masks are read without regard to case: what Oracle
// reads alike keeps its letters, so "yyyy/MM/dd" stays as it is and "HH:mm:ss" becomes
// "hh24:mi:ss". Other text goes in double quotes unless it is punctuation.
QString OracleDateMask(const QString& format);

// TO_DATE of a date for SQL: the date written in the short date and long time formats, with
// their Oracle mask, so that the server reads it whatever the session's date format is.
QString OracleDateSQL(const QDateTime& value);
