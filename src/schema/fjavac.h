#pragma once
// The Java class editor, and the editor both Java editors share: a class or resource loaded from
// a file that a directory object and a file name point to (a BFILE), created or replaced, with
// its privileges. The class editor can compile the class while it loads it.

#include "frames/zqobjform.h"

class QFormLayout;
class TzqCheckBox;
struct TJavaSpec;

// What the class and resource editors share; each names its kind.
class TfrmJava : public TzqObjForm {
    Q_OBJECT
public:
    TzqComboBox* cmbDirectory = nullptr;
    TzqStrEdit* txtFileName = nullptr;

protected:
    // objectType: the dictionary's OBJECT_TYPE of the kind.
    TfrmJava(TzqSession* AOwner, const TObjEditorKind& kind, const QString& objectType, const QString& Schema,
             const QString& ObjectName, TSourceMode mode, bool (*findOpen)(const QString& caption, const TzqSession* owner));

    void PrepareQueries() override;
    void ResetControls() override;
    void ReadDefinition() override;
    QString DeleteSQL() const override;
    void CheckInput() override;
    // The empty file name's message.
    virtual QString NoFileMessage() const = 0;
    // The statement's description from the controls.
    TJavaSpec Spec() const;

    QFormLayout* FForm = nullptr;

private:
    QString FObjectType;
    TADQuery* qryJava = nullptr;
};

class TfrmJavaC : public TfrmJava {
    Q_OBJECT
public:
    TfrmJavaC(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
              TSourceMode mode = smShow);

    TzqCheckBox* chkCompile = nullptr;

protected:
    void MakeCreateSQL(QStringList& Lines) override;
    QString NoFileMessage() const override { return QStringLiteral("请输入外部文件名。"); }
};

