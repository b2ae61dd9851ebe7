#pragma once
// Conversions to and from the legacy "ANSI" code page of the program's users (GBK, the code page
// of Chinese Windows). Every conversion of that kind goes through here.

#include <QByteArray>
#include <QString>
#include <optional>

namespace zq {

QByteArray AnsiEncode(const QString& text);   // characters GBK lacks become "?"
QString AnsiDecode(const QByteArray& bytes);  // bytes that are not GBK become U+FFFD
// The GBK bytes of text; none when GBK cannot hold one of its characters.
std::optional<QByteArray> AnsiEncodeExact(const QString& text);

} // namespace zq
