#pragma once
// Triggers a window's action with the message boxes it shows answered in turn (IDYES, IDOK ...);
// returns the texts they asked.

#include "support/dialogresponder.h"

#include <QAction>
#include <QStringList>

inline QStringList Answering(QAction* action, const QList<int>& answers)
{
    DialogResponder r;
    for (int a : answers)
        r.Answer(a);
    action->trigger();
    QStringList texts;
    for (int i = 0; i < r.Count(); ++i)
        texts << r.Asked(i).text;
    return texts;
}
