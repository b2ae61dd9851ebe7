#include "platform/zqmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace zq {

QString& ModuleDir()
{
    static QString dir = QCoreApplication::applicationDirPath();
    return dir;
}

QFunctionPointer ModuleEntry(const QString& file, const char* symbol, QString* error)
{
    QLibrary library(QDir(ModuleDir()).filePath(file));
    // Kept mapped after the last QLibrary goes, also at exit: its objects may outlive it.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
        if (error)
            *error = library.errorString();
        return nullptr;
    }
    QFunctionPointer entry = library.resolve(symbol);
    if (!entry && error) // Qt gives no reason of its own here
        *error = QStringLiteral("%1 中没有入口 %2").arg(library.fileName(), QLatin1String(symbol));
    return entry;
}

} // namespace zq
