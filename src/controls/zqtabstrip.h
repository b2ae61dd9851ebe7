#pragma once
// A row of tabs for a window that shows each of many items (thousands of report definitions) as a
// tab. QTabBar lays out all its tabs each time one is added, so that listing n tabs costs n
// squared; here adding, renaming and removing a tab cost the same however many there are, and
// only the tabs in view are measured and painted. The two arrow buttons at the right end scroll
// the row when it is longer than the strip; the arrow keys and the wheel move to the next tab,
// which is scrolled into view as the current tab always is.

#include <QWidget>
#include <vector>

class QStyleOptionTab;
class QToolButton;

class TzqTabStrip : public QWidget {
    Q_OBJECT
public:
    explicit TzqTabStrip(QWidget* parent = nullptr);

    int count() const { return int(FTabs.size()); }
    // The first tab added becomes the current one.
    int addTab(const QString& text);
    // The current tab removed, the one that takes its place becomes current (the one before when
    // it was the last).
    void removeTab(int index);
    QString tabText(int index) const;
    void setTabText(int index, const QString& text);
    int currentIndex() const { return FCurrent; }
    void setCurrentIndex(int index);
    // The place of a tab in the strip; empty while it is out of view.
    QRect tabRect(int index) const;
    // The tab at a point of the strip; -1 none.
    int tabAt(const QPoint& pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    struct Tab {
        QString text;
        int width = -1; // measured when first needed
    };
    void InitOption(QStyleOptionTab& option, int index) const;
    int TabWidth(int index) const;
    int TabHeight() const;
    // Where the tabs end: the buttons take the rest while the row does not fit.
    int TabsRight() const;
    bool Overflows() const;
    void MakeVisible(int index);
    void SetFirst(int first);
    void Changed();

    mutable std::vector<Tab> FTabs;
    mutable int FHeight = -1;
    int FCurrent = -1;
    int FFirst = 0; // the first tab in view
    QToolButton* FLeft;
    QToolButton* FRight;
};
