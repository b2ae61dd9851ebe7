// The connection box: filled from the main window's list with the window's own connection
// selected, refilled after connections came and went, and telling only the user's choices.

#include "controls/zqdbname.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

class DBNameBox : public ::testing::Test {
protected:
    void Add(const QString& text, QObject* connection) { source.addItem(text, QVariant::fromValue(connection)); }
    void Remove(QObject* connection)
    {
        source.removeItem(source.findData(QVariant::fromValue(connection)));
    }

    QComboBox source;
    QObject scott1, system, scott2;
    TzqDBNameBox box{source.model()};
};

TEST_F(DBNameBox, FillSelectsTheWindowsOwnConnection)
{
    Add("SCOTT @ ORCL", &scott1);
    Add("SYSTEM @ ORCL", &system);
    Add("SCOTT @ ORCL", &scott2);
    QSignalSpy changed(&box, &TzqDBNameBox::ConnectionChanged);
    box.Fill(&scott2);
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentIndex(), 2) << "the same text twice: the window's own entry";
    EXPECT_EQ(box.Connection(), &scott2);
    EXPECT_EQ(changed.count(), 0);

    box.Fill(nullptr);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.Connection(), nullptr);
}

TEST_F(DBNameBox, TheUsersChoiceIsTold)
{
    Add("SCOTT @ ORCL", &scott1);
    Add("SYSTEM @ ORCL", &system);
    box.Fill(&scott1);
    QSignalSpy changed(&box, &TzqDBNameBox::ConnectionChanged);
    box.setCurrentIndex(1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QObject*>(), &system);
}

TEST_F(DBNameBox, RefillKeepsTheEntryWhileItLasts)
{
    Add("SCOTT @ ORCL", &scott1);
    Add("SYSTEM @ ORCL", &system);
    box.Fill(&system);
    QSignalSpy changed(&box, &TzqDBNameBox::ConnectionChanged);

    // A connection came before it in the list.
    source.insertItem(0, "SCOTT @ TEST", QVariant::fromValue<QObject*>(&scott2));
    EXPECT_TRUE(box.Refill());
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentText(), "SYSTEM @ ORCL");
    EXPECT_EQ(box.Connection(), &system);

    // Another one went.
    Remove(&scott1);
    EXPECT_TRUE(box.Refill());
    EXPECT_EQ(box.Connection(), &system);

    // Its own went: nothing selected, though another of the same text is there.
    Add("SYSTEM @ ORCL", &scott1);
    Remove(&system);
    EXPECT_FALSE(box.Refill());
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(changed.count(), 0) << "refills tell nothing";

    source.clear();
    EXPECT_FALSE(box.Refill());
    EXPECT_EQ(box.count(), 0);
}

} // namespace
