#include "app/zqhhelp.h"

#include "app/zqdialogs.h"
#include "app/zqprocess.h"
#include "controls/fprint.h"
#include "core/zqsub.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QTextStream>
#include <QUrl>
#include <QTimer>
#include <QWhatsThis>
#include <QWidget>

namespace {

const char* const kHelpContextProperty = "zqHelpContext";

QString& helpFolder()
{
    static QString folder;
    return folder;
}

QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Reads a text file of the help folder; false when it cannot be read.
bool ReadHelpFile(const QString& path, QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd())
        lines << in.readLine();
    return true;
}

// The map's entries: "default" and the context numbers as text, each to its page.
bool ReadMap(QHash<QString, QString>& map, QString& error)
{
    const QString folder = HelpFolder();
    if (!QFileInfo(folder).isDir()) {
        error = QStringLiteral("找不到帮助文件夹 %1 。").arg(Shown(folder));
        return false;
    }
    QStringList lines;
    const QString mapFile = folder + QStringLiteral("helpmap.txt");
    if (!ReadHelpFile(mapFile, lines)) {
        error = QStringLiteral("找不到帮助文件 %1 。").arg(Shown(mapFile));
        return false;
    }
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || eq <= 0)
            continue;
        map.insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    return true;
}

// The page of a context, or of the default topic when context is 0. Empty with error set when
// something is missing; empty without error when the map names no page for the context.
QString PageOf(int context, QString& error)
{
    QHash<QString, QString> map;
    if (!ReadMap(map, error))
        return QString();
    const QString entry = map.value(context == 0 ? QStringLiteral("default") : QString::number(context));
    if (entry.isEmpty()) {
        if (context == 0)
            error = QStringLiteral("帮助文件 %1 中没有默认主题。").arg(Shown(HelpFolder() + QStringLiteral("helpmap.txt")));
        return QString();
    }
    return entry;
}

bool OpenPage(const QString& entry)
{
    const qsizetype hash = entry.indexOf(QLatin1Char('#'));
    const QString file = HelpFolder() + (hash < 0 ? entry : entry.left(hash));
    if (!QFileInfo(file).isFile()) {
        MsgBox(QStringLiteral("找不到帮助文件 %1 。").arg(Shown(file)), MB_ICONERROR);
        return false;
    }
    QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    if (hash >= 0)
        url.setFragment(entry.mid(hash + 1));
    if (!ShellOpen(url)) {
        MsgBox(QStringLiteral("无法打开帮助文件 %1 。").arg(Shown(file)), MB_ICONERROR);
        return false;
    }
    return true;
}

// The pop-up text of an id in "cshelp.txt"; empty when there is none.
QString PopupText(int id)
{
    QStringList lines;
    if (!ReadHelpFile(HelpFolder() + QStringLiteral("cshelp.txt"), lines))
        return QString();
    QStringList text;
    bool inTopic = false;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral(".topic"))) {
            if (inTopic)
                break;
            inTopic = line.mid(6).trimmed() == QString::number(id);
            continue;
        }
        if (inTopic)
            text << line;
    }
    return text.join(QLatin1Char('\n')).trimmed();
}

} // namespace

QString HelpFolder()
{
    if (!helpFolder().isEmpty())
        return helpFolder();
    return ProgramFolder + QStringLiteral("help/");
}

void SetHelpFolder(const QString& folder)
{
    helpFolder() = folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void SetHelpContext(QWidget* widget, int context)
{
    widget->setProperty(kHelpContextProperty, context);
}

int HelpContext(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const int context = w->property(kHelpContextProperty).toInt();
        if (context != 0)
            return context;
    }
    return 0;
}

bool ShowHelpContext(int context)
{
    QString error;
    QString page = PageOf(context, error);
    if (page.isEmpty() && error.isEmpty())
        page = PageOf(0, error); // a context without a page of its own: the default topic
    if (page.isEmpty()) {
        MsgBox(error, MB_ICONERROR);
        return false;
    }
    return OpenPage(page);
}

bool ShowHelpIndex()
{
    return ShowHelpContext(0);
}

void ShowHelpFor(const QWidget* widget)
{
    ShowHelpContext(HelpContext(widget));
}

// ---- THTMLHelp ----

THTMLHelp::THTMLHelp(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("hlpMain"));
    qApp->installEventFilter(this);
    PrintServices().Help = [](QWidget* window) { ShowHelpFor(window); };
}

THTMLHelp::~THTMLHelp() = default;

bool THTMLHelp::OnApplicationHelp(int Command, qintptr Data)
{
    switch (Command) {
    case HELP_CONTEXT:
        ShowHelpContext(int(Data));
        break;
    case HELP_INDEX:
    case HELP_FINDER:
        ShowHelpIndex();
        break;
    case HELP_CONTEXTPOPUP: {
        // The context's page when the map names one, else its pop-up text; no message either way.
        QString error;
        const QString page = PageOf(int(Data), error);
        if (!page.isEmpty() && QFileInfo(HelpFolder() + page.section(QLatin1Char('#'), 0, 0)).isFile()) {
            OpenPage(page);
            break;
        }
        const QString text = PopupText(int(Data));
        if (!text.isEmpty())
            QWhatsThis::showText(FPopupPos, text, QApplication::activeWindow());
        break;
    }
    case HELP_SETPOPUP_POS:
        FPopupPos = QPoint(int(Data & 0xFFFF), int((Data >> 16) & 0xFFFF));
        break;
    default:
        break;
    }
    return false;
}

bool THTMLHelp::eventFilter(QObject* watched, QEvent* e)
{
    // A dialog's help button in its frame: the page of the window's context instead of the
    // pointer's "what is this" mode, left once the mode has been entered.
    // Every top-level window is told; the page opens once.
    if (e->type() == QEvent::EnterWhatsThisMode) {
        static bool pending = false;
        if (!pending) {
            pending = true;
            QTimer::singleShot(0, this, [this] {
                pending = false;
                if (!QWhatsThis::inWhatsThisMode())
                    return;
                QWhatsThis::leaveWhatsThisMode();
                OnApplicationHelp(HELP_CONTEXT, HelpContext(QApplication::activeWindow()));
            });
        }
        return false;
    }
    if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            QWidget* target = QApplication::focusWidget();
            if (!target)
                target = static_cast<QWidget*>(watched);
            OnApplicationHelp(HELP_CONTEXT, HelpContext(target));
            return true;
        }
    }
    return QObject::eventFilter(watched, e);
}

#include "moc_zqhhelp.cpp"
