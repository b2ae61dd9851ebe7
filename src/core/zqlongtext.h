#pragma once
// LONG columns of the dictionary (check conditions, trigger bodies, column defaults).

#include <QString>

class TField;

// The text of a LONG dictionary value. Clients before 10g hand such values over as raw UTF-16
// big-endian bytes: when the client is older and the field holds bytes, they are decoded so;
// a value the driver already delivered as text is taken as it is.
QString DictionaryLongText(const TField* field, qint64 clientVersion);
