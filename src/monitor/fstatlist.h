#pragma once
// The dialog "删除系统统计历史记录": the history files of a page, by their dates, the ticked ones to
// be deleted.

#include <QDialog>

class QListWidget;

class TfrmStatList : public QDialog {
    Q_OBJECT
public:
    // captions: one line per file. True on "删除(&D)", with marked[i] for every ticked line.
    static bool ShowWindow(QWidget* parent, const QStringList& captions, QList<bool>& marked);

    QListWidget* lstLog = nullptr;

private:
    explicit TfrmStatList(QWidget* parent);
};
