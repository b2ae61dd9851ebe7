#include "platform/workbook.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <list>
#include <cstdio>
#include <map>
#include <xlsxwriter.h>
#include <zip.h>

namespace zq {

QString ColumnLetters(int col)
{
    QString s;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        s.prepend(QChar('A' + (c - 1) % 26));
    return s;
}

namespace {

constexpr int kMaxCellText = 32767; // what a cell of a workbook holds

QString TempName(const QString& target)
{
    const QFileInfo fi(target);
    return fi.absolutePath() + QStringLiteral("/.~") + fi.fileName() + QStringLiteral(".tmp");
}

void PutInPlace(const QString& temp, const QString& target)
{
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temp);
        throw EWorkbookError(QStringLiteral("无法写入文件 %1。").arg(target));
    }
}

// ---------------------------------------------------------------------------------------------
// The zip parts of an .xlsx.

class TZip {
public:
    TZip(const QString& file, int flags)
    {
        int error = 0;
        zip_ = zip_open(QFile::encodeName(file).constData(), flags, &error);
        if (!zip_)
            throw EWorkbookError(QStringLiteral("无法读取工作簿 %1。").arg(file));
    }
    ~TZip()
    {
        if (zip_)
            zip_discard(zip_);
    }
    bool Has(const QString& name) const { return zip_name_locate(zip_, name.toUtf8().constData(), 0) >= 0; }
    QByteArray Read(const QString& name) const
    {
        zip_stat_t st;
        if (zip_stat(zip_, name.toUtf8().constData(), 0, &st) != 0)
            return {};
        zip_file_t* f = zip_fopen(zip_, name.toUtf8().constData(), 0);
        if (!f)
            return {};
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t n = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        data.resize(n < 0 ? 0 : qsizetype(n));
        return data;
    }
    void Write(const QString& name, const QByteArray& data)
    {
        buffers_.push_back(data);
        zip_source_t* src = zip_source_buffer(zip_, buffers_.back().constData(), zip_uint64_t(buffers_.back().size()), 0);
        const zip_int64_t index =
            src ? zip_file_add(zip_, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (src)
                zip_source_free(src);
            throw EWorkbookError(QStringLiteral("无法写入工作簿的 %1。").arg(name));
        }
        // Sheets of many cells: the fastest deflate, which still packs the repetitive XML well.
        zip_set_file_compression(zip_, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    void Close(const QString& file)
    {
        if (zip_close(zip_) != 0)
            throw EWorkbookError(QStringLiteral("无法写入文件 %1。").arg(file));
        zip_ = nullptr;
    }

private:
    zip_t* zip_ = nullptr;
    std::list<QByteArray> buffers_;
};

struct TSheetRef {
    QString name, id, part;
};

// The sheets of a workbook in order with their parts, and the index of the active one.
QList<TSheetRef> SheetsOf(const TZip& zip, int* active = nullptr)
{
    QMap<QString, QString> targets;
    QXmlStreamReader rels(zip.Read(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == QLatin1String("Relationship")) {
            QString target = rels.attributes().value(QLatin1String("Target")).toString();
            target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
            targets.insert(rels.attributes().value(QLatin1String("Id")).toString(), target);
        }
    }
    QList<TSheetRef> sheets;
    QXmlStreamReader wb(zip.Read(QStringLiteral("xl/workbook.xml")));
    while (!wb.atEnd()) {
        wb.readNext();
        if (!wb.isStartElement())
            continue;
        if (wb.name() == QLatin1String("sheet")) {
            QString id;
            for (const QXmlStreamAttribute& a : wb.attributes())
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
            sheets << TSheetRef{wb.attributes().value(QLatin1String("name")).toString(), id, targets.value(id)};
        } else if (wb.name() == QLatin1String("workbookView") && active) {
            *active = wb.attributes().value(QLatin1String("activeTab")).toInt();
        }
    }
    return sheets;
}

QString CellRef(int row, int col)
{
    return ColumnLetters(col) + QString::number(row + 1);
}

bool ParseCellRef(const QString& ref, int& row, int& col)
{
    int i = 0;
    col = 0;
    while (i < ref.size() && ref[i].isLetter())
        col = col * 26 + (ref[i++].toUpper().unicode() - 'A' + 1);
    bool ok = false;
    row = ref.mid(i).toInt(&ok) - 1;
    --col;
    return ok && col >= 0 && row >= 0;
}

// ---------------------------------------------------------------------------------------------
// A new workbook through libxlsxwriter.

class TXlsxWriter : public TWorkbookWriter {
public:
    ~TXlsxWriter() override
    {
        if (wb_) {
            workbook_close(wb_);
            QFile::remove(temp_);
        }
    }
    void Begin(const QString& target, const QString&, const QString& sheet, bool inOrder) override
    {
        target_ = target;
        temp_ = TempName(target);
        QFile::remove(temp_);
        lxw_workbook_options options{};
        options.constant_memory = inOrder ? LXW_TRUE : LXW_FALSE;
        const QByteArray tempDir = QFile::encodeName(QDir::tempPath());
        options.tmpdir = const_cast<char*>(tempDir.constData());
        wb_ = workbook_new_opt(QFile::encodeName(temp_).constData(), &options);
        if (!wb_)
            throw EWorkbookError(QStringLiteral("无法写入文件 %1。").arg(target));
        const QByteArray name = sheet.toUtf8();
        if (!sheet.isEmpty() && workbook_validate_sheet_name(wb_, name.constData()) != LXW_NO_ERROR)
            throw EWorkbookError(QStringLiteral("表单名“%1”不能用作工作表的名称。").arg(sheet));
        ws_ = workbook_add_worksheet(wb_, sheet.isEmpty() ? nullptr : name.constData());
        text_ = workbook_add_format(wb_);
        format_set_num_format_index(text_, 49); // the built-in text format "@"
    }
    void SetColumnWidth(int col, double width) override
    {
        widths_[col] = width;
        Column(col);
    }
    void SetColumnText(int col) override
    {
        textCols_[col] = true;
        Column(col);
    }
    void SetRowText(int row) override { worksheet_set_row(ws_, lxw_row_t(row), LXW_DEF_ROW_HEIGHT, text_); }
    void WriteText(int row, int col, const QString& text) override
    {
        const QByteArray s = text.left(kMaxCellText).toUtf8();
        Check(worksheet_write_string(ws_, lxw_row_t(row), lxw_col_t(col), s.constData(), nullptr));
    }
    void WriteNumber(int row, int col, double value) override
    {
        Check(worksheet_write_number(ws_, lxw_row_t(row), lxw_col_t(col), value, nullptr));
    }
    void Save() override
    {
        const lxw_error e = workbook_close(wb_);
        wb_ = nullptr;
        if (e != LXW_NO_ERROR) {
            QFile::remove(temp_);
            throw EWorkbookError(QStringLiteral("无法写入文件 %1：%2").arg(target_, QString::fromUtf8(lxw_strerror(e))));
        }
        PutInPlace(temp_, target_);
    }

private:
    void Column(int col)
    {
        const double width = widths_.count(col) ? widths_[col] : LXW_DEF_COL_WIDTH;
        worksheet_set_column(ws_, lxw_col_t(col), lxw_col_t(col), width, textCols_.count(col) ? text_ : nullptr);
    }
    void Check(lxw_error e)
    {
        // A row out of order in constant-memory mode is the caller's fault; rows and columns
        // beyond the sheet are refused plainly.
        if (e != LXW_NO_ERROR && e != LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
            throw EWorkbookError(QStringLiteral("无法写入单元格：%1").arg(QString::fromUtf8(lxw_strerror(e))));
    }

    QString target_, temp_;
    lxw_workbook* wb_ = nullptr;
    lxw_worksheet* ws_ = nullptr;
    lxw_format* text_ = nullptr;
    std::map<int, double> widths_;
    std::map<int, bool> textCols_;
};

// ---------------------------------------------------------------------------------------------
// A copy of a template: the cells are collected and written into the sheet's XML at Save.

class TTemplateWriter : public TWorkbookWriter {
public:
    void Begin(const QString& target, const QString& templateFile, const QString& sheet, bool) override
    {
        if (!templateFile.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
            throw EWorkbookError(
                QStringLiteral("框架文件 %1 不是 .xlsx 工作簿：旧格式(.xls)的框架文件不能读取。").arg(templateFile));
        target_ = target;
        template_ = templateFile;
        sheet_ = sheet;
    }
    void SetColumnWidth(int col, double width) override { widths_[col] = width; }
    void SetColumnText(int col) override { textCols_[col] = true; }
    void SetRowText(int row) override { textRows_[row] = true; }
    void WriteText(int row, int col, const QString& text) override { cells_[{row, col}] = {text.left(kMaxCellText), false}; }
    void WriteNumber(int row, int col, double value) override
    {
        cells_[{row, col}] = {QString::number(value, 'g', 17), true};
    }
    void CopyRange(int row, int col, int rows, int cols, int toRow, int toCol) override
    {
        copies_.push_back({row, col, rows, cols, toRow, toCol});
    }
    void Save() override
    {
        const QString temp = TempName(target_);
        QFile::remove(temp);
        if (!QFile::copy(template_, temp))
            throw EWorkbookError(QStringLiteral("无法读取框架文件 %1。").arg(template_));
        try {
            TZip zip(temp, 0);
            int active = 0;
            QList<TSheetRef> sheets = SheetsOf(zip, &active);
            QString part;
            if (sheet_.isEmpty())
                part = sheets.value(active < sheets.size() ? active : 0).part;
            for (const TSheetRef& s : sheets)
                if (!sheet_.isEmpty() && s.name == sheet_)
                    part = s.part;
            QByteArray xml;
            if (part.isEmpty())
                part = AddSheet(zip, sheets, xml);
            else
                xml = zip.Read(part);
            const int textStyle = TextStyle(zip);
            zip.Write(part, FillSheet(xml, textStyle));
            zip.Close(temp);
        } catch (...) {
            QFile::remove(temp);
            throw;
        }
        PutInPlace(temp, target_);
    }

private:
    // A new empty sheet named as asked; xml receives its text.
    QString AddSheet(TZip& zip, const QList<TSheetRef>& sheets, QByteArray& xml)
    {
        if (sheets.isEmpty() && !zip.Has(QStringLiteral("xl/workbook.xml")))
            throw EWorkbookError(QStringLiteral("框架文件 %1 不是工作簿。").arg(template_));
        int n = 1;
        while (zip.Has(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n)))
            ++n;
        const QString part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(n);
        const QString rid = QStringLiteral("rIdZq%1").arg(n);
        xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
              "<sheetData/></worksheet>";
        QString rels = QString::fromUtf8(zip.Read(QStringLiteral("xl/_rels/workbook.xml.rels")));
        rels.replace(QLatin1String("</Relationships>"),
                     QStringLiteral("<Relationship Id=\"%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                                    "2006/relationships/worksheet\" Target=\"worksheets/sheet%2.xml\"/></Relationships>")
                         .arg(rid)
                         .arg(n));
        zip.Write(QStringLiteral("xl/_rels/workbook.xml.rels"), rels.toUtf8());
        int sheetId = 1;
        QString wb = QString::fromUtf8(zip.Read(QStringLiteral("xl/workbook.xml")));
        for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("sheetId=\"(\\d+)\"")).globalMatch(wb))
            sheetId = std::max(sheetId, m.captured(1).toInt() + 1);
        QString name = sheet_.toHtmlEscaped();
        wb.replace(QLatin1String("</sheets>"), QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"%3\"/></sheets>")
                                                  .arg(name)
                                                  .arg(sheetId)
                                                  .arg(rid));
        zip.Write(QStringLiteral("xl/workbook.xml"), wb.toUtf8());
        QString types = QString::fromUtf8(zip.Read(QStringLiteral("[Content_Types].xml")));
        types.replace(QLatin1String("</Types>"),
                      QStringLiteral("<Override PartName=\"/%1\" ContentType=\"application/"
                                     "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>")
                          .arg(part));
        zip.Write(QStringLiteral("[Content_Types].xml"), types.toUtf8());
        return part;
    }

    // The index of a cell style with the text format "@", added to the styles when needed.
    int TextStyle(TZip& zip)
    {
        if (textCols_.empty() && textRows_.empty())
            return 0;
        QDomDocument doc;
        if (!doc.setContent(zip.Read(QStringLiteral("xl/styles.xml"))))
            return 0;
        QDomElement xfs = doc.documentElement().firstChildElement(QStringLiteral("cellXfs"));
        if (xfs.isNull())
            return 0;
        QDomElement xf = doc.createElement(QStringLiteral("xf"));
        xf.setAttribute(QStringLiteral("numFmtId"), 49);
        xf.setAttribute(QStringLiteral("fontId"), 0);
        xf.setAttribute(QStringLiteral("fillId"), 0);
        xf.setAttribute(QStringLiteral("borderId"), 0);
        xf.setAttribute(QStringLiteral("xfId"), 0);
        xf.setAttribute(QStringLiteral("applyNumberFormat"), 1);
        xfs.appendChild(xf);
        const int index = xfs.elementsByTagName(QStringLiteral("xf")).count() - 1;
        xfs.setAttribute(QStringLiteral("count"), index + 1);
        zip.Write(QStringLiteral("xl/styles.xml"), doc.toByteArray(-1));
        return index;
    }

    QByteArray FillSheet(const QByteArray& xml, int textStyle)
    {
        QDomDocument doc;
        if (!doc.setContent(xml))
            throw EWorkbookError(QStringLiteral("框架文件 %1 的表单无法读取。").arg(template_));
        QDomElement root = doc.documentElement();
        QDomElement data = root.firstChildElement(QStringLiteral("sheetData"));
        if (data.isNull()) {
            data = doc.createElement(QStringLiteral("sheetData"));
            root.appendChild(data);
        }
        // Column widths and formats go before the data.
        if (!widths_.empty() || !textCols_.empty()) {
            QDomElement cols = root.firstChildElement(QStringLiteral("cols"));
            if (cols.isNull()) {
                cols = doc.createElement(QStringLiteral("cols"));
                root.insertBefore(cols, data);
            }
            std::map<int, bool> all;
            for (const auto& w : widths_)
                all[w.first] = true;
            for (const auto& t : textCols_)
                all[t.first] = true;
            for (const auto& c : all) {
                QDomElement col = doc.createElement(QStringLiteral("col"));
                col.setAttribute(QStringLiteral("min"), c.first + 1);
                col.setAttribute(QStringLiteral("max"), c.first + 1);
                col.setAttribute(QStringLiteral("width"), widths_.count(c.first) ? widths_[c.first] : 8.43);
                if (widths_.count(c.first))
                    col.setAttribute(QStringLiteral("customWidth"), 1);
                if (textCols_.count(c.first) && textStyle > 0)
                    col.setAttribute(QStringLiteral("style"), textStyle);
                cols.appendChild(col);
            }
        }
        std::map<int, QDomElement> rows;
        for (QDomElement r = data.firstChildElement(QStringLiteral("row")); !r.isNull();
             r = r.nextSiblingElement(QStringLiteral("row")))
            rows[r.attribute(QStringLiteral("r")).toInt() - 1] = r;
        auto rowElement = [&](int row) {
            auto it = rows.find(row);
            if (it != rows.end())
                return it->second;
            QDomElement r = doc.createElement(QStringLiteral("row"));
            r.setAttribute(QStringLiteral("r"), row + 1);
            auto next = rows.upper_bound(row);
            if (next == rows.end())
                data.appendChild(r);
            else
                data.insertBefore(r, next->second);
            rows[row] = r;
            return r;
        };
        // The copied blocks: their source cells are read before any copy lands.
        for (const TCopy& k : copies_) {
            std::vector<std::pair<QPair<int, int>, QDomElement>> source;
            std::map<int, QDomElement> sourceRows;
            for (auto it = rows.lower_bound(k.row); it != rows.end() && it->first < k.row + k.rows; ++it) {
                sourceRows[it->first] = it->second;
                for (QDomElement e = it->second.firstChildElement(QStringLiteral("c")); !e.isNull();
                     e = e.nextSiblingElement(QStringLiteral("c"))) {
                    int er = 0, ec = 0;
                    if (ParseCellRef(e.attribute(QStringLiteral("r")), er, ec) && ec >= k.col && ec < k.col + k.cols)
                        source.push_back({{it->first, ec}, e.cloneNode(true).toElement()});
                }
            }
            for (const auto& [from, r] : sourceRows) {
                QDomElement to = rowElement(from - k.row + k.toRow);
                for (const char* a : {"ht", "customHeight", "s", "customFormat"})
                    if (r.hasAttribute(QLatin1String(a)) && !to.hasAttribute(QLatin1String(a)))
                        to.setAttribute(QLatin1String(a), r.attribute(QLatin1String(a)));
            }
            int hintRow = -1;
            QDomElement hint;
            for (const auto& [at, cell] : source) {
                const int row = at.first - k.row + k.toRow, col = at.second - k.col + k.toCol;
                if (row != hintRow)
                    hint = QDomElement();
                hintRow = row;
                QDomElement c = cell.cloneNode(true).toElement();
                c.setAttribute(QStringLiteral("r"), CellRef(row, col));
                // A formula would refer to the source's cells: the copy keeps its value only.
                QDomElement formula = c.firstChildElement(QStringLiteral("f"));
                if (!formula.isNull())
                    c.removeChild(formula);
                PlaceCell(rowElement(row), c, col, hint);
                hint = c;
            }
        }
        for (const auto& t : textRows_) {
            QDomElement r = rowElement(t.first);
            if (textStyle > 0) {
                r.setAttribute(QStringLiteral("s"), textStyle);
                r.setAttribute(QStringLiteral("customFormat"), 1);
            }
        }
        // The cells come by row and column: the search in a row starts after the cell placed last.
        int hintRow = -1;
        QDomElement hint;
        for (auto it = cells_.begin(); it != cells_.end(); ++it) {
            const int row = it.key().first, col = it.key().second;
            QDomElement r = rowElement(row);
            r.removeAttribute(QStringLiteral("spans"));
            QDomElement c, after;
            QDomElement start = row == hintRow && !hint.isNull() ? hint.nextSiblingElement(QStringLiteral("c"))
                                                                 : r.firstChildElement(QStringLiteral("c"));
            for (QDomElement e = start; !e.isNull(); e = e.nextSiblingElement(QStringLiteral("c"))) {
                int er = 0, ec = 0;
                ParseCellRef(e.attribute(QStringLiteral("r")), er, ec);
                if (ec == col) {
                    c = e;
                    break;
                }
                if (ec > col) {
                    after = e;
                    break;
                }
            }
            if (c.isNull()) {
                c = doc.createElement(QStringLiteral("c"));
                c.setAttribute(QStringLiteral("r"), CellRef(row, col));
                if (after.isNull())
                    r.appendChild(c);
                else
                    r.insertBefore(c, after);
            }
            hintRow = row;
            hint = c;
            while (!c.firstChild().isNull())
                c.removeChild(c.firstChild());
            if (it.value().second) {
                c.removeAttribute(QStringLiteral("t"));
                QDomElement v = doc.createElement(QStringLiteral("v"));
                v.appendChild(doc.createTextNode(it.value().first));
                c.appendChild(v);
            } else {
                c.setAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                QDomElement is = doc.createElement(QStringLiteral("is"));
                QDomElement t = doc.createElement(QStringLiteral("t"));
                t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                t.appendChild(doc.createTextNode(it.value().first));
                is.appendChild(t);
                c.appendChild(is);
            }
        }
        // The template's recorded extent no longer holds.
        QDomElement dim = root.firstChildElement(QStringLiteral("dimension"));
        if (!dim.isNull())
            root.removeChild(dim);
        return doc.toByteArray(-1);
    }

    // Puts cell c at column col of row r, in column order, in place of one already there; the
    // search starts after hint, a cell of the row before col, when there is one.
    static void PlaceCell(QDomElement r, const QDomElement& c, int col, const QDomElement& hint)
    {
        r.removeAttribute(QStringLiteral("spans"));
        const QDomElement start = hint.isNull() ? r.firstChildElement(QStringLiteral("c"))
                                                : hint.nextSiblingElement(QStringLiteral("c"));
        for (QDomElement e = start; !e.isNull(); e = e.nextSiblingElement(QStringLiteral("c"))) {
            int er = 0, ec = 0;
            ParseCellRef(e.attribute(QStringLiteral("r")), er, ec);
            if (ec == col) {
                r.replaceChild(c, e);
                return;
            }
            if (ec > col) {
                r.insertBefore(c, e);
                return;
            }
        }
        r.appendChild(c);
    }

    struct TCopy {
        int row, col, rows, cols, toRow, toCol;
    };
    std::vector<TCopy> copies_;
    QString target_, template_, sheet_;
    std::map<int, double> widths_;
    std::map<int, bool> textCols_, textRows_;
    QMap<QPair<int, int>, QPair<QString, bool>> cells_;
};

// Chooses the writer at Begin: a template needs the copying one.
class TWorkbookWriterChoice : public TWorkbookWriter {
public:
    void Begin(const QString& target, const QString& templateFile, const QString& sheet, bool inOrder) override
    {
        if (templateFile.isEmpty())
            writer_ = std::make_unique<TXlsxWriter>();
        else
            writer_ = std::make_unique<TTemplateWriter>();
        writer_->Begin(target, templateFile, sheet, inOrder);
    }
    void SetColumnWidth(int col, double width) override { writer_->SetColumnWidth(col, width); }
    void SetColumnText(int col) override { writer_->SetColumnText(col); }
    void SetRowText(int row) override { writer_->SetRowText(row); }
    void WriteText(int row, int col, const QString& text) override { writer_->WriteText(row, col, text); }
    void WriteNumber(int row, int col, double value) override { writer_->WriteNumber(row, col, value); }
    void CopyRange(int row, int col, int rows, int cols, int toRow, int toCol) override
    {
        writer_->CopyRange(row, col, rows, cols, toRow, toCol);
    }
    void Save() override { writer_->Save(); }

private:
    std::unique_ptr<TWorkbookWriter> writer_;
};

TWorkbookWriterFactory& factory()
{
    static TWorkbookWriterFactory f;
    return f;
}

} // namespace

void TWorkbookWriter::CopyRange(int, int, int, int, int, int)
{
    throw EWorkbookError(QStringLiteral("只有框架文件上的工作簿可以复制单元格。"));
}

std::unique_ptr<TWorkbookWriter> CreateWorkbookWriter()
{
    if (factory())
        return factory()();
    return std::make_unique<TWorkbookWriterChoice>();
}

TWorkbookWriterFactory SetWorkbookWriterFactory(TWorkbookWriterFactory f)
{
    TWorkbookWriterFactory old = std::move(factory());
    factory() = std::move(f);
    return old;
}

TWorkbookSheet ReadWorkbookSheet(const QString& fileName, const QString& sheet)
{
    TZip zip(fileName, ZIP_RDONLY);
    TWorkbookSheet result;
    const QList<TSheetRef> sheets = SheetsOf(zip);
    QString part;
    for (const TSheetRef& s : sheets) {
        result.sheetNames << s.name;
        if (part.isEmpty() && (sheet.isEmpty() || s.name == sheet)) {
            part = s.part;
            result.name = s.name;
        }
    }
    if (part.isEmpty())
        throw EWorkbookError(QStringLiteral("工作簿 %1 中没有表单 %2。").arg(fileName, sheet));
    QStringList shared;
    {
        QXmlStreamReader x(zip.Read(QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                shared << current;
                inSi = false;
            }
        }
    }
    // Styles with the text format, for the columns' formats.
    QList<int> styleFormats;
    {
        QXmlStreamReader x(zip.Read(QStringLiteral("xl/styles.xml")));
        bool inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = true;
            else if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = false;
            else if (inXfs && x.isStartElement() && x.name() == QLatin1String("xf"))
                styleFormats << x.attributes().value(QLatin1String("numFmtId")).toInt();
        }
    }
    QXmlStreamReader x(zip.Read(part));
    int row = 0, col = 0;
    QString type;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("col")) {
            const int style = x.attributes().value(QLatin1String("style")).toInt();
            if (styleFormats.value(style) == 49)
                for (int c = x.attributes().value(QLatin1String("min")).toInt();
                     c <= x.attributes().value(QLatin1String("max")).toInt(); ++c)
                    result.columnFormats[c - 1] = QStringLiteral("@");
        } else if (x.name() == QLatin1String("c")) {
            ParseCellRef(x.attributes().value(QLatin1String("r")).toString(), row, col);
            type = x.attributes().value(QLatin1String("t")).toString();
        } else if (x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            result.cells[{row, col}] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        } else if (x.name() == QLatin1String("t")) {
            result.cells[{row, col}] += x.readElementText();
        }
    }
    return result;
}

} // namespace zq
