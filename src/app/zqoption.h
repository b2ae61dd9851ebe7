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

// The SQL formatter's settings (subkey FORMAT).
struct TFormatOption {
    int Indent = 4;       // indent width in characters
    int ItemReturn = 0;   // 0 each list item on its own line, 1 no break
    int ReservePos = 0;   // clause keywords 0 right-aligned, 1 left-aligned
    int CommaPos = 0;     // commas 0 at line start, 1 at line end
    int AndPos = 0;       // AND and OR 0 at line start, 1 at line end
    int ReserveTrans = 0; // keywords 0 upper case, 1 lower case, 2 unchanged
    int ItemTrans = 0;    // identifiers 0 upper case, 1 lower case, 2 unchanged
};

extern TzqOption zqOption;
extern TFormatOption FormatOption;

// The settings layout version: older layouts lose their window geometry once.
inline constexpr int kSettingsVersion = 80004;

void LoadOption();
void SaveOption();
