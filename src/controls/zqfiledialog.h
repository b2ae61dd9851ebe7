#pragma once
// File lists that never read a file to draw it. Qt's own icon provider asks the MIME database,
// which opens and reads each file: a named pipe, a file of /proc or a slow network mount blocks
// the window for as long as the read does, for ever on /proc/kmsg. Here icons and type names come
// from the name and the kind of the file alone.

#include <QFileDialog>
#include <QFileIconProvider>

class TzqFileIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    // "文件夹", the suffix in capitals and " 文件", or "文件" for a name without suffix.
    QString type(const QFileInfo& info) const override;
};

// The provider every file list of the program uses; it lives as long as the program.
TzqFileIconProvider* FileIconProvider();

// The program's file dialog: its own widgets, never the desktop's, drawn by FileIconProvider.
class TzqFileDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TzqFileDialog(QWidget* parent, const QString& caption = QString(), const QString& directory = QString(),
                           const QString& filter = QString());
};
