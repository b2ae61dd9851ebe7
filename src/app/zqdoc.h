#pragma once
// The program's XML documents: the envelope every one of them has (the root element "ZQDOC" with
// its "ZQDOC-VERSION", written as 2), its writer, and the listing of the user-command and report
// definition files that the main window's menus show.

#include <QDomDocument>
#include <QDomElement>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/zqsub.h"

// The version this program writes and the highest it reads.
inline constexpr double kZQDocVersion = 2;
// What a reader takes for a missing or unreadable version: the user-command menu accepts such a
// file (0), every other reader refuses it.
inline constexpr double kZQDocVersionMissingAccepted = 0;
inline constexpr double kZQDocVersionMissingRefused = 99.9;

// A file that is not XML.
class EZQDocFormat : public EzqError {
public:
    using EzqError::EzqError;
};

// Loads fileName into doc and returns its root element. Raises EzqError with
// "与该版本的文件不对应。" when the root is not "ZQDOC" or its version (missingVersion when the
// attribute is missing or not a number) is above kZQDocVersion, and with a message naming the
// file when it cannot be read or is too large; EZQDocFormat when it is not XML.
QDomElement LoadZQDoc(QDomDocument& doc, const QString& fileName, double missingVersion);

// The root's "ZQDOC-VERSION"; missingVersion when it is missing or not a number.
double ZQDocVersion(const QDomElement& root, double missingVersion);

// An element of a document read whole: its depth below the root (0: the root), its name and its
// attributes (in the order written when the document is laid out as this program writes it).
struct TZQDocNode {
    int Depth = 0;
    QString Name;
    std::vector<std::pair<QString, QString>> Attributes;
};

// A document read whole with its values as its text holds them, so that a reader taking values
// as numbers or splitting them into lines needs no string for each. The views point into this
// object's own storage: they stay valid while it lives, also after it is moved.
class TZQDocText {
public:
    struct Attribute {
        QStringView Name;
        QStringView Text; // as written: with its references still in it when References
        bool References = false;
        // The value, references replaced.
        QString Value() const;
        // The value's text: Text itself, or the value decoded into buffer (its room reused).
        QStringView View(QString& buffer) const;
    };
    struct Element {
        int Depth = 0; // below the root (0: the root)
        QStringView Name;
        size_t First = 0; // of its attributes in Attributes()
        size_t Count = 0;
    };

    // The elements of fileName in document order, with the check and the errors of LoadZQDoc;
    // version receives the root's version. A document laid out as this program writes it (elements
    // and double-quoted attributes with the predefined entities and character references, blanks
    // between the elements, UTF-8) is read directly, for speed; any other through LoadZQDoc's
    // parser.
    static TZQDocText Read(const QString& fileName, double missingVersion, double* version = nullptr);
    // The direct reading of Read without the file: false when text is not laid out as this program
    // writes it (it may still be XML).
    bool ReadPlain(QString text);

    const std::vector<Element>& Elements() const { return elements_; }
    std::span<const Attribute> AttributesOf(const Element& e) const { return {attributes_.data() + e.First, e.Count}; }
    // The elements as nodes with strings of their own.
    std::vector<TZQDocNode> Nodes() const;

private:
    QString text_;                   // the document's text when read directly
    std::vector<TZQDocNode> parsed_; // the parser's elements otherwise
    std::vector<Element> elements_;
    std::vector<Attribute> attributes_;
};

// The elements of fileName as TZQDocText::Read reads them, with strings of their own.
std::vector<TZQDocNode> ReadZQDocNodes(const QString& fileName, double missingVersion, double* version = nullptr);
// The elements of a parsed document, from its root, in document order.
std::vector<TZQDocNode> ZQDocNodesOf(const QDomElement& root);
// The reading of ReadZQDocNodes without the file: false when text is not laid out as this
// program writes it (it may still be XML), nodes then undefined.
bool ReadPlainZQDoc(QStringView text, std::vector<TZQDocNode>& nodes);

// An element of a document being written: its attributes in the order they were first set, and
// its children in the order they were added. Every value is an attribute.
class TZQDocElement {
public:
    explicit TZQDocElement(QString name) : name_(std::move(name)) {}
    // A new last child; the reference stays valid as long as this element.
    TZQDocElement& AddChild(const QString& name);
    // Sets an attribute; one set before keeps its place.
    void SetAttribute(const QString& name, const QString& value);
    void SetAttribute(const QString& name, int value) { SetAttribute(name, QString::number(value)); }

    const QString& Name() const { return name_; }
    qsizetype ChildCount() const { return qsizetype(children_.size()); }

    // The document of which this element is the root, in UTF-8 without declaration: each element
    // on a line of its own, indented by two blanks a level, LF between them; an element without
    // children as an empty-element tag; CR, LF and TAB in attribute values as character
    // references, so that they read back as written.
    QByteArray ToXml() const;
    // Writes ToXml to fileName through a temporary file: a failed save leaves the old file whole.
    // Raises EzqError naming the file.
    void Save(const QString& fileName) const;

private:
    QString name_;
    std::vector<std::pair<QString, QString>> attributes_;
    std::vector<std::unique_ptr<TZQDocElement>> children_;
    friend class TZQDocWriter;
};

// A new document: the root "ZQDOC" with "ZQDOC-VERSION" 2. The caller adds its content element.
TZQDocElement CreateEnvelope();

// An attribute read as a whole number; defaultValue when it is missing or not one.
int ZQDocInt(const QDomElement& element, const QString& name, int defaultValue);

// One user command of the menu: the file name without ".cmd", its menu order and shortcut.
struct TUserCommandItem {
    QString Name;
    int Seq = 0;
    QKeySequence ShortCut;
};
// The commands of folder ("…/USERCMD/*.cmd", hidden files left out) in menu order: sorted by
// name without regard to case, then by SEQ with an exchange sort. A file that cannot be read
// or has the wrong envelope is listed with SEQ 0 and no shortcut.
QList<TUserCommandItem> ReadUserCommandList(const QString& folder);
// The exchange sort of the command menu: equal SEQ values may leave their alphabetical order.
void SortBySeq(QList<TUserCommandItem>& items);

// One report definition of the menu: the file name without ".def" and its kind: 0 a list report,
// 1 one file per object, 2 one sheet per object.
struct TReportItem {
    QString Name;
    int Tag = 0;
};
// The report definitions of folder ("…/xlsdef/*.def") sorted by name without regard to case; a
// definition that cannot be read runs as a list report.
QList<TReportItem> ReadReportList(const QString& folder);

// Whether name may name a command or report definition file: nothing SafeFileName would escape
// (no folder separator among them) and no leading "." (no hidden file, no "..").
bool IsDocumentName(const QString& name);

// One user command as its file holds it.
struct TUserCommand {
    bool Dialog = false;    // ask before running
    bool SQLWindow = false; // hand the text to a new SQL window
    bool Error = false;     // a failing run is not reported
    QString SQL;            // one statement or a PL/SQL block
};
// Reads the first "USERCMD" element of a command file into command; a file without one leaves
// command as it is. Raises EzqError, before anything is changed, when the file cannot be read,
// is not XML, has another root or a version that is missing or above 2, or when one of the four
// attributes "DIALOG", "SQLWINDOW", "ERROR" and "SQL" is missing or a flag is no Boolean.
void ReadUserCommand(const QString& fileName, TUserCommand& command);
