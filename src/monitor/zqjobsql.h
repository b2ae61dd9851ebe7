#pragma once
// The blocks of the job editor (monitor/fjob) and the job list (monitor/fjoblist), without a
// window: the definition query, the SUBMIT block with its out bind for the new number, one block
// per changed item of an existing job, and the run, broken and remove blocks.

#include <QString>
#include <QStringList>

// The definition (:JOB, the plain number).
extern const QString kJobQuerySQL;
// The job list.
extern const QString kJobListSQL;
// The interval presets of the editor.
QStringList JobIntervalPresets();

// The job number as it goes into captions, lookups and blocks: the digits without blanks.
QString PlainJobNumber(const QString& text);
// The list's text of a number: "%8d", so that the text sorts like the number.
QString JobListNumber(qint64 job);

// The job's code as a literal: trailing line breaks and blanks off, ";" added unless it ends in
// one (nothing added to empty code), inner quotes doubled.
QString JobCodeLiteral(const QString& code);

// What the editor holds, and for an existing job what changed since the load.
struct TJobValues {
    QString Job;        // empty for a new job
    QString NextDate;   // as SQL: TO_DATE with its mask (OracleDateSQL); empty: NULL
    QString Interval;   // empty: NULL
    QString Code;
    bool Broken = false;
    bool ParseNow = false; // "创建JOB时进行CODE解析": parse the code at submit
    bool BrokenChanged = false;
    bool NextDateChanged = false;
    bool IntervalChanged = false;
    bool CodeChanged = false;
};

// Appends the script lines (blocks ending in "/"): for a new job the SUBMIT block, which hands the
// new number back through the out bind :JOB; for an existing one a block per changed item.
void MakeJobSQL(const TJobValues& job, QStringList& lines);

QString JobRunSQL(const QString& job);
QString JobBrokenSQL(const QString& job, bool broken);
QString JobRemoveSQL(const QString& job);
