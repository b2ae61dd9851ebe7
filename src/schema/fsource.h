#pragma once
// The stored source editor: a procedure, function, package, package body, type, type body or Java
// source as one CREATE OR REPLACE text. Compile runs the text as it stands (no preview, no run
// window) with the privilege page's GRANT and REVOKE lines and lists the unit's compilation errors
// under the text; a double click or Enter on one puts the caret on its line and column. A new unit
// starts from the skeleton of its kind, written when the name or schema box is left with the text
// empty, and follows their renames. The window also deletes, saves and runs the unit and shows the
// sample source of its kind.

#include "frames/zqobjform.h"

#include <QPointer>

class QListWidget;
class QSplitter;

class TfrmSource : public TzqObjForm {
    Q_OBJECT
public:
    // ObjectType: 48 or 51 to 56. An empty name opens a new unit.
    TfrmSource(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, int ObjectType,
               TOpenMode OpenMode, TSourceMode mode = smShow);
    static void GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, int ObjectType,
                          QIODevice* Stream);
    ~TfrmSource() override;

    void LoadDefinition() override;
    void Compile() override;
    // Fills the error list from the dictionary; true when it lists an error.
    bool ShowCompileErrors();
    // The caret to the selected error's line and column.
    void lstErrorDblClick();
    // The schema box (true) or the name box was left: the skeleton into an empty text, else the
    // rename inside it.
    void txtNameExit(bool schemaBox);
    void actExecExecute();
    void actSampleExecute();
    // The height of the error list; 0 while it is hidden.
    int ErrorHeight() const;

    // The sample window of this editor, while one is open (set and cleared by TfrmSample).
    QPointer<QWidget> SampleWindow;
    // The error list's height when a compile started with the list open.
    int SaveHeight = 0;

    QSplitter* spl1 = nullptr;
    QListWidget* lstError = nullptr;
    QAction* actExec = nullptr;
    QAction* actSample = nullptr;
    QAction* btnSep2 = nullptr;

protected:
    QWidget* StartPage(TOpenMode mode) const override;
    void PrepareQueries() override;
    void ReadDefinition() override {}
    void MakeCreateSQL(QStringList& Lines) override;
    void MakeFileSQL(QStringList& Lines) override;
    QString DeleteSQL() const override;
    TCheckList DeleteChecks() override;
    void CommitActiveControl() override;
    void UpdateActions() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void SetErrorHeight(int height);
    int HalfHeight() const;
    // The height the listed errors need, at most half the page.
    int ErrorRowsHeight() const;
    void SetSourceText(const QStringList& lines);

    TADQuery* qrySource = nullptr;
    TADQuery* qryError = nullptr;
    bool FForce = false;
    bool FReady = false;
};

// Registers the editor for type codes 48 and 51 to 56.
void RegisterSourceEditor();
