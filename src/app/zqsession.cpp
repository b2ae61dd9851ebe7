/*
 * Logs on to an Oracle server and runs the statements and dictionary queries of one connection.
 * Logon fills the parameters of the three sessions, opens the main one, reads the facts about the
 * server and then asks for the schema. Those facts, above all DBVer and DBAMODE, later decide
 * which views and data types the lists offer, so the lists need a finished logon. The SQL helpers
 * and the lists share the query qryExec, and opening a new statement closes the result before it.
 * Errors reach the caller except where a method drops or collects them, as the server facts do.
 */
#include "app/zqsession.h"
#include "app/zqconnview.h"

#include "app/zqdbwait.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "platform/oracledriver.h"
#include "sqltext/zqscript.h"
#include "sqltext/zqstripper.h"

#include <QFileInfo>
#include <QList>
#include <limits>

namespace {

// A mode other than 1 and 2 falls back to the normal logon, so an unknown number never asks for a
// privileged one.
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
    // The list is emptied first because a second logon reuses the connection: an old "Instance="
    // or a changed "OSAuthent" would otherwise stay in it.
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
    // The sum is held in 64 bits and compared with the range of int after each part; result is
    // written only when every part was read.
    qint64 sum = 0;
    for (const qint64 factor : factors) {
        const int dot = int(text.indexOf(QLatin1Char('.')));
        // The last part needs its "." too: with three factors "10.2.0" fails at the "0", while
        // "10.2.0." passes.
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

// The queries hold pointers to the connections, which are declared before them and so are built
// earlier and destroyed later. qryExecTrace gets its connection in Logon.
TzqSession::TzqSession() : qryExec(&dbsMain), qryExecBG(&dbsBG), qrySQL1(&dbsBG), qrySQL2(&dbsBG)
{
}

TzqSession::~TzqSession() = default;

QWidget* TzqSession::DialogParent() const
{
    return FView ? FView->DialogParent() : nullptr;
}

// The driver's paths are set first, then the parameters of dbsMain, and then it opens. The server
// facts and the schema are read through the open session, and dbsMain's parameters are last
// brought in line with the schema.
QString TzqSession::Logon(const QString& SID, const QString& UserID, const QString& Password, int Mode)
{
    // The client that the discovery found (from the option OracleHome when one is set).
    OracleDriverLink.VendorLib = OciDllPath;
    OracleDriverLink.VendorHome = OracleHomePath;
    // The driver wants the folder that holds the tnsnames file, not the file; without a known file
    // the setting is cleared.
    OracleDriverLink.TNSAdmin = TnsNamesPath.isEmpty() ? QString() : QFileInfo(TnsNamesPath).absolutePath();

    SetSessionParams(dbsMain, UserID, Password, SID, AuthModeOf(Mode));
    // Changes stay in the session's transaction until the main window's commit or rollback; only
    // the data grids commit at once, by the option UpdateToCommit.
    dbsMain.SetAutoCommit(false);
    {
        // The block ends the wait as soon as the logon is over, also when Open throws.
        const TzqDbWait logon(dbsMain);
        dbsMain.Open();
    }

    // "Default" is a placeholder that the next line replaces with the mode of dbsMain, so a SYSDBA
    // logon works in the background as SYSDBA too. The user here stays as typed; only dbsMain
    // takes over the schema name below.
    SetSessionParams(dbsBG, UserID, Password, SID, QStringLiteral("Default"));
    dbsBG.Params().SetValues(QStringLiteral("AuthMode"), dbsMain.Params().Values(QStringLiteral("AuthMode")));
    SetSessionParams(dbsTrace, UserID, Password, SID, QStringLiteral("SysDBA"));
    qryExecTrace.SetConnection(&dbsTrace);

    ReadServerFacts();

    QString user = UserID;
    // Unlike the server facts, this query is not guarded: its error leaves Logon.
    const QString schema = GetMyUserName();
    // An empty name means that the operating system vouched for the user. This must be tested
    // before User_Name is overwritten with the schema, after which the two kinds of logon look
    // alike.
    if (dbsMain.Params().Values(QStringLiteral("User_Name")).isEmpty())
        dbsMain.Params().SetValues(QStringLiteral("OSAuthent"), QStringLiteral("Yes"));
    // The server's spelling wins: scott becomes SCOTT, and a SYSDBA logon continues as SYS, the
    // schema Oracle gives it. An empty answer leaves the typed name.
    if (!schema.isEmpty() && schema != dbsMain.Params().Values(QStringLiteral("User_Name"))) {
        dbsMain.Params().SetValues(QStringLiteral("User_Name"), schema);
        user = schema;
    }
    return user;
}

void TzqSession::Logoff()
{
    try {
        dbsMain.Close();
        dbsBG.Close();
        dbsTrace.Close();
    } catch (const std::exception&) {
    }
}

QList<TADConnection*> TzqSession::OpenTransactions(QStringList& Unanswered)
{
    QList<TADConnection*> open;
    for (TADConnection* db : {&dbsMain, &dbsBG, &dbsTrace}) {
        // A session that was never opened holds no transaction. A lost one is still asked, so that
        // its error reaches Unanswered.
        if (!db->Connected() && !db->Lost())
            continue;
        try {
            if (DbWait(*db, [db] { return db->InTransaction(); }))
                open << db;
        } catch (const EAbort&) {
            // This handler stands before the general one so that Esc ends the whole question and
            // is not noted as one more unanswered session.
            throw;
        } catch (const std::exception& e) {
            Unanswered << ErrorText(e);
        }
    }
    return open;
}

// Each fact has its own try block, so that a user without rights on one view still gets the
// others. All run on qryExec, one after the other.
void TzqSession::ReadServerFacts()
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
        // A forced version skips the query, and both numbers take it unchanged.
        DBVer = DBVerEx = ForcedServerVersion;
    } else {
        try {
            TADQuery* q = OpenSQL(QStringLiteral(
                "SELECT MAX(VERSION) FROM PRODUCT_COMPONENT_VERSION WHERE UPPER(PRODUCT) LIKE '%ORACLE%'"));
            if (q->Eof() || !ParseServerVersion(q->Fields(0)->AsString(), DBVer, DBVerEx)) {
                // An unreadable version counts as newer than every version the lists test for, so
                // they offer all their types and use the newer views.
                DBVer = 999999;
                DBVerEx = 99999999;
            }
            q->Close();
        } catch (const std::exception&) {
        }
    }

    try {
        // The view names the roles granted to the user directly; a DBA role that comes through
        // another role is not counted.
        TADQuery* q = OpenSQL(QStringLiteral("SELECT COUNT(*) FROM USER_ROLE_PRIVS WHERE GRANTED_ROLE = 'DBA'"));
        if (!q->Eof())
            DBAMODE = q->Fields(0)->AsString().toInt() >= 1;
        q->Close();
    } catch (const std::exception&) {
    }

    try {
        // V$MYSTAT has one row per statistic, each with the same SID; MAX makes one row of them.
        TADQuery* q = OpenSQL(QStringLiteral("SELECT MAX(SID) FROM V$MYSTAT"));
        MYSID = q->Eof() ? 0 : q->Fields(0)->AsString().toInt();
        q->Close();
    } catch (const std::exception&) {
    }

    try {
        const QString mask = SessionDateMask(zqOption);
        // ALTER SESSION takes no bind variables, so the mask goes into the text as a quoted
        // literal. An empty mask leaves the server's date format in force.
        if (!mask.isEmpty())
            ExecuteSQL(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = ") + QuoteSingle(mask));
    } catch (const std::exception&) {
    }
}

// Both parts come from the parameters of dbsMain, so during Logon the text changes from the typed
// user to the schema.
QString TzqSession::ConnectionText() const
{
    return dbsMain.Params().Values(QStringLiteral("User_Name")) + QStringLiteral(" @ ") +
           dbsMain.Params().Values(QStringLiteral("Database"));
}


// Value i to the i-th parameter.
static void BindValues(TADParams& params, const QStringList& values)
{
    // The parameters set the count: one without a value gets an empty string, and surplus values
    // are ignored.
    for (int i = 0; i < params.Count(); ++i) {
        // Clients before 9.0 take no wide strings.
        if (OciClientVersion < 900000000)
            params[i]->SetAsString(values.value(i));
        else
            params[i]->SetAsWideString(values.value(i));
    }
}

void TzqSession::ExecuteSQL(const QString& SQLText)
{
    ExecuteSQL(SQLText, QStringList());
}

// The statement is prepared before it runs because its kind decides between Open and ExecSQL. Any
// result is dropped at the end; use OpenSQL to read rows.
void TzqSession::ExecuteSQL(const QString& SQLText, const QStringList& values)
{
    TWaitCursor wait(kSQLWait);
    // Closes qryExec on every way out, also after an error. A second error from Close is
    // swallowed, since an exception leaving a destructor would end the program.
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
    // Without values the text goes as written: a ":" in it marks no parameter.
    qryExec.ResourceOptions.ParamCreate = !values.isEmpty();
    qryExec.Params().Clear();
    qryExec.SetSQL(SQLText);
    // SetSQL must come first: it creates the parameters that the values are bound to.
    BindValues(qryExec.Params(), values);
    DbWait(dbsMain, [&] {
        qryExec.Prepare();
        if (qryExec.CommandKind() == skSelect)
            qryExec.Open();
        else
            qryExec.ExecSQL();
    });
}

// Lines gather in block until one ends the statement; the ending line itself is not sent. "DROP
// TABLE A", "/", "DROP TABLE B" runs two statements, the second through the last call of run.
// Without IgnoreError the first failure leaves the method and the rest is not run.
void TzqSession::ExecuteSQL(const QStringList& SQLText, bool IgnoreError)
{
    TWaitCursor wait(kSQLWait);
    QStringList block;
    auto run = [&] {
        DropRemarkLinesAtEnds(block);
        const QString statement = block.join(QLatin1Char('\n'));
        // Emptied before the statement runs, so that a failed statement is not sent again with the
        // next one.
        block.clear();
        if (statement.isEmpty())
            return;
        if (!IgnoreError) {
            ExecuteSQL(statement);
            return;
        }
        try {
            ExecuteSQL(statement);
        } catch (const EAbort&) {
            throw; // Esc stops the whole script
        } catch (const std::exception&) {
        }
    };
    // One wait spans the whole script; the waits of its single statements nest inside it.
    DbWait(dbsMain, [&] {
        TStatementEnds ends;
        for (const QString& line : SQLText) {
            if (ends.Ends(line))
                run();
            else
                block << line;
        }
        // The last statement needs no "/" after it.
        run();
    });
}

// Parameters are switched off, so a ":" inside a literal such as 'HH24:MI' stays text. The caller
// reads the rows and closes the query.
TADQuery* TzqSession::OpenSQL(const QString& SQLText)
{
    qryExec.Close();
    qryExec.ResourceOptions.ParamCreate = false;
    qryExec.Params().Clear();
    qryExec.SetSQL(SQLText);
    DbWait(dbsMain, [&] { qryExec.Open(); });
    return &qryExec;
}

// Parameters are created from the text even when values is empty; such a parameter is then bound
// to an empty string.
TADQuery* TzqSession::OpenSQL(const QString& SQLText, const QStringList& values)
{
    qryExec.Close();
    qryExec.ResourceOptions.ParamCreate = true;
    qryExec.SetSQL(SQLText);
    BindValues(qryExec.Params(), values);
    DbWait(dbsMain, [&] { qryExec.Open(); });
    return &qryExec;
}

QString TzqSession::GetMyUserName()
{
    TWaitCursor wait(kSQLWait);
    TADQuery* q = OpenSQL(QStringLiteral("SELECT USERNAME FROM USER_USERS"));
    // The name is copied out before Close ends the result.
    const QString name = q->Eof() ? QString() : q->Fields(0)->AsString();
    q->Close();
    return name;
}

QString TzqSession::VerStr(int Version, const QString& S1, const QString& S2) const
{
    const int server = QString::number(Version).size() < 7 ? DBVer : DBVerEx;
    return server < Version ? S2 : S1;
}

// ---- dictionary lists ----

template <typename F>
void TzqSession::FillList(QStringList& ListData, F&& f)
{
    TWaitCursor wait(kSQLWait);
    // Cleared before the query runs, so a failed query leaves no rows of an earlier call.
    ListData.clear();
    DbWait(dbsMain, f);
}

// Appends the first column of each row and does not clear the list; FillList does that.
void TzqSession::AddRows(QStringList& ListData, const QString& SQLText)
{
    TADQuery* q = OpenSQL(SQLText);
    for (; !q->Eof(); q->Next())
        ListData << q->Fields(0)->AsString();
    q->Close();
}

void TzqSession::GetUser(QStringList& ListData, bool AddPublic)
{
    FillList(ListData, [&] {
        // PUBLIC is no user and is missing from ALL_USERS, so it is added by hand, after the
        // sorted names.
        AddRows(ListData, QStringLiteral("SELECT USERNAME FROM ALL_USERS ORDER BY 1"));
        if (AddPublic)
            ListData << QStringLiteral("PUBLIC");
    });
}

void TzqSession::GetObject(QStringList& ListData, const QString& Schema, const QString& ObjectType)
{
    FillList(ListData, [&] {
        QString sql = QStringLiteral(
            "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER LIKE :OWNER AND OBJECT_TYPE LIKE :TYPENAME");
        // From version 10 on, dropped objects can stay in the recycle bin under generated names;
        // they are kept out of the list. A DBA sees every user's bin, others their own.
        if (DBVer >= 100000)
            sql += DBAMODE ? QStringLiteral(" AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN)")
                           : QStringLiteral(" AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)");
        sql += QStringLiteral(" ORDER BY 1");
        auto pattern = [](const QString& s) { return TrimBlanks(s).isEmpty() ? QStringLiteral("%") : s; };
        // The values follow the order of :OWNER and :TYPENAME in the text. A pattern that is not
        // blank is passed on with its spaces.
        TADQuery* q = OpenSQL(sql, {pattern(Schema), pattern(ObjectType)});
        for (; !q->Eof(); q->Next())
            ListData << q->Fields(0)->AsString();
        q->Close();
    });
}

void TzqSession::GetDBLink(QStringList& ListData)
{
    FillList(ListData, [&] {
        AddRows(ListData, DBAMODE ? QStringLiteral("SELECT DB_LINK FROM DBA_DB_LINKS ORDER BY 1")
                                  : QStringLiteral("SELECT DB_LINK FROM ALL_DB_LINKS ORDER BY 1"));
    });
}

void TzqSession::GetTBS(QStringList& ListData)
{
    FillList(ListData, [&] {
        AddRows(ListData, DBAMODE ? QStringLiteral("SELECT TABLESPACE_NAME FROM DBA_TABLESPACES ORDER BY 1")
                                  : QStringLiteral("SELECT TABLESPACE_NAME FROM USER_TABLESPACES ORDER BY 1"));
    });
}

// Without the DBA role the list comes back empty and no error is raised; GetProfile and GetRole do
// the same.
void TzqSession::GetRBS(QStringList& ListData)
{
    FillList(ListData, [&] {
        if (DBAMODE)
            AddRows(ListData, QStringLiteral("SELECT SEGMENT_NAME FROM DBA_ROLLBACK_SEGS ORDER BY 1"));
    });
}

void TzqSession::GetProfile(QStringList& ListData)
{
    FillList(ListData, [&] {
        // DBA_PROFILES has one row per limit of a profile, hence DISTINCT.
        if (DBAMODE)
            AddRows(ListData, QStringLiteral("SELECT DISTINCT PROFILE FROM DBA_PROFILES ORDER BY 1"));
    });
}

void TzqSession::GetDirectory(QStringList& ListData)
{
    FillList(ListData, [&] { AddRows(ListData, QStringLiteral("SELECT DIRECTORY_NAME FROM ALL_DIRECTORIES ORDER BY 1")); });
}

void TzqSession::GetRole(QStringList& ListData)
{
    FillList(ListData, [&] {
        if (DBAMODE)
            AddRows(ListData, QStringLiteral("SELECT ROLE FROM DBA_ROLES ORDER BY 1"));
    });
}

// Every object type gets the basic types; 45 and 55 go on to large objects, times and user types.
// At DBVer 90200, type 55 gets 7 + 2 + 5 + 5 = 19 built-in names; at 190300, type 45 gets 7 + 2 +
// 3 + 5 + 5 + 2 = 24.
void TzqSession::GetDataType(QStringList& ListData, int ObjType)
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
        // Leaves the lambda, not the method; the other object types are finished here.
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
                // A type without an owner is listed by its bare name, the others as OWNER.NAME.
                ListData << (owner.isEmpty() ? name : owner + QLatin1Char('.') + name);
            }
            q->Close();
        }
    });
}

// ---- object tree and list: controls ----

#include "moc_zqsession.cpp"
