#pragma once
// Lays out SQL and PL/SQL text again by the seven settings of FormatOption: clause keywords at
// line starts in a six-column field, one list item or condition per line, comma and AND/OR
// placement, PL/SQL block indentation and the letter case of keywords and other words. One pass
// over the characters with a small state machine: no parser, no error; every text yields a text.
// Literals, quoted names and comments come out as they stand. Line ends may be LF, CR LF or CR;
// the result uses the kind the text's first line end has (CR LF when it has none).

#include <QString>

struct TFormatOption;

QString FormatSQL(const QString& Text);
// The same under the settings given, leaving FormatOption alone: the options dialog's sample.
QString FormatSQL(const QString& Text, const TFormatOption& Option);
