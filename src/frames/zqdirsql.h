#pragma once
// The statements of the directory editor (frames/fdir), without a window.

#include <QString>
#include <QStringList>

// The path of a directory, by its name (:NAME). Every directory belongs to SYS.
QString DirectoryQuerySQL();

// CREATE DIRECTORY for a new directory, CREATE OR REPLACE DIRECTORY for an existing one: the
// name, "AS" and the path as a literal, then "/".
void DirectoryCreateSQL(const QString& name, const QString& path, bool isNew, QStringList& lines);

QString DirectoryDropSQL(const QString& name);
