#include "monitor/fperform.h"

void TfrmPerform::AutoSave(QWidget*)
{
}
