#pragma once
// The choice of a connection in a window that works on one (the script runner, the utility front
// ends, the comparison): the entries of the main window's connection list, each the text
// user " @ " database with the connection window it stands for, one of them selected.
//
//   cmbDBName = new TzqDBNameBox(frmMain->cmbDBName, this);
//   cmbDBName->Fill(OwnerForm());
//   connect(cmbDBName, &TzqDBNameBox::ConnectionChanged, this, [this] { ... re-point ... });
//   void DBChange() override { if (!cmbDBName->Refill()) close(); ... }

#include <QComboBox>
#include <QMargins>
#include <QPointer>

// The labelled connection box of a window's tool row: a panel (in parent) holding the caption and
// box, which becomes "cmbDBName" and the caption's buddy. The caller places the panel.
QWidget* DBNamePanel(QWidget* parent, const QString& caption, QComboBox* box, const QMargins& margins);

class TzqDBNameBox : public QComboBox {
    Q_OBJECT
public:
    // source: the list the entries come from; its items carry their connection window as data.
    explicit TzqDBNameBox(const QComboBox* source, QWidget* parent = nullptr);

    // Takes the source's entries and selects the one of connection (nothing when it has none).
    void Fill(const QWidget* connection);
    // Takes the source's entries again and selects the entry selected before: the same
    // connection window, else the first entry of the same text. False, with nothing selected,
    // when it is gone or the list is empty.
    bool Refill();
    // The connection window of the selected entry; none when nothing is selected.
    QWidget* Connection() const;

signals:
    // The user selected another entry (not sent by Fill and Refill).
    void ConnectionChanged(QWidget* connection);

private:
    void Take();

    QPointer<const QComboBox> source_;
};
