/*
 * Composes the SQL texts a trigger editor sends to Oracle and turns dictionary text back into
 * header settings. Three fixed queries read a trigger's row, its UPDATE OF columns and its compile
 * errors, bound through :OWNER and :NAME. In one direction TriggerCreateSQL flattens a
 * TTriggerSpec into statement lines; in the other, small parsers split TRIGGER_TYPE,
 * REFERENCING_NAMES and a CALL body into the values such a spec holds. The functions keep no state
 * and run no SQL themselves, so they can be called in any order.
 */
#include "tables/zqtrigsql.h"

QString TriggerQuerySQL()
{
    return QStringLiteral("SELECT OWNER,TRIGGER_NAME,TRIGGER_TYPE,TRIGGERING_EVENT,TABLE_OWNER,TABLE_NAME,"
                          "REFERENCING_NAMES,WHEN_CLAUSE,STATUS,DESCRIPTION,TRIGGER_BODY ,ACTION_TYPE FROM ALL_TRIGGERS "
                          "WHERE OWNER = :OWNER AND TRIGGER_NAME = :NAME");
}

QString TriggerColumnsSQL()
{
    // ALL_TRIGGER_COLS also lists columns that the trigger body merely uses; COLUMN_LIST = 'YES'
    // keeps those named in the UPDATE OF clause.
    return QStringLiteral("SELECT TRIGGER_OWNER,TRIGGER_NAME,TABLE_OWNER,TABLE_NAME,COLUMN_NAME,COLUMN_LIST,COLUMN_USAGE "
                          "FROM ALL_TRIGGER_COLS WHERE TRIGGER_OWNER = :OWNER AND TRIGGER_NAME = :NAME AND "
                          "COLUMN_LIST = 'YES'");
}

QString TriggerErrorsSQL()
{
    return QStringLiteral("SELECT SEQUENCE, LINE, POSITION, TEXT FROM ALL_ERRORS WHERE OWNER = :OWNER AND NAME = :NAME "
                          "AND TYPE = 'TRIGGER' ORDER BY SEQUENCE");
}

int TriggerCreateSQL(const TTriggerSpec& spec, QStringList& lines)
{
    // The caller's list may already hold lines, so the header is counted from here and not from
    // the top of the list.
    const int start = int(lines.size());
    // A new trigger gets a plain CREATE, so that Oracle reports a name already in use instead of
    // replacing that trigger.
    lines << (spec.IsNew ? QStringLiteral("CREATE TRIGGER ") : QStringLiteral("CREATE OR REPLACE TRIGGER ")) +
                 spec.Prefix.Of(spec.Schema) + QuoteName(spec.Name);
    QString events;
    switch (spec.Timing) {
    case ttBefore: events = QStringLiteral("BEFORE "); break;
    case ttAfter: events = QStringLiteral("AFTER "); break;
    case ttInstead: events = QStringLiteral("INSTEAD OF "); break;
    case ttNone: break;
    }
    if (spec.Insert)
        events += QStringLiteral("INSERT ");
    // "OR " is written only when an earlier event is present: Delete and Update without Insert
    // give "DELETE OR UPDATE ".
    if (spec.Delete)
        events += QString(spec.Insert ? QStringLiteral("OR ") : QString()) + QStringLiteral("DELETE ");
    if (spec.Update) {
        events += QString(spec.Insert || spec.Delete ? QStringLiteral("OR ") : QString()) + QStringLiteral("UPDATE ");
        if (!IsBlankText(spec.UpdateColumns))
            events += QStringLiteral("OF ") + spec.UpdateColumns;
    }
    lines << events;
    lines << QStringLiteral("ON ") + spec.Prefix.Of(spec.TableOwner, spec.Schema) + QuoteName(spec.TableName);
    // A row trigger gets the REFERENCING line even with both names blank, as "OLD AS OLD NEW AS
    // NEW". The WHEN text is used only with Row. A row trigger therefore has five header lines,
    // and a statement trigger without correlation names has three.
    if (!IsBlankText(spec.Old) || !IsBlankText(spec.New) || spec.Row) {
        lines << QStringLiteral("REFERENCING") +
                     (IsBlankText(spec.Old) ? QStringLiteral(" OLD AS OLD") : QStringLiteral(" OLD AS ") + spec.Old) +
                     (IsBlankText(spec.New) ? QStringLiteral(" NEW AS NEW") : QStringLiteral(" NEW AS ") + spec.New);
        if (spec.Row)
            lines << QStringLiteral("FOR EACH ROW ") +
                         (IsBlankText(spec.When) ? QString() : QStringLiteral("WHEN (") + spec.When + QLatin1Char(')'));
    }
    const int header = int(lines.size()) - start;
    lines << spec.Body;
    // The empty test must come first, because last() needs a non-empty list. Blanks around the
    // slash are ignored, so " / " also counts as the end.
    if (spec.Body.isEmpty() || spec.Body.last().trimmed() != u"/")
        lines << QStringLiteral("/");
    return header;
}

TTriggerTiming TriggerTimingOf(const QString& triggerType)
{
    if (triggerType.contains(u"BEFORE"))
        return ttBefore;
    if (triggerType.contains(u"AFTER"))
        return ttAfter;
    if (triggerType.contains(u"INSTEAD"))
        return ttInstead;
    // A type with none of the three words, such as Oracle's "COMPOUND", ends here.
    return ttNone;
}

bool TriggerRowLevel(const QString& triggerType)
{
    // True for "BEFORE EACH ROW", false for "BEFORE STATEMENT".
    return triggerType.contains(u"EACH ROW");
}

namespace {

QString wordAfter(const QString& text, const QString& marker)
{
    const int at = text.indexOf(marker);
    if (at < 0)
        return QString();
    const int start = at + int(marker.size());
    const int end = text.indexOf(QLatin1Char(' '), start);
    return text.mid(start, end - start);
}

} // namespace

void ParseReferencing(const QString& names, QString& oldName, QString& newName)
{
    // The added blank gives the last name the same end mark as the others. In "REFERENCING NEW AS
    // N OLD AS O" the marker "OLD AS " is at 21, the name starts at 28, the added blank is at 29,
    // and one character, "O", is taken.
    const QString text = names + QLatin1Char(' ');
    oldName = wordAfter(text, QStringLiteral("OLD AS "));
    newName = wordAfter(text, QStringLiteral("NEW AS "));
}

bool CallBody(const QString& body, QString& shown)
{
    for (int at = body.indexOf(QLatin1Char('\n')); at >= 0; at = body.indexOf(QLatin1Char('\n'), at + 1)) {
        // The two bounds tests keep the look at both neighbours inside the text. "P(:NEW.ID)", a
        // line feed and ";" give "CALL P(:NEW.ID)"; a line feed that doesn't fit is passed over
        // and the search goes on. When none fits, shown keeps its old value.
        if (at + 1 < body.size() && body[at + 1] == u';' && (at == 0 || body[at - 1] != u'\r')) {
            shown = QStringLiteral("CALL ") + body.left(at);
            return true;
        }
    }
    return false;
}

