#pragma once
// Oracle's NUMBER in its own format (the external type VNU: a length byte, an exponent byte and
// base-100 digits), so that decimal values pass the client exactly, whatever the session's
// numeric characters.

#include <QByteArray>
#include <QString>

namespace zq {

// The value of a decimal text ("-123.45", "1e-3") as VNU bytes, length byte first; empty for a
// text that is no number.
QByteArray EncodeOracleNumber(const QString& decimal);
// The decimal text of VNU bytes ("-123.45", "100", "0.001").
QString DecodeOracleNumber(const unsigned char* vnu);

} // namespace zq
