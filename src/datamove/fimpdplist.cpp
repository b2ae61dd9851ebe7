/*
 * Gives the shared picker the users or tables of the last Data Pump probe and, after a
 * confirmation, has the import window probe again.
 */
#include "datamove/fimpdplist.h"

#include "app/zqdialogs.h"
#include "datamove/fimpdp.h"

TfrmImpdpList::TfrmImpdpList(TfrmImpdp* owner)
    : TzqDumpPicker(owner, "frmImpdpList", QStringLiteral("可以导出对象一览"), QStringLiteral("\\GUI\\IMPDPLIST")), FImpdp(owner)
{
}

QStringList TfrmImpdpList::Names() const
{
    return FImpdp->Mode() == 1 ? FImpdp->FUserList : FImpdp->FTableList;
}

bool TfrmImpdpList::Reload()
{
    if (MsgBox(QStringLiteral("输出全DB等等的时候、根据Dump文件的大小、\r\n列表显示可能需要数分～数十分的时间。可以吗？"),
               MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    // When the probe throws, the caller's refill is skipped and the list keeps its names.
    FImpdp->ReadData();
    return true;
}

void TfrmImpdpList::ShowWindow(TfrmImpdp* AOwner)
{
    TfrmImpdpList dialog(AOwner);
    dialog.Run();
}

#include "moc_fimpdplist.cpp"
