#pragma once
// Takes one SQL statement apart without asking the database: its kind, the select or SET list,
// the INSERT columns with their values, the tables with their aliases, the WHERE (and join ON)
// condition as tokens, the GROUP BY items, the HAVING condition as tokens and the ORDER BY items.
// One left-to-right scan driven by a clause state; no grammar.

#include "core/zqsub.h"
#include "sqltext/zqparselist.h"

#include <QString>
#include <QStringList>

enum TzqSQLType { sqltNone, sqltSelect, sqltInsert, sqltUpdate, sqltDelete, sqltCreateView };

// Raised with the caller's error text as its message (empty in lenient mode).
class ESQLParseError : public EzqError {
public:
    using EzqError::EzqError;
};

// A non-empty ErrorText parses strictly: text the scan cannot take apart raises ESQLParseError
// with that text. An empty ErrorText parses leniently, for whole editor texts: the scan also
// looks inside parentheses, every further statement is parsed into the same lists and unclosed
// parentheses are tolerated. The lists are only appended to; what was stored before an error
// stays. Returns the kind of the first statement, sqltNone when the text holds none.
TzqSQLType ParseSQL(const QString& SQL, TzqParseList& Columns, TzqParseList& Tables,
                    TzqParseList& OrderBy, QStringList& Where, QStringList& GroupBy,
                    QStringList& Having, const QString& ErrorText, QString& ViewName);
