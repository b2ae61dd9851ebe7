#pragma once
// Passwords out of shown and saved text: what the program shows, logs or writes to a file of a
// statement that sets a password carries "********" in its place. Only the text sent to the server
// holds the password itself.

#include <QString>
#include <QStringList>

inline const QString kPasswordMask = QStringLiteral("********");

// Replaces the value after every IDENTIFIED BY (a word or a quoted name; after VALUES the quoted
// literal), and the old password after a following REPLACE, with kPasswordMask, and the password
// of CONNECT user/password@database. Case is ignored, and the words may stand on different lines
// with comments between them; comments and string literals are masked as well, since a password
// inside them is no less secret.
QString MaskPasswords(const QString& text);
// The same over lines: a password whose IDENTIFIED BY stands on an earlier line is found too.
// The result has as many lines as lines.
QStringList MaskPasswords(const QStringList& lines);
