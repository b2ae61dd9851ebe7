#pragma once
// Whether a field shows a text whole at the size it has: what a user sees of a long name or a
// large number in a window at its first size.

#include <QString>

class QWidget;

namespace zqtest {

// A name of the longest length the server gives, and the largest numbers of the number fields.
inline const QString kLongName = QStringLiteral("HR_REPORTING_SCHEMA_FOR_AUDITS");

// True when field shows text whole: nothing of it cut off by what it stands in, and a line edit (also an editable combo box's) without scrolling
// it, a drop-down list without cutting it, a memo on one line.
bool ShowsWhole(const QWidget* field, const QString& text);

} // namespace zqtest
