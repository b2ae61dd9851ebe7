#pragma once
// The print dialog every window prints through. A window hands a print procedure to
// TfrmPrint::ShowWindow; the procedure records its pages between BeginPrint and EndPrint (the
// latter also when it fails), with PrintSource or its own drawing on prtData().Canvas(); the
// dialog then prints the recorded pages or shows them in the preview.

#include "controls/zqprinter.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class TzqComboBox;
class TzqNumEdit;

// What the print dialog and the preview need of the application, which sets them at start-up:
// the modal run of a dialog, the warning box, the PDF file to print into (empty: cancelled), the
// help of a window and the code editor's tab width. The defaults run Qt's own.
struct TPrintServices {
    std::function<int(QDialog*)> Exec;
    std::function<void(const QString& text)> Warning;
    std::function<QString(QWidget* parent, const QString& proposed)> PdfFileName;
    std::function<void(QWidget* window)> Help;
    std::function<int()> TabWidth;
    // An image of the main window's list by its index (none: no image).
    std::function<QIcon(int index)> Image;
};
TPrintServices& PrintServices();

// The main window, which owns the print dialog and the preview; none when there is none.
QWidget* PrintOwnerWindow();

// Sets the copies and collation of a job on the printer's settings: a printer that collates does
// both itself; one that only makes copies gets one copy when collation is asked, since the
// program then repeats the document.
void ApplyCopies(TPrinterSetting& setting, bool supportCollate, bool supportCopies, bool collate, int copies);

// What the user chose for a job.
struct TPrintJob {
    int Copies = 1;
    bool Collate = false;
    bool RangeAll = true;    // "所有(&A)"
    bool RangeSelect = false; // "指定页(&G)": From and To, each 0 for no limit
    int From = 0;
    int To = 0;
};
// The recorded pages (0-based) in the order they go to the printer, with the repetitions the
// program makes itself: the whole set copies times when it collates for a printer that cannot,
// each page copies times in a row for a printer that makes no copies.
QList<int> PrintPlan(int pageCount, bool supportCollate, bool supportCopies, const TPrintJob& job);

// The family printed text uses: name when it is installed, else the default print font.
QString PrintFontFamily(const QString& name);

class TfrmPrint : public QDialog {
    Q_OBJECT
public:
    // Runs the print dialog for PrintProc, which records the pages; nothing without one. An error
    // of the procedure or of the printer reaches the caller.
    static void ShowWindow(const QString& Title, const std::function<void()>& PrintProc);
    // Starts recording on the main recorder (its first page open).
    static void BeginPrint();
    // Ends recording; print procedures call it also when they fail.
    static void EndPrint();
    // Runs proc between BeginPrint and EndPrint, the end also when proc fails.
    static void Record(const std::function<void()>& proc);
    // Records a text on pages: the title above each page's text, the page number below, the
    // lines wrapped at the margins of the print options. ResetPageNumber numbers this text's
    // pages from 1; otherwise the numbers go on from the pages before it.
    static void PrintSource(const QString& Title, const QStringList& Source, bool ResetPageNumber);

    explicit TfrmPrint(const QString& title, QWidget* parent = nullptr);

    // The job the controls describe.
    TPrintJob Job() const;
    // Prints the recorded pages (0-based plan of PrintPlan) at the margins of the controls.
    void PrintPages();

    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnHelp = nullptr;
    TzqNumEdit* txtCopies = nullptr;
    QCheckBox* chkCollate = nullptr;
    QRadioButton* rdoPortrait = nullptr;
    QRadioButton* rdoLandscape = nullptr;
    TzqNumEdit* txtTopMargin = nullptr;
    TzqNumEdit* txtBottomMargin = nullptr;
    TzqNumEdit* txtLeftMargin = nullptr;
    TzqNumEdit* txtRightMargin = nullptr;
    TzqComboBox* cmbPrinterName = nullptr;
    QPushButton* btnProperty = nullptr;
    QRadioButton* rdoRangeAll = nullptr;
    QRadioButton* rdoRangeSelect = nullptr;
    TzqNumEdit* txtRangeFrom = nullptr;
    QLabel* lblRange = nullptr;
    TzqNumEdit* txtRangeTo = nullptr;
    QListWidget* lstFontName = nullptr;
    TzqNumEdit* txtFontSize = nullptr;

private:
    void SelectPrinter();         // A
    void LoadOptions();           // B
    void ApplyPrinterSettings();  // C
    void StoreOptions();          // D
    void btnOkClick();
    void btnPreviewClick();
    void btnPropertyClick();
    void grpOrientationClick();
    void UpdateCollate();
    void UpdateRange();
    int CopiesPosition() const;
    QPageLayout::Orientation ChosenOrientation() const;

    QString FTitle;
};
