#pragma once
// The option records: plain records, one process-wide instance each, read from the registry by
// LoadOption at start-up and written back by SaveOption at close, the only place they are written.

#include <QString>

struct TzqOption {
    QString DateFormat;   // "DateFormat"
    QString TimeDelphi;   // "TimeFormat"
    QString TimeOracle;   // derived from TimeDelphi, never stored
    QString OracleHome;   // "OracleHome"
    bool UseLowerName = false; // "UserLowerName"
    QString TempDir;      // "TempDir"
    QString ExcelExt;     // "ExcelExt", never written
};

extern TzqOption zqOption;

// The settings layout version: older layouts lose their window geometry once.
inline constexpr int kSettingsVersion = 80004;

void LoadOption();
void SaveOption();
