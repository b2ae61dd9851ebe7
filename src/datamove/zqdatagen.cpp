/*
 * Reads a table's columns and keys from the Oracle dictionary and works out which generation rule
 * each column may have, starts with and is shown as. LoadColumns runs the statements of
 * InitQueries through the caller's query function and fills a TDataGenTable; SetDefaultRules then
 * picks a first rule from the key lists gathered there. OfferedSetTypes gives the rule types open
 * to a column, NormalizeRule reduces an edited or loaded rule to what its type uses, and RuleText
 * puts it into words. A rule is spread over fields of TColParams, and SetType decides which of
 * them count.
 */
#include "datamove/zqdatagen.h"

#include "core/zqsub.h"

#include <QDir>
#include <algorithm>

// SetTypeOfCaption returns a caption's position here ("连号" gives 1), so reordering the entries
// changes its results, and two equal captions would both find the first.
const std::array<QString, kSetTypeCount> SetTypeCaptions = {
    QStringLiteral("未指定"),       QStringLiteral("连号"),           QStringLiteral("连号(日期)"),
    QStringLiteral("随机数(数值)"), QStringLiteral("随机数值(字符)"), QStringLiteral("随机数值(日期)"),
    QStringLiteral("选择值"),       QStringLiteral("固定值"),         QStringLiteral("模板"),
    QStringLiteral("连接表值"),     QStringLiteral("主表值")};

int SetTypeOfCaption(const QString& caption)
{
    for (int i = 0; i < kSetTypeCount; ++i)
        if (SetTypeCaptions[size_t(i)] == caption)
            return i;
    return -1;
}

// Builds a fresh object and carries over only what describes the column itself. A new field that
// describes the column must be added to this list, or every ClearRule resets it; a new rule field
// needs nothing here.
void TColParams::ClearRule()
{
    TColParams fresh;
    fresh.ColumnName = ColumnName;
    fresh.DataType = DataType;
    fresh.Length = Length;
    fresh.CharUsed = CharUsed;
    fresh.Scale = Scale;
    fresh.NotNull = NotNull;
    fresh.Default = Default;
    *this = std::move(fresh);
}

bool IsCharType(const QString& t)
{
    return t == QLatin1String("CHAR") || t == QLatin1String("VARCHAR2") || t == QLatin1String("NCHAR") ||
           t == QLatin1String("NVARCHAR2");
}

bool IsNumberType(const QString& t)
{
    return t == QLatin1String("NUMBER") || t == QLatin1String("FLOAT");
}

// A prefix test, because Oracle writes the precision into the type name, as in "TIMESTAMP(6)".
bool IsDateType(const QString& t)
{
    return t == QLatin1String("DATE") || t.startsWith(QLatin1String("TIMESTAMP"));
}

namespace {

// Picks the newer text from the given version on, so a dbVer equal to version already gets it.
// With dbVer 100000 the thresholds 80000 and 90000 choose the newer column, 110000 the substitute.
QString VerStr(int dbVer, int version, const char* now, const char* before)
{
    return QString::fromLatin1(dbVer >= version ? now : before);
}

QString Text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// An empty row or a NULL gives an empty string, so the result has one entry for each row.
QStringList Column0(const TzqQueryRows& rows)
{
    QStringList out;
    for (const QVariantList& row : rows)
        out << Text(row.value(0));
    return out;
}

// (:OWNER, :NAME, :CONST) a constraint's columns in key order.
QString ConsColumnsSQL()
{
    // The order by POSITION matters: LoadColumns pairs these columns with those of RefColumnsSQL
    // by index.
    return QStringLiteral("SELECT COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME AND "
                          "CONSTRAINT_NAME = :CONST ORDER BY POSITION");
}

// (:OWNER, :NAME) owner, table and columns of a referenced key in key order.
QString RefColumnsSQL()
{
    return QStringLiteral("SELECT OWNER, TABLE_NAME, COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER AND "
                          "CONSTRAINT_NAME = :NAME ORDER BY POSITION");
}

} // namespace

// LoadColumns reads the Column statement by position, so each version must deliver the same twelve
// columns in the same order. That is why older servers get literals such as 'B' CHAR_USED and 'NO'
// VIRTUAL_COLUMN rather than a shorter list. ALL_TAB_COLS, unlike ALL_TAB_COLUMNS, also lists
// hidden columns, hence the extra HIDDEN_COLUMN condition that goes with it.
TDataGenQueries InitQueries(int dbVer)
{
    TDataGenQueries q;
    q.Column = QStringLiteral("SELECT A.COLUMN_NAME, A.DATA_TYPE, ") +
               VerStr(dbVer, 80000, "A.DATA_TYPE_OWNER, ", "' ' DATA_TYPE_OWNER, ") +
               QStringLiteral("A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, "
                              "DECODE(A.NULLABLE, 'Y', ' ', '1'), A.DATA_DEFAULT, B.COMMENTS, ") +
               VerStr(dbVer, 90000, "A.CHAR_LENGTH, ", "A.DATA_LENGTH, ") +
               VerStr(dbVer, 90000, "A.CHAR_USED, ", "'B' CHAR_USED, ") +
               VerStr(dbVer, 110000, "A.VIRTUAL_COLUMN ", "'NO' VIRTUAL_COLUMN ") + QStringLiteral("FROM ") +
               VerStr(dbVer, 110000, "ALL_TAB_COLS A, ", "ALL_TAB_COLUMNS A, ") +
               QStringLiteral("ALL_COL_COMMENTS B WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :TABLENAME AND "
                              "A.OWNER = B.OWNER AND A.TABLE_NAME = B.TABLE_NAME AND A.COLUMN_NAME = B.COLUMN_NAME ") +
               VerStr(dbVer, 110000, "AND A.HIDDEN_COLUMN = 'NO' ", "") + QStringLiteral("ORDER BY A.COLUMN_ID");
    q.Const1 = QStringLiteral("SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, "
                              "DELETE_RULE, STATUS FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND TABLE_NAME = :TABLENAME "
                              "ORDER BY CONSTRAINT_NAME");
    q.Index = QStringLiteral("SELECT A.COLUMN_NAME FROM ALL_IND_COLUMNS A, ALL_INDEXES B WHERE A.INDEX_NAME = "
                             "B.INDEX_NAME AND A.TABLE_OWNER = :OWNER AND A.TABLE_NAME = :NAME AND B.UNIQUENESS = 'UNIQUE'");
    return q;
}

// masterChecked true means the master table is already settled: the foreign keys are then skipped
// and the master fields stay unset. Otherwise the first foreign key, by constraint name, whose
// columns pair up with the referenced key becomes the master link.
TDataGenTable LoadColumns(const TzqQueryFunc& query, int dbVer, const QString& schema, const QString& table,
                          bool masterChecked)
{
    const TDataGenQueries q = InitQueries(dbVer);
    TDataGenTable t;
    t.Master = masterChecked;
    for (const QVariantList& row : query(q.Column, {schema, table})) {
        TColParams c;
        c.ColumnName = Text(row.value(0));
        const QString type = Text(row.value(1));
        const bool isVirtual = Text(row.value(11)) == QLatin1String("YES");
        // The dictionary type is replaced so that OfferedSetTypes can recognise a virtual column;
        // the real type stays in the local variable and still decides the length below.
        c.DataType = isVirtual ? QStringLiteral("VIRTUAL") : type;
        const QVariant precision = row.value(4), scale = row.value(5);
        if (IsCharType(type)) {
            // The character length, not DATA_LENGTH, which counts bytes: a VARCHAR2(10 CHAR)
            // column can have a larger DATA_LENGTH.
            c.Length = row.value(9).toInt();
            c.CharUsed = Text(row.value(10)) == QLatin1String("C");
        } else if (type == QLatin1String("FLOAT") || type == QLatin1String("NUMBER") || type == QLatin1String("RAW")) {
            // A NUMBER declared without precision has NULL here, and Length and Scale keep their
            // initial values. RAW has no precision either and takes its byte length instead.
            if (!precision.isNull()) {
                c.Length = precision.toInt();
                if (!scale.isNull())
                    c.Scale = scale.toInt();
            } else if (type == QLatin1String("RAW")) {
                c.Length = row.value(3).toInt();
            }
        } else {
            c.Length = row.value(3).toInt();
        }
        // The statement's DECODE turns NULLABLE 'Y' into a blank and anything else into '1'.
        c.NotNull = Text(row.value(6)) == QLatin1String("1");
        c.Default = Text(row.value(7));
        if (isVirtual) {
            t.TypeTexts << QStringLiteral("VIRTUAL");
        } else {
            const QString size =
                DataTypeSizeText(type, row.value(3), precision, scale, row.value(9), Text(row.value(10)));
            t.TypeTexts << (size.isEmpty() ? type : type + QLatin1Char('(') + size + QLatin1Char(')'));
        }
        t.Columns.push_back(std::move(c));
    }

    for (const QVariantList& row : query(q.Const1, {schema, table})) {
        const QString name = Text(row.value(0));
        const QString type = Text(row.value(1));
        if (type == QLatin1String("P")) {
            t.Primary = Column0(query(ConsColumnsSQL(), {schema, table, name}));
        } else if (type == QLatin1String("U")) {
            // Every unique constraint's columns are keys: a run that repeats their values fails.
            for (const QString& c : Column0(query(ConsColumnsSQL(), {schema, table, name})))
                if (!t.Unique.contains(c))
                    t.Unique << c;
        } else if (type == QLatin1String("R") && !t.Master) {
            const QStringList local = Column0(query(ConsColumnsSQL(), {schema, table, name}));
            // Columns 3 and 4 are the owner and name of the referenced key, which may belong to
            // another schema. No rows come back when this user cannot see that constraint.
            const TzqQueryRows ref = query(RefColumnsSQL(), {row.value(3), row.value(4)});
            t.MasterSchema = ref.isEmpty() ? QString() : Text(ref.first().value(0));
            t.MasterTable = ref.isEmpty() ? QString() : Text(ref.first().value(1));
            QStringList referenced;
            for (const QVariantList& r : ref)
                referenced << Text(r.value(2));
            // Foreign1 and Foreign2 must have equal length, since SetDefaultRules takes the
            // partner at the same index. Setting Master here also makes the loop skip the
            // remaining foreign keys.
            if (!local.isEmpty() && local.size() == referenced.size()) {
                t.Foreign1 = local;
                t.Foreign2 = referenced;
                t.Master = true;
            }
        }
    }
    // A unique index can exist without a constraint, so its columns are added as keys too; those
    // already listed are not repeated.
    for (const QString& c : Column0(query(q.Index, {schema, table})))
        if (!t.Unique.contains(c))
            t.Unique << c;
    return t;
}

// Uses the same statement as LoadColumns, so hidden columns are left out and the order is the
// table's in both.
QStringList LoadColumnNames(const TzqQueryFunc& query, int dbVer, const QString& schema, const QString& table)
{
    return Column0(query(InitQueries(dbVer).Column, {schema, table}));
}

// The first matching case wins: foreign key, same name in the master, database default, ordinary
// column, key column. Only the fields a case needs are set and nothing is cleared, so call it on
// freshly loaded columns or values of an earlier rule remain.
void SetDefaultRules(TDataGenTable& table, bool master, const QStringList& masterColumns, const QDateTime& now)
{
    for (TColParams& c : table.Columns) {
        const qsizetype foreign = master ? table.Foreign1.indexOf(c.ColumnName) : -1;
        if (foreign >= 0) {
            c.SetType = stMaster;
            // With Foreign1 {A, B} and Foreign2 {X, Y}, column B is at index 1 and is linked to Y.
            c.LinkColumn = table.Foreign2.value(foreign);
        } else if (master && masterColumns.contains(c.ColumnName)) {
            c.SetType = stMaster;
            c.LinkColumn = c.ColumnName;
        } else if (!TrimBlanks(c.Default).isEmpty()) {
            c.SetType = stVar;
            // CR LF is folded to LF first so that no line keeps a stray CR. A default of "0\r\n"
            // becomes the two lines "0" and "".
            c.Variable = c.Default.split(QStringLiteral("\r\n")).join(u'\n').split(u'\n');
        } else if (!table.Primary.contains(c.ColumnName) && !table.Unique.contains(c.ColumnName)) {
            // A nullable column that is not a character type starts without a rule; a NOT NULL
            // column always gets one, as the insert would fail without a value.
            if (!c.NotNull)
                c.SetType = IsCharType(c.DataType) ? stRandStr : stNone;
            else if (IsNumberType(c.DataType))
                c.SetType = stRandNum;
            else if (IsDateType(c.DataType))
                c.SetType = stRandDate;
            else
                c.SetType = stRandStr;
        } else if (IsDateType(c.DataType)) {
            // Key columns get a running sequence, because random values could repeat and break the
            // key. DateType 1 is also what NormalizeRule forces for stSeqDate.
            c.SetType = stSeqDate;
            c.DateType = 1;
            c.DateFrom = now;
        } else {
            c.SetType = stSeqNum;
            c.NumFrom = 1;
            c.Marume = 1;
            // On for every key that is not a number type, so the running number is combined with
            // StrFull there.
            c.StrFull = !IsNumberType(c.DataType);
        }
    }
}

// The order of the result is the order of the choices. isKey is to be true for the columns of a
// primary or unique key, and master when there is a master table to take values from.
QList<TSetType> OfferedSetTypes(const TColParams& c, bool isKey, bool master)
{
    // Oracle computes a virtual column itself and rejects an insert into it, so no rule can apply.
    if (c.DataType == QLatin1String("VIRTUAL"))
        return {stNone};
    QList<TSetType> out;
    if (!c.NotNull)
        out << stNone;
    const bool date = IsDateType(c.DataType);
    out << (date ? stSeqDate : stSeqNum) << stVar;
    // Random values, value lists and templates can repeat, which a key does not allow.
    if (!isKey) {
        if (IsNumberType(c.DataType))
            out << stRandNum;
        else if (!date)
            out << stRandStr;
        else
            out << stRandDate;
        out << stIn << stTemplate;
    }
    out << stLink;
    if (master)
        out << stMaster;
    return out;
}

// Indexed by StrType, and DateTypeCaptions by DateType. NormalizeRule takes its upper bound for
// StrType from the size of this list, so a caption added here widens the accepted range.
const QStringList RandomTextKindCaptions = {
    QStringLiteral("只有英文字母"), QStringLiteral("只有数字"), QStringLiteral("英文字母和数字"),
    QStringLiteral("全角文字"),     QStringLiteral("URL"),      QStringLiteral("邮件地址"),
    QStringLiteral("电话号码"),     QStringLiteral("邮政编码")};
const QStringList DateTypeCaptions = {QStringLiteral("时间 ( 时刻设为随即 )"), QStringLiteral("只有日期 ( 时刻固定为 0点 )")};

// 0 counts as "not set" and shows as nothing, which leaves one side of a range open in RuleText.
QString RuleNumberText(double value)
{
    return value == 0 ? QString() : FloatToStr(value);
}

QString RuleText(const TColParams& c)
{
    QString text;
    switch (c.SetType) {
    case stNone:
        break;
    case stSeqNum:
    case stRandNum:
        if (c.FlgPrefix && !c.StrPrefix.isEmpty())
            text = c.StrPrefix + QStringLiteral(" + ");
        // One bound is enough. NumFrom 1, NumTo 0 and Marume 1 give "1～(1)"; NumFrom 1 and NumTo 9
        // without Marume give "1～9".
        if (c.NumFrom != 0 || c.NumTo != 0)
            text += RuleNumberText(c.NumFrom) + QStringLiteral("～") + RuleNumberText(c.NumTo);
        if (c.Marume != 0)
            text += QLatin1Char('(') + RuleNumberText(c.Marume) + QLatin1Char(')');
        break;
    case stRandStr:
        // value() gives an empty text for an index outside the list, so a rule not yet normalized
        // does no harm here.
        text = RandomTextKindCaptions.value(c.StrType);
        break;
    case stSeqDate:
    case stRandDate:
        text = DateTypeCaptions.value(c.DateType);
        break;
    case stIn:
        text = TrimBlanks(c.Variable.join(u','));
        // Empty last lines leave commas behind: {"A", "B", "", ""} joins to "A,B,," and is shown
        // as "A,B".
        while (text.endsWith(u','))
            text.chop(1);
        break;
    case stVar:
        text = TrimBlanks(c.Variable.join(u' '));
        if (text.endsWith(u','))
            text.chop(1);
        break;
    case stTemplate:
        text = c.TemplateName1 + QLatin1Char(' ') + c.TemplateName2;
        break;
    case stLink:
        text = c.LinkColumn;
        // Built from the right, column first, so that empty parts leave no dot: "C", then "T.C",
        // then "S.T.C".
        if (!c.LinkTable.isEmpty())
            text = c.LinkTable + QLatin1Char('.') + text;
        if (!c.LinkOwner.isEmpty())
            text = c.LinkOwner + QLatin1Char('.') + text;
        break;
    case stMaster:
        text = c.LinkColumn;
        break;
    }
    // Added after the text of any type, so 30 shows as " NULL30%" at the end.
    if (c.NullPar != 0)
        text += QStringLiteral(" NULL") + QString::number(c.NullPar) + QLatin1Char('%');
    return text;
}

// Saves the rule, clears the column and copies back only the fields the type uses, so values left
// from a type chosen earlier cannot reach the rule file. A type not in choices.Offered ends with
// the cleared rule. A new rule field must be copied in the case that uses it, or it is lost here.
void NormalizeRule(TColParams& c, const TRuleChoices& choices)
{
    // A full copy, because ClearRule wipes the fields that are read from it below.
    TColParams rule = c;
    c.ClearRule();
    if (!choices.Offered.contains(rule.SetType))
        return;
    c.SetType = rule.SetType;
    // An empty or unreadable date is replaced by choices.Today, so a date rule has both ends
    // filled as long as Today is valid.
    const auto date = [&](const QDateTime& d) { return d.isValid() ? d : choices.Today; };
    switch (rule.SetType) {
    case stSeqNum:
    case stRandNum:
        c.NumFrom = rule.NumFrom;
        c.NumTo = rule.NumTo;
        c.Marume = rule.Marume;
        c.StrFull = rule.StrFull;
        c.FlgPrefix = rule.FlgPrefix;
        c.StrPrefix = rule.FlgPrefix ? rule.StrPrefix : QString();
        break;
    case stRandStr:
        c.StrType = rule.StrType >= 0 && rule.StrType < RandomTextKindCaptions.size() ? rule.StrType : 0;
        c.StrFull = rule.StrFull;
        // The digits count only when StrFull is off, and "0" means the same as none; both are
        // stored as an empty string.
        c.StrDigit = rule.StrFull || rule.StrDigit == QLatin1String("0") ? QString() : rule.StrDigit;
        break;
    case stSeqDate:
    case stRandDate:
        // A sequence is always date-only. For random dates anything but 1 falls back to 0.
        c.DateType = rule.SetType == stSeqDate ? 1 : (rule.DateType == 1 ? 1 : 0);
        c.DateFrom = date(rule.DateFrom);
        c.DateTo = date(rule.DateTo);
        break;
    case stIn:
        c.Variable = rule.Variable;
        // Only the empty lines at the end go: {"A", "", "B", ""} becomes {"A", "", "B"}, so an
        // empty value in the middle stays a choice.
        while (!c.Variable.isEmpty() && c.Variable.last().isEmpty())
            c.Variable.removeLast();
        break;
    case stVar:
        c.Variable = rule.Variable;
        break;
    case stTemplate:
        // A template whose file is no longer listed is cleared, leaving the other one in place.
        c.TemplateName1 = choices.Templates.contains(rule.TemplateName1) ? rule.TemplateName1 : QString();
        c.TemplateName2 = choices.Templates.contains(rule.TemplateName2) ? rule.TemplateName2 : QString();
        c.TemplateSep = rule.TemplateSep;
        break;
    case stLink:
        // An empty owner means the table's own schema and is written out, so the stored rule names
        // it explicitly.
        c.LinkOwner = rule.LinkOwner.isEmpty() ? choices.Schema : rule.LinkOwner;
        c.LinkTable = rule.LinkTable;
        c.LinkColumn = rule.LinkColumn;
        break;
    case stMaster:
        // The master may have changed since the rule was made; a column it does not have is
        // cleared while the type stays stMaster.
        c.LinkColumn = choices.MasterColumns.contains(rule.LinkColumn) ? rule.LinkColumn : QString();
        break;
    case stNone:
        break;
    }
    // The percentage is kept within 0 to 100, so 130 becomes 100. stNone and stVar keep the
    // cleared value, in line with ReadRuleFile, which reads 0 for stVar.
    if (c.SetType != stNone && c.SetType != stVar)
        c.NullPar = std::clamp(rule.NullPar, 0, 100);
}

// Joined without a separator, so DataFolder must end with one. The result ends with "/" because
// callers append a file name directly.
QString DataGenFolder()
{
    return DataFolder + QStringLiteral("DATAGEN/");
}

QStringList TemplateNames()
{
    QStringList names;
    const QFileInfoList files =
        QDir(DataGenFolder()).entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QFileInfo& f : files)
        names << f.completeBaseName();
    return names;
}
