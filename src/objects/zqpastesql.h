#pragma once
// The script of a pasted object: the copied object's CREATE script rewritten for its new owner and
// name, without a window.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct TPasteTarget {
    int TypeCode = 0;
    QString Schema;    // the copied object's owner
    QString Name;      // and name
    QString NewSchema; // the owner and name of the copy
    QString NewName;
    // A table's indexes with their new names, and whether its rows are copied too.
    QList<QPair<QString, QString>> Indexes;
    bool WithData = false;
};

// The lines of a script text as a list reads them: CR LF, LF or CR end a line, and a break at
// the very end starts no further line.
QStringList ScriptTextLines(const QString& text);

// Rewrites the first line, a table's index and key names, the END line of stored code, and adds
// the copy of a table's rows. Owner and name go in through QuoteName.
void RewritePasteScript(QStringList& script, const TPasteTarget& target);
// The first line alone, as RewritePasteScript writes it.
QString RewritePasteFirstLine(const QString& line, const TPasteTarget& target);
