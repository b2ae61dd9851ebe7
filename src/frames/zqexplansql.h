#pragma once
// The statements of the explain-plan and statistics frame and the texts of its outputs, without a
// window: the plan table's clean-up, EXPLAIN PLAN, the plan query, the session statistics query
// and the lines of a plan as the clipboard and workbook outputs write them.

#include "platform/zqdb.h"

#include <QString>

// The ten session statistics measured around a run, as V$STATNAME spells them, with their
// descriptions; the eleventh row of the list is the rows processed.
struct TExplainStat {
    const char* Name;
    const char* Description;
};
inline constexpr int kExplainStatCount = 10;
extern const TExplainStat kExplainStats[kExplainStatCount + 1];

// A plan table name fit to go into SQL: name or schema.name, each part an unquoted identifier
// (a letter, then letters, digits, "_", "$", "#") or a quoted one without quotes inside.
bool IsPlanTableName(const QString& name);

// The program's plan-table script: CREATE TABLE planTable with the columns that EXPLAIN PLAN of
// a server of version dbVer (DBVer) fills, as its documentation lists them.
QString PlanTableScript(const QString& planTable, int dbVer);

// statementId: the plan's statement id as a quoted SQL string (QuoteSingle).
QString PlanDeleteSQL(const QString& planTable, const QString& statementId);
QString ExplainPlanSQL(const QString& planTable, const QString& statementId, const QString& sql);
// costPart: "COST, BYTES, " from server 7.3 on, "' ', ' ', " before.
QString PlanQuerySQL(const QString& planTable, const QString& statementId, const QString& costPart);
inline const char* const kPlanCostPart = "COST, BYTES, ";
inline const char* const kPlanNoCostPart = "' ', ' ', ";

// The ten statistics of session sid, read from another session.
QString SessionStatSQL(int sid);

// Only these statements are run to be measured: they change nothing once rolled back to a
// savepoint. Anything else (DDL commits at once, a block may commit) is not run.
bool StatisticsAllowed(TADPhysCommandKind kind);

// The caption of a plan node of level L as the outputs write it: from level 1 on, 2·L blanks
// and "┗" in front.
QString PlanOutputCaption(const QString& caption, int level);
// A cell of the clipboard output: CR LF and TAB each become one blank.
QString ClipboardCell(const QString& text);
