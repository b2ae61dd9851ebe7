#pragma once
// The object privilege frame of the editors' "权限" page: which users, PUBLIC and roles hold which
// privileges on one object ("*", and "G" with grant option), ticks for one or several selected
// grantees at once, and the GRANT and REVOKE statements that carry out the ticks. It only reads
// the dictionary; the editor runs the statements.

#include <QStringList>
#include <QWidget>

class QGroupBox;
class QLabel;
class QRadioButton;
class TADQuery;
class TzqSession;
class TzqCheckListBox;
class TzqForm;
class TzqListView;

class TfraGrant : public QWidget {
    Q_OBJECT
public:
    // AOwner: the window whose connection the frame queries; parent: where it stands (AOwner
    // when none).
    explicit TfraGrant(TzqForm* AOwner, QWidget* parent = nullptr);

    // Loads the grantees and their privileges on Schema.ObjName as the base of the changes. The
    // first call builds the privilege columns for the editor's object type. Nothing happens
    // outside an editor. Dictionary errors propagate; the rows read until then stay.
    void ShowData(const QString& Schema, const QString& ObjName);
    // Appends the statements of the changes since the last ShowData, each followed by "/".
    void GetSource(QStringList& S) const;

    // The display mode " 显示对象 ": only the grantees holding a privilege, or everyone.
    QGroupBox* rdoShowMode;
    QRadioButton* rdoShowGranted;
    QRadioButton* rdoShowAll;
    QGroupBox* grpGrantOption;
    TzqCheckListBox* chkGrant;
    QLabel* lblComment;
    TzqListView* lstGrant;

private:
    TzqForm* const FHolder;
    void BuildColumns(int objType);
    void lstGrantSelectItem(bool selected);
    void chkGrantClick(int index);
    void rdoShowModeClick();

    TzqSession* FOwnerForm = nullptr;
    int FObjType = 0;
    QString FSchema;
    QString FObjName;
    QStringList FPrivileges;
    TADQuery* qryGrant = nullptr;
};
