#pragma once
// A small reader of date literals by an Oracle format mask, as the server's TO_DATE reads them
// without FX: elements in any letter case (SYYYY, YYYY, RRRR, YY, RR, MM, MON, MONTH, DD, DY, DAY,
// HH24, HH, HH12, MI, SS, FF, AM, PM, A.M., P.M.), punctuation and blanks matching any run of
// characters that are neither letters nor digits, "quoted text" matching itself, numbers of fewer
// digits than their element, a literal that ends before its mask. YY is a year of the current
// century, RR the server's fifty-year window. A mask the server refuses (an unknown element such
// as a lone H, an element twice, HH24 with a meridian) or a literal it refuses reads as nothing.

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace zqtest {

// Whether the server accepts mask as a date format (ORA-01821, ORA-01810, ORA-01818 aside).
bool OracleMaskAccepted(const QString& mask);
// The date literal read by mask; nothing when the server would refuse either.
std::optional<QDateTime> ReadOracleDate(const QString& literal, const QString& mask);
// The year of an RR element of two digits, read in the current year.
int OracleRRYear(int twoDigits);
// Every TO_DATE('literal', 'mask') and TO_TIMESTAMP(...) of a SQL text, read; nothing for a call the
// server would refuse. A call with one argument (the session's format) reads as nothing too.
std::vector<std::optional<QDateTime>> ReadOracleDateCalls(const QString& sql);

} // namespace zqtest
