#pragma once
// The compile error list of the trigger and stored source editors: its entries and where a
// double-click on one puts the caret.

#include <QString>
#include <functional>

// An entry of the error list: "LINE,POSITION:TEXT".
QString ErrorEntry(const QString& line, const QString& position, const QString& text);
// Whether an error of the dictionary is listed.
bool ListedError(const QString& text);

// Where a double-click on an error entry puts the caret: the entry's line and position (1-based,
// counted from the first body line) as a row and column of an editor whose text has headerCount
// lines before the body. A row beyond the last gives the start of the last line, a column beyond
// its line's end the end.
struct TCaretPlace {
    int Row = 0;
    int Col = 0;
};
TCaretPlace ErrorCaretPlace(const QString& entry, int headerCount, int rowCount, const std::function<int(int)>& rowLength);
