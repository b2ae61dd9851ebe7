#pragma once
// The statements of the sequence editor (schema/fseq), without a window: the definition query,
// the reading of the dictionary's numbers as text with the NOMINVALUE and NOMAXVALUE rule, the
// CREATE, ALTER and DROP texts and the CURRVAL and NEXTVAL queries.

#include "core/zqsub.h"

#include <QString>
#include <QStringList>

// The definition (:OWNER, :NAME), every number as text.
QString SeqQuerySQL();

// What the editor's controls hold.
struct TSeqValues {
    QString LastNo = QStringLiteral("1");
    QString Min = QStringLiteral("1");
    bool NoMin = true;
    QString Max = QStringLiteral("999999999999999999999999999");
    bool NoMax = true;
    QString Inc = QStringLiteral("1");
    bool Cycle = false;
    bool Order = false;
    QString Cache = QStringLiteral("20"); // empty: NOCACHE
};

// The values of the dictionary's row: texts trimmed, a cache of 0 empty, and NOMINVALUE and
// NOMAXVALUE recognised from the increment read as a 32-bit number (0 when it is none).
TSeqValues SeqFromDictionary(const QString& lastNumber, const QString& minValue, const QString& maxValue,
                             const QString& incrementBy, const QString& cycleFlag, const QString& orderFlag,
                             const QString& cacheSize);

struct TSeqSpec {
    QString Schema, Name;
    TPrefixRule Prefix;
    TSeqValues Now;    // the controls
    TSeqValues Loaded; // as loaded: the ALTER writes what differs
};
void SeqCreateSQL(const TSeqSpec& spec, QStringList& lines);
void SeqAlterSQL(const TSeqSpec& spec, QStringList& lines);
QString SeqDropStatement(const QString& schema, const QString& name);
// A changed start value can only be made by dropping and creating the sequence.
bool SeqNeedsRecreate(bool isNew, bool textMode, bool sourcePage, bool lastNoChanged);
QString SeqCurrValSQL(const QString& schema, const QString& name);
QString SeqNextValSQL(const QString& schema, const QString& name);
