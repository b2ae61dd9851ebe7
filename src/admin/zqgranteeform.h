#pragma once
// The base of the user and role editors: a grantee authenticated by password, externally or
// globally, with the roles and system privileges granted to it and the object privileges it
// holds (fraPriv). It reads the grantee's row, checks the typed password, drops the grantee, and
// asks before its source page re-creates it.

#include "admin/zqusersql.h"
#include "frames/zqobjform.h"

#include <functional>

class QVBoxLayout;
class TfraPrivList;
class TzqCheckListBox;
class TzqRadioButton;

class TzqGranteeForm : public TzqObjForm {
    Q_OBJECT
public:
    TzqRadioButton* rdoPassYes = nullptr;
    TzqRadioButton* rdoExternally = nullptr;
    TzqRadioButton* rdoGlobally = nullptr;
    TzqStrEdit* txtPassword1 = nullptr;
    TzqStrEdit* txtPassword2 = nullptr;
    TfraPrivList* fraPriv = nullptr;
    TzqCheckListBox* chkRole = nullptr;
    TzqCheckListBox* chkSys = nullptr;

protected:
    // noun names the grantee in the re-create question ("用户"), loss says what the DROP takes
    // with it.
    TzqGranteeForm(TzqSession* owner, const TObjEditorKind& kind, const QString& name, TSourceMode sourceMode,
                   bool (*findOpen)(const QString& caption, const TzqSession* owner), const QString& noun, const QString& loss);

    // The privileges frame at the foot of the definition page: a mark clicked is a change, its
    // revoke item revokes from this grantee. sysTitle and askRevoke are the editor's own words.
    void AddPrivList(QVBoxLayout* page, const QString& sysTitle, const QString& askRevoke);
    // The grantee's row of qryUser into the controls by read, the password boxes showing the
    // placeholder; NotFound without a row.
    void ReadGrantee(const std::function<void(TADQuery* row)>& read);
    // The typed password of the boxes to check: both typed, the same, and quotable.
    void CheckPasswords(bool check1, bool check2);
    // The authentication the radio buttons choose.
    virtual TAuthKind Auth() const = 0;

    void SaveControls() override;
    bool NeedsRecreate() override;
    void MakeDropSQL(QStringList& Lines) override;
    QString DeleteSQL() const override;
    void CheckScript(const QStringList& script) override;

    TADQuery* qryUser = nullptr;
    TAuthKind FSavedAuth = akNone;

private:
    QString FNoun, FLoss;
};
