#include "controls/zqdbname.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

TzqDBNameBox::TzqDBNameBox(const QComboBox* source, QWidget* parent) : QComboBox(parent), source_(source)
{
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            emit ConnectionChanged(Connection());
    });
}

void TzqDBNameBox::Take()
{
    clear();
    if (!source_)
        return;
    for (int i = 0; i < source_->count(); ++i)
        addItem(source_->itemText(i), source_->itemData(i));
}

void TzqDBNameBox::Fill(const QWidget* connection)
{
    const QSignalBlocker block(this);
    Take();
    int found = -1;
    for (int i = 0; i < count() && found < 0; ++i)
        if (itemData(i).value<QWidget*>() == connection)
            found = i;
    setCurrentIndex(found);
}

bool TzqDBNameBox::Refill()
{
    const QSignalBlocker block(this);
    const QWidget* connection = Connection();
    const QString text = currentIndex() >= 0 ? currentText() : QString();
    Take();
    int found = -1;
    for (int i = 0; i < count() && found < 0; ++i)
        if (connection && itemData(i).value<QWidget*>() == connection)
            found = i;
    if (found < 0 && !text.isEmpty())
        found = findText(text, Qt::MatchExactly);
    setCurrentIndex(found);
    return found >= 0;
}

QWidget* TzqDBNameBox::Connection() const
{
    return currentIndex() >= 0 ? currentData().value<QWidget*>() : nullptr;
}

QWidget* DBNamePanel(QWidget* parent, const QString& caption, QComboBox* box, const QMargins& margins)
{
    auto* panel = new QWidget(parent);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(margins);
    auto* label = new QLabel(caption, panel);
    box->setParent(panel);
    box->setObjectName(QStringLiteral("cmbDBName"));
    label->setBuddy(box);
    layout->addWidget(label);
    layout->addWidget(box);
    return panel;
}

#include "moc_zqdbname.cpp"
