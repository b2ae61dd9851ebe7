/*
 * Converts user commands between the TUserCommandDoc struct and their ZQDOC file form. Writing
 * builds an element tree in memory and returns it, so saving is left to the caller; reading loads
 * a file and fills the struct from attributes. Both directions must use the same attribute names.
 */
#include "tools/zqcmddoc.h"

#include "core/zqsub.h"

#include <QDomDocument>

QString UserCommandFolder()
{
    return DataFolder + QStringLiteral("USERCMD/");
}

TZQDocElement UserCommandDocument(const TUserCommandDoc& command)
{
    QString sql = command.SQL;
    // Every break is folded to LF first; expanding at once would turn an existing CR LF into CR CR
    // LF. "a\r\nb\rc" becomes "a\nb\nc", then "a\r\nb\r\nc".
    sql.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    sql.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    TZQDocElement root = CreateEnvelope();
    TZQDocElement& c = root.AddChild(QStringLiteral("USERCMD"));
    c.SetAttribute(QStringLiteral("SEQ"), command.Seq);
    c.SetAttribute(QStringLiteral("NAME"), command.Name);
    // Unsigned: Alt sets the top bit of the 16-bit number.
    c.SetAttribute(QStringLiteral("SHORTCUT"), QString::number(quint16(command.ShortCut)));
    c.SetAttribute(QStringLiteral("DIALOG"), command.Dialog ? 1 : 0);
    c.SetAttribute(QStringLiteral("SQLWINDOW"), command.SQLWindow ? 1 : 0);
    c.SetAttribute(QStringLiteral("ERROR"), command.Error ? 1 : 0);
    c.SetAttribute(QStringLiteral("SQL"), sql);
    return root;
}

bool ReadUserCommandDoc(const QString& fileName, TUserCommandDoc& command)
{
    QDomDocument doc;
    const QDomElement e =
        LoadZQDoc(doc, fileName, kZQDocVersionMissingRefused).firstChildElement(QStringLiteral("USERCMD"));
    if (e.isNull())
        return false;
    command.Seq = ZQDocInt(e, QStringLiteral("SEQ"), 0);
    command.Name = e.attribute(QStringLiteral("NAME"));
    command.ShortCut = ZQDocInt(e, QStringLiteral("SHORTCUT"), 0);
    command.Dialog = ZQDocInt(e, QStringLiteral("DIALOG"), 0) != 0;
    command.SQLWindow = ZQDocInt(e, QStringLiteral("SQLWINDOW"), 0) != 0;
    command.Error = ZQDocInt(e, QStringLiteral("ERROR"), 0) != 0;
    command.SQL = e.attribute(QStringLiteral("SQL"));
    return true;
}
