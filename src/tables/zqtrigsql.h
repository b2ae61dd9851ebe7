#pragma once
// The statement and dictionary texts of the trigger editor (tables/ftrigger), without a window:
// the CREATE TRIGGER text, the reading of a trigger's dictionary row, and the compile errors with
// the place each one points at.

#include "core/zqsub.h"

#include <QString>
#include <QStringList>
#include <functional>

// The trigger (:OWNER, :NAME).
QString TriggerQuerySQL();
// The columns of its UPDATE OF list (:OWNER, :NAME).
QString TriggerColumnsSQL();
// The trigger's compile errors (:OWNER, :NAME) in their order; errors of a package or type of the
// same name are not the trigger's.
QString TriggerErrorsSQL();

enum TTriggerTiming { ttNone, ttBefore, ttAfter, ttInstead };

// A trigger as the editor's header controls and body describe it.
struct TTriggerSpec {
    QString Schema, Name;
    bool IsNew = false;
    TTriggerTiming Timing = ttBefore;
    bool Insert = false, Delete = false, Update = false;
    QString UpdateColumns; // as typed
    QString TableOwner, TableName;
    QString Old, New;      // correlation names as typed
    bool Row = false;
    QString When;
    QStringList Body;
    TPrefixRule Prefix;
};

// Appends CREATE [OR REPLACE] TRIGGER with its header lines, the body and "/" unless the body's
// last line already is one. Returns the number of lines before the body.
int TriggerCreateSQL(const TTriggerSpec& spec, QStringList& lines);

// What the dictionary row says of the header.
TTriggerTiming TriggerTimingOf(const QString& triggerType);
bool TriggerRowLevel(const QString& triggerType);
// The correlation names of REFERENCING_NAMES ("REFERENCING NEW AS NEW OLD AS OLD"): the word after
// "OLD AS " and after "NEW AS ", each up to the next blank; empty when missing.
void ParseReferencing(const QString& names, QString& oldName, QString& newName);
// The body shown for an ACTION_TYPE "CALL" trigger: "CALL " and the text before a line feed that
// is followed by ";" and not preceded by a carriage return; false when there is none.
bool CallBody(const QString& body, QString& shown);

