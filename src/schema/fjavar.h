#pragma once
// The Java resource editor: a resource loaded from a file named by a directory object and a file
// name, created or replaced, with its privileges (the privilege page shows for a new one too).

#include "schema/fjavac.h"

class TfrmJavaR : public TfrmJava {
    Q_OBJECT
public:
    TfrmJavaR(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
              TSourceMode mode = smShow);

    void ChangedIsNew() override;

protected:
    void MakeCreateSQL(QStringList& Lines) override;
    QString NoFileMessage() const override { return QStringLiteral("请输入文件名。"); }
};

