#pragma once
// The dialog "GREP": the text the object list's full-text search looks for in the DDL of the
// objects, which objects it searches and whether letter case counts. The search itself is the
// caller's; the dialog only asks.
//
//   QString word = cmbFind->currentText();
//   int mode = lstObject->SelCount() > 0 ? 0 : 1;
//   bool charCase = false;
//   if (!TfrmGrep::ShowWindow(word, mode, charCase))
//       return;
//   ... for each object: if (GrepText(ddl, charCase).contains(word)) ...

#include <QDialog>

class QButtonGroup;
class QPushButton;
class TzqCheckBox;
class TzqRadioButton;
class TzqStrEdit;

// The text as the search compares it: upper-cased by the locale's rules when case does not
// count, else as it is. The dialog returns the word so, and the search converts the DDL the same way.
QString GrepText(const QString& text, bool charCase);

class TfrmGrep : public QDialog {
    Q_OBJECT
public:
    // The scopes, by the index of their item in the dialog.
    enum { gmSelected, gmListed, gmReread, gmAll };

    // Asks with GrepWord in the edit and item Mode of the scope selected; the case box starts
    // unticked whatever CharCase holds. True when the user pressed "开始": GrepWord is the text as
    // typed (not trimmed; upper-cased by GrepText unless case counts), Mode the selected scope and
    // CharCase the case box. False, with all three left alone, otherwise.
    static bool ShowWindow(QString& GrepWord, int& Mode, bool& CharCase);

    TfrmGrep();

    TzqStrEdit* txtGrepWord;
    QButtonGroup* rdoObject;
    TzqCheckBox* chkCharCase;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void btnOkClick();
    void btnCancelClick();
};
