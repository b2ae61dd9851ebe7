#pragma once
// Conversions to and from the legacy "ANSI" code page of the program's users (GBK, the code page
// of Chinese Windows). Every conversion of that kind goes through here.

#include <QByteArray>
#include <QString>

namespace zq {

QByteArray AnsiEncode(const QString& text);   // characters GBK lacks become "?"
QString AnsiDecode(const QByteArray& bytes);  // bytes that are not GBK become U+FFFD

} // namespace zq
