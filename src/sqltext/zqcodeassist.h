#pragma once
// The code-assist feed: completes the dotted name at the caret of a code editor from the data
// dictionary. It resolves the name's parts (schema, table or view, alias of the editor's
// statement, package, subprogram) and lists the columns of a table, the subprograms of a package
// or the objects of a schema.

#include "core/zqrunner.h"

#include <QString>
#include <QStringList>
#include <functional>

// What the completion pop-up lists: its two column captions and one entry per candidate.
struct TzqCodeAssistList {
    QString caption1, caption2;
    QStringList captions, subItems;
    QList<int> images;

    void Add(const QString& caption, const QString& subItem, int image)
    {
        captions << caption;
        subItems << subItem;
        images << image;
    }
};

// The candidates for Token, the code editor's code-assist token (it reaches one character past the
// caret). StatementLines gives the editor's text when an alias has to be resolved. Query runs the
// dictionary lookups on the window's connection (its errors reach the caller); UserName is the
// schema of names written without one; DBVer and DBAMode are the connection window's. Nothing when
// the option CodeAssist is off or the name is not known.
TzqCodeAssistList CodeAssistList(QString Token, const std::function<QStringList()>& StatementLines,
                                 const TzqQueryFunc& Query, const QString& UserName, int DBVer, bool DBAMode);
