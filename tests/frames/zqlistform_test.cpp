// The list-window base on the scripted test server, through a small window of its own: caption,
// the connection box re-pointing the window, its end with its connection, the refused read that
// keeps its rows, and the saved size.

#include "frames/zqlistform.h"

#include "app/shownmain.h"
#include "app/zqdialogs.h"
#include "app/zqplacement.h"
#include "controls/zqlistview.h"
#include "controls/zqdbname.h"
#include "core/zqreg.h"
#include "objects/fobject.h"
#include "platform/zqdb.h"
#include "support/dialogresponder.h"
#include "support/zqtest.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolBar>
#include <QVBoxLayout>
#include <array>

namespace {

// Has just enough of a window to drive the base class: Reload is the override the base runs, and
// Fill lets a test read any statement into any list. The counters and pointers are public so that
// tests can inspect them.
class TfrmProbe : public TzqListForm {
public:
    explicit TfrmProbe(TzqSession* owner) : TzqListForm(owner, QStringLiteral("探测"), QStringLiteral("PROBE"))
    {
        // The window is looked up by its title, which names the connection, so each connection
        // gets one probe. Abort throws EAbort out of the constructor before any query or control
        // is made, and the caller receives no window.
        if (frmMain->FindWindow<TfrmProbe>(windowTitle(), true))
            Abort();
        query = CreateQuery();
        listQuery = CreateListQuery();
        list = new TzqListView(this);
        list->AddColumn(QStringLiteral("名"), 80);
        bar = new QToolBar(this);
        bar->addAction(QStringLiteral("最新(&R)"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(bar);
        layout->addWidget(pnlDBName);
        layout->addWidget(list);
        // Must stay last: the first read happens during this call and uses query and list. It
        // reaches this class's Reload because the base constructor has already finished.
        Start(owner, 5, bar);
    }
    void Reload() override
    {
        UpdateCaption();
        // Declared outside the lambda so that rows read before a refusal outlive it. With a
        // refusal after two of three rows, the list shows two and complete is false.
        std::vector<TzqListItem> rows;
        complete = ReadList([&] {
            // Reload leaves the query open when it ends, so the next run has to close it before
            // changing the SQL.
            query->Close();
            query->SetSQL(QStringLiteral("SELECT NAME FROM V$PROBE"));
            OpenList(query);
            for (; !query->Eof(); query->Next())
                rows.emplace_back().Caption = query->Fields(0)->AsString();
        });
        list->SetItems(std::move(rows));
        ++reloads;
    }

    // Reads sql into target through TzqListFill, each row as read gives it; false when the read
    // was refused.
    bool Fill(TzqListView* target, const QString& sql, const std::function<void(TzqListFill&)>& row,
              bool progress = true, TADQuery* from = nullptr)
    {
        // The row callback must read from this same query; a caller that passes another one in
        // from has to use that one in its callback too.
        TADQuery* q = from ? from : query;
        // As the windows do: the rows read before a refusal join the list.
        TzqListFill fill(target, 4, progress);
        const bool read = ReadList([&] {
            q->Close();
            q->SetSQL(sql);
            OpenList(q);
            for (; !q->Eof(); NextList(q)) {
                row(fill);
                // RowDone closes the current row and can also ask for the loop to stop, so it is
                // called once per row after all its values are added.
                if (fill.RowDone())
                    break;
            }
        });
        q->Close();
        // Runs after a refused read as well, which is what brings the last, partly filled batch
        // into the list.
        fill.Finish();
        return read;
    }

    TADQuery* query = nullptr;
    TADQuery* listQuery = nullptr;
    TzqListView* list = nullptr;
    QToolBar* bar = nullptr;
    bool complete = false;
    int reloads = 0;
};

class ListForm : public ShownMainWindow {
protected:
    void SetUp() override
    {
        // The answers are scripted before the base SetUp, so they are in place before the main
        // window exists. A test may script the same statement again to override one.
        server.SetVersion("10.2.0.4.0");
        server.Dictionary().User("SCOTT");
        server.OnMatch("^SELECT OBJECT_TYPE, OBJECT_NAME")
            .Returns("OBJECT_TYPE VARCHAR2(30), OBJECT_NAME VARCHAR2(30), OWNER VARCHAR2(30), T VARCHAR2(30), "
                     "STATUS VARCHAR2(1), CREATED DATE, LAST_DDL DATE");
        server.On("SELECT NAME FROM V$PROBE").Returns("NAME VARCHAR2(10)", {{"A"}, {"B"}, {"C"}});
        ShownMainWindow::SetUp();
    }
};

TEST_F(ListForm, TheWindowFollowsItsConnectionAndEndsWithIt)
{
    auto* scott = new TfrmObject("ORCL", "scott", "tiger", 0);
    auto* system = new TfrmObject("TEST", "system", "manager", 0);
    // The window is deleted when its connection ends, so a guarded pointer is needed; a plain one
    // would dangle at the last check.
    QPointer<TfrmProbe> f = new TfrmProbe(scott->Session());
    EXPECT_EQ(f->windowTitle(), "探测 - SCOTT @ ORCL");
    EXPECT_EQ(f->TaskCaption(), "SCOTT @ ORCL");
    EXPECT_EQ(f->list->Count(), 3);
    EXPECT_TRUE(f->complete);
    EXPECT_EQ(f->OwnerForm(), scott->Session());
    for (QAction* a : f->bar->actions())
        EXPECT_GE(f->bar->widgetForAction(a)->minimumWidth(), 78);

    // A second opening for the same connection brings the first forward.
    EXPECT_THROW(new TfrmProbe(scott->Session()), EAbort);

    // The box re-points every query and reads again on the chosen connection.
    const int index = f->cmbDBName->findText("SYSTEM @ TEST");
    ASSERT_GE(index, 0);
    // Emptying the journal makes the count below mean that changing the box causes exactly one
    // statement, not two.
    server.ClearJournal();
    f->cmbDBName->setCurrentIndex(index);
    EXPECT_EQ(f->OwnerForm(), system->Session());
    EXPECT_EQ(f->windowTitle(), "探测 - SYSTEM @ TEST");
    ASSERT_EQ(server.Calls().size(), 1u);
    EXPECT_EQ(server.Calls()[0].session, 2) << "on SYSTEM's session";

    // Another connection closing leaves it; its own closing closes it.
    scott->close();
    // The window's reaction is checked only after pending events have run. SCOTT's entry then
    // leaves the box, and only SYSTEM's remains.
    QCoreApplication::processEvents();
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(f->cmbDBName->count(), 1);
    system->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.isNull(); }, zqtest::kWaitMs));
}

TEST_F(ListForm, ARefusedReadWarnsAndKeepsWhatWasRead)
{
    // Replaces the fixture's answer for this statement: A and B arrive, then the error comes in
    // place of C.
    server.On("SELECT NAME FROM V$PROBE")
        .Returns("NAME VARCHAR2(10)", {{"A"}, {"B"}, {"C"}})
        .FailsAfterRows(2, 1031, "ORA-01031: insufficient privileges");
    auto* scott = new TfrmObject("ORCL", "scott", "tiger", 0);
    // The responder has to exist before the window, since the read and its warning happen inside
    // the constructor.
    DialogResponder r;
    r.Answer(IDOK);
    auto* f = new TfrmProbe(scott->Session());
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "由于权限不够，无法显示信息。");
    // 0xF0 masks the icon bits of the message box flags, leaving buttons and other options out of
    // the comparison.
    EXPECT_EQ(r.Asked(0).flags & 0xF0, MB_ICONWARNING);
    EXPECT_FALSE(f->complete);
    EXPECT_EQ(f->list->Count(), 2);
}

TEST_F(ListForm, AListQueryRefusedPartWayKeepsTheRoundTripsBeforeTheRefusal)
{
    // Round trips of 1,000 rows, the next one fetched while the list takes the one before: the
    // refusal comes with the second.
    server.On("SELECT * FROM V$MANY")
        .Returns(zqtest::ResultSet::Generated("NAME VARCHAR2(10)", 2500,
                                              [](qint64 r, zq::RowBuilder& o) { o.setText(0, QString::number(r)); }))
        .FailsAfterRows(1500, 1031, "ORA-01031: insufficient privileges");
    auto* scott = new TfrmObject("ORCL", "scott", "tiger", 0);
    auto* f = new TfrmProbe(scott->Session());
    TzqListView target;
    target.AddColumn(QStringLiteral("名"), 80);
    // Created after the probe, whose own first read succeeds, so the single dialog counted below
    // belongs to Fill.
    DialogResponder r;
    r.Answer(IDOK);
    const bool read = f->Fill(
        &target, QStringLiteral("SELECT * FROM V$MANY"),
        [&](TzqListFill& fill) { fill.AddCaption(*f->listQuery, 0); }, true, f->listQuery);
    EXPECT_FALSE(read);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "由于权限不够，无法显示信息。");
    // The first trip brings 1,000 rows and the second 500 before the error. Rows are numbered from
    // 0, so the last one kept is 1499.
    ASSERT_EQ(target.Count(), 1500);
    EXPECT_EQ(target.Item(1499).Caption, "1499");
}

TEST_F(ListForm, TheSizeIsKeptInItsOwnKey)
{
    auto* scott = new TfrmObject("ORCL", "scott", "tiger", 0);
    auto* f = new TfrmProbe(scott->Session());
    // The size belongs to the MDI subwindow around the form, so that is what is resized here and
    // compared after reopening.
    f->parentWidget()->resize(432, 321);
    f->close();
    QCoreApplication::processEvents();
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\PROBE", false));
    EXPECT_EQ(reg.GetInteger("Width", 0), 432);
    EXPECT_EQ(reg.GetInteger("Height", 0), 321);
    // The first window is closed by now; were it still open, this constructor would throw EAbort
    // instead of restoring the size.
    auto* again = new TfrmProbe(scott->Session());
    EXPECT_EQ(again->parentWidget()->size(), QSize(432, 321));
}

TEST_F(ListForm, AFillKeepsEveryValueAcrossBatchesAndKinds)
{
    // 3,000 rows: several batches; the names (some of them none) stop repeating past a few
    // hundred texts, and a text joins a column of numbers, both in the middle of a batch.
    constexpr qint64 kRows = 3000;
    server.On("SELECT * FROM V$FILL")
        .Returns(zqtest::ResultSet::Generated("NAME VARCHAR2(30), KIND VARCHAR2(10), N NUMBER(9), V NUMBER", kRows,
                                              [](qint64 r, zq::RowBuilder& o) {
                                                  // The null rules use different divisors so that they
                                                  // fall on different rows. Row 5 has no name but has
                                                  // 甲, 5 and 5.5; row 999 has no kind, but has 999,
                                                  // 名999 and N/A.
                                                  if (r % 11 == 5)
                                                      o.setNull(0);
                                                  else
                                                      o.setText(0, QStringLiteral("名%1").arg(r));
                                                  if (r % 3 == 0)
                                                      o.setNull(1);
                                                  else
                                                      o.setText(1, r % 2 ? u"甲" : u"乙");
                                                  if (r % 7 == 0)
                                                      o.setNull(2);
                                                  else
                                                      o.setInt(2, r);
                                                  o.setText(3, QStringLiteral("%1.5").arg(r));
                                              }));
    auto* scott = new TfrmObject("ORCL", "scott", "tiger", 0);
    auto* f = new TfrmProbe(scott->Session());
    TzqListView target;
    for (int c = 0; c < 5; ++c)
        target.AddColumn(QString::number(c), 50, c == 2 ? Qt::AlignRight : Qt::AlignLeft);
    f->Fill(&target, QStringLiteral("SELECT * FROM V$FILL"), [&](TzqListFill& fill) {
        // RecNo counts from 1 while the generator counts from 0.
        const int r = f->query->RecNo() - 1;
        fill.AddCaption(QStringLiteral("行%1").arg(r), 3);
        // The first argument is the subitem, counted after the caption, and the last is the field.
        // The two orders differ on purpose of the check: fields 1, 2, 0 go to subitems 0, 1, 2, so
        // a mix-up would show.
        fill.AddField(0, *f->query, 1);
        fill.AddField(1, *f->query, 2);
        fill.AddField(2, *f->query, 0);
        // Rows 999, 1999 and 2999 put text into a column that holds numbers up to then; the
        // numbers before and after it must keep their values.
        if (r % 1000 == 999)
            fill.AddValue(3, QStringLiteral("N/A"));
        else
            fill.AddNumber(3, ListFieldNumber(*f->query, 3));
    });
    ASSERT_EQ(target.Count(), kRows);
    for (int r = 0; r < kRows; ++r) {
        SCOPED_TRACE(r);
        const TzqListItem& item = target.Item(r);
        ASSERT_EQ(item.Caption, QStringLiteral("行%1").arg(r));
        EXPECT_EQ(item.ImageIndex, 3);
        const QString kind = r % 3 == 0 ? QString() : r % 2 ? QStringLiteral("甲") : QStringLiteral("乙");
        const QString number = r % 7 == 0 ? QString() : QString::number(r);
        // QString::number gives six significant digits by default, enough for the largest value
        // here, 2998.5.
        const QString value = r % 1000 == 999 ? QStringLiteral("N/A") : QString::number(r + 0.5);
        const QString name = r % 11 == 5 ? QString() : QStringLiteral("名%1").arg(r);
        ASSERT_EQ(item.SubItems, QStringList({kind, number, name, value}));
        // Comparing SubItems cannot tell a null from an empty string, so nulls are checked
        // separately. Row 0 has a null number, not 0.
        EXPECT_EQ(target.Value(r, 1).isNull(), r % 7 == 0);
        EXPECT_EQ(target.Value(r, 2).isNull(), r % 11 == 5);
    }
    // The whole numbers sort as numbers.
    target.SetSortID(-3);
    target.CustomSort();
    EXPECT_EQ(target.Item(0).Caption, QStringLiteral("行%1").arg(kRows - 1));
}

TEST_F(ListForm, WithoutProgressTheListIsPaintedOnlyWhenFilled)
{
    constexpr int kRows = 3000;
    server.On("SELECT * FROM V$MANY")
        .Returns(zqtest::ResultSet::Generated("N NUMBER", kRows, [](qint64 r, zq::RowBuilder& o) { o.setInt(0, r); }));
    auto* scott = new TfrmObject("ORCL", "scott", "tiger", 0);
    auto* f = new TfrmProbe(scott->Session());
    for (const bool progress : {false, true}) {
        SCOPED_TRACE(progress);
        TzqListView target;
        target.AddColumn(QStringLiteral("N"));
        target.show();
        int painting = 0;
        f->Fill(
            &target, QStringLiteral("SELECT * FROM V$MANY"),
            [&](TzqListFill& fill) {
                // Adds 1 for each row during which the list may repaint, giving all 3,000 with
                // progress and 0 without.
                painting += target.updatesEnabled();
                fill.AddCaption(QString::number(f->query->RecNo()));
            },
            progress);
        EXPECT_EQ(painting, progress ? kRows : 0);
        EXPECT_TRUE(target.updatesEnabled());
        EXPECT_EQ(target.Count(), kRows);
    }
    // A read that fails leaves the list painting again.
    TzqListView target;
    try {
        // The constructor turns painting off. Finish is never reached here, so it is the
        // destructor, run as the exception leaves the block, that turns it on again.
        TzqListFill fill(&target, 0, false);
        EXPECT_FALSE(target.updatesEnabled());
        throw std::runtime_error("the read failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(target.updatesEnabled());
}

TEST_F(ListForm, ANumberIsReadWhateverItsKind)
{
    server.On("SELECT * FROM V$NUMBERS")
        .Returns("T VARCHAR2(10), I NUMBER(9), D BINARY_DOUBLE, B NUMBER",
                 {{"12.5", 3, 2.5, "1048576"},
                  {" 7 ", QVariant(), QVariant(), QVariant()},
                  {"x", 0, 0.0, "0"},
                  {"", -4, -0.25, "1.5"},
                  {"+3", 1, 1.0, "-2.5e1"},
                  {"1.5x", 1, 1.0, " 42 "}});
    auto* scott = new TfrmObject("ORCL", "scott", "tiger", 0);
    auto* f = new TfrmProbe(scott->Session());
    TzqListView target;
    std::vector<std::array<double, 4>> read;
    // Text counts only if the whole of it is a number: blanks around it and a leading plus are
    // accepted, so " 7 " gives 7 and "+3" gives 3, but "1.5x" gives 0, not 1.5. Nulls and empty
    // text also give 0, and "-2.5e1" gives -25.
    f->Fill(&target, QStringLiteral("SELECT * FROM V$NUMBERS"), [&](TzqListFill& fill) {
        auto& n = read.emplace_back();
        for (int i = 0; i < 4; ++i)
            n[size_t(i)] = ListFieldNumber(*f->query, i);
        fill.AddCaption(QString());
    });
    const std::vector<std::array<double, 4>> expected = {
        {12.5, 3, 2.5, 1048576}, {7, 0, 0, 0}, {0, 0, 0, 0}, {0, -4, -0.25, 1.5}, {3, 1, 1, -25}, {0, 1, 1, 42}};
    // Exact comparison of doubles works because every expected value, such as 12.5 or -0.25, has
    // an exact binary form.
    EXPECT_EQ(read, expected);
}

} // namespace
