#pragma once
// The sample window of a stored source editor: the sample source of the editor's kind, read from
// the data folder's "sample/" folder, read-only, in a window of its own that stays on top beside
// the others. Each source editor has at most one; it belongs to that editor.

#include "app/zqforms.h"

#include <QPointer>

class QAction;
class QToolBar;
class TzqMemo;

// The sample file of a kind under the data folder ("sample/procedure.sql"); empty for a code
// without one.
QString SampleFileName(int code);

class TfrmSample : public TzqForm {
    Q_OBJECT
public:
    // Shows the sample of kind ObjectType (51 to 56) in AOwner's sample window, the one *Window
    // holds (AOwner's own member), made the first time and kept there until it closes. A missing
    // file (or another kind) says "该文件不存在。" and closes the window; a file that cannot be read
    // raises its error. The window shown, or none.
    static TfrmSample* ShowWindow(TzqForm* AOwner, QPointer<QWidget>* Window, int ObjectType);
    ~TfrmSample() override;

    // GUI\SAMPLE: placed one caption height above and left of the mouse, with the size it had.
    void LoadLayout();
    void SaveLayout();

    QToolBar* tolCmd = nullptr;
    QAction* btnExit = nullptr;
    TzqMemo* txtSample = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    TfrmSample(TzqForm* AOwner, QPointer<QWidget>* Window);
    void Detach();

    QPointer<TzqForm> FOwner;
    QPointer<QWidget>* FWindow; // in FOwner, valid while it lives
};
