/*
 * Works out the buffer cache's hit ratio from the counters in V$SYSSTAT and lists the estimates of
 * V$DB_CACHE_ADVICE below it. ShowWindow builds the dialog, loads it and then runs it modally. The
 * counters are read outside ReadAdvice, so an error there leaves ShowWindow before anything is
 * seen, while an error in the advice part still lets the dialog open.
 */
#include "monitor/fcacheadvice.h"

#include "app/zqsession.h"
#include "controls/zqgrid.h"
#include "controls/zqstdctl.h"
#include "core/zqsub.h"
#include "monitor/zqdbinfo.h"
#include "platform/zqdb.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

void TfrmCacheAdvice::ShowWindow(QWidget* parent, TzqSession* AOwner, qint64 CurrentSize)
{
    TfrmCacheAdvice dialog(parent, AOwner, CurrentSize);
    dialog.Load();
    dialog.Run();
}

// The order of the calls is the order on the screen, since each one appends to the same body.
TfrmCacheAdvice::TfrmCacheAdvice(QWidget* parent, TzqSession* owner, qint64 currentSize)
    : TAdviceDialog(parent, owner, currentSize, QStringLiteral("详细信息 - Buffer Cache 大小"))
{
    setObjectName(QStringLiteral("frmCacheAdvice"));
    AddSection(QStringLiteral("◆当前Cache命中率"));
    AddNote(QStringLiteral("命中率低的时候，有可能是共享池大小不足。"));
    auto* figures = new QGridLayout;
    const auto panel = [](const char* name) {
        auto* p = new QLabel;
        p->setObjectName(QLatin1String(name));
        p->setFrameShape(QFrame::StyledPanel);
        p->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        p->setMinimumWidth(110);
        return p;
    };
    pnlLogicalReads2 = panel("pnlLogicalReads2");
    pnlPhysicalReads2 = panel("pnlPhysicalReads2");
    pnlHitRate2 = panel("pnlHitRate2");
    figures->addWidget(new QLabel(QStringLiteral("访问要求数")), 0, 0);
    figures->addWidget(pnlLogicalReads2, 0, 1);
    figures->addWidget(new QLabel(QStringLiteral("磁盘读取数")), 1, 0);
    figures->addWidget(pnlPhysicalReads2, 1, 1);
    figures->addWidget(new QLabel(QStringLiteral("※直接读取除外")), 1, 2);
    figures->addWidget(new QLabel(QStringLiteral("Cache命中率")), 2, 0);
    figures->addWidget(pnlHitRate2, 2, 1);
    chkCacheAdvice = new TzqCheckBox;
    chkCacheAdvice->setObjectName(QStringLiteral("chkCacheAdvice"));
    chkCacheAdvice->setText(QStringLiteral("推测计算"));
    // Disabled for good: the box only reports the server's db_cache_advice setting.
    chkCacheAdvice->setEnabled(false);
    figures->addWidget(chkCacheAdvice, 3, 0, 1, 2);
    figures->setColumnStretch(3, 1);
    Body()->addLayout(figures);
    AddSection(QStringLiteral("◆物理读取的推测"));
    grdData = AddGrid("grdData", {QStringLiteral("Cache大小"), QStringLiteral("Buffer大小"), QStringLiteral("物理读取"),
                                  QStringLiteral("物理读取系数")},
                      {110, 110, 110, 110});
    AddNote(QStringLiteral("更改Buffer Cache大小时，物理读取推测信息被显示。"));
    AddNote(QStringLiteral("更改大小时，有怎样的效果，由读取系数来判断。"));
}

void TfrmCacheAdvice::Load()
{
    // The rows may come in any order, so physical can be negative for a while. With 300 physical
    // reads, 80 direct and 20 direct (lob), it ends at 200.
    qint64 logical = 0;
    qint64 physical = 0;
    TADQuery* q = FOwner->OpenSQL(QStringLiteral(
        "SELECT NAME, VALUE FROM V$SYSSTAT WHERE NAME IN ('session logical reads','physical reads',"
        "'physical reads direct','physical reads direct (lob)')"));
    for (; !q->Eof(); q->Next()) {
        const QString name = q->Fields(0)->AsString();
        // Read as text and converted; a text that is no number counts as 0.
        const qint64 value = qint64(q->Fields(1)->AsString().trimmed().toULongLong());
        if (name == QLatin1String("session logical reads"))
            logical = value;
        else if (name == QLatin1String("physical reads"))
            physical += value;
        else
            physical -= value; // the direct reads bypass the cache
    }
    q->Close();
    pnlLogicalReads2->setText(QString::asprintf("%10lld", static_cast<long long>(logical)));
    pnlPhysicalReads2->setText(QString::asprintf("%10lld", static_cast<long long>(physical)));
    pnlHitRate2->setText(QString::asprintf("%3f", HitRatio(logical, physical)) + QStringLiteral(" %"));

    std::vector<QStringList> advice;
    // The rows are collected outside the grid, so FillGrid runs with whatever was read, even after
    // a dropped error.
    ReadAdvice([&] {
        {
            TWaitCursor wait;
            TADQuery* p = FOwner->OpenSQL(QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_cache_advice'"));
            // Only the exact value ON ticks the box; a missing row or another value, such as
            // READY, leaves it clear.
            chkCacheAdvice->setChecked(!p->Eof() && p->Fields(0)->AsString() == QLatin1String("ON"));
            p->Close();
        }
        TADQuery* a = FOwner->OpenSQL(QStringLiteral(
            "SELECT SIZE_FOR_ESTIMATE, BUFFERS_FOR_ESTIMATE, ESTD_PHYSICAL_READS, ESTD_PHYSICAL_READ_FACTOR "
            "FROM V$DB_CACHE_ADVICE ORDER BY SIZE_FOR_ESTIMATE"));
        // The four values follow the grid's titles. The factor has to stay in column 3, where
        // IsCurrentRow reads it.
        for (; !a->Eof(); a->Next())
            advice.push_back({AdviceCount(a->Fields(0)->AsLargeInt()), AdviceCount(a->Fields(1)->AsLargeInt()),
                              AdviceCount(a->Fields(2)->AsLargeInt()), AdviceFactor(a->Fields(3)->AsFloat())});
        a->Close();
    });
    FillGrid(grdData, advice);
}

bool TfrmCacheAdvice::IsCurrentRow(int row) const
{
    // The row is recognized by its displayed factor, not by FCurrentSize, so the text AdviceFactor
    // makes must be one that IsCurrentFactor understands.
    return IsCurrentFactor(grdData->Cells(3, row));
}

#include "moc_fcacheadvice.cpp"
