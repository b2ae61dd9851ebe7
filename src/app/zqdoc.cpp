#include "app/zqdoc.h"

#include "core/zqeditopt.h"
#include "core/zqrepdata.h"
#include "core/zqsub.h"
#include "platform/regularfile.h"
#include "platform/savefile.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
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
    const std::optional<QByteArray> bytes = zq::ReadRegularFile(fileName, kMaxDocumentSize);
    if (!bytes)
        return false;
    QXmlStreamReader xml(*bytes);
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

namespace {

QByteArray ReadDocument(const QString& fileName)
{
    QString error;
    std::optional<QByteArray> bytes = zq::ReadRegularFile(fileName, kMaxDocumentSize, &error);
    if (!bytes)
        throw EzqError(error);
    return std::move(*bytes);
}

QDomElement ParseDocument(QDomDocument& doc, const QByteArray& bytes, const QString& fileName)
{
    QString error;
    int line = 0;
    if (!doc.setContent(bytes, &error, &line))
        throw EZQDocFormat(QStringLiteral("文件“%1”不是XML文档：%2（第%3行）").arg(fileName, error).arg(line));
    return doc.documentElement();
}

void CheckEnvelope(QStringView rootName, double version)
{
    if (rootName != QLatin1String("ZQDOC") || version > kZQDocVersion)
        throw EzqError(QStringLiteral("与该版本的文件不对应。"));
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool IsNameStart(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool IsNameChar(char16_t c)
{
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

// Whether two names are the same, inline: the reader compares names several times an attribute.
bool SameName(QStringView a, QStringView b)
{
    return a.size() == b.size() && std::equal(a.utf16(), a.utf16() + a.size(), b.utf16());
}

// Whether text is the same as the text at name, which ends with a 0.
bool SameText(QStringView text, const char16_t* name)
{
    const char16_t* t = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (t[i] != name[i] || name[i] == 0)
            return false;
    return name[text.size()] == 0;
}

// The character of an entity or character reference (the text between "&" and ";"), written at
// out; false for one XML does not know.
bool Reference(QStringView ref, char16_t*& out)
{
    if (!ref.startsWith(u'#')) {
        // Compared here: a rule file has a hundred references a column.
        static constexpr struct {
            char16_t name[5];
            char16_t character;
        } kEntities[] = {{u"lt", u'<'}, {u"gt", u'>'}, {u"amp", u'&'}, {u"quot", u'"'}, {u"apos", u'\''}};
        for (const auto& e : kEntities)
            if (SameText(ref, e.name)) {
                *out++ = e.character;
                return true;
            }
        return false;
    }
    if (ref.size() > 1) {
        const bool hex = ref[1] == u'x';
        const QStringView digits = ref.mid(hex ? 2 : 1);
        if (digits.isEmpty())
            return false;
        char32_t code = 0;
        for (const QChar d : digits) {
            const int v = d >= u'0' && d <= u'9'            ? d.unicode() - u'0'
                          : hex && d >= u'a' && d <= u'f' ? d.unicode() - u'a' + 10
                          : hex && d >= u'A' && d <= u'F' ? d.unicode() - u'A' + 10
                                                            : -1;
            if (v < 0 || code > 0x10FFFF)
                return false;
            code = code * (hex ? 16 : 10) + char32_t(v);
        }
        // The characters XML allows.
        if (!(code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
              (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF)))
            return false;
        if (QChar::requiresSurrogates(code)) {
            *out++ = QChar::highSurrogate(code);
            *out++ = QChar::lowSurrogate(code);
        } else {
            *out++ = char16_t(code);
        }
    } else {
        return false;
    }
    return true;
}

// The position of the ";" that ends the reference starting at text[at] ("&"); -1 when there is
// none within the length of the longest reference.
qsizetype ReferenceEnd(QStringView text, qsizetype at)
{
    const qsizetype last = std::min(text.size(), at + 13);
    for (qsizetype i = at + 1; i < last; ++i)
        if (text[i] == u';')
            return i;
    return -1;
}

// raw with its references (checked when it was read) replaced, written at out: room for raw's
// size, references only shorten the text.
void Unescape(QStringView raw, char16_t*& out)
{
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != u'&') {
            *out++ = raw[i].unicode();
            continue;
        }
        const qsizetype semicolon = ReferenceEnd(raw, i);
        Reference(raw.mid(i + 1, semicolon - i - 1), out);
        i = semicolon;
    }
}

// The plain reader's pass over a text: names of ASCII letters, digits, "_", "-" and "."; values
// in double quotes without literal TAB, LF or CR (XML turns those into blanks). It keeps views of
// the text, nothing decoded.
class TPlainReader {
public:
    TPlainReader(QStringView text, std::vector<TZQDocText::Element>& elements,
                 std::vector<TZQDocText::Attribute>& attributes)
        : text_(text), elements_(elements), attributes_(attributes)
    {
    }

    bool Read()
    {
        std::vector<size_t> open; // the elements not yet closed
        bool rootDone = false;
        while (pos_ < text_.size()) {
            const char16_t c = text_[pos_].unicode();
            if (IsBlank(c) && !elements_.empty()) {
                ++pos_;
                continue;
            }
            if (c != u'<' || rootDone)
                return false;
            ++pos_;
            if (At(u'/')) {
                ++pos_;
                QStringView name;
                if (!Name(name))
                    return false;
                SkipBlanks();
                if (!At(u'>') || open.empty() || !SameName(elements_[open.back()].Name, name))
                    return false;
                ++pos_;
                open.pop_back();
                rootDone = open.empty();
                continue;
            }
            TZQDocText::Element element;
            if (!Name(element.Name))
                return false; // also a declaration, comment or other markup
            element.Depth = int(open.size());
            element.First = attributes_.size();
            // Elements in a row mostly name the same attributes in the same order: while this one
            // follows the one before (whose names differ), its names differ too without a search.
            const TZQDocText::Element* previous = elements_.empty() ? nullptr : &elements_.back();
            bool asBefore = previous != nullptr;
            for (;;) {
                const qsizetype before = pos_;
                SkipBlanks();
                if (At(u'/') || At(u'>')) {
                    const bool empty = At(u'/');
                    ++pos_;
                    if (empty && !At(u'>'))
                        return false;
                    pos_ += empty;
                    element.Count = attributes_.size() - element.First;
                    if (!empty)
                        open.push_back(elements_.size());
                    elements_.push_back(element);
                    rootDone = empty && open.empty();
                    break;
                }
                TZQDocText::Attribute attribute;
                if (pos_ == before || !Name(attribute.Name))
                    return false;
                SkipBlanks();
                if (!At(u'='))
                    return false;
                ++pos_;
                SkipBlanks();
                if (!At(u'"'))
                    return false;
                ++pos_;
                if (!Value(attribute))
                    return false;
                const size_t k = attributes_.size() - element.First;
                asBefore = asBefore && k < previous->Count && SameName(attributes_[previous->First + k].Name, attribute.Name);
                if (!asBefore)
                    for (size_t i = element.First; i < attributes_.size(); ++i)
                        if (SameName(attributes_[i].Name, attribute.Name))
                            return false;
                attributes_.push_back(attribute);
            }
        }
        return rootDone;
    }

private:
    bool At(char16_t c) const { return pos_ < text_.size() && text_[pos_] == c; }

    void SkipBlanks()
    {
        while (pos_ < text_.size() && IsBlank(text_[pos_].unicode()))
            ++pos_;
    }

    bool Name(QStringView& name)
    {
        const qsizetype start = pos_;
        if (pos_ >= text_.size() || !IsNameStart(text_[pos_].unicode()))
            return false;
        while (pos_ < text_.size() && IsNameChar(text_[pos_].unicode()))
            ++pos_;
        name = text_.mid(start, pos_ - start);
        return true;
    }

    // The value after its opening quote, up to and past the closing one. Its references are
    // checked here, so that it decodes later without a fault.
    bool Value(TZQDocText::Attribute& attribute)
    {
        const char16_t* const s = text_.utf16();
        const qsizetype n = text_.size();
        bool references = false;
        qsizetype i = pos_;
        for (; i < n && s[i] != u'"'; ++i) {
            const char16_t c = s[i];
            if (c == u'<' || c < 0x20 || c == 0xFFFE || c == 0xFFFF)
                return false;
            if (c == u'&') {
                const qsizetype semicolon = ReferenceEnd(text_, i);
                char16_t decoded[2];
                char16_t* out = decoded;
                if (semicolon < 0 || !Reference(text_.mid(i + 1, semicolon - i - 1), out))
                    return false;
                references = true;
                i = semicolon;
            }
        }
        if (i >= n)
            return false;
        attribute.Text = text_.mid(pos_, i - pos_);
        attribute.References = references;
        pos_ = i + 1;
        return true;
    }

    QStringView text_;
    qsizetype pos_ = 0;
    std::vector<TZQDocText::Element>& elements_;
    std::vector<TZQDocText::Attribute>& attributes_;
};

double VersionOf(const TZQDocText& doc, double missingVersion)
{
    for (const TZQDocText::Attribute& a : doc.AttributesOf(doc.Elements().front()))
        if (a.Name == QLatin1String("ZQDOC-VERSION")) {
            bool ok = false;
            const double v = a.Value().trimmed().toDouble(&ok);
            return ok ? v : missingVersion;
        }
    return missingVersion;
}

} // namespace

QDomElement LoadZQDoc(QDomDocument& doc, const QString& fileName, double missingVersion)
{
    const QDomElement root = ParseDocument(doc, ReadDocument(fileName), fileName);
    CheckEnvelope(root.tagName(), ZQDocVersion(root, missingVersion));
    return root;
}

std::vector<TZQDocNode> ZQDocNodesOf(const QDomElement& root)
{
    std::vector<TZQDocNode> nodes;
    std::vector<QDomElement> path{root};
    const auto visit = [&](const QDomElement& e) {
        TZQDocNode node;
        node.Depth = int(path.size()) - 1;
        node.Name = e.tagName();
        const QDomNamedNodeMap attributes = e.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr a = attributes.item(i).toAttr();
            node.Attributes.emplace_back(a.name(), a.value());
        }
        nodes.push_back(std::move(node));
    };
    visit(root);
    while (!path.empty()) {
        const QDomElement child = path.back().firstChildElement();
        if (!child.isNull()) {
            path.push_back(child);
            visit(child);
            continue;
        }
        // Up to the next sibling of this element or of the nearest ancestor that has one.
        while (!path.empty()) {
            const QDomElement next = path.back().nextSiblingElement();
            path.pop_back();
            if (!next.isNull() && !path.empty()) {
                path.push_back(next);
                visit(next);
                break;
            }
        }
    }
    return nodes;
}

bool ReadPlainZQDoc(QStringView text, std::vector<TZQDocNode>& nodes)
{
    TZQDocText doc;
    if (!doc.ReadPlain(text.toString()))
        return false;
    nodes = doc.Nodes();
    return true;
}

QString TZQDocText::Attribute::Value() const
{
    if (!References)
        return Text.toString();
    QString value;
    value.truncate(View(value).size()); // decoded in place
    return value;
}

QStringView TZQDocText::Attribute::View(QString& buffer) const
{
    if (!References)
        return Text;
    buffer.resize(Text.size());
    char16_t* const start = reinterpret_cast<char16_t*>(buffer.data());
    char16_t* out = start;
    Unescape(Text, out);
    return QStringView(start, out - start);
}

bool TZQDocText::ReadPlain(QString text)
{
    text_ = std::move(text);
    elements_.clear();
    attributes_.clear();
    // Room for every attribute at once: the list of a large document grows in no steps. The
    // quotes are counted in blocks of a fixed size, which the compiler does several at a time.
    const char16_t* const s = QStringView(text_).utf16();
    const qsizetype n = text_.size();
    size_t quotes = 0;
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16) {
        unsigned block = 0;
        for (int k = 0; k < 16; ++k)
            block += s[i + k] == u'"';
        quotes += block;
    }
    for (; i < n; ++i)
        quotes += s[i] == u'"';
    attributes_.reserve(quotes / 2);
    return TPlainReader(text_, elements_, attributes_).Read();
}

std::vector<TZQDocNode> TZQDocText::Nodes() const
{
    std::vector<TZQDocNode> nodes;
    nodes.reserve(elements_.size());
    for (const Element& e : elements_) {
        TZQDocNode& node = nodes.emplace_back();
        node.Depth = e.Depth;
        node.Name = e.Name.toString();
        for (const Attribute& a : AttributesOf(e))
            node.Attributes.emplace_back(a.Name.toString(), a.Value());
    }
    return nodes;
}

TZQDocText TZQDocText::Read(const QString& fileName, double missingVersion, double* version)
{
    const QByteArray bytes = ReadDocument(fileName);
    TZQDocText doc;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || !doc.ReadPlain(std::move(text))) {
        QDomDocument dom;
        doc.parsed_ = ZQDocNodesOf(ParseDocument(dom, bytes, fileName));
        doc.text_.clear();
        doc.elements_.clear();
        doc.attributes_.clear();
        for (const TZQDocNode& node : doc.parsed_) {
            doc.elements_.push_back({node.Depth, node.Name, doc.attributes_.size(), node.Attributes.size()});
            for (const auto& [name, value] : node.Attributes)
                doc.attributes_.push_back({name, value, false});
        }
    }
    const double v = VersionOf(doc, missingVersion);
    CheckEnvelope(doc.elements_.front().Name, v);
    if (version)
        *version = v;
    return doc;
}

std::vector<TZQDocNode> ReadZQDocNodes(const QString& fileName, double missingVersion, double* version)
{
    return TZQDocText::Read(fileName, missingVersion, version).Nodes();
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
    if (attributes_.empty())
        attributes_.reserve(16); // elements mostly have several: fewer steps of growth
    attributes_.emplace_back(name, value);
}

// Writes the document as UTF-8 straight into a buffer: the layout is fixed, so the writer needs no
// XML library; what it writes reads back through any of them (tests/app/zqdoc_test.cpp holds it to
// Qt's writer).
class TZQDocWriter {
public:
    explicit TZQDocWriter(QByteArray& out) : out_(out) {}

    void Write(const TZQDocElement& e, int level)
    {
        Put('<');
        Put(e.name_);
        for (const auto& [name, value] : e.attributes_) {
            Put(' ');
            Put(name);
            Put('=');
            Put('"');
            Escape(value);
            Put('"');
        }
        if (e.children_.empty()) {
            Put('/');
            Put('>');
            return;
        }
        Put('>');
        for (const auto& child : e.children_) {
            Indent(level + 1);
            Write(*child, level + 1);
        }
        Indent(level);
        Put('<');
        Put('/');
        Put(e.name_);
        Put('>');
    }

    // The buffer cut to what was written.
    void Finish() { out_.resize(used_); }

    // About the bytes the document takes, a quarter more for characters beyond ASCII and escapes:
    // the buffer mostly needs no second allocation.
    static qsizetype Estimate(const TZQDocElement& e, int level)
    {
        qsizetype size = 2 * e.name_.size() + 2 * level + 8;
        for (const auto& [name, value] : e.attributes_)
            size += name.size() + value.size() + value.size() / 4 + 4;
        for (const auto& child : e.children_)
            size += Estimate(*child, level + 1);
        return size;
    }

private:
    // Room for n more bytes; the buffer at least doubles when it grows.
    char* Room(qsizetype n)
    {
        if (used_ + n > out_.size())
            out_.resize(std::max(2 * out_.size(), used_ + n));
        return out_.data() + used_;
    }

    void Put(char c)
    {
        *Room(1) = c;
        ++used_;
    }

    void Indent(int level)
    {
        char* p = Room(1 + 2 * level);
        *p++ = '\n';
        std::fill_n(p, 2 * level, ' ');
        used_ += 1 + 2 * level;
    }

    // A name: no escapes.
    void Put(const QString& text)
    {
        char* const start = Room(3 * text.size());
        used_ += Encode(text, start, false) - start;
    }

    // An attribute value: the markup characters as entities, TAB, LF and CR as character
    // references; characters XML cannot hold (other control characters, U+FFFE, U+FFFF, a lone
    // half of a surrogate pair) are left out.
    void Escape(const QString& value)
    {
        char* const start = Room(6 * value.size()); // "&quot;" is the longest a character takes
        used_ += Encode(value, start, true) - start;
    }

    static char* Latin1(char* p, const char* s)
    {
        while (*s)
            *p++ = *s++;
        return p;
    }

    static char* Encode(QStringView text, char* p, bool escape)
    {
        const char16_t* s = text.utf16();
        const char16_t* const end = s + text.size();
        while (s < end) {
            const char16_t c = *s++;
            if (c < 0x80) {
                if (!escape || (c >= 0x20 && c != u'<' && c != u'>' && c != u'&' && c != u'"')) {
                    *p++ = char(c);
                    continue;
                }
                switch (c) {
                case u'<': p = Latin1(p, "&lt;"); break;
                case u'>': p = Latin1(p, "&gt;"); break;
                case u'&': p = Latin1(p, "&amp;"); break;
                case u'"': p = Latin1(p, "&quot;"); break;
                case u'\t': p = Latin1(p, "&#9;"); break;
                case u'\n': p = Latin1(p, "&#10;"); break;
                case u'\r': p = Latin1(p, "&#13;"); break;
                default: break; // no other control character
                }
            } else if (c < 0x800) {
                *p++ = char(0xC0 | (c >> 6));
                *p++ = char(0x80 | (c & 0x3F));
            } else if (QChar::isSurrogate(c)) {
                if (QChar::isHighSurrogate(c) && s < end && QChar::isLowSurrogate(*s)) {
                    const char32_t u = QChar::surrogateToUcs4(c, *s++);
                    *p++ = char(0xF0 | (u >> 18));
                    *p++ = char(0x80 | ((u >> 12) & 0x3F));
                    *p++ = char(0x80 | ((u >> 6) & 0x3F));
                    *p++ = char(0x80 | (u & 0x3F));
                }
            } else if (!escape || (c != 0xFFFE && c != 0xFFFF)) {
                *p++ = char(0xE0 | (c >> 12));
                *p++ = char(0x80 | ((c >> 6) & 0x3F));
                *p++ = char(0x80 | (c & 0x3F));
            }
        }
        return p;
    }

    QByteArray& out_;
    qsizetype used_ = 0;
};

QByteArray TZQDocElement::ToXml() const
{
    QByteArray out(TZQDocWriter::Estimate(*this, 0), Qt::Uninitialized);
    TZQDocWriter writer(out);
    writer.Write(*this, 0);
    writer.Finish();
    return out;
}

void TZQDocElement::Save(const QString& fileName) const
{
    zq::SaveFile file(fileName);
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
