#pragma once
// The code-assist feed: completes the dotted name at the caret of a code editor from the data
// dictionary. It resolves the name's parts (schema, table or view, alias of the editor's
// statement, package, subprogram) and lists the columns of a table, the subprograms of a package
// or the objects of a schema in the editor's completion pop-up.

#include "app/zqrunner.h"

#include <QString>

class QWidget;
class TzqForm;
class TzqMemo;

// Memo asked for completion at (X, Y), its coordinates; Owner is the window holding it and becomes
// the pop-up's parent. Query runs the dictionary lookups on the window's connection (its errors
// reach the caller); UserName is the schema of names written without one; DBVer and DBAMode are
// the connection window's. Nothing happens when the option CodeAssist is off, a pop-up is open or
// the name is not known; a list of one entry is inserted at once.
void ShowCodeAssist(TzqMemo* Memo, QWidget* Owner, const TzqQueryFunc& Query, const QString& UserName, int DBVer,
                    bool DBAMode, int X, int Y);

// Completion for a code editor of a window: each request runs ShowCodeAssist on the connection
// window the window belongs to at that moment; a database error is shown, and a window without a
// connection offers nothing.
void ConnectCodeAssist(TzqMemo* Memo, TzqForm* Form);
