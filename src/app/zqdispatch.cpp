/*
 * Routes requests to open or script a database object through one table that maps type codes to
 * editor functions, filled by RegisterEditor. OpenObject first translates the code, so a partition
 * reaches the editor of its table or index, while OutputScript looks up the code as given. What an
 * editor throws stops here and becomes a null window or an error text. QualifiedScriptText runs
 * OutputScript into memory and changes the shared ScriptOption meanwhile.
 */
#include "app/zqdispatch.h"

#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "platform/zqdb.h"

#include <QApplication>
#include <QBuffer>
#include <QWidget>
#include <map>
#include <utility>

namespace {

std::map<int, TzqEditorClass>& editors()
{
    // Built on the first call, so a registration finds the table ready however early it comes.
    static std::map<int, TzqEditorClass> registry;
    return registry;
}

const TzqEditorClass* editorOf(int code)
{
    const auto it = editors().find(code);
    // Map entries stay in place, so the pointer outlives registrations of other codes; registering
    // the same code again changes what it points to.
    return it == editors().end() ? nullptr : &it->second;
}

// The code whose editor opens objects of a type code; -1 for a code without an editor. A
// partition opens the editor of its table or index.
int editorCode(int code)
{
    if (code == 73)
        return 45;
    if (code == 74)
        return 46;
    if (code == 2 || code == 3 || (code >= 45 && code <= 70) || code == 72 || code == 97)
        return code;
    return -1;
}

bool hasScript(int code)
{
    return code == 2 || code == 3 || (code >= 45 && code <= 48) || (code >= 51 && code <= 70) || code == 72;
}

} // namespace

TzqEditorClass RegisterEditor(int code, TzqEditorClass editorClass)
{
    // For a new code, operator[] first inserts an empty entry, which is then what the caller gets
    // back.
    TzqEditorClass previous = std::exchange(editors()[code], std::move(editorClass));
    return previous;
}

bool EditorRegistered(int code)
{
    const TzqEditorClass* editor = editorOf(editorCode(code));
    // An entry without Open counts as not registered here, though it may still write scripts.
    return editor && editor->Open;
}

QWidget* OpenObject(TzqSession* owner, int objectType, const QString& schema, const QString& objectName,
                    TOpenMode openMode, bool showRefObject, int defTopRecord)
{
    const int code = editorCode(objectType);
    if (code < 0)
        return nullptr;
    if (!EditorRegistered(code)) {
        MsgBox(QStringLiteral("尚不能打开这种对象。"), MB_ICONINFORMATION);
        return nullptr;
    }
    try {
        // The window left behind finishes a pending edit as it loses the focus.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        QString name = objectName;
        // Only 73 and 74 get here: "T1.P1" with 73 opens "T1" under code 45.
        if (code != objectType) {
            // "TABLE.PARTITION": the table; a name without "." stands for a new one.
            const int dot = objectName.indexOf(u'.');
            name = dot < 0 ? QString() : objectName.left(dot);
            defTopRecord = 0;
        }
        return editorOf(code)->Open(owner, code, schema, name, openMode, showRefObject && code == 60, defTopRecord);
    } catch (...) {
        return nullptr;
    }
}

void OutputScript(TzqSession* owner, int objectType, const QString& schema, const QString& objectName,
                  QIODevice* stream, const QString& newSchema, const QString& newObjectName, QString* error)
{
    if (!hasScript(objectType))
        return;
    const TzqEditorClass* editor = editorOf(objectType);
    if (!editor || !editor->GetScript)
        return;
    try {
        editor->GetScript(owner, objectType, schema, objectName, stream, newSchema, newObjectName);
    } catch (const std::exception& e) {
        // A failing writer leaves what it wrote; the silent abort carries no message.
        if (error && !dynamic_cast<const EAbort*>(&e))
            *error = ErrorText(e);
    } catch (...) {
    }
}

QString QualifiedScriptText(TzqSession* owner, int objectType, const QString& schema, const QString& objectName)
{
    struct OwnerPrefix {
        // Saved before the constructor body sets 0; the destructor puts it back on every way out.
        int saved = ScriptOption.Owner;
        OwnerPrefix() { ScriptOption.Owner = 0; }
        ~OwnerPrefix() { ScriptOption.Owner = saved; }
    } prefix;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    OutputScript(owner, objectType, schema, objectName, &buffer, {}, {});
    const QByteArray bytes = buffer.data();
    // Two bytes make one UTF-16 unit, so 10 bytes give 5; this relies on ScriptEncoding choosing
    // UTF-16 for a QBuffer.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

const zq::TextEncoding& ScriptEncoding(const QIODevice* stream)
{
    // A null stream fails the cast and gets the option's encoding.
    if (qobject_cast<const QBuffer*>(stream))
        return zq::TextEncoding::of(zq::TextEncoding::Utf16LE);
    return GetTextEncoding();
}
