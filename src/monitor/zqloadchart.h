#pragma once
// The load test's chart: finished sessions and lock waits over the seconds of the run. It lives in
// a module of its own (monitor/loadchartmodule, opened through platform/zqmodule when a load test
// window opens), so that the program links no chart library.

class QWidget;

class TLoadChart {
public:
    // The chart's view, owned by the parent it was made with.
    virtual QWidget* Widget() = 0;
    virtual void Clear() = 0;
    // A point of both lines; the axes grow to show every point.
    virtual void Append(double seconds, double done, double locks) = 0;
    // The lock line is a DBA's on release 10 or later.
    virtual void SetLocksVisible(bool visible) = 0;

protected:
    ~TLoadChart() = default;
};

// The module's entry point: a chart in `parent`.
using TCreateLoadChart = TLoadChart* (*)(QWidget* parent);
inline constexpr char kCreateLoadChart[] = "zqCreateLoadChart";
