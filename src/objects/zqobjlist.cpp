/*
 * Supplies the data behind the object window: the tree of users and kinds, the rows of the object
 * list, the states of the actions, and the clipboard form of selected objects. A kind's type code,
 * 45 to 66, is also its image index, so the image of a node or row is read back as its kind. List
 * rows go from a record straight into a batch, where date-times stay raw numbers;
 * ObjectListCellText then turns a value into text by the type of its field. That works because the
 * code that fills, formats and lists columns follows one rule for which fields are shown. Apart
 * from the registry and the index statistics query, the functions work on what they are given.
 */
#include "objects/zqobjlist.h"

#include "core/zqreg.h"
#include "core/zqsub.h"
#include "app/zqdispatch.h"
#include "platform/zqdataset.h"
#include "platform/zqdb.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

const QString kObjectLayoutKey = kRegRoot + QStringLiteral("\\GUI\\OBJECT");

// Ignores case, unlike the comparisons with the login name in this code, which are exact.
bool contains(const QStringList& names, const QString& name) { return names.contains(name, Qt::CaseInsensitive); }

TObjectTreeItem treeItem(const QString& text, int image)
{
    TObjectTreeItem item;
    item.Text = text;
    item.ImageIndex = image;
    return item;
}

TObjectTreeItem kindItem(int code) { return treeItem(ObjTypeName(code), code); }

// The lowest server version (DBVer) of a kind, 0 for every version.
int kindVersion(int code)
{
    if (code >= 48 && code <= 50)
        return 80100;
    if (code == 55 || code == 56 || code == 65)
        return 80000;
    return 0;
}

} // namespace

QList<int> ShownKinds(const TzqOption& o, int dbVer)
{
    // The order is that of the type codes, as the index is code - 45: code 57 reads entry 12,
    // ShowTrigger. A new kind needs its entry at the matching place here, in the names of
    // NewActionName and in the bounds of the loops.
    const bool shown[] = {o.ShowTable,   o.ShowIndex,  o.ShowView,    o.ShowJavaS,   o.ShowJavaC,  o.ShowJavaR,
                          o.ShowProc,    o.ShowFunc,   o.ShowPack,    o.ShowPackB,   o.ShowType,   o.ShowTypeB,
                          o.ShowTrigger, o.ShowSeq,    o.ShowCluster, o.ShowSynonym, o.ShowMView,  o.ShowMViewlog,
                          o.ShowRefresh, o.ShowDBLink, o.ShowLibrary, o.ShowConst};
    QList<int> kinds;
    for (int code = 45; code <= 66; ++code)
        if (shown[code - 45] && dbVer >= kindVersion(code))
            kinds << code;
    return kinds;
}

QStringList ChosenOwners(const QString& database)
{
    TzqRegistry reg;
    // A database without a stored choice gives an empty list, which ObjectTree takes as no
    // restriction rather than as no owners.
    if (!reg.OpenKeyReadOnly(kRegRoot + QStringLiteral("\\OBJECTTREE\\") + RegKeyName(database)))
        return {};
    const QString text = reg.GetString(QStringLiteral("Schema"), QString());
    reg.CloseKey();
    QStringList owners;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        if (!line.isEmpty())
            owners << line;
    return owners;
}

TObjectTreeItem ObjectTree(const TObjectTreeInput& in)
{
    // Options is dereferenced unchecked, so the caller must set it.
    const TzqOption& opt = *in.Options;
    const QString login = UnquoteName(in.LoginUser);
    QStringList users = in.Users;
    std::sort(users.begin(), users.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // This has to follow the sort, which would otherwise put the login user back into alphabetical
    // place.
    if (opt.UserFirst && users.contains(login))
        users.move(users.indexOf(login), 0);
    // Disp 1 leaves the login user alone, Disp 2 the chosen owners, and other values leave the
    // list as it is. The filter keeps the order made above.
    users.erase(std::remove_if(users.begin(), users.end(),
                               [&](const QString& user) {
                                   return (in.Disp == 1 && user != login)
                                       || (in.Disp == 2 && !in.ChosenOwners.isEmpty()
                                           && !contains(in.ChosenOwners, user));
                               }),
                users.end());
    const QList<int> kinds = ShownKinds(opt, in.DBVer);
    const bool publicChosen = contains(in.ChosenOwners, QStringLiteral("PUBLIC"));
    const auto userImage = [&](const QString& user) { return user == login ? 3 : 2; };

    TObjectTreeItem root =
        treeItem(in.Instance.isEmpty() ? in.Database : in.Database + "(" + in.Instance + ")", 1);
    // The two shapes are user above kind and kind above user. SelectedNodeKind depends on these
    // levels to find the kind of a node, so both must change together.
    if (opt.TreeSort == 0) {
        bool selected = false;
        for (const QString& user : users) {
            TObjectTreeItem item = treeItem(user, userImage(user));
            for (int code : kinds)
                item.Children << kindItem(code);
            // The selection is given once, to the first node that matches. If the filter removed
            // the login user, no node is marked selected in this shape.
            if (!selected && user == login)
                selected = item.Selected = item.Expanded = true;
            root.Children << item;
        }
        // PUBLIC is added by hand after the sorted users, with the two kinds that can be public,
        // synonyms and database links.
        if (in.Disp == 0 || (in.Disp == 2 && publicChosen)) {
            TObjectTreeItem item = treeItem(QStringLiteral("PUBLIC"), 2);
            if (opt.ShowSynonym)
                item.Children << kindItem(60);
            if (opt.ShowDBLink)
                item.Children << kindItem(64);
            root.Children << item;
        }
    } else {
        for (int code : kinds) {
            TObjectTreeItem item = kindItem(code);
            for (const QString& user : users)
                item.Children << treeItem(user, userImage(user));
            if ((code == 60 || code == 64) && publicChosen)
                item.Children << treeItem(QStringLiteral("PUBLIC"), 2);
            root.Children << item;
        }
        root.Selected = true;
    }
    return root;
}

TzqListItem ObjectListItem(const QStringList& fields, const TObjectListLayout& layout,
                           const std::function<double(const QString&, const QString&)>& fragmentRatio)
{
    TzqListItem item;
    // Field 0 is the type text and field 1 the name; value() gives an empty text when the record
    // is shorter.
    item.Caption = fields.value(1);
    item.ImageIndex = ObjTypeCode(fields.value(0));
    for (int i = 2; i < fields.size(); ++i) {
        // A placeholder that is not wanted leaves no gap: with six fields and the placeholder at
        // 4, the sub-items are fields 2, 3 and 5. With Fragment set it keeps its place and shows
        // the ratio, or its own text if no function was passed.
        if (i != layout.PlaceholderField)
            item.SubItems << fields[i];
        else if (layout.Fragment)
            item.SubItems << (fragmentRatio ? FloatToStr(fragmentRatio(fields[2], fields[1])) : fields[i]);
    }
    return item;
}

// Each field is formatted to text at once here, whereas ObjectListRow keeps typed values.
TzqListItem ObjectListItem(const TDataSet& record, const TObjectListLayout& layout,
                           const std::function<double(const QString&, const QString&)>& fragmentRatio)
{
    QStringList fields;
    for (int i = 0; i < record.FieldCount(); ++i)
        fields << record.Fields(i)->AsString();
    return ObjectListItem(fields, layout, fragmentRatio);
}

namespace {

// The record fields that become the sub-items, in order: 2 to the last, the placeholder left out
// unless the ratio takes its place.
QList<int> subItemFields(int fieldCount, const TObjectListLayout& layout)
{
    QList<int> fields;
    for (int i = 2; i < fieldCount; ++i)
        if (i != layout.PlaceholderField || layout.Fragment)
            fields << i;
    return fields;
}

} // namespace

int TObjectListTexts::TypeCode(QByteArrayView utf8)
{
    // A list has a few types: the names seen are compared before a name is looked up.
    constexpr size_t kMostKept = 64;
    const Head head(utf8);
    // A linear search is enough for so few entries. The head is worked out once and handed to each
    // comparison along with the full bytes.
    for (const auto& [name, code] : codes_)
        if (name.Is(head, utf8))
            return code;
    const int code = ObjTypeCode(QString::fromUtf8(utf8));
    // The key is a copy of the bytes, because the view points into memory that belongs to the
    // caller. Once 64 names are kept, further ones are still looked up correctly but no longer
    // remembered.
    if (codes_.size() < kMostKept)
        codes_.push_back({Known{head, utf8.toByteArray()}, code});
    return code;
}

void AddObjectListRow(TzqListRows& rows, const TDataSet& record, const TObjectListLayout& layout,
                      const std::function<double(const QString&, const QString&)>& fragmentRatio,
                      TObjectListTexts* texts)
{
    // The values as the record store holds them; date-times stay microseconds (a local date-time
    // object costs a time-zone conversion) until a cell is shown.
    const zq::RecordStore& store = record.Records();
    // RecNo counts from 1, the store's rows from 0.
    const int r = record.RecNo() - 1;
    const int count = record.FieldCount();
    // NULL is excluded, so bytesAt is called just for text that exists; a NULL caption or type
    // goes through AsString instead.
    const auto isText = [&](int i) { return store.storage(i) == zq::Storage::Text && !store.isNull(r, i); };

    QString caption;
    if (count > 1 && isText(1))
        caption = QString::fromUtf8(store.bytesAt(r, 1));
    else if (count > 1)
        caption = record.Fields(1)->AsString();
    if (count > 0 && isText(0) && texts) {
        rows.Images.push_back(texts->TypeCode(store.bytesAt(r, 0)));
    } else {
        rows.Images.push_back(ObjTypeCode(count > 0 ? record.Fields(0)->AsString() : QString()));
    }

    // The sub-items: fields 2 to the last, as subItemFields names them.
    const auto shown = [&](int i) { return i != layout.PlaceholderField || layout.Fragment; };
    const auto value = [&](int i) -> QVariant {
        // The ratio is tested first, so it wins over whatever the record holds in that field. It
        // uses the caption, which therefore must be filled before this runs and must not be moved
        // away until the row's values are done.
        if (i == layout.PlaceholderField && fragmentRatio)
            return FloatToStr(fragmentRatio(record.Fields(2)->AsString(), caption));
        if (isText(i)) {
            const QByteArrayView bytes = store.bytesAt(r, i);
            return texts ? texts->Text(i, bytes) : QString::fromUtf8(bytes);
        }
        if (store.isNull(r, i))
            return QVariant();
        if (store.storage(i) == zq::Storage::DateTime)
            return QVariant::fromValue<qlonglong>(store.microsAt(r, i));
        return store.valueAt(r, i);
    };
    if (!texts) {
        // Values may already hold earlier rows, so the width is counted from where this row
        // begins.
        const size_t start = rows.Values.size();
        for (int i = 2; i < count; ++i)
            if (shown(i))
                rows.Values.push_back(value(i));
        rows.Width = int(rows.Values.size() - start);
        rows.Captions.push_back(std::move(caption));
        return;
    }

    // With shared texts, a batch keeps its values by column: an index a shared text, a number a
    // time. Each column takes its kind from the field at the batch's first row.
    if (rows.Count() == 0 && rows.Columns.empty()) {
        // The layout and the record's fields must stay the same for the whole batch, as later rows
        // find their columns by position alone.
        for (int i = 2; i < count; ++i) {
            if (!shown(i))
                continue;
            TzqValueColumn& c = rows.Columns.emplace_back();
            // The column was added before this check, so the positions of the following ones stay
            // right; it keeps the default kind and stores one value per row.
            if (i == layout.PlaceholderField)
                continue; // the ratio's text
            // The assignment inside the condition is intended: without a shared store for the
            // field, the column keeps the default kind.
            if (store.storage(i) == zq::Storage::Text && (c.Texts = texts->Texts(i)))
                c.Kind = TzqValueColumn::SharedTexts;
            else if (store.storage(i) == zq::Storage::DateTime)
                c.Kind = TzqValueColumn::Times;
        }
        rows.Width = int(rows.Columns.size());
    }
    size_t k = 0;
    for (int i = 2; i < count; ++i) {
        if (!shown(i))
            continue;
        // The counter moves on for shown fields only, just as the columns were created, so k and i
        // drift apart after a skipped placeholder.
        TzqValueColumn& c = rows.Columns[k++];
        if (c.Kind == TzqValueColumn::Times) {
            // NULL needs an entry too, because a column's nth entry belongs to the batch's nth
            // row.
            c.Micros.push_back(store.isNull(r, i) ? TzqValueColumn::NoTime : store.microsAt(r, i));
            continue;
        }
        if (c.Kind == TzqValueColumn::SharedTexts) {
            if (store.isNull(r, i)) {
                // A place of -1 stands for NULL, since real places start at 0.
                c.Places.push_back(-1);
                continue;
            }
            const QByteArrayView bytes = store.bytesAt(r, i);
            const int place = texts->Place(i, bytes);
            if (place >= 0) {
                c.Places.push_back(place);
                continue;
            }
            // The column's texts no longer repeat: its rows keep texts of their own from here on.
            c.Values.reserve(c.Places.capacity());
            // The rows so far are rewritten in order, for example places 0, -1, 0 become the text,
            // an empty variant and the text again. The current row is not among them; it is added
            // by the common line at the end of the loop. Texts can be released only after this
            // copy.
            for (const qint32 p : c.Places)
                c.Values.push_back(p < 0 ? QVariant() : QVariant((*c.Texts)[size_t(p)]));
            c.Kind = TzqValueColumn::Variants;
            // Swapping with a temporary frees the memory, which clear() would keep.
            std::vector<qint32>().swap(c.Places);
            c.Texts.reset();
        }
        c.Values.push_back(value(i));
    }
    rows.Captions.push_back(std::move(caption));
}

TzqListRow ObjectListRow(const TDataSet& record, const TObjectListLayout& layout,
                         const std::function<double(const QString&, const QString&)>& fragmentRatio,
                         TObjectListTexts* texts)
{
    TzqListRows one;
    // Goes through a batch of one row, so a single row and a batch cannot differ in their rules;
    // reading back with Value hides which kind of storage each column got.
    AddObjectListRow(one, record, layout, fragmentRatio, texts);
    TzqListRow row;
    row.Caption = std::move(one.Captions.front());
    row.ImageIndex = one.Images.front();
    row.Values.reserve(one.Width);
    for (int i = 0; i < one.Width; ++i)
        row.Values.push_back(one.Value(0, i));
    return row;
}

std::function<QString(int, const QVariant&)> ObjectListCellText(const TDataSet& records, const TObjectListLayout& layout)
{
    QList<TFieldType> types;
    // The placeholder counts as text because the ratio arrives already formatted. The list is
    // indexed by sub-item, not by field number.
    for (int i : subItemFields(records.FieldCount(), layout))
        types << (i == layout.PlaceholderField ? ftString : records.Fields(i)->DataType());
    // The types are captured by copy, so the function stays usable after the record set is gone; a
    // sub-item beyond the list is formatted as text.
    return [types](int subItem, const QVariant& value) {
        return TField::FormatValue(types.value(subItem, ftString), value);
    };
}

QList<int> ObjectListTimeColumns(const TDataSet& records, const TObjectListLayout& layout)
{
    // The back reference demands the same separator twice: yyyy/MM/dd and yyyyMMdd match,
    // yyyy-MM/dd and dd.MM.yyyy do not.
    static const QRegularExpression date(QStringLiteral("^yyyy([^A-Za-z]?)MM\\1dd$"));
    static const QRegularExpression time(QStringLiteral("^HH:mm(:ss)?$|^hh:mm(:ss)?$"));
    QList<int> columns;
    if (!date.match(DbFormats.DateFormat).hasMatch() || !time.match(DbFormats.TimeFormat).hasMatch())
        return columns;
    const QList<int> fields = subItemFields(records.FieldCount(), layout);
    for (int s = 0; s < fields.size(); ++s) {
        const TFieldType type = records.Fields(fields[s])->DataType();
        // Timestamps are left out although they are stored as date-times as well.
        if (fields[s] != layout.PlaceholderField && zq::StorageOf(type) == zq::Storage::DateTime && type != ftTimeStamp
            && type != ftOraTimeStamp)
            columns << s + 1;
    }
    // List column 0 is the caption, so sub-item s is column s + 1.
    return columns;
}

QString ColumnWidthName(const QString& viewType, int column) { return viewType + QString::number(column); }

void LoadColumnWidths(TObjectListLayout& layout)
{
    TzqRegistry reg;
    if (!reg.OpenKey(kObjectLayoutKey, true))
        return;
    // The present width is passed as the default, so a column never saved keeps its preset. Widths
    // are keyed by position: view type X and column 2 read the value X2, and a reordered layout
    // would pick up its neighbours' widths.
    for (int i = 0; i < layout.Columns.size(); ++i)
        layout.Columns[i].Width = reg.GetInteger(ColumnWidthName(layout.ViewType, i), layout.Columns[i].Width);
    reg.CloseKey();
}

void SaveColumnWidths(const QString& viewType, const QList<int>& widths)
{
    TzqRegistry reg;
    if (!reg.OpenKey(kObjectLayoutKey, true))
        return;
    for (int i = 0; i < widths.size(); ++i)
        reg.WriteInteger(ColumnWidthName(viewType, i), widths[i]);
    reg.CloseKey();
}

bool CanRenameObject(const TzqListItem& row, const QString& loginUser)
{
    const int code = row.ImageIndex;
    // Tables, views, sequences and synonyms are what Oracle's RENAME accepts, and it works within
    // the user's own schema, hence the check of the owner in the first sub-item.
    return (code == 45 || code == 47 || code == 58 || code == 60) && row.SubItems.value(0) == loginUser;
}

QString EditedObjectName(const QString& text) { return zqOption.UseLowerName ? text : text.toUpper(); }

void DrawFragmentRatio(QPainter& painter, const QRect& rect, double ratio, int idxRebuild)
{
    // The rounded percentage decides both the text and the colour, so the two agree: with a limit
    // of 30, 29% is blue and 30% is red. The bar's length comes from the unrounded ratio, a width
    // of 200 and a ratio of 0.25 giving 50 pixels.
    const qint64 percent = Round(ratio * 100);
    const QRect bar = rect.adjusted(0, 2, 0, -2);
    painter.fillRect(bar, QColor(0xC0, 0xC0, 0xC0));
    QRect filled = bar.adjusted(0, 2, 0, -2);
    filled.setWidth(int(std::trunc(filled.width() * ratio)));
    painter.fillRect(filled, percent < idxRebuild ? Qt::blue : Qt::red);
    const QString text = QString::number(percent) + "%";
    painter.drawText(bar, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, bar.width()));
}

void UpdateFindHistory(QStringList& items, const QString& text)
{
    // Removing before adding moves a repeated text to the front instead of listing it twice: a, b,
    // c with b becomes b, a, c. The list is not shortened here.
    items.removeAll(text);
    items.prepend(text);
}

double GetIndexFragmentRatio(TADConnection* db, const QString& owner, const QString& indexName)
{
    TADQuery query(db);
    // Parameter creation is off while the statement with the names spliced in is set, so a colon
    // in a quoted name is not taken for a parameter. It must be on again before the second text,
    // or ParamByName would find nothing.
    query.ResourceOptions.ParamCreate = false;
    query.SetSQL(IndexAnalyzeSQL(owner, indexName));
    query.ExecSQL();
    query.ResourceOptions.ParamCreate = true;
    query.SetSQL(kIndexStatsSQL);
    query.ParamByName(QStringLiteral("OWNER"))->SetAsWideString(owner);
    query.ParamByName(QStringLiteral("NAME"))->SetAsWideString(indexName);
    query.Open();
    double ratio = 0;
    if (!query.Eof()) {
        const double deleted = query.Fields(0)->AsFloat();
        const double rows = query.Fields(1)->AsFloat();
        // From the whole counts, so that 29 of 100 gives 0.29 rather than 0.28.
        if (rows != 0)
            ratio = std::trunc(deleted * 100 / rows) / 100;
    }
    query.Close();
    return ratio;
}

int SelectedNodeKind(const TObjectSelection& s)
{
    // Follows the levels ObjectTree builds, with the root at 0. With users on top the kind is the
    // node at level 2; with kinds on top it is level 1, and a user at level 2 takes the kind from
    // its parent. Other nodes give -1.
    if (s.TreeSort == 0)
        return s.NodeLevel == 2 ? s.NodeImage : -1;
    if (s.NodeLevel == 1)
        return s.NodeImage;
    return s.NodeLevel == 2 ? s.ParentImage : -1;
}

QString NewActionName(int typeCode)
{
    static const char* const names[] = {"Table",   "Index",  "View",    "JavaS",   "JavaC",   "JavaR",
                                        "Proc",    "Func",   "Pack",    "PackB",   "Type",    "TypeB",
                                        "Trigger", "Seq",    "Cluster", "Synonym", "MView",   "MViewlog",
                                        "Refresh", "DBLink", "Library", "Const"};
    // The check keeps the index inside the 22 names; code 57 becomes actNewTrigger.
    if (typeCode < 45 || typeCode > 66)
        return QString();
    return QStringLiteral("actNew") + QLatin1String(names[typeCode - 45]);
}

TActionStates ObjectActionStates(const TObjectSelection& s)
{
    TActionStates states;
    const int kind = SelectedNodeKind(s);
    const bool selected = s.SelCount > 0;
    // The map creates an entry on first use, so setting one flag leaves the other at its default,
    // and an action can be given both in separate calls.
    const auto enable = [&](const char* name, bool on) { states[QLatin1String(name)].Enabled = on; };
    const auto show = [&](const char* name, bool on) { states[QLatin1String(name)].Visible = on; };

    // Exactly one of these two is visible: the menu of kinds when the node has no kind, the direct
    // action when it has one.
    show("mnuNew1", kind < 0);
    show("actNew", kind >= 0);
    enable("actNew", kind >= 0 && EditorRegistered(kind));
    for (int code = 45; code <= 66; ++code) {
        // Constraints get their own limit of 8.0 here because kindVersion reports them for any
        // version, which lets the tree still show them on older servers.
        const bool versionOk = code == 66 ? s.DBVer >= 80000 : s.DBVer >= kindVersion(code);
        states[NewActionName(code)].Enabled = versionOk && EditorRegistered(code);
    }
    for (const char* name : {"actOpen", "actOpenDefine", "actOpenSource", "actOpenData", "actOpenDataTop", "actExec",
                             "actCompile", "actScript", "actPrint", "actSynonym", "actCross", "actMatrix", "actGrant",
                             "actAnalyze", "actCopy", "actDelete", "actExport", "actLoad", "actAddWorkSpace"})
        enable(name, selected);
    enable("actExportdp", selected && s.DBVer >= 100000);
    enable("actPaste", s.CopyCount > 0);
    enable("mnuReport", s.HasReports && selected);
    enable("mnuCommand", s.HasCommands);
    show("actConstEnable", s.NodeLevel >= 0 && s.NodeImage == 66);
    show("actConstDisable", s.NodeLevel >= 0 && s.NodeImage == 66);
    // The range 51 to 57 covers procedures, functions, packages, types, their bodies and triggers,
    // judged by the focused row and not by the tree node.
    enable("actComment", s.FocusedImage >= 51 && s.FocusedImage <= 57);
    const bool monitoring = selected && s.DBVer >= 90000 && s.NodeLevel >= 0 && s.NodeImage == 46;
    show("actIndexMonitoring", monitoring);
    show("actIndexNoMonitoring", monitoring);
    enable("actIndexFragment", selected && s.FragmentSwitchEnabled && s.FragmentSwitchDown);
    return states;
}

TActionStates TreePopupActionStates(const TObjectSelection& s)
{
    TActionStates states;
    const int kind = SelectedNodeKind(s);
    // Images 1, 2 and 3 are those ObjectTree gives to the database, another user and the login
    // user.
    const int image = s.NodeLevel >= 0 ? s.NodeImage : -1;
    const bool user = image == 2 || image == 3;
    const bool database = image == 1;
    states[QStringLiteral("actNew")] = {kind >= 0 && EditorRegistered(kind), kind >= 0};
    for (const char* name : {"actLogon", "mnuTB1"})
        states[QLatin1String(name)].Visible = user;
    for (const char* name : {"actUser", "actStorage", "actSession", "actLock", "actJob", "actDatabase"})
        states[QLatin1String(name)].Visible = database;
    states[QStringLiteral("actDBExport")].Visible = database || user;
    // The pair is enabled, then visible: on a 9.2 server a user node shows this action greyed out.
    states[QStringLiteral("actDBExportdp")] = {(database || user) && s.DBVer >= 100000, database || user};
    return states;
}

QMimeData* ObjectsMimeData(const QString& connect, const QList<TzqListItem>& items)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // ReadObjectsMimeData reads the same order back: connection, count, then type, name and owner
    // per object. A change here must be made there too. Sub-items after the owner are not carried.
    out << connect << qint32(items.size());
    for (const TzqListItem& item : items)
        out << qint32(item.ImageIndex) << item.Caption << item.SubItems.value(0);
    // The new object has no parent; it belongs to the caller.
    auto* data = new QMimeData;
    data->setData(kObjectsMimeType, bytes);
    return data;
}

bool ReadObjectsMimeData(const QMimeData* data, QString& connect, QList<TzqListItem>& items)
{
    // On this return connect and items keep their old contents; after a later failure they may be
    // partly filled, so the result must be checked before they are used.
    if (!data || !data->hasFormat(kObjectsMimeType))
        return false;
    QDataStream in(data->data(kObjectsMimeType));
    qint32 count = 0;
    in >> connect >> count;
    items.clear();
    // The status is tested on each round, so a count larger than the data ends the loop at the
    // first failed read instead of running on.
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        qint32 type = 0;
        QString name, owner;
        in >> type >> name >> owner;
        TzqListItem item;
        item.Caption = name;
        item.SubItems = QStringList{owner};
        item.ImageIndex = int(type);
        items << item;
    }
    return in.status() == QDataStream::Ok;
}
