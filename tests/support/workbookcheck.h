#pragma once
// A structural check of a written .xlsx, as a spreadsheet program would make it on opening: every
// XML part well-formed, every part with a content type, every internal relationship pointing at a
// part that exists, sheet names valid and unique. Empty when the file passes.

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

QStringList WorkbookProblems(const QString& fileName);
// One part of the file as it stands (empty when it is missing).
QByteArray WorkbookPart(const QString& fileName, const QString& part);

// Runs a Python script under the system Python, with openpyxl at hand; args follow the script.
// Its standard output; on failure the error output, prefixed by "failed: ".
QByteArray RunOpenpyxl(const QString& script, const QStringList& args = {});
// The cells of a sheet as openpyxl reads them (cached values for formulas), by (row, column) from
// 0: texts as they are, numbers as %.15g.
QMap<QPair<int, int>, QString> OpenpyxlCells(const QString& fileName, const QString& sheet);
