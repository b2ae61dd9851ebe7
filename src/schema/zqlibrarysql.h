#pragma once
// The statements of the library editor (schema/flibrary), without a window.

#include "core/zqsub.h"

#include <QString>
#include <QStringList>

// The library's file specification (:OWNER, :NAME).
QString LibraryQuerySQL();
// CREATE LIBRARY, or CREATE OR REPLACE LIBRARY for an existing one; the file as a literal; "/".
void LibraryCreateSQL(const QString& schema, const QString& name, const QString& file, bool replace,
                      const TPrefixRule& prefix, QStringList& lines);
QString LibraryDropStatement(const QString& schema, const QString& name);
