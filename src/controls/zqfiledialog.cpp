#include "controls/zqfiledialog.h"

#include <QFileInfo>

QIcon TzqFileIconProvider::icon(const QFileInfo& info) const
{
    if (info.isRoot())
        return icon(Drive);
    return icon(info.isDir() ? Folder : File);
}

QString TzqFileIconProvider::type(const QFileInfo& info) const
{
    if (info.isDir())
        return QStringLiteral("文件夹");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
}

TzqFileIconProvider* FileIconProvider()
{
    static TzqFileIconProvider provider;
    return &provider;
}

TzqFileDialog::TzqFileDialog(QWidget* parent, const QString& caption, const QString& directory, const QString& filter)
    : QFileDialog(parent, caption, directory, filter)
{
    // Both before the dialog's list is filled: the model asks its provider when the folder's
    // entries arrive, which is after the constructor.
    setOption(QFileDialog::DontUseNativeDialog);
    setIconProvider(FileIconProvider());
}
