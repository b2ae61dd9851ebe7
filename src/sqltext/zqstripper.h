#pragma once
// Cleans the lines of an SQL text before it is parsed or run: drops SQL*Plus remark lines and
// blank lines at both ends, trims every line, removes comments outside quoted text and, when
// asked, cuts the text at its first ";".

#include <QStringList>

void StripSQLComments(QStringList& Lines, bool CutAtSemicolon);
