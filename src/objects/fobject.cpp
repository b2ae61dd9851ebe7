#include "objects/fobject.h"

#include "platform/oracledriver.h"

#include "app/zqclient.h"

#include "app/zqforms.h"
#include "app/zqoption.h"
#include "app/zqreg.h"
#include "app/zqstsbar.h"
#include "app/zqsub.h"
#include "platform/oracledriver.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <limits>

namespace {

const QString kLayoutKey = kRegRoot + QStringLiteral("\\GUI\\OBJECT");
const int kConnectionImage = 94;

// The wait cursor while the database works; the cursor before it comes back whatever happens.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

QString AuthModeOf(int mode)
{
    switch (mode) {
    case 1: return QStringLiteral("SysDBA");
    case 2: return QStringLiteral("SysOper");
    default: return QStringLiteral("Normal");
    }
}

// The parameters of a session of this logon, in the order the driver is given them.
void SetSessionParams(TADConnection& db, const QString& user, const QString& password, const QString& database,
                      const QString& authMode)
{
    TADConnectionDefParams& p = db.Params();
    p.Clear();
    p.Add(QStringLiteral("DriverID=Ora"));
    p.Add(QStringLiteral("User_Name=") + user);
    p.Add(QStringLiteral("Password=") + password);
    p.Add(QStringLiteral("Database=") + database);
    p.Add(QStringLiteral("AuthMode=") + authMode);
    p.Add(QStringLiteral("OSAuthent=No"));
    // Clients before 9.2 cannot choose the character set of a session.
    if (OciClientVersion >= 902000000)
        p.Add(QStringLiteral("CharacterSet=") + zqOption.CharacterSet);
}

// Adds the parts of text before each "." times the factors in turn; every part must be a number
// followed by a ".".
bool SumVersionParts(QString text, std::initializer_list<qint64> factors, int& result)
{
    qint64 sum = 0;
    for (const qint64 factor : factors) {
        const int dot = int(text.indexOf(QLatin1Char('.')));
        if (dot < 0)
            return false;
        bool ok = false;
        const qint64 part = text.left(dot).toLongLong(&ok);
        if (!ok)
            return false;
        sum += part * factor;
        if (sum > std::numeric_limits<int>::max() || sum < std::numeric_limits<int>::min())
            return false;
        text = text.mid(dot + 1);
    }
    result = int(sum);
    return true;
}

} // namespace

bool ParseServerVersion(const QString& text, int& ver, int& verEx)
{
    return SumVersionParts(text, {10000, 100, 1}, ver) && SumVersionParts(text, {1000000, 10000, 100, 1}, verEx);
}

TfrmObject::TfrmObject(const QString& SID, const QString& UserID, const QString& Password, int Mode)
    : qryExec(&dbsMain), qryExecBG(&dbsBG), qrySQL1(&dbsBG), qrySQL2(&dbsBG)
{
    setObjectName(QStringLiteral("frmObject"));
    TWaitCursor wait;
    struct RestoreStatus {
        ~RestoreStatus()
        {
            // A failed logon leaves no connecting text behind.
            frmMain->stsMain->SetPanelText(2, QString());
            frmMain->SetDefMessage();
        }
    } restoreStatus;
    frmMain->stsMain->SetPanelText(2, QStringLiteral("数据库连接中．．．"));
    setWindowTitle(QStringLiteral("对象列表 - ") + UserID + QStringLiteral(" @ ") + SID);
    setWindowIcon(frmMain->imgMain.value(kConnectionImage));

    pnlTree = new QWidget;
    pnlTree->setObjectName(QStringLiteral("pnlTree"));
    pnlTree->setMinimumWidth(30);
    auto* treeLayout = new QVBoxLayout(pnlTree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(0);
    pnlTool = new QToolBar(pnlTree);
    pnlTool->setObjectName(QStringLiteral("pnlTool"));
    lstTree = new QTreeWidget(pnlTree);
    lstTree->setObjectName(QStringLiteral("lstTree"));
    lstTree->setHeaderHidden(true);
    treeLayout->addWidget(pnlTool);
    treeLayout->addWidget(lstTree);
    pnlObject = new QWidget;
    pnlObject->setObjectName(QStringLiteral("pnlObject"));
    auto* objectLayout = new QVBoxLayout(pnlObject);
    objectLayout->setContentsMargins(0, 0, 0, 0);
    lstObject = new QTreeWidget(pnlObject);
    lstObject->setObjectName(QStringLiteral("lstObject"));
    lstObject->setRootIsDecorated(false);
    lstObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstObject->setHeaderLabels({QString()});
    objectLayout->addWidget(lstObject);
    spl1 = new QSplitter(this);
    spl1->setObjectName(QStringLiteral("spl1"));
    spl1->setChildrenCollapsible(false);
    spl1->addWidget(pnlTree);
    spl1->addWidget(pnlObject);
    spl1->setStretchFactor(1, 1);
    spl1->setSizes({259, 500});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(spl1);

    // The client that the discovery found (from the option OracleHome when one is set).
    OracleDriverLink.VendorLib = OciDllPath;
    OracleDriverLink.VendorHome = OracleHomePath;
    OracleDriverLink.TNSAdmin = TnsNamesPath.isEmpty() ? QString() : QFileInfo(TnsNamesPath).absolutePath();

    // The main session. A failure here leaves the constructor, and with it every trace of the window.
    SetSessionParams(dbsMain, UserID, Password, SID, AuthModeOf(Mode));
    dbsMain.Open();

    SetSessionParams(dbsBG, UserID, Password, SID, QStringLiteral("Default"));
    dbsBG.Params().SetValues(QStringLiteral("AuthMode"), dbsMain.Params().Values(QStringLiteral("AuthMode")));
    SetSessionParams(dbsTrace, UserID, Password, SID, QStringLiteral("SysDBA"));
    qryExecTrace.SetConnection(&dbsTrace);

    ReadServerFacts();

    QString user = UserID;
    const QString schema = GetMyUserName();
    if (dbsMain.Params().Values(QStringLiteral("User_Name")).isEmpty())
        dbsMain.Params().SetValues(QStringLiteral("OSAuthent"), QStringLiteral("Yes"));
    if (!schema.isEmpty() && schema != dbsMain.Params().Values(QStringLiteral("User_Name"))) {
        dbsMain.Params().SetValues(QStringLiteral("User_Name"), schema);
        user = schema; // a logon typed as scott continues as SCOTT
    }

    // The window joins the main window.
    FSub = frmMain->mdiArea->addSubWindow(this);
    FSub->setAttribute(Qt::WA_DeleteOnClose);
    FSub->resize(720, 460);
    connect(frmMain->mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (sub && sub == FSub)
            FormActivate();
    });
    frmMain->cmbDBName->addItem(user + QStringLiteral(" @ ") + SID, QVariant::fromValue<QWidget*>(this));
    frmMain->cmbDBName->setCurrentIndex(frmMain->cmbDBName->count() - 1);
    FSub->show();
    frmMain->cmbDBNameChange();
    SendToChildWindows(WM_DBCHANGE);

    {
        TzqRegistry reg;
        if (reg.OpenKey(ObjectTreeKey(), false))
            Disp = reg.GetInteger(QStringLiteral("Disp"), 0);
    }
    LoadWindowState();

    QString caption = user + QLatin1Char('@') + SID;
    if (caption.size() > 12)
        caption = caption.left(10) + QChar(0x2026);
    FTaskButton = frmMain->AddTaskButton(this, caption);
    FTaskButton->setIcon(windowIcon());
    connect(this, &QWidget::windowTitleChanged, this, [this](const QString& title) {
        if (FTaskButton)
            FTaskButton->setText(title);
    });
}

TfrmObject::~TfrmObject() = default;

void TfrmObject::ReadServerFacts()
{
    // None of these facts may fail the logon: each keeps its default when its query fails.
    try {
        TADQuery* q = OpenSQL(QStringLiteral("SELECT INSTANCE_NAME FROM V$INSTANCE"));
        if (!q->Eof())
            dbsMain.Params().Add(QStringLiteral("Instance=") + q->Fields(0)->AsString());
        q->Close();
    } catch (const std::exception&) {
    }

    if (ForcedServerVersion >= 1) {
        DBVer = DBVerEx = ForcedServerVersion;
    } else {
        try {
            TADQuery* q = OpenSQL(QStringLiteral(
                "SELECT MAX(VERSION) FROM PRODUCT_COMPONENT_VERSION WHERE UPPER(PRODUCT) LIKE '%ORACLE%'"));
            if (q->Eof() || !ParseServerVersion(q->Fields(0)->AsString(), DBVer, DBVerEx)) {
                DBVer = 999999;
                DBVerEx = 99999999;
            }
            q->Close();
        } catch (const std::exception&) {
        }
    }

    try {
        TADQuery* q = OpenSQL(QStringLiteral("SELECT COUNT(*) FROM USER_ROLE_PRIVS WHERE GRANTED_ROLE = 'DBA'"));
        if (!q->Eof())
            DBAMODE = q->Fields(0)->AsString().toInt() >= 1;
        q->Close();
    } catch (const std::exception&) {
    }

    try {
        TADQuery* q = OpenSQL(QStringLiteral("SELECT MAX(SID) FROM V$MYSTAT"));
        MYSID = q->Eof() ? 0 : q->Fields(0)->AsString().toInt();
        q->Close();
    } catch (const std::exception&) {
    }

    try {
        const QString set = QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = ");
        if (zqOption.NLSDateFormat == 1)
            ExecuteSQL(set + QuoteSingle(zqOption.DateFormat + QLatin1Char(' ') + zqOption.TimeOracle));
        else if (zqOption.NLSDateFormat == 2)
            ExecuteSQL(set + QuoteSingle(zqOption.DateFormat));
    } catch (const std::exception&) {
    }
}

QString TfrmObject::ConnectionText() const
{
    return dbsMain.Params().Values(QStringLiteral("User_Name")) + QStringLiteral(" @ ") +
           dbsMain.Params().Values(QStringLiteral("Database"));
}

QString TfrmObject::ObjectTreeKey() const
{
    return kRegRoot + QStringLiteral("\\OBJECTTREE\\") + dbsMain.Params().Values(QStringLiteral("Database"));
}

void TfrmObject::SendToChildWindows(QEvent::Type type)
{
    for (QWidget* child : frmMain->ChildWindows()) {
        QEvent e(type);
        QCoreApplication::sendEvent(child, &e);
    }
}

void TfrmObject::FormActivate()
{
    QComboBox* list = frmMain->cmbDBName;
    list->setCurrentIndex(list->findText(ConnectionText(), Qt::MatchFixedString));
    if (FTaskButton)
        FTaskButton->setChecked(true);
}

void TfrmObject::LoadWindowState()
{
    TzqRegistry reg;
    if (!reg.OpenKey(kLayoutKey, true))
        return;
    if (frmMain->ChildWindows().size() == 1 && reg.GetInteger(QStringLiteral("WindowState"), 0) == 2)
        FSub->showMaximized();
    if (!FSub->isMaximized())
        FSub->resize(reg.GetInteger(QStringLiteral("Width"), FSub->width()),
                     reg.GetInteger(QStringLiteral("Height"), FSub->height()));
    const int treeWidth = std::max(reg.GetInteger(QStringLiteral("TreeWidth"), pnlTree->width()), pnlTree->minimumWidth());
    const QList<int> sizes = spl1->sizes();
    spl1->setSizes({treeWidth, std::max(sizes.value(0) + sizes.value(1) - treeWidth, 1)});
}

void TfrmObject::SaveWindowState()
{
    TzqRegistry reg;
    if (!reg.OpenKey(kLayoutKey, true))
        return;
    const int state = FSub->isMaximized() ? 2 : FSub->isMinimized() ? 1 : 0;
    reg.WriteInteger(QStringLiteral("WindowState"), state);
    if (state == 0) {
        reg.WriteInteger(QStringLiteral("Width"), FSub->width());
        reg.WriteInteger(QStringLiteral("Height"), FSub->height());
    }
    reg.WriteInteger(QStringLiteral("TreeWidth"), pnlTree->width());
}

bool TfrmObject::CloseQuery()
{
    const QList<QWidget*> children = frmMain->ChildWindows();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* form = qobject_cast<TzqForm*>(*it); form && form->OwnerForm() == this && !form->CloseQuery())
            return false;
    return true;
}

void TfrmObject::closeEvent(QCloseEvent* e)
{
    bool canClose = false;
    Guarded([&] { canClose = CloseQuery(); });
    if (!canClose) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

void TfrmObject::FormClose()
{
    frmMain->stsMain->SetPanelText(2, QString());
    SaveWindowState();
    {
        TzqRegistry reg;
        if (reg.OpenKey(ObjectTreeKey(), true))
            reg.WriteInteger(QStringLiteral("Disp"), Disp);
    }

    // The windows of this connection have agreed to close; they go before the sessions they use.
    for (QWidget* child : frmMain->ChildWindows())
        if (auto* form = qobject_cast<TzqForm*>(child); form && form->OwnerForm() == this)
            delete form->parentWidget();

    try {
        dbsMain.Close();
        dbsBG.Close();
        dbsTrace.Close();
    } catch (const std::exception&) {
    }

    QComboBox* list = frmMain->cmbDBName;
    for (int i = list->count() - 1; i >= 0; --i) {
        if (list->itemData(i).value<QWidget*>() == this) {
            list->removeItem(i);
            list->setCurrentIndex(list->count() - 1);
            frmMain->cmbDBNameChange();
            break;
        }
    }

    // The window leaves the main window at once and goes when control returns to the event loop.
    delete FTaskButton;
    FTaskButton = nullptr;
    FSub->hide();
    frmMain->mdiArea->removeSubWindow(FSub);
    FSub->deleteLater();
    SendToChildWindows(WM_DBCHANGE);
}

// ---- SQL helpers ----

void TfrmObject::ExecuteSQL(const QString& SQLText)
{
    TWaitCursor wait;
    struct CloseAtEnd {
        TADQuery& q;
        ~CloseAtEnd()
        {
            try {
                q.Close();
            } catch (...) {
            }
        }
    } closer{qryExec};
    qryExec.Close();
    qryExec.ResourceOptions.ParamCreate = false;
    qryExec.Params().Clear();
    qryExec.SetSQL(SQLText);
    qryExec.Prepare();
    if (qryExec.CommandKind() == skSelect)
        qryExec.Open();
    else
        qryExec.ExecSQL();
}

void TfrmObject::ExecuteSQL(const QStringList& SQLText, bool IgnoreError)
{
    TWaitCursor wait;
    QStringList block;
    auto run = [&] {
        const QString statement = block.join(QLatin1Char('\n'));
        block.clear();
        if (TrimBlanks(statement).isEmpty())
            return;
        if (!IgnoreError) {
            ExecuteSQL(statement);
            return;
        }
        try {
            ExecuteSQL(statement);
        } catch (const std::exception&) {
        }
    };
    for (const QString& line : SQLText) {
        if (TrimBlanks(line) == QLatin1String("/"))
            run();
        else
            block << line;
    }
    run();
}

TADQuery* TfrmObject::OpenSQL(const QString& SQLText)
{
    qryExec.Close();
    qryExec.ResourceOptions.ParamCreate = false;
    qryExec.Params().Clear();
    qryExec.SetSQL(SQLText);
    qryExec.Open();
    return &qryExec;
}

TADQuery* TfrmObject::OpenSQL(const QString& SQLText, const QStringList& values)
{
    qryExec.Close();
    qryExec.ResourceOptions.ParamCreate = true;
    qryExec.SetSQL(SQLText);
    TADParams& params = qryExec.Params();
    for (int i = 0; i < params.Count(); ++i) {
        // Clients before 9.0 take no wide strings.
        if (OciClientVersion < 900000000)
            params[i]->SetAsString(values.value(i));
        else
            params[i]->SetAsWideString(values.value(i));
    }
    qryExec.Open();
    return &qryExec;
}

QString TfrmObject::GetMyUserName()
{
    TWaitCursor wait;
    TADQuery* q = OpenSQL(QStringLiteral("SELECT USERNAME FROM USER_USERS"));
    const QString name = q->Eof() ? QString() : q->Fields(0)->AsString();
    q->Close();
    return name;
}

QString TfrmObject::VerStr(int Version, const QString& S1, const QString& S2) const
{
    const int server = QString::number(Version).size() < 7 ? DBVer : DBVerEx;
    return server < Version ? S2 : S1;
}

// ---- dictionary lists ----

template <typename F>
void TfrmObject::FillList(QStringList& ListData, F&& f)
{
    TWaitCursor wait;
    ListData.clear();
    f();
}

void TfrmObject::AddRows(QStringList& ListData, const QString& SQLText)
{
    TADQuery* q = OpenSQL(SQLText);
    for (; !q->Eof(); q->Next())
        ListData << q->Fields(0)->AsString();
    q->Close();
}

void TfrmObject::GetUser(QStringList& ListData, bool AddPublic)
{
    FillList(ListData, [&] {
        AddRows(ListData, QStringLiteral("SELECT USERNAME FROM ALL_USERS ORDER BY 1"));
        if (AddPublic)
            ListData << QStringLiteral("PUBLIC");
    });
}

void TfrmObject::GetObject(QStringList& ListData, const QString& Schema, const QString& ObjectType)
{
    FillList(ListData, [&] {
        QString sql = QStringLiteral(
            "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER LIKE :OWNER AND OBJECT_TYPE LIKE :TYPENAME");
        if (DBVer >= 100000)
            sql += DBAMODE ? QStringLiteral(" AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN)")
                           : QStringLiteral(" AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)");
        sql += QStringLiteral(" ORDER BY 1");
        auto pattern = [](const QString& s) { return TrimBlanks(s).isEmpty() ? QStringLiteral("%") : s; };
        TADQuery* q = OpenSQL(sql, {pattern(Schema), pattern(ObjectType)});
        for (; !q->Eof(); q->Next())
            ListData << q->Fields(0)->AsString();
        q->Close();
    });
}

void TfrmObject::GetDBLink(QStringList& ListData)
{
    FillList(ListData, [&] {
        AddRows(ListData, DBAMODE ? QStringLiteral("SELECT DB_LINK FROM DBA_DB_LINKS ORDER BY 1")
                                  : QStringLiteral("SELECT DB_LINK FROM ALL_DB_LINKS ORDER BY 1"));
    });
}

void TfrmObject::GetTBS(QStringList& ListData)
{
    FillList(ListData, [&] {
        AddRows(ListData, DBAMODE ? QStringLiteral("SELECT TABLESPACE_NAME FROM DBA_TABLESPACES ORDER BY 1")
                                  : QStringLiteral("SELECT TABLESPACE_NAME FROM USER_TABLESPACES ORDER BY 1"));
    });
}

void TfrmObject::GetRBS(QStringList& ListData)
{
    FillList(ListData, [&] {
        if (DBAMODE)
            AddRows(ListData, QStringLiteral("SELECT SEGMENT_NAME FROM DBA_ROLLBACK_SEGS ORDER BY 1"));
    });
}

void TfrmObject::GetProfile(QStringList& ListData)
{
    FillList(ListData, [&] {
        if (DBAMODE)
            AddRows(ListData, QStringLiteral("SELECT DISTINCT PROFILE FROM DBA_PROFILES ORDER BY 1"));
    });
}

void TfrmObject::GetDirectory(QStringList& ListData)
{
    FillList(ListData, [&] { AddRows(ListData, QStringLiteral("SELECT DIRECTORY_NAME FROM ALL_DIRECTORIES ORDER BY 1")); });
}

void TfrmObject::GetRole(QStringList& ListData)
{
    FillList(ListData, [&] {
        if (DBAMODE)
            AddRows(ListData, QStringLiteral("SELECT ROLE FROM DBA_ROLES ORDER BY 1"));
    });
}

void TfrmObject::GetDataType(QStringList& ListData, int ObjType)
{
    FillList(ListData, [&] {
        ListData << QStringLiteral("CHAR") << QStringLiteral("VARCHAR2") << QStringLiteral("NUMBER")
                 << QStringLiteral("DATE") << QStringLiteral("FLOAT") << QStringLiteral("MLSLABEL")
                 << QStringLiteral("RAW");
        if (DBVer >= 80000)
            ListData << QStringLiteral("NCHAR") << QStringLiteral("NVARCHAR2");
        if (ObjType == 45) {
            ListData << QStringLiteral("LONG") << QStringLiteral("LONG RAW");
            if (DBVer >= 110000)
                ListData << QStringLiteral("VIRTUAL");
        }
        if (ObjType != 45 && ObjType != 55)
            return;
        ListData << QStringLiteral("CLOB") << QStringLiteral("NCLOB") << QStringLiteral("BLOB")
                 << QStringLiteral("BFILE") << QStringLiteral("ROWID");
        if (DBVer >= 90000)
            ListData << QStringLiteral("TIMESTAMP(6)") << QStringLiteral("TIMESTAMP(6) WITH TIME ZONE")
                     << QStringLiteral("TIMESTAMP(6) WITH LOCAL TIME ZONE")
                     << QStringLiteral("INTERVAL YEAR(2) TO MONTH") << QStringLiteral("INTERVAL DAY(2) TO SECOND(6)");
        if (DBVer >= 100000)
            ListData << QStringLiteral("BINARY_FLOAT") << QStringLiteral("BINARY_DOUBLE");
        if (DBVer >= 80000) {
            TADQuery* q = OpenSQL(QStringLiteral("SELECT OWNER, TYPE_NAME FROM ALL_TYPES WHERE PREDEFINED='NO'"));
            for (; !q->Eof(); q->Next()) {
                const QString owner = q->Fields(0)->AsString();
                const QString name = q->Fields(1)->AsString();
                ListData << (owner.isEmpty() ? name : owner + QLatin1Char('.') + name);
            }
            q->Close();
        }
    });
}
