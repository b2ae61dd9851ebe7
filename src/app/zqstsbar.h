#pragma once
// The main window's status bar: three panels, of which only the message panel (2) is written.
// Action hints never write into it (the main window drops them).

#include <QLabel>
#include <QStatusBar>

class TzqStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TzqStatusBar(QWidget* parent = nullptr);
    void SetPanelText(int index, const QString& text);
    QString PanelText(int index) const;

private:
    QLabel* panels_[3];
};
