/*
 * Turns the stored rows of a PL/SQL unit or Java source into a script, and supplies the queries,
 * skeletons, renames and drops that go with it. SourceCreateSQL strips the row ends, lets
 * InsertSchemaInHeader rewrite the header and then adds CREATE OR REPLACE, which ALL_SOURCE does
 * not store. For a rename, RenameToken forms the old and new tokens and RenameInSource swaps them
 * in the text. The numeric kind code selects the wording, and no state is kept between calls.
 */
#include "schema/zqsourcesql.h"

#include <algorithm>

bool IsSourceKind(int code)
{
    return code == 48 || (code >= 51 && code <= 56);
}

QString SourceQuerySQL()
{
    return QStringLiteral("SELECT TEXT FROM ALL_SOURCE WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE ORDER BY LINE");
}

QString SourceErrorSQL()
{
    return QStringLiteral("SELECT SEQUENCE, LINE, POSITION, TEXT FROM ALL_ERRORS "
                          "WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE ORDER BY SEQUENCE");
}

void InsertSchemaInHeader(QStringList& lines, const QString& name, int code, const QString& prefix)
{
    QString token = QuoteName(name).toUpper();
    if (prefix.isEmpty() || token.isEmpty())
        return;
    // Both sides are compared in upper case, so "procedure foo" is found for the name FOO.
    const auto header = std::find_if(lines.begin(), lines.end(), [&](const QString& line) {
        return line.toUpper().contains(token);
    });
    if (header == lines.end())
        return;
    QString line = *header;
    // Everything from the first blank on is the unit's name, perhaps with what stands before it.
    qsizetype blank = line.size();
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u' ' || line[i] == u'\t') {
            blank = i;
            break;
        }
    }
    // When the header quotes a name that QuoteName leaves bare, the token takes in the opening
    // quote. Otherwise the prefix would land between the quote and the name.
    if (line.contains(QLatin1Char('"') + token))
        token.prepend(QLatin1Char('"'));
    const qsizetype found = line.toUpper().indexOf(token, blank);
    // "PROCEDURE OLD.FOO" has its first blank at 9 and the name at 14, so four characters from 10
    // go and "PROCEDURE FOO" remains. In "PACKAGE BODY FOO" the same step removes "BODY ", which
    // is why the insertion below writes it again.
    if (found > blank + 1)
        line.remove(blank + 1, found - blank - 1);
    // The removal has shifted the name, so it is searched for again.
    qsizetype at = line.toUpper().indexOf(token, blank);
    // A name alone on its line has no blank before it. The search then starts at the line's end
    // and fails, and the prefix belongs at the start.
    if (at < 0)
        at = 0;
    line.insert(at, (code == 54 || code == 56 ? QStringLiteral("BODY ") : QString()) + prefix);
    *header = line;
}

QStringList SourceCreateSQL(const TSourceSpec& spec, const QStringList& rows)
{
    QStringList lines;
    // The two extra places are for the Java header line and the closing "/".
    lines.reserve(rows.size() + 2);
    for (const QString& row : rows)
        lines << (row.endsWith(QLatin1Char('\n')) ? row.chopped(1) : row);
    if (spec.Code == 48) {
        // Java names are mixed case and hold "/": unquoted, running the text again would create
        // another object or fail.
        lines.prepend(QStringLiteral("CREATE OR REPLACE JAVA SOURCE NAMED ") + QuoteName(spec.Schema) +
                      QLatin1Char('.') + QuoteName(spec.Name) + QStringLiteral(" AS"));
    } else if (!lines.isEmpty()) {
        // This must come before CREATE OR REPLACE is added. Otherwise the first blank would be the
        // one after CREATE, and the removal would take "OR REPLACE" and the kind with it.
        InsertSchemaInHeader(lines, spec.Name, spec.Code, spec.Prefix.Of(spec.Schema));
        lines.first().prepend(QStringLiteral("CREATE OR REPLACE "));
    }
    lines << QStringLiteral("/");
    return lines;
}

QStringList SourceSkeleton(int code, const QString& schema, const QString& name)
{
    const QString s = QuoteName(schema);
    const QString n = QuoteName(name);
    const QString sn = s + QLatin1Char('.') + n;
    switch (code) {
    case 51:
        return {"CREATE PROCEDURE " + sn + " /* (参数, 参数...) */", "IS", "BEGIN", "  NULL;", "END " + n + ";"};
    case 52:
        return {"CREATE FUNCTION " + sn + " /* (参数, 参数...) */", "RETURN -- 返回值的数据类型", "IS", "BEGIN",
                "  NULL;", "END " + n + ";"};
    case 53:
        return {"CREATE PACKAGE " + sn,
                "IS",
                "  -- 全球变量宣言",
                "  /* 变量名 数据型; */",
                "  -- 存储过程，函数宣言",
                "  /* PROCEDURE 名字(参数...); */",
                "  /* FUNCTION  名字(参数...) RETURN 数据型; */",
                "END " + n + ";"};
    case 54:
        return {"CREATE PACKAGE BODY " + sn, "IS", "END " + n + ";"};
    case 55:
        // The three AS forms are alternatives, of which a valid statement keeps just one.
        return {"CREATE TYPE " + sn,
                "-- 对象类型的场合",
                "AS OBJECT (",
                "  属性名 数据型,",
                "  MEMBER PROCEDURE 名字(参数...),",
                "  MEMBER FUNCTION 名字(参数...) RETURN 数据型",
                ")",
                "-- 表格型的场合",
                "AS TABLE OF 数据型",
                "-- 数组型的场合",
                "AS VARRAY( 最大因子数 ) OF 数据型"};
    case 56:
        return {"CREATE TYPE BODY " + sn + " AS", "END;"};
    case 48:
        // USING BFILE and AS are likewise alternatives for where the source comes from.
        return {"CREATE JAVA SOURCE NAMED " + sn, "// 读取外部文件的场合", "USING BFILE(目录名, '文件名');",
                "// 直接记录的场合", "AS", "public class 类名 {};"};
    default:
        return {};
    }
}

QString RenameToken(bool schemaBox, const QString& value)
{
    // The dot ties the token to the qualified name: renaming FOO to BAR looks for ".FOO", so a
    // plain "END FOO;" does not match.
    return schemaBox ? QuoteName(value) + QLatin1Char('.') : QLatin1Char('.') + QuoteName(value);
}

int RenameInSource(QStringList& lines, const QString& oldToken, const QString& newToken)
{
    // An empty token would match the first line, whatever it holds.
    if (oldToken.isEmpty())
        return -1;
    for (int row = 0; row < lines.size(); ++row) {
        if (!lines[row].contains(oldToken))
            continue;
        const qsizetype at = lines[row].indexOf(oldToken, 0, Qt::CaseInsensitive);
        lines[row].replace(at, oldToken.size(), newToken);
        return row;
    }
    return -1;
}

QString SourceDropStatement(int code, const QString& schema, const QString& name, bool force)
{
    QString sql = QStringLiteral("DROP ") + ObjTypeName(code) + QLatin1Char(' ') + QuoteName(schema) +
                  QLatin1Char('.') + QuoteName(name);
    // FORCE lets Oracle drop a type that other objects still depend on; for the other codes the
    // flag is ignored.
    if (code == 55 && force)
        sql += QStringLiteral(" FORCE");
    return sql;
}

