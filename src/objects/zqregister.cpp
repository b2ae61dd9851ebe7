/*
 * Sets the two source-backup callbacks of the shared openers, which pass each call on to the
 * object window of the session concerned.
 */
#include "objects/zqregister.h"

#include "app/zqopeners.h"
#include "objects/fobject.h"

namespace {

TfrmObject* WindowOf(TzqSession* owner)
{
    // Null without a session or when its view is of another class; the callbacks then do nothing.
    return owner ? dynamic_cast<TfrmObject*>(owner->View()) : nullptr;
}

} // namespace

void RegisterObjectWindows()
{
    Openers().SaveBeforeSource = [](TzqSession* owner, const QString& schema, const QString& name, int type) {
        if (TfrmObject* window = WindowOf(owner))
            window->SaveBeforeSource(schema, name, type);
    };
    Openers().SaveAfterSource = [](TzqSession* owner, const QString& schema, const QString& name, int type) {
        if (TfrmObject* window = WindowOf(owner))
            window->SaveAfterSource(schema, name, type);
    };
}
