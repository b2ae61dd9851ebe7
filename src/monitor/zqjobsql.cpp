#include "monitor/zqjobsql.h"

#include "core/zqsub.h"

#include <algorithm>
#include <iterator>

const QString kJobQuerySQL = QStringLiteral("SELECT NEXT_DATE, INTERVAL, BROKEN, WHAT FROM DBA_JOBS WHERE JOB = :JOB");
const QString kJobListSQL =
    QStringLiteral("SELECT JOB,WHAT,SCHEMA_USER,LAST_DATE,NEXT_DATE,TOTAL_TIME,INTERVAL,FAILURES,BROKEN FROM DBA_JOBS");

QStringList JobIntervalPresets()
{
    return {QStringLiteral("SYSDATE + 1 / 24 /* 一時間後 */"), QStringLiteral("SYSDATE + 1 /* 翌日 */"),
            QStringLiteral("SYSDATE + 7 /* 翌週 */")};
}

QString PlainJobNumber(const QString& text)
{
    bool ok = false;
    const qint64 job = text.trimmed().toLongLong(&ok);
    return ok ? QString::number(job) : QString();
}

QString JobListNumber(qint64 job)
{
    // As "%8lld", written into the one string it returns: a list of many jobs makes one a row.
    char16_t digits[20];
    char16_t* const end = std::end(digits);
    char16_t* first = end;
    quint64 rest = job < 0 ? 0 - quint64(job) : quint64(job);
    do {
        *--first = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest);
    if (job < 0)
        *--first = u'-';
    const qsizetype size = end - first;
    QString text(std::max<qsizetype>(size, 8), QLatin1Char(' '));
    std::copy(first, end, reinterpret_cast<char16_t*>(text.data()) + text.size() - size);
    return text;
}

QString JobCodeLiteral(const QString& code)
{
    qsizetype end = code.size();
    while (end > 0 && (code[end - 1] == QLatin1Char('\n') || code[end - 1] == QLatin1Char('\r') ||
                       code[end - 1] == QLatin1Char(' ')))
        --end;
    QString text = code.left(end);
    if (!text.isEmpty() && !text.endsWith(QLatin1Char(';')))
        text += QLatin1Char(';');
    return QuoteSingle(text);
}

namespace {

void Block(QStringList& lines, const QString& call)
{
    lines << QStringLiteral("BEGIN") << call << QStringLiteral("END;") << QStringLiteral("/");
}

} // namespace

void MakeJobSQL(const TJobValues& job, QStringList& lines)
{
    if (job.Job.isEmpty()) {
        // The number comes back through the out bind: the session's output buffer may hold
        // older lines.
        lines << QStringLiteral("BEGIN") << QStringLiteral("  DBMS_JOB.SUBMIT(:JOB,")
              << QStringLiteral("    ") + JobCodeLiteral(job.Code) + QLatin1Char(',')
              << (job.NextDate.isEmpty() ? QStringLiteral("    NULL,")
                                         : QStringLiteral("    ") + job.NextDate + QLatin1Char(','))
              << (job.Interval.isEmpty() ? QStringLiteral("    NULL,")
                                         : QStringLiteral("    ") + QuoteSingle(job.Interval) + QLatin1Char(','))
              // no_parse: TRUE leaves the parse to the first run.
              << (job.ParseNow ? QStringLiteral("    FALSE);") : QStringLiteral("    TRUE);"))
              << QStringLiteral("END;") << QStringLiteral("/");
        return;
    }
    const QString number = PlainJobNumber(job.Job);
    if (job.BrokenChanged)
        Block(lines, QStringLiteral("  DBMS_JOB.BROKEN(") + number +
                         (job.Broken ? QStringLiteral(", TRUE);") : QStringLiteral(", FALSE);")));
    if (job.NextDateChanged)
        Block(lines, QStringLiteral("  DBMS_JOB.NEXT_DATE(") + number + QStringLiteral(", ") + job.NextDate +
                         QStringLiteral(");"));
    if (job.IntervalChanged)
        Block(lines, QStringLiteral("  DBMS_JOB.INTERVAL(") + number + QStringLiteral(", ") + QuoteSingle(job.Interval) +
                         QStringLiteral(");"));
    if (job.CodeChanged)
        Block(lines, QStringLiteral("  DBMS_JOB.WHAT(") + number + QStringLiteral(", ") + JobCodeLiteral(job.Code) +
                         QStringLiteral(");"));
}

QString JobRunSQL(const QString& job)
{
    return QStringLiteral("BEGIN DBMS_JOB.RUN(") + PlainJobNumber(job) + QStringLiteral("); END;");
}

QString JobBrokenSQL(const QString& job, bool broken)
{
    return QStringLiteral("BEGIN DBMS_JOB.BROKEN(") + PlainJobNumber(job) +
           (broken ? QStringLiteral(", TRUE); END;") : QStringLiteral(", FALSE); END;"));
}

QString JobRemoveSQL(const QString& job)
{
    return QStringLiteral("BEGIN DBMS_JOB.REMOVE(") + PlainJobNumber(job) + QStringLiteral("); END;");
}
