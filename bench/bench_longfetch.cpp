// A long fetch through a window: the query result frame fetches every row of a 10-column query
// from the scripted test server (to the last record, as the toolbar's button does) while its
// grid is asked to repaint every 10 ms. Prints, per share of the rows fetched, the longest time
// from a repaint request to its paint: no step on the window's thread may grow with the rows held.
//   bench_longfetch [rows]      (default 10,000,000)

#include "benchenv.h"
#include "factrows.h"

#include "app/zqdbwait.h"
#include "core/zqoption.h"
#include "frames/rdata.h"
#include "platform/zqdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Times each paint of the widget it watches from the repaint request that asked for it. The
// requests come from another thread every 10 ms, as the window system's would: a wait for the
// database turns the event loop without timers.
class PaintGaps : public QObject {
public:
    explicit PaintGaps(QWidget* widget) : widget_(widget)
    {
        widget->installEventFilter(this);
        clock_.start();
    }
    ~PaintGaps() override { Stop(); }
    void Start()
    {
        asker_ = std::thread([this] {
            while (!stop_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                qint64 none = -1;
                if (pending_.compare_exchange_strong(none, clock_.nsecsElapsed()))
                    QMetaObject::invokeMethod(widget_, [w = widget_] { w->update(); }, Qt::QueuedConnection);
            }
        });
    }
    void Stop()
    {
        stop_ = true;
        if (asker_.joinable())
            asker_.join();
    }
    // Called with each paint: the share of the work done, 0 to 9.
    std::function<int()> Tenth;
    std::vector<double> longest = std::vector<double>(10, 0.0);
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        const qint64 asked = pending_.load();
        if (e->type() == QEvent::Paint && asked >= 0) {
            const double ms = (clock_.nsecsElapsed() - asked) / 1e6;
            double& slot = longest[size_t(std::clamp(Tenth ? Tenth() : 0, 0, 9))];
            slot = std::max(slot, ms);
            ++paints;
            pending_ = -1;
        }
        return false;
    }

private:
    QWidget* widget_;
    QElapsedTimer clock_;
    std::atomic<qint64> pending_ = -1;
    std::atomic<bool> stop_ = false;
    std::thread asker_;
};

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    zqtest::TestServer server;
    TADConnection db;
    db.Params().Add("User_Name=bench");
    db.Open();
    const qint64 rows = argc > 1 ? QString(argv[1]).toLongLong() : 10000000;
    const QString sql = bench::factsQuery(server, rows);
    zqOption.UpdateMode = false;

    QWidget host;
    host.resize(1200, 700);
    auto* frame = new TfraData(nullptr, &host);
    frame->resize(host.size());
    frame->qryData->SetConnection(&db);
    host.show();
    frame->SetSQL(sql);
    frame->Prepare();
    frame->Open();
    QApplication::processEvents();

    // The longest gap in each tenth of the rows, so that a gap that grows with the rows shows.
    PaintGaps gaps(frame->VisibleGrid()->viewport());
    gaps.Tenth = [&] { return int(qint64(frame->qryData->RecordCount()) * 10 / std::max<qint64>(rows, 1)); };
    gaps.Start();
    QElapsedTimer clock;
    clock.start();
    // As the toolbar's button does: the grid fetches under its connection's wait (the calls run on
    // a worker while this thread paints), at the pace of turns a grid's fetch asks for.
    frame->btnLastClick();
    const double seconds = clock.elapsed() / 1000.0;
    gaps.Stop();
    QApplication::processEvents(); // the last request's paint
    if (gaps.paints == 0) {
        std::fprintf(stderr, "the grid never painted during the fetch\n");
        return 1;
    }
    if (frame->qryData->RecordCount() != rows) {
        std::fprintf(stderr, "fetched %d of %lld rows\n", frame->qryData->RecordCount(), rows);
        return 1;
    }
    std::printf("rows %lld, 10 columns, fetched in %.1f s, %d paints\n", rows, seconds, gaps.paints);
    std::printf("longest paint gap per tenth of the rows (ms):");
    double worst = 0;
    for (double ms : gaps.longest) {
        std::printf(" %.0f", ms);
        worst = std::max(worst, ms);
    }
    std::printf("\nlongest paint gap      %10.1f ms\n", worst);
    return 0;
}
