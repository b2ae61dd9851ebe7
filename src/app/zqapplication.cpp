#include "app/zqapplication.h"

#include "app/zqdialogs.h"
#include "controls/fprint.h"
#include "controls/zqdbgrid.h"
#include "core/zqsub.h"

#include <QKeyEvent>
#include <QWidget>

TzqApplication::TzqApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("ZQ12"));
    setOrganizationName(QStringLiteral("Halvreth"));
    setQuitOnLastWindowClosed(true);
    // The data grids ask their questions (the deletion prompt) through the program's message box.
    TzqDBGridV::SetConfirmHook([](const QString& text) { return MsgBox(text, MB_OKCANCEL | MB_ICONQUESTION) == IDOK; });
    // The print dialog and the preview run as the program's dialogs do.
    TPrintServices& print = PrintServices();
    print.Exec = [](QDialog* dialog) { return ExecDialog(dialog); };
    print.Warning = [](const QString& text) { MsgBox(text, MB_ICONWARNING); };
    print.PdfFileName = [](QWidget* parent, const QString& proposed) {
        return SaveFileDialog(parent, QStringLiteral("打印到PDF文件"), proposed, QStringLiteral("PDF文件(*.pdf)"));
    };
}

bool TzqApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
}

void ShowException(std::exception_ptr error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("未知错误。");
    }
    MsgBox(text, MB_ICONERROR);
}

// Watches the application's input while holds exist.
class TzqInputFilter : public QObject {
public:
    static TzqInputFilter& Instance()
    {
        static TzqInputFilter* filter = nullptr;
        if (!filter) {
            filter = new TzqInputFilter;
            filter->setParent(qApp);
            qApp->installEventFilter(filter);
        }
        return *filter;
    }

    std::vector<TzqInputHold*> holds; // the newest last

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        TzqInputHold* hold = nullptr;
        for (auto it = holds.rbegin(); it != holds.rend() && !hold; ++it)
            if ((*it)->active_)
                hold = *it;
        if (!hold)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            auto* widget = qobject_cast<QWidget*>(watched);
            if (key->key() == Qt::Key_Escape && widget &&
                widget->window() == QApplication::activeWindow() && hold->onEscape_)
                hold->onEscape_();
            return true;
        }
        case QEvent::ShortcutOverride:
            event->accept(); // taken by the widget, so that no shortcut fires
            return true;
        case QEvent::Close:
            // A window that closed now could free what the running call uses.
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && hold->deferCloses_) {
                if (!hold->closes_.contains(widget))
                    hold->closes_ << widget;
                event->ignore();
                return true;
            }
            return false;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }
};

TzqInputHold::TzqInputHold(std::function<void()> onEscape, bool deferCloses)
    : onEscape_(std::move(onEscape)), deferCloses_(deferCloses)
{
    TzqInputFilter::Instance().holds.push_back(this);
}

TzqInputHold::~TzqInputHold()
{
    Release();
    std::erase(TzqInputFilter::Instance().holds, this);
}

void TzqInputHold::Release()
{
    active_ = false;
    for (const QPointer<QWidget>& widget : std::exchange(closes_, {}))
        if (widget)
            QMetaObject::invokeMethod(widget, &QWidget::close, Qt::QueuedConnection);
}

bool EscPressed()
{
    bool pressed = false;
    {
        TzqInputHold hold([&] { pressed = true; });
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return pressed && QApplication::activeWindow() != nullptr;
}
