#include "app/zqapplication.h"

#include "app/zqdialogs.h"
#include "controls/fprint.h"
#include "controls/zqdbgrid.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "platform/zqmemory.h"

#include <QAction>
#include <QHeaderView>
#include <QIconEngine>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QPainter>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QShortcutEvent>
#include <QStyleOptionHeader>
#include <QThread>
#include <QThreadPool>
#include <QTranslator>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// A picture made when it is first drawn or measured.
class TLazyIconEngine : public QIconEngine {
public:
    explicit TLazyIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString iconName() override { return icon().name(); }
    QIconEngine* clone() const override { return new TLazyIconEngine(*this); }

private:
    QIcon& icon()
    {
        if (make_)
            icon_ = std::exchange(make_, nullptr)();
        return icon_;
    }

    std::function<QIcon()> make_;
    QIcon icon_;
};

// The platform's style, with three changes that cost less and show the same. The bars' overflow
// buttons share their pictures, made when they first show: loading them was most of a bar's
// creation (the image readers are looked for on the disk). A docked bar's background is drawn in
// strips: Qt blends a line of more than about a hundred pixels on its worker threads, which cost a
// bar more than the rest of its paint; clipped strips draw the same pixels on the calling thread.
// And a header is measured in the font it draws its captions in.
class TzqStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override
    {
        // The bars ask with a plain option, which is kept for when the picture is made.
        if ((icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
            || (option && option->type != QStyleOption::SO_Default))
            return QProxyStyle::standardIcon(icon, option, widget);
        // One picture for the bars of a direction: with one of its own, every bar (every window's)
        // would keep its pictures in the pixmap cache after it is gone, until the cache is full.
        const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
        std::optional<QIcon>& shared =
            extensionIcons_[icon == SP_ToolBarVerticalExtensionButton][direction == Qt::RightToLeft];
        if (!shared)
            shared = QIcon(new TLazyIconEngine([style = QPointer<const QProxyStyle>(this), icon, direction] {
                QStyleOption kept;
                kept.direction = direction;
                return style ? style->baseStyle()->standardIcon(icon, &kept, nullptr) : QIcon();
            }));
        return *shared;
    }

    // A header measures its captions in bold, as it draws the section of the current cell when it
    // highlights sections. One that does not draws them in its own font, and is measured in it:
    // the bold faces are not loaded for the lists of the first screen. A measure of no section
    // keeps the font its caller gave.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const auto* header = qobject_cast<const QHeaderView*>(widget);
        const auto* given = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (type != CT_HeaderSection || !header || !given || given->section < 0 || header->highlightSections()
            || !header->model())
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        QStyleOptionHeader plain = *given;
        const QVariant font = header->model()->headerData(plain.section, header->orientation(), Qt::FontRole);
        plain.fontMetrics = QFontMetrics(font.canConvert<QFont>() ? font.value<QFont>() : header->font());
        return QProxyStyle::sizeFromContents(type, &plain, size, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element != CE_ToolBar) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        constexpr int kStrip = 64;
        const QRect r = option->rect;
        const bool wide = r.width() >= r.height();
        const int length = wide ? r.width() : r.height();
        for (int from = 0; from < length; from += kStrip) {
            const int size = std::min(kStrip, length - from);
            painter->save();
            painter->setClipRect(wide ? QRect(r.left() + from, r.top(), size, r.height())
                                      : QRect(r.left(), r.top() + from, r.width(), size),
                                 Qt::IntersectClip);
            QProxyStyle::drawControl(element, option, painter, widget);
            painter->restore();
        }
    }

private:
    // [vertical][right to left]
    mutable std::optional<QIcon> extensionIcons_[2][2];
};

} // namespace

namespace {

// Qt's own dialogs and texts (the file and folder pickers, the standard buttons) in the program's
// language, from the translations the system's Qt ships, or one beside the program; without
// either they stay in English.
void InstallQtTranslation(QApplication& app)
{
    auto* translator = new QTranslator(&app);
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  QCoreApplication::applicationDirPath() + QStringLiteral("/translations")})
        if (translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
            app.installTranslator(translator);
            return;
        }
    delete translator;
}

} // namespace

TzqApplication::TzqApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    zq::KeepFreedMemory();
    idle_.setSingleShot(true);
    idle_.setInterval(30000);
    // Not while a long piece of work turns the event loop: it would stop for the trim, and fault
    // in again the memory the work takes next.
    connect(&idle_, &QTimer::timeout, this, [this] {
        if (InputHeld())
            idle_.start();
        else
            zq::GiveBackFreedMemory();
    });
    idle_.start();
    setStyle(new TzqStyle);
    setApplicationName(QStringLiteral("ZQ12"));
    setOrganizationName(QStringLiteral("Halvreth"));
    setQuitOnLastWindowClosed(true);
    InstallQtTranslation(*this);
    // The data grids ask their questions (the deletion prompt) through the program's message box;
    // Return keeps the records.
    TzqDBGridV::SetConfirmHook(
        [](const QString& text) { return MsgBox(text, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK; });
    // The print dialog and the preview run as the program's dialogs do.
    TPrintServices& print = PrintServices();
    print.Exec = [](QDialog* dialog) { return ExecDialog(dialog); };
    print.Warning = [](const QString& text) { MsgBox(text, MB_ICONWARNING); };
    print.PdfFileName = [](QWidget* parent, const QString& proposed) {
        return SaveFileDialog(parent, QStringLiteral("打印到PDF文件"), proposed, QStringLiteral("PDF文件(*.pdf)"));
    };
}

namespace {

// The events of a user's action: the settings their handling changes are written once, when the
// outermost of them has been handled (a dialog it opens runs inside it).
bool IsUserAction(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::Close:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// The action a key that is live in several scopes means: the nearest one to the focus that a
// window holds for itself (a child window's 执行(&E) before the main menu bar's 编辑(&E)).
QAction* NearestWindowAction(const QKeySequence& key)
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        for (QAction* a : w->actions())
            if (a->isEnabled() && a->shortcutContext() == Qt::WidgetWithChildrenShortcut && a->shortcuts().contains(key))
                return a;
    return nullptr;
}

// The events under way on this thread, the nested ones included.
thread_local int t_eventDepth = 0;

} // namespace

bool TzqApplication::notify(QObject* receiver, QEvent* event)
{
    ++t_eventDepth;
    const auto left = qScopeGuard([] { --t_eventDepth; });
    std::optional<TDeferRegistryWrites> action;
    if (IsUserAction(event->type())) {
        action.emplace();
        idle_.start();
    }
    try {
        if (event->type() == QEvent::Shortcut) {
            const auto* shortcut = static_cast<QShortcutEvent*>(event);
            if (shortcut->isAmbiguous())
                if (QAction* own = NearestWindowAction(shortcut->key())) {
                    own->trigger();
                    return true;
                }
        }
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
        text = ErrorText(e);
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

    // Every wait stops as Esc stops the newest one.
    void StopAll()
    {
        const std::vector<TzqInputHold*> now = holds;
        for (auto it = now.rbegin(); it != now.rend(); ++it)
            if ((*it)->active_ && (*it)->onEscape_)
                (*it)->onEscape_();
    }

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

bool InputHeld()
{
    return !TzqInputFilter::Instance().holds.empty();
}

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

namespace {

std::function<void()> g_end;
std::optional<TAskNobody> g_endAsksNobody;
// How often a pending end looks whether the nested event loops have returned.
constexpr int kEndRetryMs = 20;

void TryEnd()
{
    if (!g_end)
        return;
    // In the main event loop and handling only this event: no window's code is under it.
    if (QThread::currentThread()->loopLevel() != 1 || t_eventDepth != 1) {
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            if (QApplication::activePopupWidget() == popup)
                break; // one that stays up would be met again and again
        }
        CancelModalDialogs();
        TzqInputFilter::Instance().StopAll();
        QTimer::singleShot(kEndRetryMs, qApp, TryEnd);
        return;
    }
    const std::function<void()> end = std::exchange(g_end, nullptr);
    g_endAsksNobody.reset();
    end();
}

} // namespace

void EndFromMainLoop(std::function<void()> end)
{
    if (g_end || !end)
        return;
    g_end = std::move(end);
    g_endAsksNobody.emplace();
    TryEnd();
}

bool EndPending()
{
    return bool(g_end);
}

bool EscPressed()
{
    if (EndPending())
        return true;
    bool pressed = false;
    {
        TzqInputHold hold([&] { pressed = true; });
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return pressed && QApplication::activeWindow() != nullptr;
}

bool TzqEscWatch::Pressed()
{
    if (since_.elapsed() < 50)
        return false;
    since_.restart();
    return EscPressed();
}

bool RunAside(const std::vector<std::function<void()>>& tasks, std::atomic<bool>& stop)
{
    // The state outlives this call for a task that is still on its way out.
    struct State {
        std::atomic<int> left;
        std::mutex lock;
        std::exception_ptr error;
    };
    if (tasks.empty())
        return true;
    const auto state = std::make_shared<State>();
    state->left = int(tasks.size());
    for (const std::function<void()>& task : tasks)
        QThreadPool::globalInstance()->start([state, task] {
            try {
                task();
            } catch (...) {
                const std::lock_guard<std::mutex> guard(state->lock);
                if (!state->error)
                    state->error = std::current_exception();
            }
            if (--state->left == 0) // wakes the loop below
                QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
        });
    bool pressed = false;
    {
        TzqInputHold hold([&] {
            pressed = true;
            stop = true;
        });
        while (state->left > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (state->error)
        std::rethrow_exception(state->error);
    return !pressed;
}
