#pragma once
// A structural check of a written .xlsx, as a spreadsheet program would make it on opening: every
// XML part well-formed, every part with a content type, every internal relationship pointing at a
// part that exists, sheet names valid and unique. Empty when the file passes.

#include <QByteArray>
#include <QString>
#include <QStringList>

QStringList WorkbookProblems(const QString& fileName);
// One part of the file as it stands (empty when it is missing).
QByteArray WorkbookPart(const QString& fileName, const QString& part);
