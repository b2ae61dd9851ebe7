// The data grids' edit commands: select all, copy and paste of tab-separated records.
#include "controls/zqdbgrid.h"

#include "controls/zqdbgridpriv.h"
#include "core/zqsub.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>

namespace {

// A value as the clipboard carries it: one holding TAB, CR, LF or '"' goes in double quotes.
QString clipValue(QString v)
{
    const bool plain = std::none_of(v.cbegin(), v.cend(), [](QChar c) {
        return c == u'\t' || c == u'\n' || c == u'\r' || c == u'"';
    });
    if (plain)
        return v;
    v.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    v.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    v.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Edit commands

void TzqCustomDBGrid::selectAll()
{
    if (!FDataLink.Active())
        return;
    FDataLink.UpdateData();
    FBookmarks.SelectAll();
    FColStart = 0;
    FColEnd = std::max({int(FVisibleColumns.size()), DataSet()->FieldCount(), 1}) - 1;
    CopyWhole() = false;
    InvalidateGrid();
}

QString TzqCustomDBGrid::CopyText()
{
    if (!FDataLink.Active())
        return {};
    TDataSet* ds = DataSet();
    if (FBookmarks.Count() == 0) {
        const TField* f = SelectedField();
        if (!f || ds->RecordCount() == 0)
            return {};
        return f->AsString().isNull() ? QStringLiteral("") : f->AsString();
    }
    FDataLink.UpdateData();
    TWaitCursor wait;
    const TBookmark saved = ds->GetBookmark();
    ds->DisableControls();
    const auto restore = qScopeGuard([this, ds, &saved] {
        try {
            if (!saved.isEmpty() && ds->BookmarkValid(saved))
                ds->GotoBookmark(saved);
        } catch (...) {
            // The record being left could not be posted: it stays where the copy ended.
        }
        EnableControls();
    });
    const int lo = std::min(FColStart, FColEnd), hi = std::max(FColStart, FColEnd);
    std::vector<const TField*> fields;
    const std::vector<int> order = FieldOrder();
    for (size_t j = 0; j < order.size(); ++j) {
        const TField* f = ds->Fields(order[j]);
        if (f->Visible() && (CopyWhole() || (int(j) >= lo && int(j) <= hi)))
            fields.push_back(f);
    }
    const bool lineEnds = FBookmarks.Count() > 1;
    QString text;
    for (int i = 0; i < FBookmarks.Count(); ++i) {
        ds->GotoBookmark(FBookmarks.Items(i));
        bool first = true;
        for (const TField* f : fields) {
            if (!first)
                text += QLatin1Char('\t');
            first = false;
            if (f->DataType() != ftOraBlob && f->DataType() != ftOraClob)
                text += clipValue(f->AsString());
        }
        if (lineEnds)
            text += QLatin1String("\r\n");
        if (i == 0) // records of one result are alike in length
            text.reserve(text.size() * FBookmarks.Count() * 5 / 4);
    }
    return text;
}

void TzqCustomDBGrid::CopyToClipboard()
{
    if (!FDataLink.Active())
        return;
    if (FBookmarks.Count() == 0 && !SelectedField())
        return; // the indicator column copies nothing
    const QString text = CopyText();
    QGuiApplication::clipboard()->setText(text);
}

void TzqCustomDBGrid::PasteFromClipboard()
{
    FEditor.Show();
    if (EditorMode())
        FEditor.Edit()->PasteFromClipboard();
}

void TzqCustomDBGrid::ClearSelected()
{
    FEditor.Show();
    if (EditorMode())
        FEditor.Edit()->ClearSelected();
}

QList<QStringList> ParseGridPaste(const QString& input, bool* lastEnded)
{
    QString text = input;
    qsizetype added = 0;
    if (!text.endsWith(QLatin1Char('\n'))) {
        text += QLatin1String("\r\n");
        added = 2;
    }
    QList<QStringList> lines;
    QStringList line;
    const qsizetype n = text.size();
    qsizetype p = 0;
    bool ended = true;
    while (p < n) {
        QString value;
        if (text[p] == u'"') {
            // A quoted value: doubled quotes are one, TAB and line ends are data.
            qsizetype q = p + 1;
            bool closed = false;
            while (q < n) {
                if (text[q] == u'"') {
                    if (q + 1 < n && text[q + 1] == u'"') {
                        value += u'"';
                        q += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                value += text[q++];
            }
            if (!closed) {
                // Open to the end of the text: all of it is the value.
                value.chop(std::min<qsizetype>(added, value.size()));
                line << value;
                lines << line;
                ended = false;
                break;
            }
            p = q + 1;
            while (p < n && text[p] != u'\t' && text[p] != u'\n')
                ++p; // after the closing quote: ignored
        } else {
            qsizetype q = p;
            while (q < n && text[q] != u'\t' && text[q] != u'\n')
                ++q;
            value = text.mid(p, (q < n && text[q] == u'\n' && q > p && text[q - 1] == u'\r') ? q - 1 - p : q - p);
            p = q;
        }
        line << value;
        if (p < n && text[p] == u'\n') {
            lines << line;
            line.clear();
        }
        ++p; // past the TAB or LF
    }
    if (lastEnded)
        *lastEnded = ended;
    return lines;
}

void TzqCustomDBGrid::PasteRecords(const QString& text)
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return;
    bool lastEnded = true;
    const QList<QStringList> lines = ParseGridPaste(text, &lastEnded);
    TWaitCursor wait;
    TAutoCommitScope autoCommit(this);
    // Text typed into the cell before stays; the editor's unchanged text is no value.
    if (FDataLink.IsModified() && FEditor.Text() != FEditor.CellText())
        FDataLink.UpdateData();
    else
        FDataLink.Reset();
    ds->DisableControls();
    const auto enable = qScopeGuard([this] { EnableControls(); });
    // Each record goes after the one before, so that the records keep the order of the lines.
    const auto insertNext = [ds](bool first) {
        if (first) {
            ds->CheckBrowseMode();
            ds->Insert();
            return;
        }
        ds->CheckBrowseMode(); // posts the record filled last
        ds->Next();
        if (ds->Eof())
            ds->Append();
        else
            ds->Insert();
    };
    insertNext(true);
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const QStringList& values = lines[l];
        for (int i = 0; i < values.size() && i < ds->FieldCount(); ++i)
            ds->Fields(i)->SetAsString(values[i]);
        if (l + 1 < lines.size() || lastEnded)
            insertNext(false);
    }
}
