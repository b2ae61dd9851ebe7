#pragma once
// The report definition files as the definition editor reads and writes them: one file
// "<name>.def" in the folder "xlsdef" of the data folder, a ZQDOC document with one "XLSDEF"
// element whose "HEADER", "BODY" and "BODY2" children place report items in cells. The values
// are kept as the editor shows them (item captions, row and column texts), so that what a file
// holds and what the grids hold meet in one place.

#include "app/zqdoc.h"

#include <QList>
#include <QString>
#include <QStringList>

// The kinds the editor offers, as rows of RepDataTitles: the object list, a table, a view.
inline constexpr int kReportKindCount = 3;

// One row of an item grid: the item's caption and the row and column texts.
struct TReportDefRow {
    QString Row;
    QString Col;
    QString Item;
    bool operator==(const TReportDefRow&) const = default;
};

enum TReportGrid { rgHeader, rgBody1, rgBody2 };

struct TReportDefinition {
    QString XlsFile;
    int BodyTop = 0;
    int BodyCount = 0;
    int OutputType = 0; // 0 a file per object, 1 a sheet per object, -1 nothing chosen
    int Kind = -1;      // the RepDataTitles row of the kind (below kReportKindCount), -1 none
    QList<TReportDefRow> Rows[3]; // by TReportGrid
};

// The captions of the kinds the editor offers, in their order.
QStringList ReportKindCaptions();
// The captions of the items a grid offers for a kind, in table order; none for no kind.
QStringList ReportItemCaptions(int kind, TReportGrid grid);

// The name a new definition of a kind is given: the kind's caption, or that caption followed by
// 1, 2 ... - the first that no name of taken equals without regard to case.
QString ProposeReportName(const QString& kindCaption, const QStringList& taken);

// The document of a definition: "XLSDEF" with "XLSFILE", "BODYTOP", "BODYCOUNT", "OUTPUTTYPE" and
// "TYPE", then one "HEADER", "BODY" or "BODY2" (NAME, ROW, COL) per row whose item is not blank.
// A row or column text that is no integer is written as 0, an item caption no row has as
// "OBJECT".
TZQDocElement ReportDefinitionDocument(const TReportDefinition& def);

// Reads every "XLSDEF" element of fileName into def, in document order (a later one overwrites
// the values and appends its rows). A missing or non-numeric number reads as 0; "OUTPUTTYPE" 1
// and above as 1, -1 and below as -1; a "TYPE" the editor does not offer as no kind, an unknown
// one as the object list; an item key no row has as the object list's caption. Raises as
// ReadUserCommandDoc does; def then holds what was read before.
void ReadReportDefinition(const QString& fileName, TReportDefinition& def);

// Where a definition fails the editor's check, in the order the check looks: the first failure.
struct TReportDefProblem {
    enum Field { None, Kind, Name, BodyTop, BodyCount, GridRow, GridCol } Where = None;
    TReportGrid Grid = rgHeader;
    int Index = -1; // the row's index in its grid list
};
TReportDefProblem CheckReportDefinition(const TReportDefinition& def, const QString& name);
