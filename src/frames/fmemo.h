#pragma once
// "字符串的编辑": one long text value edited in a code editor. Its place and size are kept
// under GUI\COMMENT, shared with the comment check window.

#include <QDialog>

class QPushButton;
class QVBoxLayout;
class TzqMemo;

// The row of a dialog's confirm and cancel buttons (centred, or to the right) at the end of
// layout; the confirm button is the default one.
void AddButtonRow(QDialog* dialog, QVBoxLayout* layout, const QString& okText, QPushButton*& ok,
                  QPushButton*& cancel, bool centred);

class TfrmMemo : public QDialog {
    Q_OBJECT
public:
    // Shows AComment for editing; after OK it holds the editor's whole text, exactly as edited.
    // The result is 1 for OK.
    static int ShowWindow(QString& AComment);

    TzqMemo* txtComment;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* e) override;

private:
    explicit TfrmMemo(QWidget* owner);
    void LoadSettings();
    void SaveSettings();
};
