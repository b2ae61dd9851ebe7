#pragma once
// The directory editor: creates, re-points (CREATE OR REPLACE), drops and scripts one directory
// object, a name for a folder on the server. Every directory belongs to SYS; there is no schema box.

#include "frames/zqobjform.h"

class TfrmDir : public TzqObjForm {
    Q_OBJECT
public:
    // An empty name opens a new directory. The open mode is accepted and ignored: the window always
    // starts on "定义信息".
    TfrmDir(TzqSession* AOwner, const QString& ObjectName, TOpenMode OpenMode, TSourceMode mode = smShow);
    // Appends the directory's CREATE script to Stream; always ends with the silent abort.
    static void GetScript(TzqSession* AOwner, const QString& ObjectName, QIODevice* Stream);

    TzqStrEdit* txtDir = nullptr;

protected:
    QWidget* StartPage(TOpenMode) const override { return tabDefine; }
    void PrepareQueries() override;
    void ResetControls() override;
    void ReadDefinition() override;
    void MakeCreateSQL(QStringList& Lines) override;
    QString DeleteSQL() const override;
    void CheckInput() override;
    QString FrameSchema() const override { return QStringLiteral("SYS"); }

private:
    TADQuery* qryDir = nullptr;
};

// Registers the editor for type code 72.
void RegisterDirectoryEditor();
