/*
 * Turns the CREATE script of a copied object into the script of its copy by replacing text line by
 * line. RewritePasteScript changes the list in place: the first line goes through
 * RewritePasteFirstLine, then a table's script gets its new index and key names, and stored code
 * gets its new name after END. Old names are found only in the exact form QuoteName gives them, so
 * the script must have been written with that quoting.
 */
#include "objects/zqpastesql.h"

#include "core/zqsub.h"

#include <QRegularExpression>

namespace {

bool IsStoredCode(int code)
{
    return code == 48 || (code >= 51 && code <= 57);
}

} // namespace

QStringList ScriptTextLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    // CR LF stands first in the pattern so that it counts as one break: "A\r\nB\r\n" splits into
    // A, B and an empty last item, which is then dropped.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString RewritePasteFirstLine(const QString& line, const TPasteTarget& t)
{
    const QString qT = QuoteName(t.NewSchema);
    const QString qM = QuoteName(t.NewName);
    // The old line is not searched here: the new one replaces it whole, along with anything that
    // followed the name.
    if (!IsStoredCode(t.TypeCode))
        return QStringLiteral("CREATE ") + ObjTypeName(t.TypeCode) + u' ' + qT + u'.' + qM;

    // The writers put owner and name in through QuoteName: they are looked for in that form.
    const QString qS = QuoteName(t.Schema);
    const QString qN = QuoteName(t.Name);
    QString L = line;
    // Positions from 1 as the rule counts them; p 0 when the owner is not there.
    const qsizetype p = L.indexOf(qS + u'.') + 1;
    // With owner A and name P, "PROCEDURE A.P(X" gives p 11, start 13 and e 14, so seg is "P(" and
    // the name is replaced in that piece alone.
    const qsizetype start = p + qS.size() + 1;
    qsizetype e = L.indexOf(u' ', start - 1) + 1;
    if (e == 0)
        e = L.indexOf(u'(', start - 1) + 1;
    if (e == 0)
        e = L.size();
    const QString seg = start <= e ? L.mid(start - 1, e - start + 1) : QString();
    if (!seg.contains(qN)) {
        if (!L.contains(qS)) {
            // No owner on the line: the bare name gets the new owner as well.
            L.replace(qN, qT + u'.' + qM);
        } else {
            L.replace(qS + u'.', qT + u'.');
            L.replace(u'.' + qN, u'.' + qM);
        }
    } else {
        L = L.left(p + qS.size()) + QString(seg).replace(qN, qM) + L.mid(e);
        L.replace(qS + u'.', qT + u'.');
    }
    return L;
}

void RewritePasteScript(QStringList& script, const TPasteTarget& t)
{
    if (script.isEmpty())
        return;
    script[0] = RewritePasteFirstLine(script[0], t);
    const QString qS = QuoteName(t.Schema);
    const QString qN = QuoteName(t.Name);
    const QString qT = QuoteName(t.NewSchema);
    const QString qM = QuoteName(t.NewName);

    if (t.TypeCode == 45) {
        for (qsizetype i = 0; i < script.size(); ++i) {
            for (const auto& [oldName, newName] : t.Indexes) {
                const QString key = QStringLiteral("CONSTRAINT ") + QuoteName(oldName) + QStringLiteral(" PRIMARY KEY");
                const QString index = QStringLiteral("INDEX ") + qS + u'.' + QuoteName(oldName);
                if (script[i].contains(key)) {
                    script[i].replace(key, QStringLiteral("CONSTRAINT ") + QuoteName(newName) + QStringLiteral(" PRIMARY KEY"));
                } else if (script[i].contains(index)) {
                    script[i].replace(index, QStringLiteral("INDEX ") + qT + u'.' + QuoteName(newName));
                    if (i + 1 < script.size() && script[i + 1].contains(QStringLiteral("ON ") + qS + u'.' + qN))
                        script[i + 1] = QStringLiteral("ON ") + qT + u'.' + qM;
                }
            }
        }
    }
    if (t.TypeCode >= 51 && t.TypeCode <= 57 && script.size() >= 2) {
        // The END line is expected second from last. Only the text behind END is searched, so a
        // name such as D leaves the keyword alone.
        QString& end = script[script.size() - 2];
        const qsizetype w = end.indexOf(QLatin1String("END"));
        if (w >= 0)
            end = end.left(w + 3) + end.mid(w + 3).replace(qN, qM);
    }
    if (t.TypeCode == 45 && t.WithData)
        script << QStringLiteral("INSERT INTO ") + qT + u'.' + qM + QStringLiteral(" SELECT * FROM ") + qS + u'.' + qN;
}
