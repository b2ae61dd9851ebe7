/*
 * Keeps one shared list of action declarations, which DeclareMainAction fills and the lookups read
 * by exact, case-sensitive name. MainActionProblems works only on the lists passed to it. Pointers
 * and references handed out lead into the live list, so don't keep a pointer across a later
 * declaration.
 */
#include "app/zqmainaction.h"

#include "app/zqmainframe.h"

#include <algorithm>

namespace {

QList<TzqMainActionDef>& Defs()
{
    // Built at the first call, so declarations made during static initialisation find it ready.
    static QList<TzqMainActionDef> defs;
    return defs;
}

const TzqMainActionDef* Find(const QList<TzqMainActionDef>& defs, const QString& name)
{
    const auto it = std::find_if(defs.begin(), defs.end(), [&](const TzqMainActionDef& d) { return d.Name == name; });
    return it == defs.end() ? nullptr : &*it;
}

} // namespace

void DeclareMainAction(TzqMainActionDef action)
{
    for (TzqMainActionDef& d : Defs())
        if (d.Name == action.Name) {
            // Replaced in place: the action keeps its first position in the list.
            d = std::move(action);
            return;
        }
    Defs().append(std::move(action));
}

const QList<TzqMainActionDef>& MainActionDefs()
{
    return Defs();
}

const TzqMainActionDef* MainActionDef(const QString& name)
{
    return Find(Defs(), name);
}

std::function<void()> OnCurrentSession(std::function<void(TzqSession* current)> open)
{
    // The session is looked up at each call, so frmMain may still be null when the handler is
    // made, but not when it runs.
    return [open = std::move(open)] {
        if (TzqSession* current = frmMain->CurrentSession())
            open(current);
    };
}

QStringList MainActionProblems(const QList<TzqMainActionPlace>& order, const QList<TzqMainActionDef>& declared)
{
    QStringList problems;
    for (const TzqMainActionPlace& place : order)
        for (const QString& name : place.Names)
            if (name != QLatin1String("-") && !Find(declared, name))
                problems << QStringLiteral("%1 of %2: no such action declared").arg(name, place.Place);
    for (const TzqMainActionDef& d : declared) {
        if (!d.Handler)
            problems << QStringLiteral("%1: no handler").arg(d.Name);
        if (d.Places.isEmpty())
            problems << QStringLiteral("%1: no place").arg(d.Name);
        QStringList ordered;
        for (const TzqMainActionPlace& place : order)
            if (place.Names.contains(d.Name))
                ordered << place.Place;
        // Sorting a copy makes order irrelevant: "pnlAdmin,mnuAdmin" matches "mnuAdmin,pnlAdmin",
        // while the message keeps the declared order.
        QStringList places = d.Places;
        places.sort();
        ordered.sort();
        if (!d.Places.isEmpty() && places != ordered)
            problems << QStringLiteral("%1: declared in %2 but ordered in %3")
                            .arg(d.Name, d.Places.join(QLatin1Char(',')),
                                 ordered.isEmpty() ? QStringLiteral("none") : ordered.join(QLatin1Char(',')));
    }
    return problems;
}
