#pragma once
// The choice of a connection in a window that works on one (the script runner, the utility front
// ends, the comparison): the entries of the main window's connection list, each the text
// user " @ " database with the model of the connection it stands for, one of them selected.
//
//   cmbDBName = new TzqDBNameBox(frmMain->Connections(), this);
//   cmbDBName->Fill(OwnerForm());
//   connect(cmbDBName, &TzqDBNameBox::ConnectionChanged, this, [this] { ... re-point ... });
//   void DBChange() override { if (!cmbDBName->Refill()) close(); ... }

#include <QAbstractItemModel>
#include <QComboBox>
#include <QMargins>
#include <QPointer>

// The labelled connection box of a window's tool row: a panel (in parent) holding the caption and
// box, which becomes "cmbDBName" and the caption's buddy. The caller places the panel.
QWidget* DBNamePanel(QWidget* parent, const QString& caption, QComboBox* box, const QMargins& margins);

// Replaces box's entries by source's: each row's text and its user data (the connection's model).
void CopyConnections(const QAbstractItemModel* source, QComboBox* box);
// The entry of box whose user data is connection; -1 when none is. Entries are told apart by
// their connection: two logons of one user to one database may read alike.
int ConnectionIndex(const QComboBox* box, const QObject* connection);

class TzqDBNameBox : public QComboBox {
    Q_OBJECT
public:
    // source: the list the entries come from, a row's text its display text and its model (a
    // QObject*) its user data, as a combo box keeps them.
    explicit TzqDBNameBox(const QAbstractItemModel* source, QWidget* parent = nullptr);

    // Takes the source's entries and selects the one of connection (nothing when it has none).
    void Fill(const QObject* connection);
    // Takes the source's entries again and selects the entry of the connection selected before.
    // False, with nothing selected, when it is gone or the list is empty.
    bool Refill();
    // The model of the selected entry's connection; none when nothing is selected.
    QObject* Connection() const;

signals:
    // The user selected another entry (not sent by Fill and Refill).
    void ConnectionChanged(QObject* connection);

private:
    void Take();

    QPointer<const QAbstractItemModel> source_;
};
