// libFuzzer target for the test-data rule files: any bytes go to the envelope reader and to the
// test-data generator's rule-file reader, without a crash or a hang. A file the reader takes keeps
// the columns it was given, in their order, and a rule kind within the known ones. A text the
// plain reader (the rule file's fast path) takes is XML, and it reads the same elements and
// values as the XML parser.

#include "app/zqdoc.h"
#include "datamove/zqdatafile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// A text the plain reader takes parses, to the same elements and values (the parser keeps the
// attributes in no order of its own).
void checkPlainReader(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    std::vector<TZQDocNode> plain;
    if (decoder.hasError() || !ReadPlainZQDoc(text, plain))
        return;
    QDomDocument doc;
    check(bool(doc.setContent(bytes)));
    std::vector<TZQDocNode> parsed = ZQDocNodesOf(doc.documentElement());
    check(parsed.size() == plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        check(parsed[i].Depth == plain[i].Depth && parsed[i].Name == plain[i].Name);
        std::sort(parsed[i].Attributes.begin(), parsed[i].Attributes.end());
        std::sort(plain[i].Attributes.begin(), plain[i].Attributes.end());
        check(parsed[i].Attributes == plain[i].Attributes);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    checkPlainReader(data, size);
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T.prm"));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    try {
        QDomDocument doc;
        const QDomElement root = LoadZQDoc(doc, path, kZQDocVersionMissingRefused);
        check(root.tagName() == QLatin1String("ZQDOC"));
        check(ZQDocVersion(root, kZQDocVersionMissingRefused) <= kZQDocVersion);
    } catch (const EzqError&) {
    }

    std::vector<TColParams> columns(3);
    const char* names[] = {"ID", "NAME", "COL0"};
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i].ColumnName = QString::fromLatin1(names[i]);
    TDataGenOptions options;
    QString error;
    if (ReadRuleFile(path, options, columns, &error) == rfRefused)
        check(!error.isEmpty());
    check(columns.size() == 3);
    for (size_t i = 0; i < columns.size(); ++i) {
        check(columns[i].ColumnName == QString::fromLatin1(names[i]));
        check(columns[i].SetType >= stNone && columns[i].SetType <= stMaster);
        check(columns[i].SetType != stVar || columns[i].NullPar == 0);
    }
    check(options.Mode >= 0 && options.Mode <= 2);
    return 0;
}
