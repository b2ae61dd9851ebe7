/*
 * Converts decimal text to the bytes of an Oracle NUMBER and back without going through binary
 * floating point. Encoding strips the text to its significant digits, pairs them into base-100
 * groups and writes these behind an exponent byte. Decoding turns the groups back into digits and
 * places the point by the exponent.
 */
#include "platform/oranumber.h"

#include <QRegularExpression>

namespace zq {

QByteArray EncodeOracleNumber(const QString& decimal)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d+))?\\s*$"));
    const QRegularExpressionMatch m = number.match(decimal);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return {};
    const bool negative = m.captured(1) == QLatin1String("-");
    QString digits = m.captured(2) + m.captured(3);
    // value = 0.digits x 10^e
    int e = int(m.captured(2).size()) + m.captured(4).toInt();
    const qsizetype lead = digits.indexOf(QRegularExpression(QStringLiteral("[1-9]")));
    if (lead < 0)
        return QByteArray("\x01\x80", 2); // zero
    digits = digits.mid(lead);
    e -= int(lead);
    while (digits.endsWith(u'0'))
        digits.chop(1);
    // For 123.45 the digits 12345 with e = 3 become 012345 with e = 4, giving the groups 1, 23,
    // 45.
    if (e % 2 != 0) { // base-100 groups start at an even power of ten
        digits.prepend(u'0');
        ++e;
    }
    if (digits.size() % 2)
        digits.append(u'0');
    QList<int> groups;
    for (qsizetype i = 0; i < digits.size(); i += 2)
        groups << digits.mid(i, 2).toInt();
    if (groups.size() > 20) { // 20 base-100 digits at most: round half up at the last one kept
        const bool up = groups[20] >= 50;
        groups = groups.mid(0, 20);
        // A carry runs left through groups of 99; when it leaves the first one, the value becomes
        // 1 one group higher.
        for (qsizetype i = 19; up && i >= 0; --i) {
            if (++groups[i] < 100)
                break;
            groups[i] = 0;
            if (i == 0) {
                groups.prepend(1);
                e += 2;
                groups = groups.mid(0, 20);
            }
        }
        while (!groups.isEmpty() && groups.last() == 0)
            groups.removeLast();
    }
    const int exponent = e / 2 - 1; // value = D1.D2... x 100^exponent
    // A magnitude outside this range gives the same empty result as text that is no number.
    if (exponent > 62 || exponent < -65)
        return {};
    QByteArray out;
    out += char(0);
    // Negative numbers store complements, closed by 102 when there is room, so that bytes compare
    // in numeric order: -123.45 is 61, 100, 78, 56, 102 after the length byte.
    if (negative) {
        out += char(62 - exponent);
        for (int g : groups)
            out += char(101 - g);
        if (groups.size() < 20)
            out += char(102);
    } else {
        out += char(193 + exponent);
        for (int g : groups)
            out += char(g + 1);
    }
    out[0] = char(out.size() - 1);
    return out;
}

QString DecodeOracleNumber(const unsigned char* vnu)
{
    const int len = vnu[0];
    if (len <= 1 || vnu[1] == 0x80)
        return QStringLiteral("0");
    const bool positive = vnu[1] & 0x80;
    const int exponent = positive ? vnu[1] - 193 : 62 - vnu[1];
    QString groups;
    for (int i = 2; i <= len; ++i) {
        if (!positive && vnu[i] == 102)
            break;
        const int g = positive ? vnu[i] - 1 : 101 - vnu[i];
        groups += QString::number(g).rightJustified(2, u'0');
    }
    // 0.001 is the group 10 with exponent -2: one 00 goes in front, and the fraction 0010 then
    // loses its last zero.
    const int intGroups = exponent + 1;
    QString whole, fraction;
    if (intGroups <= 0) {
        whole = QStringLiteral("0");
        fraction = QString(-intGroups * 2, u'0') + groups;
    } else {
        while (groups.size() < intGroups * 2)
            groups += QStringLiteral("00");
        whole = groups.left(intGroups * 2);
        fraction = groups.mid(intGroups * 2);
    }
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    QString text = positive ? QString() : QStringLiteral("-");
    text += whole;
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return text;
}

} // namespace zq
