#pragma once
// "详细信息 - SGA大小": a two-level list of names and values (the SGA detail), group rows with
// their child rows under them, shown modally.

#include <QDialog>
#include <QList>
#include <QStringList>

class TzqTreeView;

class TfrmPerformHint : public QDialog {
    Q_OBJECT
public:
    // Names and Values by index, up to the shorter list; Child marks a name as a child row of the
    // latest group row (a child before any group becomes a group itself).
    static void ShowWindow(QWidget* AOwner, const QStringList& Names, const QList<bool>& Child,
                           const QStringList& Values);

    TzqTreeView* lstValues = nullptr;

private:
    explicit TfrmPerformHint(QWidget* owner);
    void Fill(const QStringList& names, const QList<bool>& child, const QStringList& values);
};
