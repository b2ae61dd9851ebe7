#include "app/zqapplication.h"

#include "app/zqdialogs.h"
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

namespace {

// Watches the input of the application while a long loop polls EscPressed.
class EscFilter : public QObject {
public:
    bool polling = false;
    bool escape = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!polling)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            auto* widget = qobject_cast<QWidget*>(watched);
            if (key->key() == Qt::Key_Escape && widget && widget->window() == QApplication::activeWindow())
                escape = true;
            return true;
        }
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

bool EscPressed()
{
    static EscFilter* filter = nullptr;
    if (!filter) {
        filter = new EscFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
    filter->polling = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    filter->polling = false;
    const bool pressed = filter->escape && QApplication::activeWindow() != nullptr;
    filter->escape = false;
    return pressed;
}

