/*
 * Builds the CREATE and ALTER PROFILE scripts from a list of limit texts and converts PRIVATE_SGA
 * between bytes and KB. Limits and Saved are matched to ProfileLimitNames by position.
 * PrivateSGAShown and LimitClause are two halves of one conversion, joined by the bytes flag.
 */
#include "admin/zqprofilesql.h"

#include "core/zqsub.h"

const char* const kProfileQuerySQL = "SELECT RESOURCE_NAME,LIMIT FROM DBA_PROFILES WHERE PROFILE = :NAME";

const QStringList& ProfileLimitNames()
{
    // The resource limits must stay ahead of the password limits, as LimitCount leaves out the
    // latter by cutting the list short.
    static const QStringList names = {
        QStringLiteral("SESSIONS_PER_USER"),     QStringLiteral("CPU_PER_SESSION"),
        QStringLiteral("CONNECT_TIME"),          QStringLiteral("IDLE_TIME"),
        QStringLiteral("LOGICAL_READS_PER_SESSION"), QStringLiteral("PRIVATE_SGA"),
        QStringLiteral("COMPOSITE_LIMIT"),       QStringLiteral("CPU_PER_CALL"),
        QStringLiteral("LOGICAL_READS_PER_CALL"), QStringLiteral("FAILED_LOGIN_ATTEMPTS"),
        QStringLiteral("PASSWORD_LOCK_TIME"),    QStringLiteral("PASSWORD_LIFE_TIME"),
        QStringLiteral("PASSWORD_REUSE_TIME"),   QStringLiteral("PASSWORD_REUSE_MAX"),
        QStringLiteral("PASSWORD_GRACE_TIME"),   QStringLiteral("PASSWORD_VERIFY_FUNCTION"),
    };
    return names;
}

namespace {

QString LimitClause(const TProfileSpec& profile, int i)
{
    const QString& text = profile.Limits.value(i);
    QString clause = ProfileLimitNames()[i] + QLatin1Char(' ') + text;
    if (i == kPrivateSGALimit) {
        // Typed values are KB; a value loaded in bytes and left alone stays bytes.
        const bool bytes = profile.SGAInBytes && text == profile.Saved.value(i);
        bool ok = false;
        // "512" becomes "PRIVATE_SGA 512K", while "UNLIMITED" or "10M" fails to parse and goes out
        // as typed. The conversion stands first because it sets ok.
        if (text.trimmed().toLongLong(&ok) >= 1 && ok && !bytes)
            clause += QLatin1Char('K');
    }
    return clause;
}

int LimitCount(const TProfileSpec& profile)
{
    return profile.PasswordLimits ? int(ProfileLimitNames().size()) : kResourceLimitCount;
}

} // namespace

void ProfileCreateSQL(const TProfileSpec& profile, QStringList& out)
{
    out << QStringLiteral("CREATE PROFILE ") + QuoteName(profile.Name) + QStringLiteral(" LIMIT");
    for (int i = 0; i < LimitCount(profile); ++i)
        if (!profile.Limits.value(i).isEmpty())
            out << LimitClause(profile, i);
    out << QStringLiteral("/");
}

void ProfileAlterSQL(const TProfileSpec& profile, QStringList& out)
{
    QStringList clauses;
    // Values are compared as text. An emptied limit gives no clause, so the server keeps its old
    // value.
    for (int i = 0; i < LimitCount(profile); ++i)
        if (!profile.Limits.value(i).isEmpty() && profile.Limits.value(i) != profile.Saved.value(i))
            clauses << LimitClause(profile, i);
    // Without a changed limit nothing is added to out, not even the slash.
    if (!clauses.isEmpty())
        out << QStringLiteral("ALTER PROFILE ") + QuoteName(profile.Name) + QStringLiteral(" LIMIT") << clauses
            << QStringLiteral("/");
}

QString PrivateSGAShown(const QString& limit, bool* inBytes)
{
    *inBytes = false;
    bool ok = false;
    const qlonglong bytes = limit.trimmed().toLongLong(&ok);
    // Words such as UNLIMITED are shown as they are, and so are zero and negative numbers.
    if (!ok || bytes <= 0)
        return limit;
    // 524288 is shown as 512 and gets its K back in LimitClause; 1500 is no whole number of KB, so
    // it stays 1500 with the flag set.
    if (bytes % 1024 == 0)
        return QString::number(bytes / 1024);
    *inBytes = true;
    return QString::number(bytes);
}
