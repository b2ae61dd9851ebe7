#pragma once
// "注释检查": the comment lines of the stored programs selected in a connection window's object
// list. Every line that holds a part of a comment is listed with the comment drawn in green; a
// program without any gets one row "（没有注释）". A double click opens the program at the line;
// the list goes to a workbook or the clipboard.

#include "app/zqforms.h"
#include "frames/zqcommentscan.h"

#include <QAbstractTableModel>
#include <QString>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTableView;
class QToolBar;
class QToolButton;
class TADQuery;

// One program to check, copied from the object list when the window opens.
struct TCommentProgram {
    QString Owner;
    QString Name;
    QString TypeText; // "PACKAGE BODY"
    int TypeCode = 0;
};

// One row of the list: a line of a program (Line from 1), or the program's row without comments
// (Line 0).
struct TCommentRow {
    int Program = 0;
    int Line = 0;
    bool First = false; // the program's first row shows its name and type
    TCommentState Start = csNone; // the scan state at the start of the line
    QString Text;       // without the final LF
};

// The list's cells: name, type, line number, text; row 0 of the grid is the header.
class TCommentModel : public QAbstractTableModel {
public:
    explicit TCommentModel(QObject* parent) : QAbstractTableModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The text of a cell, counting the header as row 0 (as the outputs write it).
    QString Cell(int col, int row) const;
    int RowCount() const { return int(FRows.size()) + 1; }
    const TCommentRow& Row(int index) const { return FRows[size_t(index)]; }

    void Clear();
    void Append(std::vector<TCommentRow>&& rows);
    void SetPrograms(const std::vector<TCommentProgram>* programs) { FPrograms = programs; }

private:
    const std::vector<TCommentProgram>* FPrograms = nullptr;
    std::vector<TCommentRow> FRows;
};

class TfrmComment : public TzqForm {
    Q_OBJECT
public:
    // AOwner: the connection; Programs (the object list's selected rows, in list order) are
    // checked. The list is a copy: refreshing or closing the object list leaves this window whole.
    TfrmComment(TzqSession* AOwner, std::vector<TCommentProgram> Programs);

    // Reads the programs again and lists their comment lines; Esc stops between programs.
    void Reload() override;
    // Opens the program of the current row at its line.
    void mnuSourceClick();
    void actExcelExecute();
    void actCopyExecute();
    void LoadFormSettings() override;
    void SaveFormSettings() override;

    // The programs as copied when the window opened.
    const std::vector<TCommentProgram>& ProgramList() const { return FProgramList; }
    TCommentModel* Model() const { return FModel; }
    // The current data row (from 1), 0 when none.
    int CurrentRow() const;
    void SetCurrentRow(int row);

    QToolBar* tolCmd;
    QAction* actRefresh;
    QAction* actOutput;
    QAction* actExcel;
    QAction* actCopy;
    QAction* actExit;
    QToolButton* btnOutput;
    QMenu* popOutput;
    QLabel* lblComment1;
    QTableView* grdComment;
    QMenu* popComment;
    QAction* mnuSource;
    TADQuery* qrySource;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void FitTextColumn();

    std::vector<TCommentProgram> FProgramList;
    TCommentModel* FModel;
    QSize FSavedSize;
};
