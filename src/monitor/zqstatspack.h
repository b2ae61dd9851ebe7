#pragma once
// What the Statspack window sends and reads, as functions of plain values: its dictionary
// queries, the snapshot levels and blocks by server version, the answers to the prompts of
// Oracle's report, purge and truncate scripts and the table of the report's section titles with
// their explanations.

#include <QString>
#include <QStringList>

// One row when the user owns the STATSPACK package and the STATS$SNAPSHOT table.
extern const QString kHasStatspackSQL;
// SNAP_ID, SNAP_TIME, SNAP_LEVEL of every snapshot, by id.
extern const QString kSnapshotListSQL;

// The levels offered for a snapshot on a server of dbVer; entry i stands for StatspackLevel(i).
QStringList SnapshotLevelNames(int dbVer);
int StatspackLevel(int entry);
// The block that takes a snapshot of the level of entry, lines joined by CR LF: from release 9
// on with the result variable RET, before it without.
QString SnapshotBlock(int dbVer, int entry);

// The script call of SQL*Plus for a script file.
QString ScriptCall(const QString& script);
// The answers to the report script's prompts: the lower id, the higher id, the report file. Empty
// when the ids are no pair (equal or below 0) or the path cannot be one answer line (a line break,
// or an apostrophe, which the script puts into a literal).
QStringList ReportAnswers(int id1, int id2, const QString& reportFile);
// The purge script's answers for one snapshot: its id as the first and the last one to remove.
QStringList PurgeAnswers(int id);
// The truncate script's answer: Enter at its question.
QStringList TruncateAnswers();

// The report's section titles and their explanations, one line each, in the same order.
void GetItemDescTable(QStringList& value, QStringList& desc);
