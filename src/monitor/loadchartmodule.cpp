// The module of the load test's chart (monitor/zqloadchart), the program's only user of Qt Charts.

#include "monitor/zqloadchart.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>

namespace {

// Both series share one pair of axes: Append adds a point to each at the same x and then refits
// the axes, while Clear empties the series and leaves the ranges as they are.
class TLoadChartView : public QChartView, public TLoadChart {
public:
    explicit TLoadChartView(QWidget* parent) : QChartView(new QChart, parent)
    {
        setObjectName(QStringLiteral("chtPerform"));
        setRenderHint(QPainter::Antialiasing);
        chart()->legend()->setVisible(true);
        FDone->setName(QStringLiteral("处理完成数"));
        FDone->setColor(Qt::black);
        FLocks->setName(QStringLiteral("发生锁定"));
        FAxisX->setTitleText(QStringLiteral("经过时间"));
        for (QValueAxis* a : {FAxisX, FAxisY})
            a->setLabelFormat(QStringLiteral("%d"));
        chart()->addAxis(FAxisX, Qt::AlignBottom);
        chart()->addAxis(FAxisY, Qt::AlignLeft);
        // attachAxis links only a series and an axis that the chart already holds, so the axes go
        // in first and each series before its own attachAxis calls.
        for (QLineSeries* s : {FDone, FLocks}) {
            s->setPointsVisible(true);
            chart()->addSeries(s);
            s->attachAxis(FAxisX);
            s->attachAxis(FAxisY);
        }
    }

    QWidget* Widget() override { return this; }

    void Clear() override
    {
        FDone->clear();
        FLocks->clear();
    }

    void Append(double seconds, double done, double locks) override
    {
        FDone->append(seconds, done);
        FLocks->append(seconds, locks);
        // The range is at least 1 wide, so a first point at 0 seconds does not give an empty axis.
        FAxisX->setRange(0, qMax(1.0, seconds));
        // A hidden series does not stretch the axis: with done at 3 and locks at 40 the top is 3
        // while the locks are hidden, else 40.
        double top = 1;
        for (QLineSeries* s : {FDone, FLocks})
            if (s->isVisible())
                for (const QPointF& p : s->points())
                    top = qMax(top, p.y());
        FAxisY->setRange(0, top);
    }

    void SetLocksVisible(bool visible) override { FLocks->setVisible(visible); }

private:
    // The chart takes them over as they are added.
    QLineSeries* FDone = new QLineSeries;
    QLineSeries* FLocks = new QLineSeries;
    QValueAxis* FAxisX = new QValueAxis;
    QValueAxis* FAxisY = new QValueAxis;
};

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by name at run time. A
// parent, when given, deletes the view.
extern "C" Q_DECL_EXPORT TLoadChart* zqCreateLoadChart(QWidget* parent)
{
    return new TLoadChartView(parent);
}
