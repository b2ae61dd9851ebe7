/*
 * Offers a list of connections in a combo box and reports the one chosen. Fill and Refill both
 * copy the source's rows afresh and then look the wanted connection up by its object, with signals
 * blocked so that only later changes of the selection are reported.
 */
#include "controls/zqdbname.h"

#include "controls/zqstdctl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

TzqDBNameBox::TzqDBNameBox(const QAbstractItemModel* source, QWidget* parent) : QComboBox(parent), source_(source)
{
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FitFieldToName(this);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 means that nothing is selected, so there is no connection to report.
        if (index >= 0)
            emit ConnectionChanged(Connection());
    });
}

void CopyConnections(const QAbstractItemModel* source, QComboBox* box)
{
    box->clear();
    if (!source)
        return;
    for (int i = 0; i < source->rowCount(); ++i) {
        const QModelIndex row = source->index(i, 0);
        box->addItem(row.data(Qt::DisplayRole).toString(), row.data(Qt::UserRole));
    }
}

void TzqDBNameBox::Take()
{
    // source_ turns null when the source model is destroyed; the box then ends up empty.
    CopyConnections(source_, this);
}

int ConnectionIndex(const QComboBox* box, const QObject* connection)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).value<QObject*>() == connection)
            return i;
    return -1;
}

void TzqDBNameBox::Fill(const QObject* connection)
{
    // Clearing and adding entries moves the current index, which would otherwise be reported as a
    // choice.
    const QSignalBlocker block(this);
    Take();
    setCurrentIndex(ConnectionIndex(this, connection));
}

bool TzqDBNameBox::Refill()
{
    const QSignalBlocker block(this);
    // Read before Take, which clears the entries and the selection with them.
    const QObject* connection = Connection();
    Take();
    setCurrentIndex(ConnectionIndex(this, connection));
    return currentIndex() >= 0;
}

QObject* TzqDBNameBox::Connection() const
{
    return currentIndex() >= 0 ? currentData().value<QObject*>() : nullptr;
}

QWidget* DBNamePanel(QWidget* parent, const QString& caption, QComboBox* box, const QMargins& margins)
{
    auto* panel = new QWidget(parent);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(margins);
    auto* label = new QLabel(caption, panel);
    // The panel becomes the box's parent and so deletes it along with itself.
    box->setParent(panel);
    box->setObjectName(QStringLiteral("cmbDBName"));
    label->setBuddy(box);
    layout->addWidget(label);
    layout->addWidget(box);
    return panel;
}

#include "moc_zqdbname.cpp"
