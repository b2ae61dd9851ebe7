#pragma once
// The one place that maps an object type code to its editor: each editor registers how it opens a
// window and how it writes an object's CREATE script; OpenObject and OutputScript pick the editor
// by the code and shape the arguments, OutputGrant writes an object's GRANT statements.
//
// An editor registers once before the first connection window opens, for every code it serves:
//
//   RegisterEditor(45, {TfrmTable::Open, TfrmTable::GetScript});
//
// (From a function the program calls at start-up: a registration in a static initialiser of its
// own object file would be dropped by the linker, the sources being a static library.)

#include "core/zqoption.h"
#include "platform/textencoding.h"

#include <QString>
#include <functional>

class QIODevice;
class QWidget;
class TADConnection;
class TzqSession;

struct TzqEditorClass {
    // Opens the editor window of an object (an empty name: a new object) with the connection
    // window as owner and returns it; nullptr, or the silent abort, when nothing was opened (an
    // editor already open for the object comes to the front instead). code is the type code the
    // editor serves; showRefObject only reaches the synonym editor, which then opens the target.
    std::function<QWidget*(TzqSession* owner, int code, const QString& schema, const QString& name,
                           TOpenMode mode, bool showRefObject, int defTopRecord)>
        Open;
    // Appends the object's CREATE script to stream in ScriptEncoding(stream); newSchema and
    // newName (empty: the object's own) reach the table and view editors, which script the copy.
    // The table editor adds its indexes by the script option Index.
    std::function<void(TzqSession* owner, int code, const QString& schema, const QString& name, QIODevice* stream,
                       const QString& newSchema, const QString& newName)>
        GetScript;
};

// Registers the editor of a type code and returns the one registered before (empty when none).
TzqEditorClass RegisterEditor(int code, TzqEditorClass editorClass);
// Whether OpenObject can open an object of the code.
bool EditorRegistered(int code);

// Opens the editor of an object and returns its window; nullptr when nothing was opened: a code
// without an editor, an editor already open, any error while it was built. Never raises. A kind
// whose editor has not been registered yet says so.
QWidget* OpenObject(TzqSession* owner, int objectType, const QString& schema, const QString& objectName,
                    TOpenMode openMode, bool showRefObject, int defTopRecord);

// Appends the object's CREATE script to stream. Never raises: a kind without a script (49, 50,
// 73, 74, 97 and codes without an editor) or a failing editor leaves stream with what was written;
// error, when given, receives the failing editor's message.
void OutputScript(TzqSession* owner, int objectType, const QString& schema, const QString& objectName,
                  QIODevice* stream, const QString& newSchema, const QString& newObjectName,
                  QString* error = nullptr);

// Keeps table rows out of the scripts written while it lives: printing or searching definitions
// must neither read every row nor write data files, whatever the script options say.
class TScriptWithoutRows {
public:
    TScriptWithoutRows() : FInsert(ScriptOption.Insert) { ScriptOption.Insert = false; }
    ~TScriptWithoutRows() { ScriptOption.Insert = FInsert; }
    TScriptWithoutRows(const TScriptWithoutRows&) = delete;
    TScriptWithoutRows& operator=(const TScriptWithoutRows&) = delete;

private:
    bool FInsert;
};

// The object's CREATE script as text, always schema-qualified whatever the script option Owner
// says (a script run by the program itself, such as a dependant re-created after a change);
// empty when it cannot be scripted.
QString QualifiedScriptText(TzqSession* owner, int objectType, const QString& schema, const QString& objectName);

// The encoding of scripts written to stream: UTF-16LE into memory (a QBuffer), the option
// Encoding into a file. No byte-order mark is written.
const zq::TextEncoding& ScriptEncoding(const QIODevice* stream);
