#pragma once
// The print preview: the recorded pages one at a time on a grey ground, each on white paper with
// a shadow, at the margins the pages will print at; paging and zoom from 0.5 to 2.0. The main
// window is hidden while it shows.

#include <QDialog>
#include <QImage>

class QAction;
class QLabel;
class QScrollArea;
class QToolBar;

class TfrmPreview : public QDialog {
    Q_OBJECT
public:
    // Shows the recorded pages modally; true when the user chose Print.
    static bool ShowWindow();

    explicit TfrmPreview(QWidget* parent = nullptr);

    // The picture of a recorded page (1-based) at a zoom factor, as the preview shows it.
    static QImage PageImage(int page, double rate);

    int Page() const { return FPage; }
    double Rate() const { return FRate; }

    QToolBar* tolCmd = nullptr;
    QAction* actPrint = nullptr;
    QAction* actPrevPage = nullptr;
    QAction* actNextPage = nullptr;
    QAction* actZoomUp = nullptr;
    QAction* actZoomDown = nullptr;
    QAction* actExit = nullptr;
    QScrollArea* scrPreview = nullptr;
    QLabel* imgPreview = nullptr;

private:
    void DrawPage();
    void UpdateActions();

    int FPage = 1;
    double FRate = 1.0;
};
