#pragma once
// The statements of the synonym editor (schema/fsynonym), without a window.

#include "core/zqsub.h"

#include <QString>
#include <QStringList>

struct TSynonymSpec {
    QString Schema;  // "PUBLIC" for a public synonym
    QString Name;
    bool Public = false; // the Public box
    QString TargetOwner, TargetName;
    QString DBLink;      // empty: a local target
    TPrefixRule Prefix;  // the schema prefixes of a window or of script output
};

// The synonym's target (:AOWNER, :ANAME): DBA_SYNONYMS for a DBA, else ALL_SYNONYMS.
QString SynonymQuerySQL(bool dba);
// The kinds of the objects named like the target (:AOWNER, :ANAME).
QString SynonymTargetKindSQL();
// The kinds the target box offers; "TYPE" from server 8.0 on.
QStringList SynonymTargetKinds(int dbVer);

// One element of two lines joined by CR LF ("CREATE [PUBLIC] SYNONYM ..." and " FOR ..."), then "/".
void SynonymCreateSQL(const TSynonymSpec& spec, QStringList& lines);
// DROP [PUBLIC] SYNONYM, decided by the schema text, then "/".
void SynonymDropSQL(const QString& schema, const QString& name, QStringList& lines);
QString SynonymDropStatement(const QString& schema, const QString& name);
// A database link name: each dotted part quoted on its own ("LINK.WORLD" stays as it is).
QString QuoteLinkName(const QString& link);
