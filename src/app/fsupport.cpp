/*
 * Collects facts about the running program, the Oracle client and the system, formats them as text
 * lines and shows them in a modal dialog that copies or prints them. Data runs one way: ShowWindow
 * passes the result of CurrentSupportFacts through SupportLines to the constructor, which fills a
 * read-only text box. Copy and print then take their text from that box. SupportLines and
 * UserStanding depend on their arguments alone, while the facts come from shared client paths and
 * from system calls.
 */
#include "app/fsupport.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "controls/fprint.h"
#include "core/zqclient.h"
#include "core/zqsub.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <grp.h>
#include <unistd.h>
#include <vector>

// The id is tested first, so root stays "Administrator" whatever its groups. Group names must
// match whole and in case: id 1000 with "users" and "wheel" gives "Power Users", with "Wheel" only
// "Users".
QString UserStanding(unsigned userId, const QStringList& groups)
{
    if (userId == 0)
        return QStringLiteral("Administrator");
    for (const char* admin : {"sudo", "wheel", "admin"})
        if (groups.contains(QLatin1String(admin)))
            return QStringLiteral("Power Users");
    return QStringLiteral("Users");
}

namespace {

// The standing of this process's user; "Unknown" when the groups cannot be read.
QString CurrentStanding()
{
    // A size of 0 asks only for the number of groups; nothing is written through the null pointer.
    const int n = getgroups(0, nullptr);
    if (n < 0)
        return QStringLiteral("Unknown");
    // The spare element keeps data() usable when there are no supplementary groups.
    std::vector<gid_t> ids(size_t(n) + 1);
    // This second call fails if the process has gained groups since the count, and the standing is
    // then "Unknown".
    const int got = getgroups(n, ids.data());
    if (got < 0)
        return QStringLiteral("Unknown");
    // Cuts the unused tail, whose zeros would otherwise be looked up as group id 0.
    ids.resize(size_t(got));
    // POSIX leaves open whether getgroups includes the effective group. A duplicate does no harm,
    // as the names are only searched.
    ids.push_back(getegid());
    QStringList names;
    // getgrgid may reuse its buffer on the next call, so the name is copied at once. An id without
    // a group entry is skipped.
    for (gid_t id : ids)
        if (const group* g = getgrgid(id))
            names << QString::fromLocal8Bit(g->gr_name);
    return UserStanding(geteuid(), names);
}

} // namespace

TSupportFacts CurrentSupportFacts()
{
    TSupportFacts f;
    // ZQ_VERSION has to be a string literal, since it is joined to " (" at compile time.
    f.Version = QStringLiteral(ZQ_VERSION " (") + QSysInfo::buildCpuArchitecture() + QStringLiteral(")");
    f.ProgramPath = QApplication::applicationFilePath();
    f.OracleHome = OracleHomePath;
    f.OciDll = OciDllPath;
    f.TnsNames = TnsNamesPath;
    f.OS = QSysInfo::prettyProductName();
    if (f.OS.isEmpty())
        f.OS = QStringLiteral("Unknown");
    f.Standing = CurrentStanding();
    f.Path = qEnvironmentVariable("PATH");
    return f;
}

QStringList SupportLines(const TSupportFacts& f)
{
    QStringList s;
    s << QStringLiteral("【Zequora信息】");
    s << QStringLiteral("  版本         : ") + f.Version;
    s << QStringLiteral("  程序的路径   : ") + f.ProgramPath;
    s << QString() << QStringLiteral("【Oracle信息】");
    s << QStringLiteral("  Oracle主页       : ") + f.OracleHome;
    // The client's files only once the discovery found a home.
    const bool home = !f.OracleHome.isEmpty();
    s << QStringLiteral("  OCI.DLL的路径      : ") + (home && !f.OciDll.isEmpty() ? f.OciDll : QString());
    s << QStringLiteral("  tnsnames.ora的路径 : ") + (home && !f.TnsNames.isEmpty() ? f.TnsNames : QString());
    s << QString() << QStringLiteral("【OS信息】");
    s << QStringLiteral("  OS                 : ") + f.OS;
    s << QStringLiteral("  用户权限         : ") + f.Standing;
    // An empty PATH still splits into one empty part, so first() is valid.
    const QStringList parts = f.Path.split(QLatin1Char(':'));
    s << QStringLiteral("  PATH环境变量       : ") + parts.first();
    // 23 blanks put later folders under the first: the label takes 2 + 4 + 8 + 7 + 2 columns, each
    // Chinese character counted as two.
    for (qsizetype i = 1; i < parts.size(); ++i)
        s << QString(23, QLatin1Char(' ')) + parts[i];
    return s;
}

TfrmSupport::TfrmSupport(const QStringList& lines, QWidget* parent) : QDialog(parent), S(lines)
{
    setObjectName(QStringLiteral("frmSupport"));
    setWindowTitle(QStringLiteral("支持信息"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tolCmd"));
    auto* popOutput = new QMenu(this);
    popOutput->setObjectName(QStringLiteral("popOutput"));
    actCopy = popOutput->addAction(QStringLiteral("导出到剪贴板(&C)"));
    actCopy->setObjectName(QStringLiteral("actCopy"));
    actPrint = popOutput->addAction(QStringLiteral("打印(&P)"));
    actPrint->setObjectName(QStringLiteral("actPrint"));
    btnOutput = new QToolButton(bar);
    btnOutput->setObjectName(QStringLiteral("btnOutput"));
    btnOutput->setText(QStringLiteral("导出(&P)"));
    btnOutput->setMenu(popOutput);
    // The main window's images, as its own actions show them.
    if (const auto& image = PrintServices().Image) {
        btnOutput->setIcon(image(36));
        btnOutput->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        actCopy->setIcon(image(21));
        actPrint->setIcon(image(98));
    }
    btnOutput->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(btnOutput);
    layout->addWidget(bar);

    txtSupport = new QPlainTextEdit(this);
    txtSupport->setObjectName(QStringLiteral("txtSupport"));
    txtSupport->setReadOnly(true);
    // Long paths stay on one line, which keeps the label columns readable.
    txtSupport->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtSupport->setPlainText(S.join(QLatin1Char('\n')));
    layout->addWidget(txtSupport, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    buttons->addWidget(btnOK);
    layout->addLayout(buttons);
    resize(640, 420);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(actCopy, &QAction::triggered, this, [this] { Guarded([this] { actCopyExecute(); }); });
    connect(actPrint, &QAction::triggered, this, [this] { Guarded([this] { actPrintExecute(); }); });
}

void TfrmSupport::actCopyExecute()
{
    QApplication::clipboard()->setText(txtSupport->toPlainText());
    MsgBox(QStringLiteral("已经输出到剪切板。"), MB_ICONINFORMATION);
}

void TfrmSupport::actPrintExecute()
{
    TfrmPrint::ShowWindow(QStringLiteral("支持信息"), [this] {
        TfrmPrint::Record([this] {
            TfrmPrint::PrintSource(QStringLiteral("支持信息"), txtSupport->toPlainText().split(QLatin1Char('\n')), true);
        });
    });
    activateWindow();
    txtSupport->setFocus();
}

// The facts are gathered anew on each call, so a client found since the last one shows up. The
// dialog lives on the stack and is gone once its result is returned.
int TfrmSupport::ShowWindow()
{
    QWidget* owner = PrintOwnerWindow();
    TfrmSupport window(SupportLines(CurrentSupportFacts()), owner);
    return ExecDialog(&window);
}

#include "moc_fsupport.cpp"
