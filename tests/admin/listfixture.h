/*
 * Swaps global state for test versions around each test and puts it back afterwards. SetUp saves
 * the options, openers and editors it replaces, and TearDown restores them before the base class
 * shuts down. A script run gets its path from the replaced ScriptOptions opener, the stub editors
 * write there, and Read fetches the result. A derived fixture must call this SetUp before adding
 * its own replies.
 */
#pragma once
// The storage overview and user list on the test server: a connection, script options answered
// with a temporary folder, and editors whose scripts are one line naming the object, so that the
// tests see where each script went.

#include "app/zqdialogs.h"
#include "app/zqdispatch.h"
#include "app/zqopeners.h"
#include "core/zqoption.h"
#include "monitor/monitorfixture.h"
#include "support/dialogresponder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

class ListWindowTest : public MonitorWindow {
protected:
    void SetUp() override
    {
        MonitorWindow::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        savedScriptOption = ScriptOption;
        savedOption = zqOption;
        zqOption.Encoding = 2; // UTF-8 scripts
        savedOpeners = Openers();
        for (int code : {2, 3, 67, 68, 69, 70, 72}) {
            // Registering an empty class hands back the one it displaces, which is kept for
            // TearDown. The copy then goes back in with only GetScript replaced.
            TzqEditorClass e = savedEditors[code] = RegisterEditor(code, {});
            e.GetScript = [code](TzqSession*, int, const QString&, const QString& name, QIODevice* stream, const QString&,
                                 const QString&) {
                stream->write(ScriptEncoding(stream).encode(QStringLiteral("CREATE %1 %2;\r\n").arg(code).arg(name)));
            };
            RegisterEditor(code, e);
        }
        Openers().ScriptOptions = [this](TzqSession*, QString& path, QString&) {
            // The folder form ends in "/" because file names are appended to it directly.
            path = ScriptOption.OneScript ? dir.filePath("ALL.SQL") : dir.path() + "/";
            return true;
        };
    }
    void TearDown() override
    {
        for (auto it = savedEditors.begin(); it != savedEditors.end(); ++it)
            RegisterEditor(it.key(), it.value());
        Openers() = savedOpeners;
        ScriptOption = savedScriptOption;
        zqOption = savedOption;
        QLocale::setDefault(QLocale::system());
        MonitorWindow::TearDown();
    }
    QString Read(const QString& relative) const
    {
        QFile f(dir.filePath(relative));
        // A missing file reads as a marker, so it can't be mistaken for an empty one.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    }
    static void SelectAll(TzqListView* list)
    {
        for (int i = 0; i < list->Count(); ++i)
            list->SetSelected(i, true);
    }
    static void Select(TzqListView* list, const QStringList& captions)
    {
        // Also deselects rows that are not named.
        for (int i = 0; i < list->Count(); ++i)
            list->SetSelected(i, captions.contains(list->Item(i).Caption));
    }

    QTemporaryDir dir;
    TScriptOption savedScriptOption;
    TzqOption savedOption;
    TzqOpeners savedOpeners;
    QMap<int, TzqEditorClass> savedEditors;
};
