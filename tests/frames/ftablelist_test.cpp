// The table picker on its own (the SQL window's query builder opens it; tests/sql drives that):
// the list query by kinds, version and DBA standing, the owners, the search and the returned lines.

#include "frames/ftablelist.h"

#include "framefixture.h"

#include "app/zqdialogs.h"
#include "controls/zqstdctl.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "frames/zqtablelistsql.h"
#include "support/dialogresponder.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QListView>
#include <algorithm>
#include <random>

namespace {

// The kinds stand in the fixed order table, view, synonym whichever of them are asked for. From
// version 10 a second condition leaves out dropped objects, and the DBA flag only decides which
// recycle bin view it reads.
TEST(TableListSQL, KindsInOrderAndTheRecycleBinFromVersion10)
{
    const QString head = "SELECT OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_TYPE IN (";
    struct Case {
        // The flags t, v and s put TABLE, VIEW and SYNONYM in the IN list. ver holds the version
        // as one number, with 10.2 written as 100200.
        bool t, v, s;
        int ver;
        bool dba;
        QString expected;
    };
    // 99999 lies just under version 10 and gets no recycle bin condition even for a DBA; 100200
    // and 110201 get it. Version 0, an unknown one, is treated like an old server.
    const Case cases[] = {
        {true, true, true, 90200, false, head + "'TABLE','VIEW','SYNONYM') AND OWNER = :OWNER"},
        {false, true, false, 99999, true, head + "'VIEW') AND OWNER = :OWNER"},
        {true, false, true, 100200, false,
         head + "'TABLE','SYNONYM') AND OWNER = :OWNER\nAND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)"},
        {false, false, true, 110201, true,
         head + "'SYNONYM') AND OWNER = :OWNER\nAND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN)"},
        {true, false, false, 0, true, head + "'TABLE') AND OWNER = :OWNER"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableListSQL(c.t, c.v, c.s, c.ver, c.dba), c.expected);
}

// The list's order is QString::compare's without case, names equal but for case in the order
// the sort has always left them.
TEST(TableListModel, NamesInCaseInsensitiveOrder)
{
    // Runs names through the model and reads the rows back. Each item's TypeCode holds its
    // position in the input, so a row can be traced to the name it came from even when several
    // names are equal.
    const auto sorted = [](const QStringList& names) {
        std::vector<TTableListModel::Item> items;
        for (const QString& name : names)
            items.push_back({name, int(items.size())});
        TTableListModel model(nullptr);
        model.SetItems(std::move(items));
        std::vector<TTableListModel::Item> out;
        for (int i = 0; i < model.rowCount(); ++i)
            out.push_back(model.At(i));
        return out;
    };
    QStringList names;
    // Case is ignored by folding to small letters, which puts "_" before the letters: _X comes
    // before a, and EMP_1 after EMP10 and Emp2. The names emp and EMP compare as equal, and the
    // one given first stays first here.
    for (const TTableListModel::Item& item :
         sorted({"员工", "EMP10", "emp", "#Z", "EMP_1", "Emp2", "$Y", "EMP", "1T", "部门", "_X", "EMP$", "a", "EMP#", "B", "9T"}))
        names << item.Name;
    EXPECT_EQ(names, QStringList({"#Z", "$Y", "1T", "9T", "_X", "a", "B", "emp", "EMP", "EMP#", "EMP$", "EMP10", "Emp2",
                                  "EMP_1", "员工", "部门"}));

    // Many names of letters whose folding is not plain (Kelvin sign, sharp s, final sigma, dotted
    // and dotless i, full-width letters, a pair of surrogates and lone halves), with many equal but
    // for case: the same order, row for row, as a sort by the comparison itself.
    const QString letters[] = {"A", "a", "K", "k", "Z", "_", "$", "#", "0", "9", "É", "é", "ß", "ẞ", "Σ", "σ", "ς",
                               "İ", "ı", "i", "I", "\u212A", "员", "ｚ", "Ｚ", "𐐀", "𐐨", QChar(0xD801), QChar(0xDC00)};
    // The fixed seed gives the same 4000 names on every run, so a row that fails can be looked at
    // again.
    std::mt19937 random(84);
    std::vector<TTableListModel::Item> many;
    QStringList manyNames;
    for (int i = 0; i < 4000; ++i) {
        QString name;
        // A name has 0 to 5 letters, so empty names and exact duplicates turn up as well.
        for (int n = int(random() % 6); n > 0; --n)
            name += letters[random() % std::size(letters)];
        manyNames << name;
        many.push_back({name, i});
    }
    // std::sort promises no order among equal names, so the order of ties depends on the library's
    // algorithm and on the input order. The expected list is therefore built from the same input,
    // in the same order, and sorted with the plain comparison; the model has to end up with the
    // same ties.
    std::sort(many.begin(), many.end(), [](const TTableListModel::Item& a, const TTableListModel::Item& b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    const std::vector<TTableListModel::Item> got = sorted(manyNames);
    // Checked first because the loop below indexes both vectors by the same row.
    ASSERT_EQ(got.size(), many.size());
    // Comparing the input positions instead of the names also catches two equal names that have
    // changed places.
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i].TypeCode, many[i].TypeCode) << "row " << i << ": " << got[i].Name.toStdString();
}

// A row of the scripted ALL_OBJECTS, with type spelled as in the query's IN list.
struct Object {
    QString owner, name, type;
};

// The fixture answers the picker's list query from a small set of objects, so what the picker
// shows follows from the owner and the kinds it really asked for.
class TablePicker : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // ForcedServerVersion is a global that the base fixture does not keep, so it is saved here
        // and put back in TearDown.
        savedForced = ForcedServerVersion;
        server.Dictionary().User("HR").User("SCOTT").User("sys_lower");
        // The names are chosen for the search and the order. XEMP and EMPX hold EMP at either end,
        // A_B and AXB differ just where "_" would be a wildcard, PCT% holds the other wildcard,
        // and dept shows that the order ignores case. HR has an EMP of another kind, and LONE has
        // no owner, so it is found only when an empty owner is bound.
        objects = {{"SCOTT", "EMP", "TABLE"},     {"SCOTT", "XEMP", "VIEW"},   {"SCOTT", "EMPX", "SYNONYM"},
                   {"SCOTT", "A_B", "TABLE"},     {"SCOTT", "AXB", "TABLE"},   {"SCOTT", "PCT%", "VIEW"},
                   {"SCOTT", "dept", "TABLE"},    {"HR", "JOBS", "TABLE"},     {"HR", "EMP", "SYNONYM"},
                   {"", "LONE", "TABLE"}};
        // The owner is taken from the bind variable and the kinds from the quoted words in the SQL
        // text. A recycle bin condition does not change the rows; the tests check it in the
        // statement itself. objects is read at each call, not copied when the answer is set up.
        server.OnMatch("^SELECT OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_TYPE IN")
            .Answers([this](const zqtest::Call& call) {
                zqtest::Reply reply;
                reply.result = zqtest::ResultSet("OBJECT_NAME VARCHAR2(128), OBJECT_TYPE VARCHAR2(19)");
                for (const Object& o : objects)
                    if (o.owner == call.binds["OWNER"].toString() && call.sql.contains("'" + o.type + "'"))
                        reply.result->rows.push_back({o.name, o.type});
                return reply;
            });
    }
    void TearDown() override
    {
        ForcedServerVersion = savedForced;
        FrameTest::TearDown();
    }
    // Opens the picker, acts on it and presses the button; the lines it returned.
    QStringList Pick(std::function<void(TfrmTableList&)> act, QStringList lines = {})
    {
        TfrmObject* w = Logon();
        // Logon gives back the same connection on later calls, so a test can pick several times in
        // one session. Clearing the journal makes ListQueries show the statements of this picker
        // alone.
        server.ClearJournal();
        DialogResponder r;
        // act runs while ShowWindow waits in the dialog and has to close it, by a button, accept
        // or reject, or the call would not come back.
        r.AnswerWith([&](QDialog& d) { act(static_cast<TfrmTableList&>(d)); });
        TfrmTableList::ShowWindow(w->Session(), lines);
        return lines;
    }
    // Each row becomes name/type code, where 45 is a table, 47 a view and 60 a synonym.
    static QStringList Names(const TfrmTableList& t)
    {
        QStringList names;
        for (int i = 0; i < t.Items->rowCount(); ++i)
            names << t.Items->At(i).Name + "/" + QString::number(t.Items->At(i).TypeCode);
        return names;
    }
    QStringList ListQueries() const
    {
        return server.Statements().filter("OBJECT_TYPE IN");
    }
    // Adds rows to the selection without clearing it. The rows are walked in list order, so the
    // order of names makes no difference.
    static void Select(TfrmTableList& t, const QStringList& names)
    {
        for (int i = 0; i < t.Items->rowCount(); ++i)
            if (names.contains(t.Items->At(i).Name))
                t.lstTable->selectionModel()->select(t.Items->index(i), QItemSelectionModel::Select);
    }

    std::vector<Object> objects;
    int savedForced = 0;
};

TEST_F(TablePicker, ListsTheUsersObjectsAndReturnsTheChosenOnesWithTheirOwner)
{
    server.SetVersion("10.2.0.4.0");
    const QStringList lines = Pick(
        [&](TfrmTableList& t) {
            EXPECT_EQ(t.windowTitle(), "表的选择 - SCOTT @ ORCL");
            // 10.2.0.4.0 becomes 10 * 10000 + 2 * 100 = 100200, which is also why the query below
            // has the recycle bin condition.
            EXPECT_EQ(t.DBVer, 100200);
            EXPECT_FALSE(t.DBAMODE);
            QStringList owners;
            for (int i = 0; i < t.cmbOwner->count(); ++i)
                owners << t.cmbOwner->itemText(i);
            EXPECT_TRUE(owners.contains("PUBLIC"));
            EXPECT_TRUE(owners.contains("HR"));
            EXPECT_EQ(t.cmbOwner->currentText(), "SCOTT");
            EXPECT_EQ(ListQueries(),
                      QStringList({"SELECT OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_TYPE IN "
                                   "('TABLE','VIEW','SYNONYM') AND OWNER = :OWNER\nAND OBJECT_ID NOT IN (SELECT "
                                   "PURGE_OBJECT FROM USER_RECYCLEBIN)"}));
            EXPECT_EQ(server.LastCall().binds["OWNER"].toString(), "SCOTT");
            // Names in order with their kinds' type codes.
            EXPECT_EQ(Names(t), QStringList({"A_B/45", "AXB/45", "dept/45", "EMP/45", "EMPX/60", "PCT%/47", "XEMP/47"}));
            // XEMP is named first, but the lines come back in list order, after the KEPT that was
            // already there.
            Select(t, {"XEMP", "A_B"});
            t.btnOk->trigger();
        },
        {"KEPT"});
    EXPECT_EQ(lines, QStringList({"KEPT", "SCOTT.A_B", "SCOTT.XEMP"}));

    // Exit returns nothing; a double click chooses.
    EXPECT_EQ(Pick([&](TfrmTableList& t) {
                  Select(t, {"EMP"});
                  t.btnExit->trigger();
              }),
              QStringList());
    EXPECT_EQ(Pick([&](TfrmTableList& t) {
                  Select(t, {"EMP"});
                  // Row 3 is EMP, after A_B, AXB and dept.
                  emit t.lstTable->doubleClicked(t.Items->index(3));
              }),
              QStringList({"SCOTT.EMP"}));
}

TEST_F(TablePicker, TheVersionAndDbaStandingAreItsOwn)
{
    server.SetDba(true);
    server.SetVersion("9.2.0.1.0");
    Pick([&](TfrmTableList& t) {
        // Even a DBA gets no recycle bin condition here, since 90200 is below version 10.
        EXPECT_TRUE(t.DBAMODE);
        EXPECT_EQ(t.DBVer, 90200);
        EXPECT_FALSE(ListQueries().value(0).contains("RECYCLEBIN"));
        t.reject();
    });
    // A forced version is taken without asking the server.
    ForcedServerVersion = 110000;
    Pick([&](TfrmTableList& t) {
        EXPECT_EQ(t.DBVer, 110000);
        // Pick has cleared the journal, so a version query found here could only be this picker's
        // own.
        EXPECT_TRUE(server.Statements().filter("PRODUCT_COMPONENT_VERSION").isEmpty());
        EXPECT_TRUE(ListQueries().value(0).endsWith("FROM DBA_RECYCLEBIN)"));
        t.reject();
    });
    // With 0 the version is asked from the server again.
    ForcedServerVersion = 0;
    // The user is preselected whatever the case it was typed in.
    Logon()->Session()->dbsMain.Params().SetValues("User_Name", "scott");
    Pick([&](TfrmTableList& t) {
        EXPECT_EQ(t.cmbOwner->currentText(), "SCOTT");
        EXPECT_EQ(server.LastCall().binds["OWNER"].toString(), "SCOTT");
        t.reject();
    });
    // An unreadable version counts as the newest; a failing version query as none.
    server.On("SELECT MAX(VERSION) FROM PRODUCT_COMPONENT_VERSION WHERE UPPER(PRODUCT) LIKE '%ORACLE%'")
        .Returns("V VARCHAR2(20)", {{"unknown"}});
    Pick([&](TfrmTableList& t) {
        EXPECT_EQ(t.DBVer, 999999);
        t.reject();
    });
    server.On("SELECT MAX(VERSION) FROM PRODUCT_COMPONENT_VERSION WHERE UPPER(PRODUCT) LIKE '%ORACLE%'")
        .Fails(942, "ORA-00942: table or view does not exist");
    server.On("SELECT COUNT(*) FROM USER_ROLE_PRIVS WHERE GRANTED_ROLE = 'DBA'")
        .Fails(942, "ORA-00942: table or view does not exist");
    // The server still counts the user as a DBA, but with both queries failing the picker falls
    // back to version 0 and no DBA rights, and the list is loaded all the same.
    Pick([&](TfrmTableList& t) {
        EXPECT_EQ(t.DBVer, 0);
        EXPECT_FALSE(t.DBAMODE);
        EXPECT_FALSE(ListQueries().value(0).contains("RECYCLEBIN"));
        t.reject();
    });
}

TEST_F(TablePicker, TheSearchIsASubstringAsTypedAppliedOnEnter)
{
    Pick([&](TfrmTableList& t) {
        t.txtFindTable->setFocus();
        QTest::keyClicks(t.txtFindTable, "emp");
        // The box turns what is typed into capitals.
        EXPECT_EQ(t.txtFindTable->text(), "EMP");
        // SCOTT owns seven of the scripted objects, so 7 means the whole list.
        EXPECT_EQ(t.Items->rowCount(), 7) << "typing alone does not filter";
        QTest::keyClick(t.txtFindTable, Qt::Key_Return);
        // In a dialog Enter normally presses the default button, which would close the picker in
        // the middle of a search.
        EXPECT_TRUE(t.isVisible()) << "Enter is swallowed";
        EXPECT_EQ(Names(t), QStringList({"EMP/45", "EMPX/60", "XEMP/47"}));

        // "%" and "_" are letters; blanks alone do not filter.
        t.txtFindTable->setText("_");
        QTest::keyClick(t.txtFindTable, Qt::Key_Return);
        // As a wildcard "_" would match any character and so every name, AXB among them.
        EXPECT_EQ(Names(t), QStringList({"A_B/45"}));
        t.txtFindTable->setText("%");
        QTest::keyClick(t.txtFindTable, Qt::Key_Enter);
        EXPECT_EQ(Names(t), QStringList({"PCT%/47"}));
        t.txtFindTable->setText("  ");
        QTest::keyClick(t.txtFindTable, Qt::Key_Return);
        EXPECT_EQ(t.Items->rowCount(), 7);

        // A kind button reloads with the search.
        t.txtFindTable->setText("EMP");
        // Triggering the button lets it up, so the synonym EMPX goes while the search still holds
        // back the others.
        t.btnSynonym->trigger();
        EXPECT_EQ(Names(t), QStringList({"EMP/45", "XEMP/47"}));
        EXPECT_FALSE(ListQueries().last().contains("SYNONYM"));
        t.reject();
    });
}

TEST_F(TablePicker, OneKindStaysDownAndAnotherOwnerReloadsAtOnce)
{
    const QStringList lines = Pick([&](TfrmTableList& t) {
        // All three kinds start down; letting up two leaves the synonyms alone.
        t.btnTable->trigger();
        t.btnView->trigger();
        EXPECT_TRUE(t.btnSynonym->isChecked());
        t.btnSynonym->trigger();
        EXPECT_TRUE(t.btnSynonym->isChecked()) << "the last kind goes down again";
        EXPECT_EQ(Names(t), QStringList({"EMPX/60"}));

        t.cmbOwner->setCurrentText("HR");
        // setCurrentText does not emit activated, which Qt keeps for a choice made by the user, so
        // the test emits it to start the reload.
        emit t.cmbOwner->activated(t.cmbOwner->currentIndex());
        EXPECT_EQ(server.LastCall().binds["OWNER"].toString(), "HR");
        // HR's JOBS is a table and stays out, as only synonyms are still asked for.
        EXPECT_EQ(Names(t), QStringList({"EMP/60"}));
        Select(t, {"EMP"});
        t.accept();
    });
    EXPECT_EQ(lines, QStringList({"HR.EMP"}));

    // The kind buttons come back as they were left.
    Pick([&](TfrmTableList& t) {
        EXPECT_FALSE(t.btnTable->isChecked());
        EXPECT_FALSE(t.btnView->isChecked());
        EXPECT_TRUE(t.btnSynonym->isChecked());
        t.reject();
    });
    // Settings that leave every kind up still list tables.
    {
        // The table and view settings are already off from the pickers above, so turning off the
        // synonyms leaves no kind at all. The block ends the life of reg before the next picker
        // opens.
        TzqRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\TABLELIST", true));
        reg.WriteBool("ShowSynonym", false);
    }
    Pick([&](TfrmTableList& t) {
        // With nothing down the picker presses the table button itself, so the IN list is not
        // empty.
        EXPECT_TRUE(t.btnTable->isChecked());
        EXPECT_TRUE(ListQueries().value(0).contains("('TABLE')"));
        t.reject();
    });

    // No owner in the box: the names alone.
    EXPECT_EQ(Pick([&](TfrmTableList& t) {
                  // An index of -1 empties the box without emitting activated, so LoadList is
                  // called by hand. The empty owner matches LONE, and the returned line has no
                  // owner and no dot before the name.
                  t.cmbOwner->setCurrentIndex(-1);
                  t.LoadList();
                  Select(t, {"LONE"});
                  t.accept();
              }),
              QStringList({"LONE"}));
}

} // namespace
