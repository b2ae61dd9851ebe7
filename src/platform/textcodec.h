#pragma once
// Conversions to and from the legacy "ANSI" code page of the program's users (GBK, the code page
// of Chinese Windows, with its euro sign at 0x80). Every conversion of that kind goes through
// here, and reading and writing use one table: every character written reads back the same.

#include <QByteArray>
#include <QString>
#include <optional>

namespace zq {

QByteArray AnsiEncode(const QString& text);   // characters GBK lacks become "?"
QString AnsiDecode(const QByteArray& bytes);  // bytes that are not GBK become U+FFFD
// The GBK bytes of text; none when GBK cannot hold one of its characters.
std::optional<QByteArray> AnsiEncodeExact(const QString& text);

// The character of a GBK byte pair (lead 0x81 to 0xFE), or of one byte (lead 0, trail below
// 0x81); 0 when the code page has none.
char16_t AnsiChar(uchar lead, uchar trail);
// The GBK code of c: one byte (below 0x81) or lead * 256 + trail; -1 when GBK lacks c.
int AnsiCode(char32_t c);

} // namespace zq
