#pragma once
// The statements of the profile editor, without a window: the sixteen limits in clause order, the
// CREATE and ALTER scripts and the PRIVATE_SGA value as shown.

#include <QString>
#include <QStringList>

// RESOURCE_NAME of every limit, the nine resource limits first, then the seven password limits.
const QStringList& ProfileLimitNames();
constexpr int kResourceLimitCount = 9;
constexpr int kPrivateSGALimit = 5;
constexpr int kVerifyFunctionLimit = 15;

extern const char* const kProfileQuerySQL;

struct TProfileSpec {
    QString Name;
    QStringList Limits; // the sixteen texts, in ProfileLimitNames order; empty: not mentioned
    QStringList Saved;  // as loaded (ALTER writes the changed ones)
    bool PasswordLimits = true; // servers from 8.0
    bool SGAInBytes = false;    // the loaded PRIVATE_SGA is shown in bytes
};

void ProfileCreateSQL(const TProfileSpec& profile, QStringList& out);
void ProfileAlterSQL(const TProfileSpec& profile, QStringList& out);

// The dictionary's PRIVATE_SGA (bytes) as shown: in KB when it divides by 1024, else in bytes
// (inBytes set); any other text as it is.
QString PrivateSGAShown(const QString& limit, bool* inBytes);
