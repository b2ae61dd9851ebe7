#pragma once
// The window "SQL 模板": the categories and entries of a code template file as a tree, filtered by
// a find text, and the chosen entry with every entry it includes in a read-only code editor, to
// copy or drag from. Each call opens a window of its own that stays on top beside the others and is
// freed when it closes; its place and size are kept in GUI\TEMPLATE.

#include "tools/zqtemplate.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TzqComboBox;
class TzqMemo;
class TzqStrEdit;

class TfrmTemplate : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTemplate(QWidget* parent = nullptr);
    ~TfrmTemplate() override;

    // Opens a new window with SelectWord (upper-cased and trimmed) as the find text. Raises EzqError
    // when there is no template file or the file cannot be read; no window stays then.
    static TfrmTemplate* ShowWindow(const QString& SelectWord);

    // The files "*.tpl" of the program folder by their upper-cased names, sorted; the last chosen.
    void ListVersions();
    // Loads the file cmbVersion names and builds the tree.
    void LoadTemplateFile();
    // Rebuilds the tree under the find text, then selects and shows the first node whose name
    // holds the find text.
    void BuildTemplateTree();
    // The text of a tree node: its entry and the entries it includes (empty for a top-level node).
    QStringList AssembleTemplate(QTreeWidgetItem* Node) const;
    // The selected node's text into the editor, caret on the first line.
    void lstTemplateChange();

    void LoadLayout();
    void SaveLayout();

    const TTemplateFile& Template() const { return FTemplate; }

    TzqComboBox* cmbVersion = nullptr;
    TzqStrEdit* txtFind = nullptr;
    QTreeWidget* lstTemplate = nullptr;
    TzqMemo* txtSQL = nullptr;
    QSplitter* spl1 = nullptr;
    QTimer tmrChange; // the change notification, 50 ms after the selection moved

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void txtFindExit();

    TTemplateFile FTemplate;
    QStringList FFiles; // the file of each item of cmbVersion
    bool FDetached = false;
    bool FShown = false; // only a window that was shown keeps its layout
};
