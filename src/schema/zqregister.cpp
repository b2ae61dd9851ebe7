#include "schema/zqregister.h"

#include "app/zqopeners.h"
#include "schema/fsource.h"
#include "schema/fsynonym.h"
#include "schema/fview.h"

void RegisterSchemaWindows()
{
    RegisterSynonymEditor();
    RegisterSourceEditor();
    RegisterViewEditor();
    Openers().NewSynonym = [](TzqSession* owner, const QString& user, const QString& schema, const QString& name,
                              const QString& typeText) {
        new TfrmSynonym(owner, user, QString(), omDefine, schema, name, typeText);
    };
}
