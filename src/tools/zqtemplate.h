#pragma once
// Code template files: libraries of SQL and PL/SQL snippets ("*.tpl" in the program folder). A
// line starting with "%%%" opens a category named by the rest of the line; a line starting with
// "【 " opens an entry named by the text up to " 】"; the following lines up to the next entry or
// category are its body, and "<name>" in a body includes the entry of that name. Lines before the
// first entry of a category belong to nothing. Names compare without regard to case, and the first
// of two entries with the same name is the one every look-up finds.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A node of the template tree, in file order: a category, an entry before the first category
// (both at level 0) or an entry of a category (level 1).
struct TTemplateNode {
    QString Text;     // the category's or the entry's name
    int Line = 0;     // its line in the file
    int Level = 0;
    bool Category = false;
};

class TTemplateFile {
public:
    // The file's text: a byte-order mark chooses UTF-8, UTF-16LE or UTF-16BE, otherwise the legacy
    // code page. Lines end at CR LF, LF or CR.
    void SetBytes(const QByteArray& bytes);
    void SetLines(const QStringList& lines);
    // Reads a file whole; raises EzqError naming the file when it cannot be read.
    void LoadFromFile(const QString& fileName);

    const QStringList& Lines() const { return FLines; }
    const QList<TTemplateNode>& Nodes() const { return FNodes; }
    int EntryCount() const { return int(FEntries.size()); }

    // The line of the first entry with that name; -1 when none has it.
    int FindEntry(const QString& name) const;
    // The text of a tree node: for an entry node, the entry the node's name finds, then every entry
    // it includes, depth first in the order of their first reference, each once; each as its entry
    // line and body lines. Empty for a node at level 0.
    QStringList AssembleTemplate(const TTemplateNode& node) const;
    // Which nodes stay under a find text: every level-0 node, and each entry whose assembled text
    // contains the text (case-sensitive). An empty text keeps all.
    QList<bool> Filter(const QString& findText) const;

    static bool IsCategoryLine(const QString& line);
    static bool IsEntryLine(const QString& line);
    static QString EntryName(const QString& line);
    // The names a body line refers to, in order: after each "<", the text up to the next ">"
    // (empty when none follows).
    static QStringList References(const QString& line);

private:
    struct TEntry {
        int Line;    // its entry line
        int BodyEnd; // the line after its body
        int RefBegin, RefEnd; // its references in FRefs
    };
    void Parse();
    int EntryOf(const QString& name) const; // index into FEntries, -1 when none
    // The entries that assembling entry e lists, in order.
    QList<int> Collect(int e) const;

    QStringList FLines;
    QList<TEntry> FEntries;
    QHash<QString, int> FIndex; // upper-cased name -> first entry with it
    QList<TTemplateNode> FNodes;
    QList<int> FNodeEntry; // per node: the entry its name finds, -1 for none or a category
    // The entries the bodies refer to that exist, entry by entry in the order of the references:
    // found once when the file is read, so that filtering and assembling look nothing up.
    QList<int> FRefs;
};
