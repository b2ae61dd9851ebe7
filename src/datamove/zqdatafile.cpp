/*
 * Turns the run options and column rules into the attributes of an element tree and back, and
 * reads template lists as lines of text. Saving formats values with NumberText, DateText and
 * LinesText; reading parses them with ReadNumber, ReadDate and TextLineList, which also accept
 * older spellings, so a format changed on one side needs its counterpart changed too. Both readers
 * put the path through TrustedDataGenFile before any content is read. Errors are raised as
 * EzqError, except that ReadRuleFile catches those of opening and parsing a file and returns
 * rfRefused with the options and columns untouched.
 */
#include "datamove/zqdatafile.h"

#include "app/zqdoc.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "core/zqtextfile.h"
#include "platform/regularfile.h"
#include "sqltext/zqscript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <span>
#include <unistd.h>

namespace {

const QDate kZeroDate(1899, 12, 30); // the date-time value 0 of files written by earlier versions

QString NumberText(double v)
{
    return FloatToStr(v);
}

// "." as written now; a locale's "," as earlier versions wrote it.
double ReadNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    double v = StrToFloatOrDefault(QString::fromRawData(t.data(), t.size()), qQNaN()); // no copy: read here only
    // Only a lone comma with no point counts as a decimal sign: "1,5" is retried as "1.5", while
    // "1,234.5" and "1,2,3" are not retried and end as 0.
    if (std::isnan(v) && t.count(u',') == 1 && !t.contains(u'.'))
        v = StrToFloatOrDefault(t.toString().replace(u',', u'.'), qQNaN());
    // Missing, unreadable and infinite values all become 0, so a rule never holds a NaN that would
    // defeat its comparisons with 0.
    return std::isnan(v) || std::isinf(v) ? 0 : v;
}

// The attributes of an element by name. The search starts after the attribute found last: a
// rule file is read in the order it is written.
class TAttributes {
public:
    explicit TAttributes(std::span<const TZQDocText::Attribute> attributes) : attributes_(attributes) {}

    // The value; empty when the attribute is missing.
    QString operator()(const char* name)
    {
        const TZQDocText::Attribute* a = Find(name);
        if (!a)
            return QString();
        const QString value = a->Value();
        // Keeps a present but empty attribute (not null) apart from a missing one (null).
        return value.isNull() ? QStringLiteral("") : value;
    }

    // The value's text, decoded into buffer when it holds references; empty when missing.
    QStringView View(const char* name, QString& buffer)
    {
        // The view may point into buffer, so it holds only until the same buffer is passed to
        // another call.
        const TZQDocText::Attribute* a = Find(name);
        return a ? a->View(buffer) : QStringView();
    }

    // Missing, non-numeric and overflowing text all give 0.
    int Int(const char* name)
    {
        QString buffer;
        bool ok = false;
        const int v = View(name, buffer).trimmed().toInt(&ok);
        return ok ? v : 0;
    }

    // Takes both spellings SaveRuleFile writes: "True"/"False" for FLGPREFIX and 1/0 for STRFULL.
    // "False" fails toInt, which then gives 0 and so false.
    bool Flag(const char* name)
    {
        QString buffer;
        const QStringView t = View(name, buffer).trimmed();
        return t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t.toInt() != 0;
    }

private:
    // Inline: a rule file names twenty attributes an element.
    static bool SameName(QStringView name, QLatin1String wanted)
    {
        if (name.size() != wanted.size())
            return false;
        for (qsizetype i = 0; i < name.size(); ++i)
            if (name[i].unicode() != uchar(wanted.data()[i]))
                return false;
        return true;
    }

    const TZQDocText::Attribute* Find(const char* name)
    {
        const QLatin1String wanted(name);
        const size_t n = attributes_.size();
        for (size_t k = 0; k < n; ++k) {
            // Runs from next_ to the end and then wraps to the front: with 20 attributes and next_
            // at 18, k = 5 gives 23 - 20 = 3. Each attribute is looked at once at most, whatever
            // order the file has.
            const size_t i = next_ + k < n ? next_ + k : next_ + k - n;
            if (SameName(attributes_[i].Name, wanted)) {
                // Moves on a hit only, so asking for a missing attribute does not lose the place
                // for the next name.
                next_ = i + 1;
                return &attributes_[i];
            }
        }
        return nullptr;
    }

    // Not owned: the document these attributes belong to must outlive this object.
    std::span<const TZQDocText::Attribute> attributes_;
    // Index just past the last hit. It may equal the number of attributes, which Find wraps to 0.
    size_t next_ = 0;
};

// ISO 8601, as QDateTime::toString gives it. A local time (what the rule pages hold) is laid out
// here: the general formatter cost more than the rest of a column's rule.
QString DateText(const QDateTime& d)
{
    if (!d.isValid())
        return QString();
    const QTime time = d.time();
    const Qt::DateFormat format = time.msec() ? Qt::ISODateWithMs : Qt::ISODate;
    const QDate date = d.date();
    // The layout below has room for four year digits and no zone offset; other dates go to the
    // general formatter.
    if (d.timeSpec() != Qt::LocalTime || date.year() < 0 || date.year() > 9999)
        return d.toString(format);
    // Exactly the longest form, "2024-01-02T03:04:05.678"; a wider field below needs a larger
    // array.
    char16_t text[23];
    char16_t* p = text;
    // Fills the field from its last digit backwards, which pads with zeros: 7 in width 2 becomes
    // "07". A value with more digits than width would lose its leading ones.
    const auto put = [&p](int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            p[i] = char16_t(u'0' + value % 10);
        p += width;
    };
    put(date.year(), 4);
    *p++ = u'-';
    put(date.month(), 2);
    *p++ = u'-';
    put(date.day(), 2);
    *p++ = u'T';
    put(time.hour(), 2);
    *p++ = u':';
    put(time.minute(), 2);
    *p++ = u':';
    put(time.second(), 2);
    if (format == Qt::ISODateWithMs) {
        *p++ = u'.';
        put(time.msec(), 3);
    }
    // p marks the end of what was written, 19 characters without milliseconds and 23 with them;
    // the array has no terminator.
    return QString(reinterpret_cast<const QChar*>(text), p - text);
}

// ISO 8601 as written now; the locale's short form or "yyyy/MM/dd [hh:mm:ss]" of earlier files.
QDateTime ReadDate(QStringView text)
{
    const QStringView view = text.trimmed();
    if (view.isEmpty())
        return {};
    // The form written now is tried first, so the system locale matters only for text that is not
    // ISO 8601.
    QDateTime d = QDateTime::fromString(view, Qt::ISODateWithMs);
    if (!d.isValid()) {
        const QString t = view.toString();
        const QLocale locale = QLocale::system();
        d = locale.toDateTime(t, QLocale::ShortFormat);
        // A date without a time fails as a date-time in the locale's form, so it is tried as a
        // date alone and set to midnight.
        if (!d.isValid())
            d = QDateTime(locale.toDate(t, QLocale::ShortFormat), QTime(0, 0));
        for (const char* format : {"yyyy/M/d H:mm:ss", "yyyy/M/d"})
            if (!d.isValid())
                d = QDateTime::fromString(t, QLatin1String(format));
    }
    if (d.isValid() && d.time().isNull())
        d.setTime(QTime(0, 0));
    // Midnight of this day stands for "no date" and comes back invalid, like an empty attribute;
    // the same day with another time is kept.
    if (d.isValid() && d.date() == kZeroDate && d.time() == QTime(0, 0))
        return {};
    return d;
}

// Ends every line with CR LF, the last one too: "A" and "B" give "A\r\nB\r\n". The two extra
// characters a line in the sum are these ends, so out is allocated once.
QString LinesText(const QStringList& lines)
{
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    QString out;
    out.reserve(size);
    for (const QString& line : lines) {
        out += line;
        out += QLatin1String("\r\n");
    }
    return out;
}

} // namespace

// Compares with the effective user, the one whose rights the process acts with. A missing file
// gives false as well, so callers cannot tell "absent" from "not ours" by this result alone.
bool TrustedDataGenFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists() || info.ownerId() != uint(::geteuid()))
        return false;
    return !(info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

QString RuleFilePath(const QString& table)
{
    const QString name = SafeFileName(table);
    // Checked after SafeFileName, since the name may only become blank there. A leading "." would
    // make a hidden file on Unix; the message shows the table's name as it was given.
    if (TrimBlanks(name).isEmpty() || name.startsWith(u'.'))
        throw EzqError(QStringLiteral("表名“%1”不能用作规则文件的名称。").arg(table));
    return DataGenFolder() + name + QStringLiteral(".prm");
}

void SaveRuleFile(const QString& fileName, const TDataGenOptions& o, const std::vector<TColParams>& columns)
{
    TZQDocElement root = CreateEnvelope();
    TZQDocElement& gen = root.AddChild(QStringLiteral("DATAGEN"));
    if (o.Mode >= 0 && o.Mode <= 2)
        gen.SetAttribute(QStringLiteral("MODE"), o.Mode);
    gen.SetAttribute(QStringLiteral("COUNT"), o.Count);
    gen.SetAttribute(QStringLiteral("MASTOWNER"), o.MastOwner);
    gen.SetAttribute(QStringLiteral("MASTTABLE"), o.MastTable);
    gen.SetAttribute(QStringLiteral("COUNTF"), o.CountFrom);
    gen.SetAttribute(QStringLiteral("COUNTT"), o.CountTo);
    gen.SetAttribute(QStringLiteral("UPDWHERE"), LinesText(TextLineList(o.UpdWhere)));
    for (size_t i = 0; i < columns.size(); ++i) {
        const TColParams& c = columns[i];
        // The number only keeps the element names apart; ReadRuleFile matches by NAME, so a table
        // whose columns were reordered still finds its rules. The attributes are best written in
        // the order ReadRuleFile asks for them, which lets TAttributes find each at the first try.
        TZQDocElement& e = gen.AddChild(QStringLiteral("COL") + QString::number(i));
        e.SetAttribute(QStringLiteral("NAME"), c.ColumnName);
        e.SetAttribute(QStringLiteral("SETTYPE"), int(c.SetType));
        e.SetAttribute(QStringLiteral("NULLPAR"), c.NullPar);
        e.SetAttribute(QStringLiteral("NUMFROM"), NumberText(c.NumFrom));
        e.SetAttribute(QStringLiteral("NUMTO"), NumberText(c.NumTo));
        e.SetAttribute(QStringLiteral("MARUME"), NumberText(c.Marume));
        e.SetAttribute(QStringLiteral("STRTYPE"), c.StrType);
        e.SetAttribute(QStringLiteral("STRFULL"), c.StrFull ? 1 : 0);
        e.SetAttribute(QStringLiteral("FLGPREFIX"), c.FlgPrefix ? QStringLiteral("True") : QStringLiteral("False"));
        e.SetAttribute(QStringLiteral("STRPREFIX"), c.StrPrefix);
        e.SetAttribute(QStringLiteral("STRDIGIT"), c.StrDigit);
        e.SetAttribute(QStringLiteral("DATETYPE"), c.DateType);
        e.SetAttribute(QStringLiteral("DATEFROM"), DateText(c.DateFrom));
        e.SetAttribute(QStringLiteral("DATETO"), DateText(c.DateTo));
        e.SetAttribute(QStringLiteral("VARIABLE"), LinesText(c.Variable));
        e.SetAttribute(QStringLiteral("TEMP1"), c.TemplateName1);
        e.SetAttribute(QStringLiteral("TEMP2"), c.TemplateName2);
        e.SetAttribute(QStringLiteral("TEMPSEP"), c.TemplateSep);
        e.SetAttribute(QStringLiteral("LINKOWNER"), c.LinkOwner);
        e.SetAttribute(QStringLiteral("LINKTABLE"), c.LinkTable);
        e.SetAttribute(QStringLiteral("LINKCOLUMN"), c.LinkColumn);
    }
    // mkpath also succeeds when the folder is already there, so this raises only when it cannot be
    // made.
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        throw EzqError(QStringLiteral("无法创建文件夹“%1”。").arg(QDir::toNativeSeparators(QFileInfo(fileName).absolutePath())));
    root.Save(fileName);
}

TRuleFileRead ReadRuleFile(const QString& fileName, TDataGenOptions& o, std::vector<TColParams>& columns,
                           QString* error)
{
    TZQDocText doc;
    double version = 0;
    try {
        // Raised inside the try so that this refusal takes the same way out as a parse error: text
        // into error, result rfRefused.
        if (!TrustedDataGenFile(fileName))
            throw EzqError(QStringLiteral("文件“%1”不属于当前用户，或者其他用户可以修改它。")
                               .arg(QDir::toNativeSeparators(fileName)));
        doc = TZQDocText::Read(fileName, kZQDocVersionMissingRefused, &version);
    } catch (const EzqError& e) {
        // error may be null when the caller does not need the reason.
        if (error)
            *error = e.message();
        return rfRefused;
    }
    // The first column of each name (the names copied: the rules below are reset).
    const std::vector<QString> names = [&] {
        // byName's keys are views, so the text must stay put while ClearRule replaces the columns;
        // reading the names from columns directly could leave the keys dangling.
        std::vector<QString> n;
        n.reserve(columns.size());
        for (const TColParams& c : columns)
            n.push_back(c.ColumnName);
        return n;
    }();
    QHash<QStringView, size_t> byName;
    byName.reserve(qsizetype(names.size()));
    // Filled from the back so that the first of several columns with one name is stored last and
    // wins.
    for (size_t i = names.size(); i-- > 0;)
        byName[names[i]] = i;
    const std::vector<TZQDocText::Element>& elements = doc.Elements();
    QString buffer; // a value with references, decoded; its room reused
    // Elements come as a flat list in document order, with nesting shown by Depth alone. Index 0
    // is the root.
    for (size_t g = 1; g < elements.size(); ++g) {
        if (elements[g].Depth != 1 || elements[g].Name != QLatin1String("DATAGEN"))
            continue;
        TAttributes gen(doc.AttributesOf(elements[g]));
        const int mode = gen.Int("MODE");
        if (mode >= 0 && mode <= 2)
            o.Mode = mode;
        o.Count = gen.Int("COUNT");
        o.MastOwner = gen("MASTOWNER");
        o.MastTable = gen("MASTTABLE");
        o.CountFrom = gen.Int("COUNTF");
        o.CountTo = gen.Int("COUNTT");
        // Saved with CR LF line ends, held with LF between the lines.
        o.UpdWhere = TextLineList(gen.View("UPDWHERE", buffer)).join(u'\n');
        // The children of this DATAGEN run until the depth falls back to 1. Only depth 2 holds
        // columns; anything nested deeper is passed over.
        for (size_t i = g + 1; i < elements.size() && elements[i].Depth > 1; ++i) {
            if (elements[i].Depth != 2)
                continue;
            TAttributes e(doc.AttributesOf(elements[i]));
            // name may lie in buffer, so the lookup has to come before the next View call reuses
            // it.
            const QStringView name = version < 2 ? elements[i].Name : e.View("NAME", buffer);
            const auto found = byName.constFind(name);
            if (found == byName.constEnd())
                continue;
            TColParams* c = &columns[*found];
            // Drops the old rule but keeps the column's name, type and size, which come from the
            // database. Columns the file does not name are not reached and keep the rule they had.
            c->ClearRule();
            const int setType = e.Int("SETTYPE");
            // The range is checked before the cast, as a number outside the enumeration would
            // later index or switch on nothing known.
            c->SetType = setType >= 0 && setType < kSetTypeCount ? TSetType(setType) : stNone;
            c->NullPar = c->SetType == stVar ? 0 : e.Int("NULLPAR");
            c->NumFrom = ReadNumber(e.View("NUMFROM", buffer));
            c->NumTo = ReadNumber(e.View("NUMTO", buffer));
            c->Marume = ReadNumber(e.View("MARUME", buffer));
            c->StrType = e.Int("STRTYPE");
            c->StrFull = e.Flag("STRFULL");
            c->FlgPrefix = e.Flag("FLGPREFIX");
            c->StrPrefix = e("STRPREFIX");
            c->StrDigit = e("STRDIGIT");
            c->DateType = e.Int("DATETYPE");
            c->DateFrom = ReadDate(e.View("DATEFROM", buffer));
            c->DateTo = ReadDate(e.View("DATETO", buffer));
            c->Variable = TextLineList(e.View("VARIABLE", buffer));
            c->TemplateName1 = e("TEMP1");
            c->TemplateName2 = e("TEMP2");
            c->TemplateSep = e("TEMPSEP");
            c->LinkOwner = e("LINKOWNER");
            c->LinkTable = e("LINKTABLE");
            c->LinkColumn = e("LINKCOLUMN");
        }
    }
    return rfRead;
}

QStringList ReadTemplateList(const QString& name)
{
    const QString fileName = DataGenFolder() + name + QStringLiteral(".txt");
    // The name must be one TemplateNames lists. Those are plain file names of this folder, so a
    // name with a path separator is refused.
    if (!TemplateNames().contains(name) || !TrustedDataGenFile(fileName))
        throw EzqError(QStringLiteral("不能读取模板“%1”。").arg(name));
    QString error;
    std::optional<QByteArray> read = zq::ReadRegularFile(fileName, kTextFileLimit, &error);
    if (!read)
        throw EzqError(QStringLiteral("不能读取模板“%1”：%2").arg(name, error));
    const zq::TextEncoding& encoding = GetTextEncoding();
    QByteArray& bytes = *read;
    const QByteArray bom = encoding.preamble();
    // Removed before decoding, or the mark would become part of the first line's value.
    if (!bom.isEmpty() && bytes.startsWith(bom))
        bytes.remove(0, bom.size());
    bool clean = true;
    // Starts as the configured encoding and is handed to decodeFile by address, so the message
    // below names the encoding it reports.
    zq::TextEncoding::Kind used = encoding.kind();
    const QString text = encoding.decodeFile(bytes, &clean, &used);
    // Read as what its bytes are, as every text file is; bytes no encoding reads are no list.
    if (!clean)
        throw EzqError(QStringLiteral("模板“%1”不是%2编码的文本。").arg(name, zq::TextEncoding::of(used).name()));
    return TextLineList(text);
}
