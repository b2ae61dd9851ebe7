/*
 * Shows a read-only sample source for one object kind in a stay-on-top window that belongs to an
 * editor. ShowWindow turns the kind into a file name through SampleFileName, reads the file, then
 * reuses the window held in the caller's QPointer or makes one and stores it there. The window
 * keeps the address of that pointer, so that Detach can empty it on close or destruction. The
 * layout is read when a window is made and written when it is destroyed.
 */
#include "tools/fsample.h"

#include "app/zqdialogs.h"
#include "app/zqplacement.h"
#include "controls/zqmemo.h"
#include "controls/zqtoolbar.h"
#include "core/zqreg.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kSampleKey = kRegRoot + QStringLiteral("\\GUI\\SAMPLE");

} // namespace

TfrmSample::TfrmSample(TzqForm* AOwner, QPointer<QWidget>* Window)
    : TzqForm(AOwner ? AOwner->OwnerForm() : nullptr), FOwner(AOwner), FWindow(Window)
{
    setObjectName(QStringLiteral("frmSample"));
    setParent(AOwner, Qt::Window | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("样本"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tolCmd = NewCommandBar(this);
    btnExit = new QAction(frmMain->imgMain.value(42), QStringLiteral("退出(&X)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setShortcut(QKeySequence::mnemonic(btnExit->text()));
    btnExit->setShortcutContext(Qt::WindowShortcut);
    connect(btnExit, &QAction::triggered, this, [this] { close(); });
    tolCmd->addAction(btnExit);
    layout->addWidget(tolCmd);
    txtSample = new TzqMemo(this);
    txtSample->setObjectName(QStringLiteral("txtSample"));
    txtSample->setReadOnly(true);
    ApplyControlFont(txtSample);
    layout->addWidget(txtSample, 1);
    resize(560, 420);
}

TfrmSample::~TfrmSample()
{
    // Saved here and not in closeEvent, so a window deleted together with its owner leaves its
    // layout too.
    SaveLayout();
    Detach();
}

void TfrmSample::Detach()
{
    // FOwner is tested first because FWindow points into it and must not be read once it is gone.
    // The comparison protects a successor: a closed window is freed later, when the pointer may
    // already hold a new one.
    if (FOwner && *FWindow == this)
        *FWindow = nullptr;
}

void TfrmSample::closeEvent(QCloseEvent* e)
{
    TzqForm::closeEvent(e);
    // Closed, it is freed shortly: the next request makes a new one.
    if (e->isAccepted())
        Detach();
}

TfrmSample* TfrmSample::ShowWindow(TzqForm* AOwner, QPointer<QWidget>* Window, int ObjectType)
{
    const QString name = SampleFileName(ObjectType);
    const QString file = name.isEmpty() ? QString() : DataFolder + name;
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        // The box runs an event loop in which the open window can close and be freed.
        const QPointer<TfrmSample> open = qobject_cast<TfrmSample*>(Window->data());
        MsgBox(QStringLiteral("该文件不存在。"), MB_ICONWARNING);
        if (open)
            open->close();
        return nullptr;
    }
    // Read before any window is made or changed, so a read error leaves an open window with its
    // old text.
    const QString text = ReadTextLines(file, GetTextEncoding()).join(QLatin1Char('\n'));
    auto* window = qobject_cast<TfrmSample*>(Window->data());
    if (!window) {
        window = new TfrmSample(AOwner, Window);
        *Window = window;
        window->ShowObjTypeIcon(99);
        window->setWindowTitle(ObjTypeName(ObjectType) + QStringLiteral(" - 样本"));
        window->LoadLayout();
    }
    window->txtSample->BeginUpdate();
    window->txtSample->setText(text);
    window->txtSample->EndUpdate();
    window->txtSample->ClearUndo();
    window->txtSample->setModified(false);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void TfrmSample::LoadLayout()
{
    TzqRegistry reg;
    if (!reg.OpenKey(kSampleKey, true))
        return;
    if (!LoadPlacement(this, reg, ppState | ppSize))
        PlaceAtMouse(this);
}

void TfrmSample::SaveLayout()
{
    TzqRegistry reg;
    if (!reg.OpenKey(kSampleKey, true))
        return;
    SavePlacement(this, reg, ppState | ppMinimizedFirst | ppPosition | ppSize);
}

QString SampleFileName(int code)
{
    static const char* const files[] = {"procedure.sql", "function.sql", "package.sql",
                                        "packagebody.sql", "type.sql", "typebody.sql"};
    // The kinds are consecutive and 51 is index 0: 53 gives files[2], "sample/package.sql", while
    // 50 and 57 give an empty name.
    if (code < 51 || code > 56)
        return QString();
    return QStringLiteral("sample/") + QLatin1String(files[code - 51]);
}

#include "moc_fsample.cpp"
