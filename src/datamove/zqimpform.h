#pragma once
// What the two import front ends share (the import and the Data Pump import): the mode group of
// whole dump, users or tables, the mapping of source users to target users, the table list, the
// list button that offers what the dump holds, and the picker's choice put into the lists.

#include "datamove/zqutilform.h"

#include <functional>

class QPlainTextEdit;
class TzqComboBox;

class TzqImportForm : public TzqUtilForm {
    Q_OBJECT
public:
    QAction* btnList = nullptr;
    QGroupBox* grpUser = nullptr;
    TzqStrEdit* txtFromUser = nullptr;
    TzqComboBox* cmbToUser = nullptr;
    QListWidget* lstUser = nullptr;
    QGroupBox* grpTable = nullptr;
    QPlainTextEdit* txtFromTable = nullptr;
    QListWidget* lstTable = nullptr;

    void btnAddUserClick();
    void btnDelUserClick();
    void cmbToUserChange();
    void lstUserClick();
    void btnAddTableClick();
    void btnDelTableClick();
    // The mode empties both lists and shows the groups it uses.
    void rdoModeClick() override;
    // "一览": the users or tables of the dump, offered in the member's picker.
    virtual void btnListClick() = 0;

    // The picker's choice (names in its order) into the lists: in mode 1 each user mapped to
    // itself; in mode 2 the tables without their user, and each user once, mapped to itself.
    void ApplyPick(const QStringList& picked);

protected:
    // modes: the captions of the mode group's three items; mode 2 is chosen.
    TzqImportForm(TzqSession* AOwner, const TUtilMember& member, const TUtilFields& fields, const QString& modeTitle,
                  const QStringList& modes, const QString& userTitle, const QString& tableTitle);

    // The checks of both imports, the confirmation last.
    void Validate() override;
    // The target users of the connection, and PUBLIC.
    void ConnectionChanged() override;
    // The saved lists (lines ended by CR LF) into the list boxes, and back.
    void LoadLists(const QString& users, const QString& tables);
    void StoreLists(QString& users, QString& tables) const;
    // Runs a scan of the dump (it returns whether it reached the end) under the wait cursor and
    // the status bar's loop message; an interrupted one leaves interrupted in the status bar.
    bool RunScan(const std::function<bool()>& scan, const QString& interrupted);

private:
    void PutMapping(const QString& line, bool addWhenMissing);
};
