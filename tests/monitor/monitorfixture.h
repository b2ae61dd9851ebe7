/*
 * Prepares the server's logon script and the main window, but leaves connecting to the test, so
 * the connection pointer stays null until Connect is called. Tests then open windows on that
 * connection, find the active one by its type, and compare the statements the server received with
 * the rows a list shows. A derived fixture that overrides SetUp has to run this one before it
 * connects.
 */
#pragma once
// A connection on the scripted test server with the main window shown, for the monitor windows.

#include "app/shownmain.h"
#include "controls/zqlistview.h"
#include "objects/fobject.h"
#include "support/monitorserver.h"
#include "support/zqtest.h"

#include <QMdiArea>
#include <QMdiSubWindow>

class MonitorWindow : public ShownMainWindow {
protected:
    void SetUp() override
    {
        zqtest::ServeMonitorLogon(server, Version());
        ShownMainWindow::SetUp();
    }
    virtual const char* Version() const { return "11.2.0.1.0"; }

    TfrmObject* Connect()
    {
        connection = new TfrmObject("ORCL", "scott", "tiger", 0);
        return connection;
    }
    template <class T>
    T* Active() const
    {
        // Null both when no subwindow is active and when the active one holds another type.
        QMdiSubWindow* sub = main->mdiArea->activeSubWindow();
        return sub ? qobject_cast<T*>(sub->widget()) : nullptr;
    }
    QStringList Sent(const QString& start) const
    {
        QStringList out;
        for (const QString& s : server.Statements())
            if (s.startsWith(start))
                out << s;
        return out;
    }
    // A negative subItem reads the captions; a row with too few sub-items gives an empty string,
    // so the result has one entry per row.
    static QStringList Column(const TzqListView* list, int subItem)
    {
        QStringList values;
        for (int i = 0; i < list->Count(); ++i)
            values << (subItem < 0 ? list->Item(i).Caption : list->Item(i).SubItems.value(subItem));
        return values;
    }
    // Only the list's side is trimmed, so the caption passed in must have no outer blanks. The
    // first match wins.
    static int RowOf(const TzqListView* list, const QString& caption)
    {
        for (int i = 0; i < list->Count(); ++i)
            if (list->Item(i).Caption.trimmed() == caption)
                return i;
        return -1;
    }

    TfrmObject* connection = nullptr;
};
