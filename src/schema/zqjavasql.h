#pragma once
// The statements of the Java class and resource editors (schema/fjavac, schema/fjavar), without
// a window: the existence query they load through and the CREATE texts over a BFILE.

#include "core/zqsub.h"

#include <QString>
#include <QStringList>

// One row for an existing object (:OWNER, :NAME, :TYPE). The dictionary keeps no file name: the
// editor shows an empty one.
QString JavaQuerySQL();
// The object types the query is bound with.
inline const QString kJavaClassType = QStringLiteral("JAVA CLASS");
inline const QString kJavaResourceType = QStringLiteral("JAVA RESOURCE");

struct TJavaSpec {
    QString Schema, Name;
    TPrefixRule Prefix;
    bool Replace = false;  // an existing object
    bool Compile = false;  // "AND COMPILE" (classes)
    QString Directory, FileName;
};
// "CREATE [OR REPLACE ][AND COMPILE ]JAVA CLASS [SCHEMA s]", the BFILE and "/".
void JavaClassCreateSQL(const TJavaSpec& spec, QStringList& lines);
// "CREATE [OR REPLACE ]JAVA RESOURCE NAMED [schema.]name", the BFILE and "/".
void JavaResourceCreateSQL(const TJavaSpec& spec, QStringList& lines);
// kind: "JAVA CLASS" or "JAVA RESOURCE".
QString JavaDropStatement(const QString& kind, const QString& schema, const QString& name);
