#pragma once
// A view's definition read from the dictionary without a window: its comment, its columns and
// its query text. The view editor (schema/fview) fills its controls and script from them; the
// definition report describes the view from them.

#include "frames/zqcolumngrid.h"
#include "objects/zqxlsdef.h"
#include "schema/zqviewsql.h"

#include <QList>
#include <QString>
#include <QStringList>

class TzqSession;

struct TViewDefinition {
    QString Comment;
    QList<TColumnRow> Columns; // user types prefixed by the prefix rule the reader is given
};
// A view that is gone reads as one without columns and comment.
TViewDefinition ReadViewDefinition(TzqSession* s, const TViewQueries& queries, const QString& schema,
                                   const QString& name, const TPrefixRule& prefix);
// The view's query text by line; false when the view is gone.
bool ReadViewQuery(TzqSession* s, const TViewQueries& queries, const QString& schema, const QString& name,
                   QStringList& lines);

// The definition report's description of schema.name: header values and the columns; the
// dependency trees and the CREATE script (as script output writes it) when def places them.
// prefix: how the columns' user types are prefixed. Raises the silent abort for a view that is
// gone.
TObjectDefinition ViewReportDefinition(TzqSession* s, const TPrefixRule& prefix, const QString& schema,
                                       const QString& name, const TListReportDef& def);
