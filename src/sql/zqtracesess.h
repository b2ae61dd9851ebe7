#pragma once
// The session list that the trace switch dialog and the capture window share: its seven columns,
// the query chosen by the two filter buttons (user and background sessions, one always down), the
// rows, and the connection's own session drawn in blue.

#include "core/zqprogname.h"

#include <QString>
#include <QStringList>

class QAction;
class TADQuery;
class TzqListView;

// The V$SESSION query: user sessions, background sessions, or both (also when neither is asked).
QString TraceSessionSQL(bool user, bool background);

// The columns "客户进程ID" ... "Serial No." and the blue drawing of the own session's row.
void SetupTraceSessionList(TzqListView* list);
// Refills the list from the open query (one row per record, in one batch) and sorts it by its sort
// column; rows whose caption is in checked are checked again. The query is read to its end.
void FillTraceSessionList(TzqListView* list, TADQuery& query, int mySID, const QStringList& checked = {});
// After a click of one filter button: when neither is down, the clicked one goes down again.
void KeepOneFilterDown(QAction* clicked, QAction* other);
