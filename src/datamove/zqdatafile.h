#pragma once
// The generator's files in the data folder's "DATAGEN": the rule file of a table ("<table>.prm",
// the run options and every column's rule in the ZQDOC envelope) and the template lists
// ("<name>.txt", one value a line). Window-free; the window fills and reads the plain values.

#include "datamove/zqdatagen.h"

#include <QString>
#include <vector>

// The run options kept with the rules.
struct TDataGenOptions {
    int Mode = 0; // 0 normal, 1 per master row, 2 update by key; -1 none
    int Count = 0;
    QString MastOwner;
    QString MastTable;
    int CountFrom = 0;
    int CountTo = 0;
    QString UpdWhere;
};

// "DATAGEN/" + the table's file-safe name + ".prm". Raises EzqError for a name that is empty
// once made file-safe or starts with ".".
QString RuleFilePath(const QString& table);

// Writes the options and every column's rule, creating the folder; the old file stays whole when
// the save fails. Raises EzqError.
void SaveRuleFile(const QString& fileName, const TDataGenOptions& options, const std::vector<TColParams>& columns);

// What reading a rule file came to.
enum TRuleFileRead {
    rfRead,    // read (what a faulty part held up to the fault stays)
    rfRefused, // not XML, another root, a version above 2, unreadable, or not trusted: nothing read
};
// Reads a rule file: the options of its "DATAGEN" element (a mode other than 0, 1 and 2 leaves
// options.Mode alone) and the rules of the columns it names (by "NAME", or by element name in a
// file of version 1); unknown columns are skipped. error receives why a file was refused.
TRuleFileRead ReadRuleFile(const QString& fileName, TDataGenOptions& options, std::vector<TColParams>& columns,
                           QString* error);

// The lines of template list name ("DATAGEN/<name>.txt") in the encoding of the option Encoding,
// its byte-order mark skipped. Raises EzqError naming the list when it cannot be read, does not
// decode or is not trusted.
QStringList ReadTemplateList(const QString& name);

// A file of the data folder that this user may trust: owned by the user and writable by no one
// else.
bool TrustedDataGenFile(const QString& fileName);
