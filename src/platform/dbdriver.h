#pragma once
// The seam between the data-access layer and a database: a driver opens sessions, a session
// prepares statements, a statement executes with bound values and appends fetched rows to a record
// store. Two drivers exist: the Oracle driver over the Oracle client library, and the scripted
// test server of the tests. Also the types every user of the layer shares: field types, parameter
// directions and the error classes.

#include "platform/recordstore.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <stdexcept>
#include <vector>

// Field types, as the data-access components name them (the windows decide by them).
enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate,
    ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle,
    ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray, ftReference,
    ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd,
    ftFixedWideChar, ftWideMemo, ftOraTimeStamp, ftOraInterval, ftLongWord
};

// The character types but a CLOB: the fixed and varying strings, narrow or wide, and the long
// texts.
inline bool IsTextFieldType(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo: return true;
    default: return false;
    }
}

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

enum TADAuthMode { amNormal, amSysDBA, amSysOper };

// An error of the data-access layer itself (no connection, unknown field, wrong use).
class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// An error the Oracle server (or the client library) reported: its ORA number and its text, as
// "ORA-00942: table or view does not exist".
class EOCINativeException : public EDatabaseError {
public:
    EOCINativeException(int errorCode, const QString& message);
    int ErrorCode() const { return code_; }

private:
    int code_;
};

// Throws EOCINativeException with "ORA-nnnnn: " before the text, unless the text carries it already.
[[noreturn]] void RaiseOracleError(int errorCode, const QString& text);

// The ORA numbers that mean the session is gone.
bool IsConnectionLost(int errorCode);

namespace zq {

// One column of a result, as the server describes it.
struct ColumnDesc {
    QString name;
    QString oracleType; // "VARCHAR2", "NUMBER", "DATE", "TIMESTAMP", "CLOB", ...
    int size = 0;       // characters of a text, bytes of a RAW
    int precision = 0;  // NUMBER: 0 when not given
    int scale = 0;      // NUMBER: -127 when not given (a plain NUMBER)
    bool nullable = true;
};

// The field type and storage the layer gives an Oracle column; both drivers rely on it.
TFieldType FieldTypeOf(const ColumnDesc& column);
Storage StorageOf(TFieldType type);

// One bound parameter as a driver sees it. Out values are written back into value.
struct BindValue {
    QString name; // without ":"
    TFieldType type = ftUnknown;
    TParamType direction = ptInput;
    int size = 0; // largest out value, in characters or bytes
    QVariant value;
};

struct ConnectParams {
    QString user, password, database;
    TADAuthMode authMode = amNormal;
    bool osAuthent = false;
    QString characterSet;
};

class DbStatement {
public:
    virtual ~DbStatement() = default;
    // The columns of a query without running it.
    virtual std::vector<ColumnDesc> describe() = 0;
    // Runs the statement. A query (or a block with a cursor parameter) is then ready to fetch.
    // Out values are written into binds. Raises EOCINativeException.
    virtual void execute(std::vector<BindValue>& binds, bool isQuery, bool commitOnSuccess) = 0;
    // The columns of the open result.
    virtual std::vector<ColumnDesc> columns() = 0;
    // Appends up to maxRows rows to the builder's store; 0 at the end of the result.
    virtual int fetch(RowBuilder& rows, int maxRows) = 0;
    virtual qint64 rowsAffected() = 0;
    // "Success with information" of the last execute (a unit compiled with errors), else empty.
    virtual QString warning() = 0;
};

// One server session. A session is used by one thread at a time; breakCall may come from any
// thread while a call runs.
class DbSession {
public:
    virtual ~DbSession() = default;
    virtual std::unique_ptr<DbStatement> prepare(const QString& sql) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual void setAutoCommit(bool on) = 0;
    // Ends the session, when it is destroyed, as a broken connection ends: without the orderly end
    // at which the client library commits what is open; the server rolls that back.
    virtual void abandon() = 0;
    // Breaks the call that runs, in the server or blocked inside the client library: it raises
    // ORA-01013. A fetch of several round trips stops before the next one.
    virtual void breakCall() = 0;
    virtual QString serverVersion() = 0;
};

class DbDriver {
public:
    virtual ~DbDriver() = default;
    virtual std::unique_ptr<DbSession> connect(const ConnectParams& params) = 0;
};

// Drivers by their id ("Ora"). The test server registers itself in place of the Oracle driver;
// registering null restores the built-in one. Returns the driver registered before.
DbDriver* RegisterDriver(const QString& id, DbDriver* driver);
DbDriver& FindDriver(const QString& id);

} // namespace zq
