#pragma once
// The view editor: one view's comment and column comments on the definition page, its CREATE OR
// REPLACE script on the source page (a new view is typed there from a skeleton), its rows on the
// data page and the plan of the same SELECT on the explain page (the two share the condition
// area), its grants and dependencies. An existing view is never dropped to be changed: its
// triggers are scripted first and re-created after every change.

#include "frames/zqobjform.h"
#include "objects/zqxlsdef.h"
#include "schema/zqviewsql.h"

#include <QStringList>

class QSplitter;
class TfraDataPage;
class TfraExplan;
class TzqStringGrid;

class TfrmView : public TzqObjForm {
    Q_OBJECT
public:
    // DefTopRecord above 0 is the data page's row limit; CopySchema and CopyView (text mode) name
    // a copy that the script is written for.
    TfrmView(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
             int DefTopRecord = 0, TSourceMode mode = smShow, const QString& CopySchema = {},
             const QString& CopyView = {});
    // The CREATE script into Stream, for a copy under NewSchema.NewObjectName when both are given.
    static void GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream,
                          const QString& NewSchema = {}, const QString& NewObjectName = {});

    void Compile() override;
    void ChangedIsNew() override;
    // The load of the page shown; the data and explain pages then query the view.
    void LoadDefinition() override;

    // The report entries of the view's menu.
    void SetReportList();

    QString CopySchema, CopyView;

    QWidget* pnlFieldTop = nullptr;
    TzqStrEdit* txtComment = nullptr;
    TzqStringGrid* grdColumn = nullptr;
    QWidget* tabData = nullptr;
    TfraDataPage* fraDataPage = nullptr;
    QWidget* tabExplan = nullptr;
    QSplitter* splExplan = nullptr;
    TfraExplan* fraExplan = nullptr;
    TViewQueries FQueries; // the dictionary texts the definition is read by

protected:
    QWidget* StartPage(TOpenMode mode) const override;
    void PrepareQueries() override;
    void ReadDefinition() override;
    void MakeCreateSQL(QStringList& Lines) override;
    // The generation in text mode, whatever the window shows.
    void MakeFileSQL(QStringList& Lines) override;
    QString DeleteSQL() const override;
    void CommitActiveControl() override;
    void UpdateActions() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void CreateDefinePage();
    void CreatePages();
    // The view's triggers as scripts: lines of the scripted ones, names of those that could not be.
    void ScriptTriggers(QStringList& lines, QStringList& failed);
    void txtNameExit(bool schemaBox);
    void grdColumnEditButtonClick();

    QString FEnterText; // the name or schema box's text when it got the focus
};

// Registers the editor for type code 47.
void RegisterViewEditor();
