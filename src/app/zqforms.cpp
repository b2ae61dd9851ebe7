#include "app/zqforms.h"

#include "app/zqdialogs.h"
#include "core/zqoption.h"
#include "app/zqapplication.h"
#include "app/zqplacement.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "app/zqsession.h"
#include "platform/zqdb.h"
#include "app/zqdictquery.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace {

// The frames of child windows in the main window's area, while they live. A window destroyed on
// its own (its construction failed after it joined the main window) takes its frame along instead
// of leaving an empty page; a window whose frame goes leaves the frame alone.
QSet<const QMdiSubWindow*>& LiveFrames()
{
    static QSet<const QMdiSubWindow*> frames;
    return frames;
}

class TzqFormFrame : public QMdiSubWindow {
public:
    explicit TzqFormFrame(QWidget* form)
    {
        LiveFrames().insert(this);
        setWidget(form);
        setAttribute(Qt::WA_DeleteOnClose);
    }
    ~TzqFormFrame() override { LiveFrames().remove(this); }
};

} // namespace

TzqForm::TzqForm(TzqSession* AOwner)
{
    FUseLowerName = zqOption.UseLowerName;
    SetOwnerForm(AOwner);

    // Ctrl+PgUp and Ctrl+PgDn switch the pages wherever the focus is in the window, and no control
    // of the window sees them.
    for (const auto& [key, step] : {std::pair{Qt::Key_PageUp, -1}, std::pair{Qt::Key_PageDown, 1}}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step = step] { SwitchPage(step); });
    }
}

TzqForm::~TzqForm()
{
    MergeFormMenu(false);
    if (FSub && LiveFrames().contains(FSub)) {
        frmMain->DropChildWindowActivated(this);
        if (FSub->mdiArea())
            frmMain->RemoveChildWindow(FSub);
        FSub->deleteLater();
    }
    // Frames and controls of the window may use its queries while they close: they go before the
    // queries do.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void AllowLowerCaseNames(QWidget* window)
{
    // The designs make name fields upper case; lower-case names are typed as they are.
    for (TzqStrEdit* edit : window->findChildren<TzqStrEdit*>())
        edit->SetCharCase(ecNormal);
    for (TzqComboBox* combo : window->findChildren<TzqComboBox*>())
        combo->SetCharCase(ecNormal);
}

void TzqForm::Loaded()
{
    if (FUseLowerName)
        AllowLowerCaseNames(this);
    // Every code editor of the window takes the shared editor settings and completes names from
    // the window's connection.
    for (TzqMemo* memo : findChildren<TzqMemo*>()) {
        ApplyControlFont(memo);
        ConnectCodeAssist(memo, this);
    }
    // The first page control in depth-first order, embedded frames included.
    FPageControl = findChildren<QTabWidget*>().value(0);
    LoadFormSettings();

    FSub = new TzqFormFrame(this);
    frmMain->AddChildWindow(FSub);
    frmMain->OnChildWindowActivated(this, [this](QWidget* window) {
        if (window == this)
            FormActivate();
        else
            MergeFormMenu(false);
    });
    // A new window comes in front of the others and takes the keys.
    if (SourceMode == smShow)
        frmMain->ShowChildWindow(this);
    // Fitted into the area once the main window has laid out its new task button; a normal window
    // is as wide as its tool bars, so that none hides buttons behind its overflow mark.
    QTimer::singleShot(0, this, [this, sub = QPointer<QMdiSubWindow>(FSub)] {
        if (!sub)
            return;
        if (!sub->isMaximized() && !sub->isMinimized()) {
            int bars = 0;
            for (const QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
                if (!bar->isHidden())
                    bars = std::max(bars, bar->sizeHint().width());
            if (bars > width())
                sub->resize(sub->width() + bars - width(), sub->height());
        }
        frmMain->FitIntoArea(sub);
    });
}

void TzqForm::SetOwnerForm(TzqSession* value)
{
    if (value == FOwnerForm)
        return;
    FOwnerForm = value;
    for (const auto& query : FQueries)
        query->SetConnection(value ? &value->dbsMain : nullptr);
}

TADQuery* TzqForm::CreateQuery()
{
    FQueries.push_back(std::make_unique<TADQuery>(FOwnerForm ? &FOwnerForm->dbsMain : nullptr));
    return FQueries.back().get();
}

void TzqForm::SaveWindowSize(TzqRegistry& reg) const
{
    if (const QWidget* frame = parentWidget())
        SavePlacement(frame, reg, ppSize | ppNormalOnly);
}

void TzqForm::FreeQuery(TADQuery* query)
{
    std::erase_if(FQueries, [query](const std::unique_ptr<TADQuery>& q) { return q.get() == query; });
}

void TzqForm::SetObjType(int value)
{
    if (value == FObjType)
        return;
    FObjType = value;
    ShowObjTypeIcon(value);
}

void TzqForm::SetIsNew(bool value)
{
    FIsNew = value;
    ChangedIsNew();
}

void TzqForm::ShowObjTypeIcon(int Value)
{
    const QIcon icon = frmMain->imgMain.value(Value);
    setWindowIcon(icon);
    if (FTaskButton)
        FTaskButton->setIcon(icon);
}

QString TzqForm::TaskCaption() const
{
    return FTaskButton ? FTaskButton->text() : QString();
}

void TzqForm::SetTaskCaption(const QString& value, const QString& suffix)
{
    if (!FTaskButton)
        return;
    // The suffix stands after the cut, so that no length of the text hides it.
    FTaskButton->setText((value.size() > 12 ? value.left(12) + QChar(0x2026) : value) + suffix);
}

void TzqForm::ShowConnectionCaption(const QString& prefix)
{
    if (!FOwnerForm)
        return;
    setWindowTitle(prefix + FOwnerForm->DisplayText());
    SetTaskCaption(FOwnerForm->ConnectionText(), FOwnerForm->DisplaySuffix());
}

void TzqForm::CreateTaskButton()
{
    if (!FTaskButton)
        FTaskButton = frmMain->AddTaskButton(this, QString());
}

QString TzqForm::SchemaPrefix(const QString& Schema) const
{
    return SchemaPrefixEx(Schema, Schema);
}

QString TzqForm::SchemaPrefixEx(const QString& Schema, const QString& Other) const
{
    return PrefixRule().Of(Schema, Other);
}

TPrefixRule TzqForm::PrefixRule() const
{
    TPrefixRule rule;
    rule.Script = SourceMode != smShow;
    rule.Owner = ScriptOption.Owner;
    if (rule.Script && FOwnerForm)
        rule.LoginUser = FOwnerForm->dbsMain.Params().Values(QStringLiteral("User_Name"));
    return rule;
}

bool TzqForm::CloseQuery()
{
    bool result = true;
    if (Modified()) {
        // Asked over the window, whose caption names what Yes compiles and No throws away.
        if (FSub)
            frmMain->ShowChildWindow(this);
        switch (MsgBox(QStringLiteral("当前信息已被改变，需要重新编译吗？"), MB_ICONQUESTION | MB_YESNOCANCEL)) {
        case IDCANCEL:
            result = false;
            break;
        case IDYES:
            Compile();
            result = !Modified();
            break;
        default:
            break;
        }
    }
    if (result)
        SaveFormSettings();
    return result;
}

bool TzqForm::event(QEvent* e)
{
    if (e->type() == WM_DBCHANGE) {
        DBChange();
        return true;
    }
    if (e->type() == WM_RELOAD) {
        Reload();
        return true;
    }
    if (e->type() == QEvent::WindowTitleChange && FTaskButton)
        FTaskButton->setToolTip(windowTitle());
    return QWidget::event(e);
}

void TzqForm::closeEvent(QCloseEvent* e)
{
    bool canClose = false;
    Guarded([&] { canClose = CloseQuery(); });
    if (!canClose) {
        e->ignore();
        return;
    }
    e->accept();
    // Whether its frame or the window itself was closed, the window leaves the main window at once
    // and is freed when control returns to the event loop.
    if (FSub) {
        frmMain->RemoveChildWindow(FSub);
        FSub->deleteLater();
    }
}

void TzqForm::SetFormMenu(QMenu* menu)
{
    MergeFormMenu(false);
    FFormMenu = menu;
    if (FSub && frmMain->ActiveChildWindow() == this)
        MergeFormMenu(true);
}

void TzqForm::MergeFormMenu(bool active)
{
    // A main window that is going (frmMain is cleared first) has no menu bar to change.
    if (!FFormMenu || !FSub || !frmMain)
        return;
    frmMain->MergeChildMenu(FFormMenu, active);
}

void TzqForm::FormActivate()
{
    MergeFormMenu(true);
    if (FOwnerForm)
        frmMain->SelectConnection(FOwnerForm);
    if (FTaskButton)
        FTaskButton->setChecked(true);
    // The status bar shows this window's own text, not what the window before it left there.
    frmMain->SetDefMessage();
}

void TzqForm::SwitchPage(int step)
{
    if (!FPageControl || FPageControl->count() <= 1)
        return;
    FPageControl->setFocus();
    // As the arrow keys move on a tab bar: to the next enabled page shown, not past either end.
    for (int i = FPageControl->currentIndex() + step; i >= 0 && i < FPageControl->count(); i += step) {
        if (FPageControl->isTabEnabled(i) && FPageControl->isTabVisible(i)) {
            FPageControl->setCurrentIndex(i);
            return;
        }
    }
}

#include "moc_zqforms.cpp"
