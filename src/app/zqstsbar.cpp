#include "app/zqstsbar.h"

TzqStatusBar::TzqStatusBar(QWidget* parent) : QStatusBar(parent)
{
    const int widths[3] = {100, 20, 50};
    const Qt::Alignment aligns[3] = {Qt::AlignRight | Qt::AlignVCenter, Qt::AlignCenter, Qt::AlignLeft | Qt::AlignVCenter};
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setAlignment(aligns[i]);
        panels_[i]->setMinimumWidth(widths[i]);
        // As high as a line of Chinese text from the start, so that the first message does not
        // move the windows above the bar.
        panels_[i]->setText(QStringLiteral("中"));
        panels_[i]->setMinimumHeight(panels_[i]->sizeHint().height());
        panels_[i]->clear();
        // The message panel takes the rest of the bar.
        addWidget(panels_[i], i == 2 ? 1 : 0);
    }
}

void TzqStatusBar::SetPanelText(int index, const QString& text)
{
    panels_[index]->setText(text);
}

QString TzqStatusBar::PanelText(int index) const
{
    return panels_[index]->text();
}

#include "moc_zqstsbar.cpp"
