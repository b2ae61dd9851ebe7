#include "datamove/zqdatafile.h"

#include "app/zqdoc.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <unistd.h>

namespace {

const QDate kZeroDate(1899, 12, 30); // the date-time value 0 of files written by earlier versions

QString NumberText(double v)
{
    return FloatToStr(v);
}

// "." as written now; a locale's "," as earlier versions wrote it.
double ReadNumber(const QString& text)
{
    const QString t = text.trimmed();
    double v = StrToFloatOrDefault(t, qQNaN());
    if (std::isnan(v) && t.count(u',') == 1 && !t.contains(u'.'))
        v = StrToFloatOrDefault(QString(t).replace(u',', u'.'), qQNaN());
    return std::isnan(v) || std::isinf(v) ? 0 : v;
}

int ReadInt(const TZQDocNode& e, QLatin1String name)
{
    bool ok = false;
    const int v = e.Attribute(name).trimmed().toInt(&ok);
    return ok ? v : 0;
}

bool ReadFlag(const TZQDocNode& e, QLatin1String name)
{
    const QString t = e.Attribute(name).trimmed();
    return t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t.toInt() != 0;
}

QString DateText(const QDateTime& d)
{
    if (!d.isValid())
        return QString();
    return d.toString(d.time().msec() ? Qt::ISODateWithMs : Qt::ISODate);
}

// ISO 8601 as written now; the locale's short form or "yyyy/MM/dd [hh:mm:ss]" of earlier files.
QDateTime ReadDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
    const QLocale locale = QLocale::system();
    if (!d.isValid())
        d = locale.toDateTime(t, QLocale::ShortFormat);
    if (!d.isValid())
        d = QDateTime(locale.toDate(t, QLocale::ShortFormat), QTime(0, 0));
    for (const char* format : {"yyyy/M/d H:mm:ss", "yyyy/M/d"})
        if (!d.isValid())
            d = QDateTime::fromString(t, QLatin1String(format));
    if (d.isValid() && d.time().isNull())
        d.setTime(QTime(0, 0));
    if (d.isValid() && d.date() == kZeroDate && d.time() == QTime(0, 0))
        return {};
    return d;
}

QStringList Lines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    if (t.endsWith(u'\n'))
        t.chop(1);
    return t.split(u'\n');
}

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
    gen.SetAttribute(QStringLiteral("UPDWHERE"), LinesText(Lines(o.UpdWhere)));
    for (size_t i = 0; i < columns.size(); ++i) {
        const TColParams& c = columns[i];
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
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        throw EzqError(QStringLiteral("无法创建文件夹“%1”。").arg(QDir::toNativeSeparators(QFileInfo(fileName).absolutePath())));
    root.Save(fileName);
}

TRuleFileRead ReadRuleFile(const QString& fileName, TDataGenOptions& o, std::vector<TColParams>& columns,
                           QString* error)
{
    std::vector<TZQDocNode> nodes;
    double version = 0;
    try {
        if (!TrustedDataGenFile(fileName))
            throw EzqError(QStringLiteral("文件“%1”不属于当前用户，或者其他用户可以修改它。")
                               .arg(QDir::toNativeSeparators(fileName)));
        nodes = ReadZQDocNodes(fileName, kZQDocVersionMissingRefused, &version);
    } catch (const EzqError& e) {
        if (error)
            *error = e.message();
        return rfRefused;
    }
    // The first column of each name.
    QHash<QString, size_t> byName;
    byName.reserve(qsizetype(columns.size()));
    for (size_t i = columns.size(); i-- > 0;)
        byName[columns[i].ColumnName] = i;
    const auto attribute = [](const TZQDocNode& e, const char* name) { return e.Attribute(QLatin1String(name)); };
    for (size_t g = 1; g < nodes.size(); ++g) {
        const TZQDocNode& gen = nodes[g];
        if (gen.Depth != 1 || gen.Name != QLatin1String("DATAGEN"))
            continue;
        const int mode = ReadInt(gen, QLatin1String("MODE"));
        if (mode >= 0 && mode <= 2)
            o.Mode = mode;
        o.Count = ReadInt(gen, QLatin1String("COUNT"));
        o.MastOwner = attribute(gen, "MASTOWNER");
        o.MastTable = attribute(gen, "MASTTABLE");
        o.CountFrom = ReadInt(gen, QLatin1String("COUNTF"));
        o.CountTo = ReadInt(gen, QLatin1String("COUNTT"));
        o.UpdWhere = Lines(attribute(gen, "UPDWHERE")).join(u'\n');
        for (size_t i = g + 1; i < nodes.size() && nodes[i].Depth > 1; ++i) {
            const TZQDocNode& e = nodes[i];
            if (e.Depth != 2)
                continue;
            const QString name = version < 2 ? e.Name : attribute(e, "NAME");
            const auto found = byName.constFind(name);
            if (found == byName.constEnd())
                continue;
            TColParams* c = &columns[*found];
            c->ClearRule();
            const int setType = ReadInt(e, QLatin1String("SETTYPE"));
            c->SetType = setType >= 0 && setType < kSetTypeCount ? TSetType(setType) : stNone;
            c->NullPar = c->SetType == stVar ? 0 : ReadInt(e, QLatin1String("NULLPAR"));
            c->NumFrom = ReadNumber(attribute(e, "NUMFROM"));
            c->NumTo = ReadNumber(attribute(e, "NUMTO"));
            c->Marume = ReadNumber(attribute(e, "MARUME"));
            c->StrType = ReadInt(e, QLatin1String("STRTYPE"));
            c->StrFull = ReadFlag(e, QLatin1String("STRFULL"));
            c->FlgPrefix = ReadFlag(e, QLatin1String("FLGPREFIX"));
            c->StrPrefix = attribute(e, "STRPREFIX");
            c->StrDigit = attribute(e, "STRDIGIT");
            c->DateType = ReadInt(e, QLatin1String("DATETYPE"));
            c->DateFrom = ReadDate(attribute(e, "DATEFROM"));
            c->DateTo = ReadDate(attribute(e, "DATETO"));
            c->Variable = Lines(attribute(e, "VARIABLE"));
            c->TemplateName1 = attribute(e, "TEMP1");
            c->TemplateName2 = attribute(e, "TEMP2");
            c->TemplateSep = attribute(e, "TEMPSEP");
            c->LinkOwner = attribute(e, "LINKOWNER");
            c->LinkTable = attribute(e, "LINKTABLE");
            c->LinkColumn = attribute(e, "LINKCOLUMN");
        }
    }
    return rfRead;
}

QStringList ReadTemplateList(const QString& name)
{
    const QString fileName = DataGenFolder() + name + QStringLiteral(".txt");
    if (!TemplateNames().contains(name) || !TrustedDataGenFile(fileName))
        throw EzqError(QStringLiteral("不能读取模板“%1”。").arg(name));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EzqError(QStringLiteral("不能读取模板“%1”：%2").arg(name, file.errorString()));
    const zq::TextEncoding& encoding = GetTextEncoding();
    QByteArray bytes = file.readAll();
    const QByteArray bom = encoding.preamble();
    if (!bom.isEmpty() && bytes.startsWith(bom))
        bytes.remove(0, bom.size());
    bool clean = true;
    zq::TextEncoding::Kind used = encoding.kind();
    const QString text = encoding.decodeFile(bytes, &clean, &used);
    if (!clean || used != encoding.kind())
        throw EzqError(QStringLiteral("模板“%1”不是%2编码的文本。").arg(name, encoding.name()));
    return Lines(text);
}
