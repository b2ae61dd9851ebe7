#pragma once
// The database link editor: a private link of the logged-on user or a public one, its remote user
// and password (never shown, taken again for every re-create), its connect string, and the test
// of the connection. Every change drops and creates the link; a link of another user is never
// changed, dropped or tested through this window. A created name without a domain is completed
// with the database's domain.

#include "frames/zqobjform.h"

class TzqCheckBox;

class TfrmDBLink : public TzqObjForm {
    Q_OBJECT
public:
    TfrmDBLink(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
               TSourceMode mode = smShow);
    static void GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream);

    void Compile() override;
    void actDeleteExecute() override;
    // "连接(&O)": a query over the link.
    void actOpenExecute();

    TzqCheckBox* chkPublic = nullptr;
    TzqComboBox* cmbUser = nullptr;
    TzqStrEdit* txtPassword = nullptr;
    TzqStrEdit* txtUsing = nullptr;
    QAction* actOpen = nullptr;

protected:
    void PrepareQueries() override;
    void Presets() override;
    void ResetControls() override;
    void ReadDefinition() override;
    void MakeCreateSQL(QStringList& Lines) override;
    void MakeDropSQL(QStringList& Lines) override;
    QString DeleteSQL() const override;
    void CheckInput() override;
    void AfterRun() override;
    void UpdateActions() override;

private:
    void chkPublicClick();
    // The session's user: the links it may change are its own and the public ones.
    QString SessionUser() const;
    // "不能更改属于其他用户的数据库链接。" and the silent abort for another user's link.
    void CheckOwner();

    TADQuery* qryDBLink = nullptr;
};

