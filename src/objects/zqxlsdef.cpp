/*
 * Lays out one table or view as a definition report and adds such reports to the editors' menus.
 * RunDefinitionReport reads the report definition, asks for a target through ExcelOutput, and
 * hands the described object to WriteDefinitionWorkbook, which resolves the template, begins the
 * book, fills the sheet and saves. WriteDefinitionSheet takes the order of the records from
 * DefinitionLayout, so the layout and the writing must agree on which records are columns, keys or
 * gaps. Problems are raised as exceptions before Save, and that keeps a half-filled workbook from
 * being stored.
 */
#include "objects/zqxlsdef.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqdoc.h"
#include "app/zqmainframe.h"
#include "app/zqsession.h"
#include "controls/zqtreeview.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "frames/rcross.h"
#include "frames/zqlistout.h"
#include "platform/workbook.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace {

constexpr int kBodyColumns = 255; // the width of the body block that is repeated

// The template a definition names for target: empty for none named; a template named but
// missing, or one of the old binary format without an .xlsx twin, is refused by name.
QString DefinitionTemplate(const TListReportDef& def, const QString& target)
{
    if (def.XlsFile.trimmed().isEmpty())
        return {};
    const QString named = ReportTemplateFile(def.XlsFile);
    // The target's extension steers the search: for an .xlsx target a twin of an .xls form is
    // taken first, and the form itself only when there is no twin. That is why the suffix is
    // tested on the found file, not on the name in the definition.
    const QString found = FindExcelTemplate(named, target);
    if (found.isEmpty())
        throw EzqError(QStringLiteral("模板文件“%1”不存在。").arg(named));
    if (QFileInfo(found).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        throw EzqError(QStringLiteral("不能读取模板文件“%1”：只能使用 .xlsx 格式的模板。").arg(found));
    return found;
}

// The value of a body item for a column.
QString ColumnValue(TzqRepData item, const TDefColumn& c, int seq, bool view)
{
    // A size such as "10,2" holds length and scale together: the part before the comma, "10", goes
    // to rtDataLength and "2" to rtDataScale. Without a comma the whole text is the length and the
    // scale stays empty.
    const int comma = int(c.Size.indexOf(QLatin1Char(',')));
    switch (item) {
    case rtSeq: return QString::number(seq);
    case rtComment: return c.Comment;
    case rtColumnName: return c.Name;
    case rtDataType: return c.Type;
    case rtDefaultValue: return c.Default;
    case rtDataLength: return comma < 0 ? c.Size : c.Size.left(comma);
    case rtDataScale: return comma < 0 ? QString() : c.Size.mid(comma + 1);
    case rtNotNull: return c.NotNull ? QStringLiteral("Y") : QString();
    case rtIsPrimaryKey: return view || c.KeyPosition < 1 ? QString() : QString::number(c.KeyPosition);
    default: return {};
    }
}

// The value of a second-body item for a constraint or index.
QString KeyValue(TzqRepData item, const TDefKeyRecord& k, int seq)
{
    switch (item) {
    case rtSeq: return QString::number(seq);
    case rtConstName: return k.Name;
    case rtConstValue: return k.Value;
    // QList::value gives an empty string past the end, so an empty or short Usage list leaves
    // these cells blank instead of failing.
    case rtIndexStatus: return k.Usage.value(0);
    case rtIndexMonStart: return k.Usage.value(1);
    case rtIndexMonEnd: return k.Usage.value(2);
    case rtIndexUsed: return k.Usage.value(3);
    default: return {};
    }
}

} // namespace

const QString kIndexUsageSQL = QStringLiteral("SELECT MONITORING, START_MONITORING, END_MONITORING, USED FROM V$OBJECT_USAGE "
                                              "WHERE TABLE_NAME = :TABNAME AND INDEX_NAME = :IDXNAME");

TDefLayout DefinitionLayout(const TListReportDef& def, const TObjectDefinition& object)
{
    TDefLayout layout;
    // The columns take records only when the definition has body items; otherwise the keys start
    // at the top, still after their opening gap.
    const int columns = def.Body.isEmpty() ? 0 : int(object.Columns.size());
    int record = columns;
    if (!object.View && !def.Body2.isEmpty()) {
        int previous = -1;
        // With 3 columns and keys of kinds 66, 66, 46, record 3 is a gap, the keys take 4, 5 and
        // 7, record 6 is the second gap, and Records becomes 8. Starting previous at -1 makes the
        // first key open a group too.
        for (const TDefKeyRecord& k : object.Keys) {
            if (k.Kind != previous)
                ++record; // the empty record that opens the group
            previous = k.Kind;
            layout.KeyRecord << record++;
        }
    }
    layout.Records = record;
    return layout;
}

void WriteDefinitionSheet(zq::TWorkbookWriter& book, bool onTemplate, const TListReportDef& def,
                          const TObjectDefinition& object)
{
    const TDefLayout layout = DefinitionLayout(def, object);
    const int H = def.RowsPerEntry();
    const int top = def.BodyTop - 1;
    const qint64 pageRows = qint64(def.BodyCount) * H;
    // Rounded up to whole pages: 8 records with a BodyCount of 5 make 2 pages. BodyCount must be
    // at least 1, which the definition reader enforces.
    const qint64 pages = (qint64(layout.Records) + def.BodyCount - 1) / def.BodyCount;
    // The limit is tested in 64 bits before any row is narrowed to int below, and before the first
    // cell is written.
    if (top + std::max<qint64>(pages * pageRows, qint64(layout.Records) * H) > zq::kSheetRows)
        throw EzqError(QStringLiteral("报表超出了工作表的%1行。").arg(zq::kSheetRows));
    // The copies come before any value is written, so that each page repeats the bare template
    // block and not the data of page one. The first page is the template's own block, hence the
    // start at 1.
    for (qint64 p = 1; onTemplate && p < pages; ++p)
        book.CopyRange(top, 0, int(pageRows), kBodyColumns, int(top + p * pageRows), 0);

    for (const TReportCell& c : def.Header) {
        // A header item the object has no value for is skipped, leaving the template's cell as it
        // is; ROW and COL count from 1, the writer from 0.
        const auto it = object.Header.constFind(c.Item);
        if (c.Row >= 1 && c.Col >= 1 && it != object.Header.constEnd())
            book.WriteText(c.Row - 1, c.Col - 1, *it);
    }

    // Every place an item of either body takes within a record, in sheet order: a record writes
    // each of them, empty where its own items put nothing, so that the template's sample values
    // there do not show through. Cells no item names keep what the template has.
    std::vector<std::pair<int, int>> places;
    for (const QList<TReportCell>* items : {&def.Body, &def.Body2})
        for (const TReportCell& c : *items)
            if (c.Row >= 1 && c.Col >= 1)
                places.emplace_back(c.Row - 1, c.Col - 1);
    // A place named by both bodies, or twice in one, is kept once, so each cell of a record is
    // written a single time.
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    // The value function is called only for a matching item, so a gap record can pass an empty
    // list together with an empty function, which would throw if it were called.
    auto writeRecord = [&](int record, const QList<TReportCell>& items, const std::function<QString(TzqRepData)>& value) {
        for (const auto& [r, col] : places) {
            QString text;
            for (const TReportCell& c : items)
                if (c.Row - 1 == r && c.Col - 1 == col)
                    text = value(c.Item); // the last item of a cell wins
            book.WriteText(top + record * H + r, col, text);
        }
    };
    const QList<TReportCell> none;
    const int columns = def.Body.isEmpty() ? 0 : int(object.Columns.size());
    int key = 0;
    for (int record = 0; record < layout.Records; ++record) {
        if (record < columns) {
            const TDefColumn& c = object.Columns[record];
            writeRecord(record, def.Body, [&](TzqRepData item) { return ColumnValue(item, c, record + 1, object.View); });
        } else if (key < layout.KeyRecord.size() && layout.KeyRecord[key] == record) {
            const TDefKeyRecord& k = object.Keys[key];
            // The key number counts from 1 through all groups and does not restart when the kind
            // changes; k is bound before the index moves on.
            const int seq = ++key;
            writeRecord(record, def.Body2, [&](TzqRepData item) { return KeyValue(item, k, seq); });
        } else {
            writeRecord(record, none, {});
        }
    }
}

QString DefinitionTargetFile(const QString& folder, const QString& objectName)
{
    const QString dir = QDir::cleanPath(folder);
    const QString file = UniqueFileName(dir + QLatin1Char('/') + SafeFileName(objectName) + QStringLiteral(".xlsx"));
    // Compares the folder of the finished path with the requested one after cleaning, so a name
    // that adds a separator or ".." is refused rather than written elsewhere.
    if (QFileInfo(QDir::cleanPath(file)).absolutePath() != QFileInfo(dir).absoluteFilePath())
        throw EzqError(QStringLiteral("对象名“%1”不能用作文件名。").arg(objectName));
    return file;
}

TListReportDef ReadDefinitionReport(const QString& report)
{
    return ReadListReportDef(ReportDefinitionFile(report));
}

bool DefinitionOnTemplate(const TListReportDef& def)
{
    // Only the extension of "report.xlsx" matters here; it makes the search prefer an .xlsx twin.
    // No file of that name is opened.
    return !FindExcelTemplate(ReportTemplateFile(def.XlsFile), QStringLiteral("report.xlsx")).isEmpty();
}

void WriteDefinitionWorkbook(const TListReportDef& def, const QString& target, const TObjectDefinition& object)
{
    // Resolved before the writer exists, so a refused template ends the work before the target is
    // touched.
    const QString form = DefinitionTemplate(def, target);
    std::unique_ptr<zq::TWorkbookWriter> book = zq::CreateWorkbookWriter();
    book->Begin(target, form, QString(), false);
    // A failure leaves the book unsaved: the writer puts a file in place only at Save.
    WriteDefinitionSheet(*book, !form.isEmpty(), def, object);
    book->Save();
}

void AddDefinitionReportEntries(const QList<QMenu*>& menus, TzqRepData kind, bool enabled,
                                const std::function<void(const QString& report)>& run)
{
    if (!frmMain)
        return;
    for (QAction* item : frmMain->ReportMenuItems()) {
        const QVariant property = item->property("zqReportName");
        // The property holds the report's name where it is set; otherwise the caption serves as
        // the name and leads to the definition file.
        const QString report = property.isValid() ? property.toString() : item->text();
        TListReportDef def;
        try {
            def = ReadDefinitionReport(report);
        } catch (const std::exception&) {
            continue; // a definition that cannot be read is no entry
        }
        if (FindRepData(def.Type, 1) != kind)
            continue;
        // The first menu owns the action and the other menus only show it, so it disappears from
        // them when the first one is deleted.
        auto* entry = new QAction(frmMain->imgMain.value(44), item->text(), menus.value(0));
        entry->setShortcut(item->shortcut());
        entry->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        entry->setData(item->data());
        entry->setEnabled(enabled);
        // report and run are captured by value because the action outlives this loop; Guarded
        // wraps the run because it is started from a signal.
        QObject::connect(entry, &QAction::triggered, entry, [run, report] { Guarded([&] { run(report); }); });
        for (QMenu* menu : menus)
            menu->addAction(entry);
    }
}

void RunDefinitionReport(QWidget* window, const QString& report, const QString& objectName,
                         const std::function<TObjectDefinition(const TListReportDef& def)>& describe)
{
    TListReportDef def;
    // The definition is read before a file is asked for. Only the format error becomes a message
    // here; other errors pass on to the caller.
    try {
        def = ReadDefinitionReport(report);
    } catch (const EZQDocFormat&) {
        MsgBox(QStringLiteral("不能识别指定文件的格式。"), MB_ICONERROR);
        return;
    }
    ExcelOutput(window, SafeFileName(objectName), QStringLiteral("文件已经被输出。"),
                [&](const QString& target) { WriteDefinitionWorkbook(def, target, describe(def)); });
}

QString DependencyTreeText(const TzqTreeView* tree)
{
    QStringList lines;
    const std::function<void(const TzqTreeNode*, int)> walk = [&](const TzqTreeNode* node, int level) {
        // Tabs inside a node's text also become ideographic spaces, so they cannot break the
        // cell's text. Each parent comes before its children: a node two levels down starts with
        // two such spaces.
        lines << QString(level, QChar(0x3000)) + QString(node->Text()).replace(QLatin1Char('\t'), QChar(0x3000));
        for (int i = 0; i < node->Count(); ++i)
            walk(node->Item(i), level + 1);
    };
    for (int i = 0; i < tree->TopCount(); ++i)
        walk(tree->TopItem(i), 0);
    return lines.join(QLatin1Char('\n'));
}

void AddDependencyTrees(TObjectDefinition& object, const TListReportDef& def, TzqSession* session, int objType,
                        const QString& schema, const QString& name)
{
    const bool placed = std::any_of(def.Header.begin(), def.Header.end(),
                                    [](const TReportCell& c) { return c.Item == rtCross || c.Item == rtCoverCross; });
    // Leaving early saves loading the dependencies when the definition shows neither tree. When
    // one is placed both values are set, and the unplaced one is simply not written.
    if (!placed)
        return;
    TfraCross cross(nullptr);
    cross.ShowData(session, objType, schema, name);
    object.Header[rtCross] = DependencyTreeText(cross.lstTree1);
    object.Header[rtCoverCross] = DependencyTreeText(cross.lstTree2);
}

TPrefixRule DefinitionPrefixRule(TzqSession* session)
{
    TPrefixRule rule;
    rule.Script = true;
    rule.Owner = ScriptOption.Owner;
    // The login user comes from the session's connection parameters, while the owner setting is
    // the global script option.
    rule.LoginUser = session->dbsMain.Params().Values(QStringLiteral("User_Name"));
    return rule;
}
