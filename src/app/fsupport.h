#pragma once
// The support information window: the facts a support desk asks for (the program's version and
// path, the Oracle client found so far, the system, the user's standing and PATH) as plain text,
// which the user copies to the clipboard or prints.

#include <QDialog>
#include <QStringList>

class QAction;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The facts the lines are made of.
struct TSupportFacts {
    QString Version;      // the program's version and architecture: "1.0.0 (x86_64)"
    QString ProgramPath;
    QString OracleHome;   // as the client discovery found them so far; empty before it ran
    QString OciDll;
    QString TnsNames;
    QString OS;           // the distribution's name
    QString Standing;     // "Administrator", "Power Users", "Users" or "Unknown"
    QString Path;         // the PATH variable
};

// The facts of this process and machine.
TSupportFacts CurrentSupportFacts();
// The standing of a user by id and the names of the groups the user belongs to: root is
// "Administrator", a member of sudo, wheel or admin "Power Users", anyone else "Users".
QString UserStanding(unsigned userId, const QStringList& groups);
// The window's lines.
QStringList SupportLines(const TSupportFacts& facts);

class TfrmSupport : public QDialog {
    Q_OBJECT
public:
    // Shows the lines of this process modally; the dialog's result.
    static int ShowWindow();

    explicit TfrmSupport(const QStringList& lines, QWidget* parent = nullptr);

    QPlainTextEdit* txtSupport = nullptr;
    QPushButton* btnOK = nullptr;
    QToolButton* btnOutput = nullptr;
    QAction* actCopy = nullptr;
    QAction* actPrint = nullptr;

private:
    void actCopyExecute();
    void actPrintExecute();

    QStringList S;
};
