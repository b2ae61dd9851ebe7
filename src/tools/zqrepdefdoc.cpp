/*
 * Converts a report definition between its editor form, with captions and cell texts, and its file
 * form, with keys and integers. RepDataTitles links the two: column 0 holds the caption, column 1
 * the key, and FindRepData turns either into a row number. Neither writing nor reading calls
 * CheckReportDefinition, so a caller that wants only complete definitions stored has to call it
 * first.
 */
#include "tools/zqrepdefdoc.h"

#include "core/zqrepdata.h"
#include "core/zqsub.h"

#include <QDomDocument>
#include <algorithm>

namespace {

// Indexed by TReportGrid when writing, and the position found is the grid when reading, so the
// order must stay that of the enum.
const char* const kRowElements[3] = {"HEADER", "BODY", "BODY2"};

// An integer of a grid text; 0 when it is none.
int CellInt(const QString& text)
{
    // " 12 " gives 12; an empty text, "1.5" or a number too large for int gives 0, which
    // CheckReportDefinition reports because cells count from 1.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

QStringList ReportKindCaptions()
{
    QStringList captions;
    for (int kind = 0; kind < kReportKindCount; ++kind)
        captions << RepDataTitles[kind][0];
    return captions;
}

QStringList ReportItemCaptions(int kind, TReportGrid grid)
{
    // Indexed by kind, then by grid. An empty list means that the kind offers nothing in that
    // grid: only a table has items for the second body.
    static const QList<TzqRepData> kItems[kReportKindCount][3] = {
        {{rtObjectType, rtSchema}, {rtSeq, rtObjectName, rtSchema, rtCreateDate, rtUpdateDate, rtComment}, {}},
        {{rtSchema, rtComment, rtTableName, rtStorageType, rtTableSpace, rtLogging, rtPctFree, rtPctUsed, rtIniTrans,
          rtMaxTrans, rtInitExtent, rtNextExtent, rtPctIncrease, rtMinExtent, rtMaxExtent, rtFreeLists, rtFreeGroup,
          rtBufferPool, rtCache, rtPartitionKey, rtCross, rtCoverCross, rtRowMovement},
         {rtSeq, rtComment, rtColumnName, rtDataType, rtDataLength, rtDataScale, rtNotNull, rtDefaultValue,
          rtIsPrimaryKey},
         {rtSeq, rtConstName, rtConstValue, rtIndexStatus, rtIndexMonStart, rtIndexMonEnd, rtIndexUsed}},
        {{rtSchema, rtComment, rtCross, rtCoverCross, rtViewName, rtDDL},
         {rtSeq, rtComment, rtColumnName, rtDataType, rtDataLength, rtDataScale, rtNotNull, rtDefaultValue,
          rtIsPrimaryKey},
         {}},
    };
    QStringList captions;
    // Kind is -1 when none is chosen, so it has to be tested before it indexes the table; grid is
    // not tested.
    if (kind < 0 || kind >= kReportKindCount)
        return captions;
    for (TzqRepData item : kItems[kind][grid])
        captions << RepDataTitles[item][0];
    return captions;
}

QString ProposeReportName(const QString& kindCaption, const QStringList& taken)
{
    QString name = kindCaption;
    // With caption "View" and "view" and "View1" taken, the plain caption fails, i = 1 gives
    // "View1", which fails too, and i = 2 gives "View2".
    for (int i = 1; taken.contains(name, Qt::CaseInsensitive); ++i)
        name = kindCaption + QString::number(i);
    return name;
}

TZQDocElement ReportDefinitionDocument(const TReportDefinition& def)
{
    TZQDocElement root = CreateEnvelope();
    TZQDocElement& x = root.AddChild(QStringLiteral("XLSDEF"));
    x.SetAttribute(QStringLiteral("XLSFILE"), def.XlsFile);
    x.SetAttribute(QStringLiteral("BODYTOP"), def.BodyTop);
    x.SetAttribute(QStringLiteral("BODYCOUNT"), def.BodyCount);
    x.SetAttribute(QStringLiteral("OUTPUTTYPE"), def.OutputType);
    // The range test keeps -1 from indexing the table; TYPE is then written empty.
    x.SetAttribute(QStringLiteral("TYPE"), def.Kind >= 0 && def.Kind < kReportKindCount ? RepDataTitles[def.Kind][1] : QString());
    for (int grid = 0; grid < 3; ++grid)
        for (const TReportDefRow& row : def.Rows[grid]) {
            // A row without an item is dropped even if its cell is filled in, so a file can hold
            // fewer rows than the grid.
            if (row.Item.trimmed().isEmpty())
                continue;
            TZQDocElement& e = x.AddChild(QLatin1String(kRowElements[grid]));
            e.SetAttribute(QStringLiteral("NAME"), RepDataTitles[FindRepData(row.Item, 0)][1]);
            e.SetAttribute(QStringLiteral("ROW"), CellInt(row.Row));
            e.SetAttribute(QStringLiteral("COL"), CellInt(row.Col));
        }
    return root;
}

void ReadReportDefinition(const QString& fileName, TReportDefinition& def)
{
    QDomDocument doc;
    // Loading comes before any change to def, so an exception raised here leaves def as it was.
    const QDomElement root = LoadZQDoc(doc, fileName, kZQDocVersionMissingRefused);
    for (QDomElement x = root.firstChildElement(QStringLiteral("XLSDEF")); !x.isNull();
         x = x.nextSiblingElement(QStringLiteral("XLSDEF"))) {
        def.XlsFile = x.attribute(QStringLiteral("XLSFILE"));
        def.BodyTop = ZQDocInt(x, QStringLiteral("BODYTOP"), 0);
        def.BodyCount = ZQDocInt(x, QStringLiteral("BODYCOUNT"), 0);
        def.OutputType = std::clamp(ZQDocInt(x, QStringLiteral("OUTPUTTYPE"), 0), -1, 1);
        const int kind = FindRepData(x.attribute(QStringLiteral("TYPE")), 1);
        // FindRepData searches the whole table, so the key of an ordinary item can be found too;
        // its row lies past the kinds and becomes -1.
        def.Kind = kind < kReportKindCount ? kind : -1;
        for (QDomElement e = x.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const auto* found = std::find(std::begin(kRowElements), std::end(kRowElements), e.tagName());
            if (found == std::end(kRowElements))
                continue;
            // Numbers go back to text for the grid, so a missing ROW shows as "0".
            def.Rows[found - std::begin(kRowElements)].append(
                {QString::number(ZQDocInt(e, QStringLiteral("ROW"), 0)), QString::number(ZQDocInt(e, QStringLiteral("COL"), 0)),
                 RepDataTitles[FindRepData(e.attribute(QStringLiteral("NAME")), 1)][0]});
        }
    }
}

TReportDefProblem CheckReportDefinition(const TReportDefinition& def, const QString& name)
{
    using P = TReportDefProblem;
    if (def.Kind < 0)
        return {P::Kind};
    if (name.trimmed().isEmpty())
        return {P::Name};
    if (def.BodyTop < 1)
        return {P::BodyTop};
    if (def.BodyCount < 1)
        return {P::BodyCount};
    for (int grid = 0; grid < 3; ++grid)
        for (int i = 0; i < def.Rows[grid].size(); ++i) {
            // Blank rows are skipped but still counted: if row 0 is blank and row 1 has an item
            // with row text "0", Index is 1, the position in the grid.
            const TReportDefRow& row = def.Rows[grid][i];
            if (row.Item.trimmed().isEmpty())
                continue;
            if (CellInt(row.Row) < 1)
                return {P::GridRow, TReportGrid(grid), i};
            if (CellInt(row.Col) < 1)
                return {P::GridCol, TReportGrid(grid), i};
        }
    return {};
}
