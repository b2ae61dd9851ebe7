#pragma once
// The loader front end: the page "DB→文件" unloads chosen tables into loader control and data
// files (datamove/zqunload); the page "文件→DB" writes LOAD.PRM (datamove/zqloadprm) and runs the
// loader with it, its console output and then its log file shown on "结果日志".

#include "datamove/zqloadprm.h"
#include "datamove/zqutilform.h"

class TfrmLoader : public TzqUtilForm {
    Q_OBJECT
public:
    // Opens the loader of AOwner with the tables of Item ("OWNER.NAME" lines ended by CR LF)
    // chosen for an unload; an open one of the same connection comes to the front instead.
    static TfrmLoader* ShowWindow(TzqSession* AOwner, const QString& Item);

    // The frame's controls under the names of this window.
    QTabWidget* pagLoader = nullptr;
    QWidget* tabUnload = nullptr;
    QWidget* tabLoad = nullptr;
    TzqStrEdit* txtSaveDir = nullptr;
    TzqStrEdit* txtLoader = nullptr;
    // The unload page.
    TzqCheckBox* chkCtlFile = nullptr;
    TzqCheckBox* chkDataFile = nullptr;
    // The load page.
    TzqStrEdit* txtControlFile = nullptr;
    TzqStrEdit* txtDataFile = nullptr;
    TzqStrEdit* txtBadFile = nullptr;
    TzqStrEdit* txtDiscardFile = nullptr;
    TzqNumEdit* txtDiscard = nullptr;
    TzqNumEdit* txtSkip = nullptr;
    TzqNumEdit* txtLoad = nullptr;
    TzqNumEdit* txtErrors = nullptr;
    TzqNumEdit* txtRows = nullptr;
    TzqNumEdit* txtBindSize = nullptr;
    TzqCheckBox* chkDirect = nullptr;

    // The parameter file's values as the load page holds them.
    TLoadParams Params() const;

    // Execute: an unload on "DB→文件", a load on "文件→DB", nothing on the log page.
    void btnExecClick() override;
    // The control file left: the data and log files follow it.
    void txtControlFileExit();
    // The available tables of the connection.
    void ListTables();
    // The chosen tables into files, by the options' folder and outputs.
    void UnloadTables();

protected:
    void Validate() override;
    void StoreOptions() override;
    QStringList ParamLines() const override;
    QString CandidateQuery(int mode) const override;
    void btnExpFileClick() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TfrmLoader(TzqSession* AOwner);
    void btnLoadFileClick();
    void btnDataFileClick();
    void Unload();
};
