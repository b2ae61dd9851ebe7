#pragma once
// The statements of the database link editor (schema/fdblink), without a window: the definition
// query, the CREATE with its password, the DROP, the connection test, the domain read after a
// create, the ownership rule and the check of a typed script's passwords.

#include "core/zqsub.h"

#include <QString>
#include <QStringList>

// The link's user and connect string (:OWNER, :NAME).
QString DBLinkQuerySQL(bool dba);
// The database's domain, which completes a link name without one.
QString DBLinkDomainSQL();
// What the script of an existing link says in place of the password the dictionary does not give:
// the statement fails there until the password is written in.
inline const QString kDBLinkPasswordPlaceholder = QStringLiteral("<密码>");
inline const QString kDBLinkPasswordComment = QStringLiteral("-- 数据字典不提供密码：请把<密码>换成密码后再执行");

struct TDBLinkSpec {
    QString Name;
    bool Public = false;
    QString User;     // empty: no CONNECT TO
    QString Password; // empty: unknown, the placeholder is written
    QString Using;    // empty: no USING
};
// "CREATE [PUBLIC] DATABASE LINK", CONNECT TO with IDENTIFIED BY "password" (not for CURRENT_USER)
// in one element, USING, then "/".
void DBLinkCreateSQL(const TDBLinkSpec& spec, QStringList& lines);
QString DBLinkDropStatement(const QString& schema, const QString& name);
QString DBLinkTestSQL(const QString& name);
// A password that can be written between double quotes.
bool DBLinkPasswordWritable(const QString& password);
// Whether a link of schema may be changed by user: the user's own links and public ones.
bool DBLinkOwnedBy(const QString& schema, const QString& user);
// Whether a typed script leaves a password out: a line holding IDENTIFIED BY with nothing else,
// or with the placeholder.
bool DBLinkScriptLacksPassword(const QStringList& lines);
