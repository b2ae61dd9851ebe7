/*
 * Checks a finished workbook from several sides and gathers what is wrong as lines of text.
 * WorkbookProblems first compares the package with itself: the zip entries, the relationships
 * between them and their content types. It then reads the sheet names through the program's own
 * reader and lets openpyxl load the file. RunOpenpyxl marks a failure by the prefix "failed: " in
 * its output, which WorkbookProblems and OpenpyxlCells both look for.
 */
#include "workbookcheck.h"

#include "platform/workbook.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QXmlStreamReader>
#include <zip.h>

// A part that cannot be read gives an empty array; for an XML part, WorkbookProblems then reports
// the parser's error about a document that ends too early.
QByteArray WorkbookPart(const QString& fileName, const QString& part)
{
    try {
        return zq::ReadWorkbookPart(fileName, part);
    } catch (const zq::EWorkbookError&) {
        return {};
    }
}

QStringList WorkbookProblems(const QString& fileName)
{
    QStringList problems;
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
    if (!z)
        return {QStringLiteral("not a zip")};
    // All names are collected before any part is parsed, so a relationship can be checked
    // whichever part comes first.
    QSet<QString> parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        parts.insert(QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0)));
    // Keys are brought to the form of the zip entries: extensions in lower case, and
    // "/xl/workbook.xml" without its leading slash.
    QSet<QString> defaults;
    QMap<QString, QString> overrides;
    for (const QString& part : parts) {
        const QByteArray data = WorkbookPart(fileName, part);
        if (!part.endsWith(QLatin1String(".xml")) && !part.endsWith(QLatin1String(".rels")) &&
            !part.endsWith(QLatin1String(".vml")))
            continue;
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            if (part == QLatin1String("[Content_Types].xml") && x.isStartElement()) {
                if (x.name() == QLatin1String("Default"))
                    defaults.insert(x.attributes().value(QLatin1String("Extension")).toString().toLower());
                else if (x.name() == QLatin1String("Override"))
                    overrides.insert(x.attributes().value(QLatin1String("PartName")).toString().mid(1),
                                     x.attributes().value(QLatin1String("ContentType")).toString());
            }
            if (part.endsWith(QLatin1String(".rels")) && x.isStartElement() && x.name() == QLatin1String("Relationship") &&
                x.attributes().value(QLatin1String("TargetMode")) != QLatin1String("External")) {
                // The folder of the part these relationships belong to.
                QString base = part.left(part.lastIndexOf(QLatin1String("_rels/")));
                const QString target = x.attributes().value(QLatin1String("Target")).toString();
                // For "xl/worksheets/_rels/sheet1.xml.rels" the base is "xl/worksheets/", so
                // "../drawings/drawing1.xml" becomes "xl/drawings/drawing1.xml". A leading slash
                // counts from the package root instead.
                const QString resolved =
                    target.startsWith(QLatin1Char('/')) ? target.mid(1) : QDir::cleanPath(base + target);
                if (!parts.contains(resolved))
                    problems << QStringLiteral("%1: missing target %2").arg(part, resolved);
            }
        }
        if (x.hasError())
            problems << QStringLiteral("%1: %2").arg(part, x.errorString());
    }
    // Needs a loop of its own: the set has no fixed order, so the content type list may be parsed
    // after the parts it describes.
    for (const QString& part : parts) {
        if (part.endsWith(QLatin1Char('/')) || part == QLatin1String("[Content_Types].xml"))
            continue;
        if (!overrides.contains(part) && !defaults.contains(part.mid(part.lastIndexOf(QLatin1Char('.')) + 1).toLower()))
            problems << QStringLiteral("%1: no content type").arg(part);
    }
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        if (!parts.contains(it.key()))
            problems << QStringLiteral("%1: listed but missing").arg(it.key());
    // Closes the archive without writing to it.
    zip_discard(z);
    try {
        const QStringList names = zq::ReadWorkbookSheet(fileName).sheetNames;
        QSet<QString> seen;
        for (const QString& n : names) {
            if (!zq::ValidSheetName(n))
                problems << QStringLiteral("sheet name %1 invalid").arg(n);
            // Compared in lower case because Excel takes "Data" and "DATA" for the same sheet
            // name.
            if (seen.contains(n.toLower()))
                problems << QStringLiteral("sheet name %1 twice").arg(n);
            seen.insert(n.toLower());
        }
    } catch (const std::exception& e) {
        problems << QString::fromUtf8(e.what());
    }
    const QByteArray opened = RunOpenpyxl(QStringLiteral("import sys, openpyxl\nopenpyxl.load_workbook(sys.argv[1])\n"), {fileName});
    if (opened.startsWith("failed: "))
        problems << QStringLiteral("openpyxl: ") + QString::fromUtf8(opened.trimmed().split('\n').last());
    return problems;
}

QByteArray RunOpenpyxl(const QString& script, const QStringList& args)
{
    // The system Python, whatever else is on PATH: openpyxl comes from the distribution.
    QProcess python;
    // With -c, Python puts args from sys.argv[1] onward.
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    // A failed start, a run of over 60 seconds, a crash and a nonzero exit code all take the
    // failure path.
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return "failed: " + python.readAllStandardError() + python.errorString().toUtf8();
    return python.readAllStandardOutput();
}

QMap<QPair<int, int>, QString> OpenpyxlCells(const QString& fileName, const QString& sheet)
{
    // Each record is row, column and text, ended by a NUL so that line breaks inside a cell
    // survive. Indexes are shifted to start at 0, making A1 {0, 0}, and 15 digits turn
    // 0.30000000000000004 into "0.3".
    const QByteArray out = RunOpenpyxl(QStringLiteral(R"(import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], data_only=True)[sys.argv[2]]
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        v = c.value
        text = ('%.15g' % v) if isinstance(v, (int, float)) and not isinstance(v, bool) else str(v)
        sys.stdout.buffer.write(('%d\t%d\t%s\0' % (c.row - 1, c.column - 1, text)).encode('utf-8'))
)"),
                                       {fileName, sheet});
    QMap<QPair<int, int>, QString> cells;
    if (out.startsWith("failed: ")) {
        // No real cell has the key {-1, -1}, so the error text cannot be mistaken for one.
        cells.insert({-1, -1}, QString::fromUtf8(out));
        return cells;
    }
    for (const QByteArray& entry : out.split('\0')) {
        const QList<QByteArray> fields = entry.split('\t');
        // The text is cut from the whole entry, not taken from fields[2], to keep tabs inside it:
        // "0\t2\ta\tb" gives "a\tb" from offset 4. The empty piece after the last NUL has too few
        // fields and is dropped.
        if (fields.size() >= 3)
            cells.insert({fields[0].toInt(), fields[1].toInt()}, QString::fromUtf8(entry.mid(fields[0].size() + fields[1].size() + 2)));
    }
    return cells;
}
