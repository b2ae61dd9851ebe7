#pragma once
// Opens a modal window of the main window's menus as a user does: through its action, which must
// be enabled. act works on the shown window; then its exit action closes it, and the questions the
// closing asks take closeAnswers. The window must be closed afterwards.

#include "main/fmain.h"
#include "support/dialogresponder.h"

#include <QAction>
#include <functional>
#include <gtest/gtest.h>

namespace zqtest {

template <class Window>
void OpenFromMenu(DialogResponder& r, TfrmMain& main, const char* action, const std::function<void(Window&)>& act,
                  const QList<int>& closeAnswers)
{
    r.AnswerWith([&](QDialog& d) {
        auto* w = dynamic_cast<Window*>(&d);
        ASSERT_NE(w, nullptr);
        act(*w);
        for (int answer : closeAnswers)
            r.Answer(answer);
        w->actExit->trigger();
        EXPECT_TRUE(w->isHidden()) << "closed";
    });
    QAction* open = main.Action(action);
    ASSERT_TRUE(open->isEnabled()) << action;
    open->trigger();
}

} // namespace zqtest
