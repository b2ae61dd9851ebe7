#include "catalog.h"

#include <QStringDecoder>
#include <QtEndian>
#include <optional>

namespace zqtest {

QStringList CatalogTranslations(const QByteArray& mo)
{
    // A header of 32-bit numbers in the file's byte order: magic, revision, count, the offsets of
    // the tables of originals and of translations, each a length and an offset per string.
    if (mo.size() < 20)
        return {};
    const auto* bytes = reinterpret_cast<const uchar*>(mo.constData());
    const quint32 magic = qFromLittleEndian<quint32>(bytes);
    const bool little = magic == 0x950412DEu;
    if (!little && magic != 0xDE120495u)
        return {};
    const auto number = [&](qsizetype at) -> std::optional<quint32> {
        if (at < 0 || at > mo.size() - 4)
            return std::nullopt;
        return little ? qFromLittleEndian<quint32>(bytes + at) : qFromBigEndian<quint32>(bytes + at);
    };
    const auto string = [&](quint32 table, quint32 index) -> std::optional<QByteArrayView> {
        const qint64 entry = qint64(table) + qint64(index) * 8;
        const auto length = number(entry), offset = number(entry + 4);
        if (!length || !offset || qint64(*offset) + qint64(*length) > mo.size())
            return std::nullopt;
        return QByteArrayView(mo).sliced(*offset, *length);
    };
    const auto count = number(8), originals = number(12), translations = number(16);
    if (!count || !originals || !translations)
        return {};
    QByteArray charset = "UTF-8";
    QStringList out;
    for (quint32 i = 0; i < *count; ++i) {
        const auto original = string(*originals, i), translated = string(*translations, i);
        if (!original || !translated)
            break;
        if (original->isEmpty()) { // the header: "Content-Type: text/plain; charset=..."
            const qsizetype at = translated->indexOf("charset=");
            if (at >= 0) {
                QByteArrayView name = translated->sliced(at + 8);
                if (const qsizetype end = name.indexOf('\n'); end >= 0)
                    name = name.first(end);
                charset = name.trimmed().toByteArray();
            }
            continue;
        }
        // Plural forms, one after another with a NUL between them.
        // ("CHARSET" is the template's word for none yet: the strings are ASCII.)
        const bool utf8 = charset.compare("UTF-8", Qt::CaseInsensitive) == 0 || charset == "CHARSET";
        for (const QByteArray& form : translated->toByteArray().split('\0')) {
            QString text;
            if (utf8) {
                text = QString::fromUtf8(form);
            } else if (QStringDecoder decoder(charset.constData()); decoder.isValid()) {
                text = decoder.decode(form);
            }
            if (!text.isEmpty() && !text.contains(QChar(QChar::ReplacementCharacter)))
                out.append(text);
        }
    }
    return out;
}

} // namespace zqtest
