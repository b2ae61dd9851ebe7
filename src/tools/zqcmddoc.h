#pragma once
// The user-command files as the command editor reads and writes them: one file "<name>.cmd" in
// the folder "USERCMD" of the data folder, a ZQDOC document with one "USERCMD" element.

#include "app/zqdoc.h"

#include <QString>

struct TUserCommandDoc {
    int Seq = 0;       // menu order
    QString Name;      // written as typed; readers take the name from the file name
    int ShortCut = 0;  // virtual-key number with 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt; 0 none
    bool Dialog = false;
    bool SQLWindow = false;
    bool Error = false;
    QString SQL;
};

// The folder of the command files, with its final "/".
QString UserCommandFolder();

// The document of a command: "USERCMD" with its seven attributes in their fixed order; the SQL's
// line breaks as CR LF.
TZQDocElement UserCommandDocument(const TUserCommandDoc& command);

// Reads the first "USERCMD" element of fileName into command; false (command untouched) when the
// document has none. A missing or non-numeric number reads as 0, a flag is set when its number is
// not 0, a missing SQL reads as empty. Raises EZQDocFormat when the file is not XML and EzqError
// when it cannot be read or has another root or a version missing or above 2.
bool ReadUserCommandDoc(const QString& fileName, TUserCommandDoc& command);
