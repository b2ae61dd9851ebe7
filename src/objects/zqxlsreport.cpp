/*
 * Reads report definitions and writes a list of objects into a workbook, one sheet per type and
 * owner. ReadListReportDef turns the XML into cell places and checks them against the sheet
 * limits, and WriteListReport relies on those checks for its row arithmetic. It expects the
 * entries in the order SortReportEntries gives, splits them with GroupsOf, creates all sheets, and
 * then fills them one by one; saving the book is left to the caller. The file also finds
 * definition and template files and keeps a registry of definition writers by type code.
 */
#include "objects/zqxlsreport.h"

#include "app/zqdoc.h"
#include "core/zqsub.h"
#include "platform/workbook.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <map>

namespace {

constexpr int kReportBodyColumns = 255; // the width of the body block that is repeated

[[noreturn]] void RefuseBeyondSheet(const QString& fileName, const QString& name)
{
    throw EzqError(QStringLiteral("报表定义“%1”的“%2”超出了工作表的范围（%3行，%4列）。")
                       .arg(fileName, name)
                       .arg(zq::kSheetRows)
                       .arg(zq::kSheetColumns));
}

int RequiredNumber(const QDomElement& e, const char* name, const QString& fileName)
{
    bool ok = false;
    // Parsed as 64 bits so that a number too big for int still reaches the sheet limit check and
    // gets that message; text that is no number, or below 1, gets the other one.
    const qint64 v = e.attribute(QLatin1String(name)).trimmed().toLongLong(&ok);
    if (!e.hasAttribute(QLatin1String(name)) || !ok || v < 1)
        throw EzqError(QStringLiteral("报表定义“%1”的“%2”不是正整数。").arg(fileName, QLatin1String(name)));
    if (v > zq::kSheetRows)
        RefuseBeyondSheet(fileName, QLatin1String(name));
    return int(v);
}

// ROW or COL of an item: 0 when absent or no number, as before; refused beyond a sheet.
int CellNumber(const QDomElement& e, const QString& name, int limit, const QString& fileName)
{
    bool ok = false;
    const qint64 v = e.attribute(name).trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    if (v > limit)
        RefuseBeyondSheet(fileName, name);
    // Negative numbers also become 0. The writers skip any cell whose row or column is below 1, so
    // such an item is read but never placed.
    return int(std::max<qint64>(v, 0));
}

// The groups of sorted entries, in the order of their first entry; entries of the same key (an
// owner of another case sorts among them) go to one group.
struct TGroup {
    QString Key;
    QList<int> Items;
};

QList<TGroup> GroupsOf(const QList<TReportEntry>& entries)
{
    QList<TGroup> groups;
    // Maps a key to its position in groups. Keys K1, K2, K1 give two groups, with the items 0 and
    // 2 in the first and 1 in the second, so a group need not be a contiguous run.
    QHash<QString, int> index;
    for (int i = 0; i < entries.size(); ++i) {
        const QString key = SafeFileName(entries[i].Type + QLatin1Char('.') + entries[i].Owner);
        auto it = index.constFind(key);
        if (it == index.constEnd()) {
            it = index.insert(key, int(groups.size()));
            groups.append({key, {}});
        }
        groups[*it].Items.append(i);
    }
    return groups;
}

} // namespace

int TListReportDef::RowsPerEntry() const
{
    // Starts at 1, so a definition without body items still has a row height that can be
    // multiplied and divided by. Items in rows 1 and 3 make each entry 3 rows high, the row
    // between included.
    int r = 1;
    for (const QList<TReportCell>* items : {&Body, &Body2})
        for (const TReportCell& c : *items)
            r = std::max(r, c.Row);
    return r;
}


TListReportDef ReadListReportDef(const QString& fileName)
{
    QDomDocument doc;
    const QDomElement root = LoadZQDoc(doc, fileName, kZQDocVersionMissingRefused);
    TListReportDef def;
    bool found = false;
    for (QDomElement x = root.firstChildElement(QStringLiteral("XLSDEF")); !x.isNull();
         x = x.nextSiblingElement(QStringLiteral("XLSDEF"))) {
        // Each further XLSDEF replaces the values of the one before, so the last one in the file
        // counts; the lists are cleared for that reason. The checks still run on every element,
        // and an earlier one can refuse the file.
        found = true;
        def.XlsFile = x.attribute(QStringLiteral("XLSFILE"));
        def.Type = x.attribute(QStringLiteral("TYPE"));
        def.BodyTop = RequiredNumber(x, "BODYTOP", fileName);
        def.BodyCount = RequiredNumber(x, "BODYCOUNT", fileName);
        def.Header.clear();
        def.Body.clear();
        def.Body2.clear();
        for (QDomElement item = x.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
            const QString tag = item.tagName();
            QList<TReportCell>* list = tag == QLatin1String("HEADER") ? &def.Header
                                       : tag == QLatin1String("BODY") ? &def.Body
                                       : tag == QLatin1String("BODY2") ? &def.Body2
                                                                       : nullptr;
            // Elements with other tags are passed over, so they do not make a definition
            // unreadable.
            if (!list)
                continue;
            list->append({FindRepData(item.attribute(QStringLiteral("NAME")), 1),
                          CellNumber(item, QStringLiteral("ROW"), zq::kSheetRows, fileName),
                          CellNumber(item, QStringLiteral("COL"), zq::kSheetColumns, fileName)});
        }
        // The body block must fit the sheet below its top.
        if (qint64(def.BodyTop) - 1 + qint64(def.BodyCount) * def.RowsPerEntry() > zq::kSheetRows)
            RefuseBeyondSheet(fileName, QStringLiteral("BODYCOUNT"));
    }
    if (!found)
        throw EzqError(QStringLiteral("报表定义“%1”中没有“XLSDEF”。").arg(fileName));
    return def;
}

QString ReportDefinitionFile(const QString& reportName)
{
    return DataFolder + QStringLiteral("xlsdef/") + reportName + QStringLiteral(".def");
}

QString ReportTemplateFile(const QString& xlsFile)
{
    // Definitions may come from another system and name the folder with backslashes.
    const QString path = QString(xlsFile).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An empty name stays empty, which FindExcelTemplate answers with "none". A name with a folder
    // is used as given; only a bare file name is looked up beside the definitions.
    if (path.isEmpty() || path.contains(QLatin1Char('/')))
        return path;
    return DataFolder + QStringLiteral("xlsdef/") + path;
}

QString FindExcelTemplate(const QString& form, const QString& target)
{
    if (form.isEmpty())
        return {};
    const QFileInfo info(form);
    // With the form "forms/list.v2.xls" and the target "out.xlsx" this gives "forms/list.v2.xlsx":
    // completeBaseName drops only the last suffix.
    const QString sameExt =
        info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + QFileInfo(target).suffix();
    if (QFileInfo(sameExt).isFile())
        return sameExt;
    if (info.isFile())
        return form;
    return {};
}

void SortReportEntries(QList<TReportEntry>& entries)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Type, owner and name are compared as one line, which brings the entries of a type and owner
    // together. The sort is stable, so entries differing only in letter case keep their given
    // order.
    auto line = [](const TReportEntry& e) { return e.Type + QLatin1Char(',') + e.Owner + QLatin1Char(',') + e.Name; };
    std::stable_sort(entries.begin(), entries.end(), [&](const TReportEntry& a, const TReportEntry& b) {
        return collator.compare(line(a), line(b)) < 0;
    });
}

void WriteListReport(zq::TWorkbookWriter& book, const QString& target, const QString& templateFile,
                     const TListReportDef& def, const QList<TReportEntry>& entries, const TReportFactsFunc& facts,
                     const std::function<void(int, int)>& progress)
{
    const QList<TGroup> groups = GroupsOf(entries);
    const int R = def.RowsPerEntry();
    const int top = def.BodyTop - 1;
    // One block is a printed page's worth of entries: a BodyCount of 20 with 2 rows per entry
    // makes 40 rows. The reader has already limited this product to the sheet's rows, so int is
    // enough.
    const int blockRows = def.BodyCount * R;
    // The sheets first, each a copy of the untouched template sheet; their names differ from
    // those of the template's other sheets.
    QStringList names;
    if (templateFile.isEmpty()) {
        // The names made so far are passed along, so that two groups whose keys shorten to the
        // same sheet name still get different ones.
        for (const TGroup& g : groups)
            names << zq::MakeSheetName(g.Key, names);
        book.Begin(target, QString(), names.value(0), false);
        for (int g = 1; g < names.size(); ++g)
            book.AddSheet(names[g]);
    } else {
        book.Begin(target, templateFile, QString(), false);
        const QString templateSheet = book.SelectedSheet();
        QStringList taken = book.SheetNames();
        // The template sheet's own name is free again because that sheet is renamed to the first
        // group's name.
        taken.removeAll(templateSheet);
        for (const TGroup& g : groups) {
            names << zq::MakeSheetName(g.Key, taken);
            taken << names.back();
        }
        if (!names.isEmpty())
            book.RenameSheet(templateSheet, names[0]);
        // Copied while the first sheet is still unfilled; after the loop below it would carry the
        // first group's data into the others.
        for (int g = 1; g < names.size(); ++g)
            book.CopySheet(names[0], names[0], names[g]);
    }
    // Finds out once which facts the body shows, so that facts is not called for entries when the
    // definition needs none.
    bool dates = false, comment = false;
    for (const TReportCell& c : def.Body) {
        dates = dates || c.Item == rtCreateDate || c.Item == rtUpdateDate;
        comment = comment || c.Item == rtComment;
    }
    int done = 0;
    for (int g = 0; g < groups.size(); ++g) {
        const TGroup& group = groups[g];
        book.SelectSheet(names[g]);
        const int count = int(group.Items.size());
        // Whole body blocks for the entries, below the top: they must fit the sheet.
        const qint64 blocks = (qint64(count) + def.BodyCount - 1) / def.BodyCount;
        if (top + blocks * blockRows > zq::kSheetRows)
            throw EzqError(QStringLiteral("工作表“%1”的对象太多：报表超出了工作表的%2行。").arg(names[g]).arg(zq::kSheetRows));
        for (int p = 1; !templateFile.isEmpty() && p < (count + def.BodyCount - 1) / def.BodyCount; ++p)
            book.CopyRange(top, 0, blockRows, kReportBodyColumns, top + p * blockRows, 0);
        for (int k = 0; k < count; ++k) {
            const TReportEntry& e = entries[group.Items[k]];
            // Comments are asked for only with these three type codes; an entry of another type
            // leaves the comment cell alone.
            const bool hasComment = comment && (e.Code == 45 || e.Code == 47 || e.Code == 61);
            TReportFacts f;
            if (dates || hasComment) {
                try {
                    // An error is raised again with the object's type, owner and name in front,
                    // since a long list would otherwise not show which entry failed. It ends the
                    // whole report.
                    f = facts(e, dates, hasComment);
                } catch (const std::exception& error) {
                    throw EzqError(QStringLiteral("%1 %2.%3：%4").arg(e.Type, e.Owner, e.Name, ErrorText(error)));
                }
            }
            for (const TReportCell& c : def.Body) {
                if (c.Row < 1 || c.Col < 1)
                    continue;
                QString value;
                switch (c.Item) {
                case rtSchema: value = e.Owner; break;
                // The number restarts at 1 on each sheet.
                case rtSeq: value = QString::number(k + 1); break;
                case rtObjectName: value = e.Name; break;
                case rtCreateDate: value = f.Created; break;
                // The update date is shown only when it differs from the creation date; equal
                // texts leave the cell unwritten.
                case rtUpdateDate: value = f.Updated == f.Created ? QString() : f.Updated; break;
                case rtComment: value = hasComment ? f.Comment : QString(); break;
                default: break;
                }
                // Empty values are not written, so whatever the template has in that cell stays.
                // The row is counted from 0: with BodyTop 10 and 2 rows per entry, the third
                // entry's ROW 1 is 9 + 4 + 0 = 13, the sheet's row 14.
                if (!value.isEmpty())
                    book.WriteText(top + k * R + c.Row - 1, c.Col - 1, value);
            }
            // The count runs across all groups, so it ends at the total number of entries.
            if (progress)
                progress(++done, int(entries.size()));
        }
        // A group is created with its first entry and is never empty, so Items[0] exists; its type
        // and owner stand for the whole sheet.
        for (const TReportCell& c : def.Header) {
            if (c.Row < 1 || c.Col < 1)
                continue;
            if (c.Item == rtObjectType)
                book.WriteText(c.Row - 1, c.Col - 1, entries[group.Items[0]].Type);
            else if (c.Item == rtSchema)
                book.WriteText(c.Row - 1, c.Col - 1, entries[group.Items[0]].Owner);
        }
    }
}

// TIMESTAMP is text in ALL_OBJECTS, so it is parsed before being formatted. Both dates come out as
// yyyy-mm-dd, without a time of day.
const QString kReportDatesSQL = QStringLiteral(
    "SELECT TO_CHAR(CREATED, 'yyyy-mm-dd'), TO_CHAR(TO_DATE(TIMESTAMP, 'yyyy-mm-dd:hh24:mi:ss'), 'yyyy-mm-dd') "
    "FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME AND OBJECT_TYPE = :TYPE");
const QString kReportCommentSQL =
    QStringLiteral("SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");

namespace {

std::map<int, TDefinitionReportWriter>& DefinitionWriters()
{
    // Created on first use, so registration also works from another file's static initialisation.
    static std::map<int, TDefinitionReportWriter> writers;
    return writers;
}

} // namespace

void RegisterDefinitionReportWriter(int typeCode, const TDefinitionReportWriter& writer)
{
    // A writer with neither function removes the type's entry, so a registered entry always has at
    // least one of the two.
    if (writer.File || writer.Sheet)
        DefinitionWriters()[typeCode] = writer;
    else
        DefinitionWriters().erase(typeCode);
}

const TDefinitionReportWriter* DefinitionReportWriter(int typeCode)
{
    const auto it = DefinitionWriters().find(typeCode);
    // The pointer leads into the map. It survives registrations for other types, but not the
    // removal of this one, and registering the type again changes the writer it points to.
    return it == DefinitionWriters().end() ? nullptr : &it->second;
}

bool DefinitionReportsWritable()
{
    return !DefinitionWriters().empty();
}

QString ReadDefinitionReportTemplate(const QString& fileName)
{
    // Reads just the template name of the first XLSDEF, without the number checks of
    // ReadListReportDef. A missing element or attribute gives an empty string, because a null
    // QDomElement answers with one.
    QDomDocument doc;
    return LoadZQDoc(doc, fileName, kZQDocVersionMissingRefused)
        .firstChildElement(QStringLiteral("XLSDEF"))
        .attribute(QStringLiteral("XLSFILE"));
}
