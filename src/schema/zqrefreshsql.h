#pragma once
// The statements of the refresh group editor (schema/frefresh), without a window: its dictionary
// queries by server version and the anonymous blocks over SYS.DBMS_REFRESH that make, destroy
// and refresh a group.

#include "core/zqsub.h"

#include <QString>
#include <QStringList>

// The group's settings (:OWNER, :NAME): next date, interval, rollback segment, push flag,
// after-errors flag. dbVer: major*10000 + minor*100 + release.
QString RefreshQuerySQL(int dbVer);
// The members (:OWNER, :NAME) and every materialized view, each as "OWNER.NAME".
QString RefreshChildSQL();
QString RefreshSnapSQL();

struct TRefreshSpec {
    QString Schema, Name;
    TPrefixRule Prefix;
    QStringList Members;   // "OWNER.NAME" as the dictionary gives them, in list order
    QString NextDate;      // a SQL date expression (RefreshNextDateSQL); empty: NULL
    QString Interval;      // as typed
    QString RollbackSegment;
    bool PushDeferred = true;
    bool AfterErrors = false;
};
// The next date's edit as SQL: a date typed in the display formats in the program's fixed mask
// (OracleDateSQL), any other text as typed, an expression.
QString RefreshNextDateSQL(const QString& text);
// The MAKE block in the procedure's parameter order, then "/". Each member's owner and name are
// written as names inside the list's literal.
void RefreshMakeSQL(const TRefreshSpec& spec, QStringList& lines);
// The DESTROY block and "/".
void RefreshDestroySQL(const QString& schema, const QString& name, QStringList& lines);
// What the delete action runs: DESTROY with COMMIT.
QString RefreshDeleteStatement(const QString& schema, const QString& name);
// The refresh of the group with COMMIT.
QString RefreshRefreshStatement(const QString& schema, const QString& name);
