#pragma once
// The list report of the selected objects, without a window: its definition file, the entries
// sorted and grouped by object type and owner, and the workbook written from them (one sheet per
// group, the template's body block repeated for the entries). The connection window reads the
// selection and the dictionary and shows what comes of it.

#include "core/zqrepdata.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace zq {
class TWorkbookWriter;
}

// A report item and the cell it goes to (ROW and COL from 1; 0 when the file gives none).
struct TReportCell {
    TzqRepData Item = rtObject;
    int Row = 0;
    int Col = 0;
};

// A report definition: the list report's, or a definition report's with its second body (the
// constraints and indexes of a table) and its kind ("TYPE": "TABLE", "VIEW" ...).
struct TListReportDef {
    QString XlsFile;   // the template as the definition names it
    QString Type;
    int BodyTop = 1;   // first sheet row of the body, from 1
    int BodyCount = 1; // entries per body block
    QList<TReportCell> Header, Body, Body2;
    // Rows per entry: the greatest ROW of the body and second-body items, at least 1.
    int RowsPerEntry() const;
};

// Reads a report definition ("HEADER", "BODY" and "BODY2" items, other children ignored).
// Raises EZQDocFormat when the file is not XML, EzqError with "与该版本的文件不对应。" for
// another root or a version missing or above 2, and EzqError when "BODYTOP" or "BODYCOUNT" is
// missing or not a positive number. Of several "XLSDEF" elements the last one counts.
TListReportDef ReadListReportDef(const QString& fileName);

// The definition file of a report name, and the template a definition names: a name without a
// folder lies in the report folder.
QString ReportDefinitionFile(const QString& reportName);
QString ReportTemplateFile(const QString& xlsFile);
// The template a workbook target is written on: form with the target's extension when that file
// exists, else form as named; empty when neither exists.
QString FindExcelTemplate(const QString& form, const QString& target);

// One object of the report: the type text as the object list shows it, its owner and name.
struct TReportEntry {
    QString Type;
    QString Owner;
    QString Name;
    int Code = 0; // the type code of the list
};

// The entries in report order: by "type,owner,name" without regard to case, in the locale's order.
void SortReportEntries(QList<TReportEntry>& entries);

// What the dictionary tells of an entry: dates "yyyy-mm-dd", and the comment of a table, view or
// materialized view.
struct TReportFacts {
    QString Created;
    QString Updated;
    QString Comment;
};
using TReportFactsFunc = std::function<TReportFacts(const TReportEntry& entry, bool dates, bool comment)>;

// Writes the list report of sorted entries into book, begun here for target on templateFile or,
// when that is empty, as a new workbook; the caller saves it, also after a failure. One sheet per
// group of entries of the same type and owner, named by SafeFileName(type "." owner) made a
// valid sheet name unlike the others; on a template the first group takes the template's active
// sheet and the others copies of it inserted before it, each with the body block repeated as its
// entries need. progress(done, total) after each entry. A failure of the dictionary stops the
// writing with an EzqError naming the object; what was written stays in book.
void WriteListReport(zq::TWorkbookWriter& book, const QString& target, const QString& templateFile,
                     const TListReportDef& def, const QList<TReportEntry>& entries, const TReportFactsFunc& facts,
                     const std::function<void(int done, int total)>& progress = {});

// The dictionary queries of the list report: the dates (binds owner, name, type) and the comment
// (binds owner, name).
extern const QString kReportDatesSQL;
extern const QString kReportCommentSQL;

class TzqSession;

// The Excel output of a definition report for one object, provided by the editor of its kind:
// File writes a workbook of its own into folder (kind 1), Sheet fills the selected sheet of book
// (kind 2). report names the definition.
struct TDefinitionReportWriter {
    std::function<void(TzqSession* connection, const QString& report, const QString& owner, const QString& name,
                       const QString& folder)>
        File;
    std::function<void(TzqSession* connection, const QString& report, const QString& owner, const QString& name,
                       zq::TWorkbookWriter& book)>
        Sheet;
};
// Registers the writer of a type code (45 tables, 47 views); an empty writer removes it.
void RegisterDefinitionReportWriter(int typeCode, const TDefinitionReportWriter& writer);
// The writer of a type code; null when there is none.
const TDefinitionReportWriter* DefinitionReportWriter(int typeCode);
// Whether the definition reports can be written: some editor provides its output.
bool DefinitionReportsWritable();
// The template a definition report names (the "XLSFILE" of its first "XLSDEF"); raises as
// ReadListReportDef does for a file that is not XML or has the wrong envelope.
QString ReadDefinitionReportTemplate(const QString& fileName);
