#pragma once
// The modeless find and replace dialogs of the main window's Edit menu. They only collect what to
// find: the main window searches the focused code editor when they ask (Find, Replace).

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TFindDialog : public QDialog {
    Q_OBJECT
public:
    // The replace dialog has the replace text and its two buttons; neither offers a whole-word
    // option, and the find dialog searches forward only.
    TFindDialog(bool replace, QWidget* parent);

    QString FindText() const;
    void SetFindText(const QString& text);
    QString ReplaceText() const;
    bool MatchCase() const;
    bool IsReplace() const { return edtReplace != nullptr; }
    // The code editor searched: the one that had the focus when the dialog was opened.
    QPointer<QWidget> Editor;

    QLineEdit* edtFind = nullptr;
    QLineEdit* edtReplace = nullptr;
    QCheckBox* chkMatchCase = nullptr;
    QPushButton* btnFindNext = nullptr;
    QPushButton* btnReplace = nullptr;
    QPushButton* btnReplaceAll = nullptr;
    QPushButton* btnCancel = nullptr;

signals:
    void Find();
    // all: Replace All; otherwise the selection, then the next occurrence.
    void Replace(bool all);
};
