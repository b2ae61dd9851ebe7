#pragma once
// The translations of a gettext message catalog (a .mo file), for the texts the tests judge the
// text sniffer on (realtexts.h).

#include <QByteArray>
#include <QStringList>

namespace zqtest {

// The translated strings of a catalog, each plural form apart, decoded from the catalog's charset;
// none when the bytes are no catalog, and those before the first entry that lies outside the bytes.
QStringList CatalogTranslations(const QByteArray& mo);

} // namespace zqtest
