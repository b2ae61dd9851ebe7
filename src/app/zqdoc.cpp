#include "app/zqdoc.h"

#include "core/zqeditopt.h"
#include "core/zqrepdata.h"
#include "core/zqsub.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <climits>
#include <functional>

namespace {

// A document larger than this is no document of ours.
constexpr qint64 kMaxDocumentSize = 16 * 1024 * 1024;


// File names without their extension, in the order of a case-insensitive, locale-aware sort.
QStringList namesIn(const QString& folder, const QString& pattern)
{
    QStringList names;
    const QFileInfoList files = QDir(folder).entryInfoList({pattern}, QDir::Files | QDir::Readable);
    for (const QFileInfo& f : files)
        names << f.completeBaseName();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return names;
}

// The attributes of the first child element named child of a file's root, read as LoadZQDoc
// reads the file but without building the document: the listings read thousands of files.
// False when the file cannot be read, is not well-formed, has the wrong envelope or no such
// element.
bool ChildAttributes(const QString& fileName, double missingVersion, const QString& child, QXmlStreamAttributes& found)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxDocumentSize)
        return false;
    QXmlStreamReader xml(file.readAll());
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("ZQDOC"))
        return false;
    double version = missingVersion;
    if (xml.attributes().hasAttribute(QLatin1String("ZQDOC-VERSION"))) {
        bool ok = false;
        const double v = xml.attributes().value(QLatin1String("ZQDOC-VERSION")).trimmed().toDouble(&ok);
        if (ok)
            version = v;
    }
    if (version > kZQDocVersion)
        return false;
    bool have = false;
    int depth = 1;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (depth++ == 1 && !have && xml.name() == child) {
                found = xml.attributes();
                have = true;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // The whole file must be well-formed, as for the editors.
    return have && !xml.hasError();
}

} // namespace

double ZQDocVersion(const QDomElement& root, double missingVersion)
{
    if (!root.hasAttribute(QStringLiteral("ZQDOC-VERSION")))
        return missingVersion;
    bool ok = false;
    const double v = root.attribute(QStringLiteral("ZQDOC-VERSION")).trimmed().toDouble(&ok);
    return ok ? v : missingVersion;
}

QDomElement LoadZQDoc(QDomDocument& doc, const QString& fileName, double missingVersion)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EzqError(QStringLiteral("无法读取文件“%1”。").arg(fileName));
    if (file.size() > kMaxDocumentSize)
        throw EzqError(QStringLiteral("文件“%1”太大。").arg(fileName));
    QString error;
    int line = 0;
    if (!doc.setContent(file.readAll(), &error, &line))
        throw EZQDocFormat(QStringLiteral("文件“%1”不是XML文档：%2（第%3行）").arg(fileName, error).arg(line));
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("ZQDOC") || ZQDocVersion(root, missingVersion) > kZQDocVersion)
        throw EzqError(QStringLiteral("与该版本的文件不对应。"));
    return root;
}

TZQDocElement& TZQDocElement::AddChild(const QString& name)
{
    children_.push_back(std::make_unique<TZQDocElement>(name));
    return *children_.back();
}

void TZQDocElement::SetAttribute(const QString& name, const QString& value)
{
    for (auto& [n, v] : attributes_)
        if (n == name) {
            v = value;
            return;
        }
    attributes_.emplace_back(name, value);
}

class TZQDocWriter {
public:
    static void Write(QXmlStreamWriter& xml, const TZQDocElement& e, int level)
    {
        if (e.children_.empty())
            xml.writeEmptyElement(e.name_);
        else
            xml.writeStartElement(e.name_);
        for (const auto& [name, value] : e.attributes_)
            xml.writeAttribute(name, value);
        if (e.children_.empty())
            return;
        const QString indent = QLatin1Char('\n') + QString(2 * (level + 1), u' ');
        for (const auto& child : e.children_) {
            xml.writeCharacters(indent);
            Write(xml, *child, level + 1);
        }
        xml.writeCharacters(QLatin1Char('\n') + QString(2 * level, u' '));
        xml.writeEndElement();
    }
};

QByteArray TZQDocElement::ToXml() const
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(false);
    TZQDocWriter::Write(xml, *this, 0);
    // Ends an empty-element tag left open: the writer closes one only when more follows.
    xml.writeCharacters(QString());
    return out;
}

void TZQDocElement::Save(const QString& fileName) const
{
    QSaveFile file(fileName);
    const QByteArray bytes = ToXml();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EzqError(QStringLiteral("无法保存文件“%1”：%2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

TZQDocElement CreateEnvelope()
{
    TZQDocElement root(QStringLiteral("ZQDOC"));
    root.SetAttribute(QStringLiteral("ZQDOC-VERSION"), 2);
    return root;
}

int ZQDocInt(const QDomElement& element, const QString& name, int defaultValue)
{
    bool ok = false;
    const int v = element.attribute(name).trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

bool IsDocumentName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && SafeFileName(name) == name;
}

void SortBySeq(QList<TUserCommandItem>& items)
{
    for (qsizetype i = 0; i + 1 < items.size(); ++i)
        for (qsizetype j = i + 1; j < items.size(); ++j)
            if (items[j].Seq < items[i].Seq)
                std::swap(items[i], items[j]);
}

namespace {

// One item per file of folder with the extension (".cmd"), sorted by name: read fills it from the
// attributes of the child element of the file's root when the file has one and can be read.
template <class Item>
QList<Item> ReadFileList(const QString& folder, const QString& extension, double missingVersion, const QString& child,
                         const std::function<void(Item&, const QXmlStreamAttributes&)>& read)
{
    QList<Item> items;
    for (const QString& name : namesIn(folder, QLatin1Char('*') + extension)) {
        Item item;
        item.Name = name;
        // Listed all the same when it cannot be read: running it reports what is wrong.
        QXmlStreamAttributes attributes;
        if (ChildAttributes(folder + name + extension, missingVersion, child, attributes))
            read(item, attributes);
        items << item;
    }
    return items;
}

// An attribute read as a whole number; defaultValue when it is missing or not one.
int AttributeInt(const QXmlStreamAttributes& attributes, const QString& name, int defaultValue)
{
    bool ok = false;
    const int v = attributes.value(name).trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

} // namespace

QList<TUserCommandItem> ReadUserCommandList(const QString& folder)
{
    QList<TUserCommandItem> items = ReadFileList<TUserCommandItem>(
        folder, QStringLiteral(".cmd"), kZQDocVersionMissingAccepted, QStringLiteral("USERCMD"),
        [](TUserCommandItem& item, const QXmlStreamAttributes& command) {
            item.Seq = AttributeInt(command, QStringLiteral("SEQ"), 0);
            item.ShortCut = ShortCutFromCode(AttributeInt(command, QStringLiteral("SHORTCUT"), 0));
        });
    SortBySeq(items);
    return items;
}

QList<TReportItem> ReadReportList(const QString& folder)
{
    return ReadFileList<TReportItem>(folder, QStringLiteral(".def"), kZQDocVersionMissingRefused, QStringLiteral("XLSDEF"),
                                     [](TReportItem& item, const QXmlStreamAttributes& def) {
                                         if (FindRepData(def.value(QLatin1String("TYPE")).toString(), 1) != rtObject)
                                             // No overflow for a number from the file: kinds that large are unknown either way.
                                             item.Tag = std::min(AttributeInt(def, QStringLiteral("OUTPUTTYPE"), 0), INT_MAX - 1) + 1;
                                     });
}

namespace {

QString RequiredAttribute(const QDomElement& element, const QString& name)
{
    if (!element.hasAttribute(name))
        throw EzqError(QStringLiteral("命令文件中没有属性“%1”。").arg(name));
    return element.attribute(name);
}

// A flag as the command editor writes it ("0" or "1"); "-1", "True" and "False" are read too.
bool BooleanAttribute(const QDomElement& element, const QString& name)
{
    const QString text = RequiredAttribute(element, name).trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        throw EzqError(QStringLiteral("命令文件的属性“%1”不是有效的布尔值：%2").arg(name, text));
    return value != 0;
}

} // namespace

void ReadUserCommand(const QString& fileName, TUserCommand& command)
{
    QDomDocument doc;
    const QDomElement element =
        LoadZQDoc(doc, fileName, kZQDocVersionMissingRefused).firstChildElement(QStringLiteral("USERCMD"));
    if (element.isNull())
        return;
    TUserCommand read;
    read.Dialog = BooleanAttribute(element, QStringLiteral("DIALOG"));
    read.SQLWindow = BooleanAttribute(element, QStringLiteral("SQLWINDOW"));
    read.Error = BooleanAttribute(element, QStringLiteral("ERROR"));
    read.SQL = RequiredAttribute(element, QStringLiteral("SQL"));
    command = read;
}
