#pragma once
// The DDL preview: the modal dialog in which the user reviews a generated script before it runs,
// confirms it with "开始(&E)", cancels it, or saves it to a file with "&SQL输出". Passwords show
// as "********" in it and in the saved file; the caller's list is never changed, so the statements
// that run still carry them.

#include <QDialog>
#include <QStringList>

class QPushButton;
class QWidget;
class TzqMemo;

// The title under which the object list's index defragmentation passes its script: the caption
// becomes the title followed by "执行" and the default file name script.sql.
inline const QString kIndexRebuildTitle = QStringLiteral("消除索引的碎片");

class TfrmDDLPreview : public QDialog {
    Q_OBJECT
public:
    // Shows ASQL (lines in script form) for schema.ObjName, or for the title ObjName. True when
    // the user confirmed, or at once without showing anything when the option ShowDDL is off;
    // false on Cancel or the close box.
    static bool ShowWindow(const QStringList& ASQL, const QString& Schema, const QString& ObjName);

    TfrmDDLPreview(const QString& Schema, const QString& ObjName, QWidget* parent);

    // The file name "&SQL输出" proposes: schema.name.sql, name.sql, or script.sql.
    QString DefaultFileName() const;

    TzqMemo* txtLog;
    QPushButton* btnOK;
    QPushButton* btnSave;
    QPushButton* btnCancel;

private:
    void btnSaveClick();

    QString FSchema;
    QString FObjName;
};
