#pragma once
// The help: a folder of HTML pages next to the program ("help/"), opened in the user's browser.
// Every window carries a help context number; F1 and the help buttons open the page its context
// maps to. The folder holds:
//   "helpmap.txt"  one "context=page" line per context ("200=logon.html#top"), and
//                  "default=page" for the default topic; blank lines and "#" comments are skipped;
//   "cshelp.txt"   the pop-up texts: ".topic n" lines, each followed by its text.
//
// Windows use it through:
//   SetHelpContext(this, 20300);   // the window's context (also for a control inside it)
//   ShowHelpFor(this);             // what F1 and a help button do
//   ShowHelpContext(20300);        // a context's page; 0 gives the default topic

#include <QObject>
#include <QPoint>
#include <QString>

class QWidget;

// The commands of a help request.
enum THelpCommand { HELP_CONTEXT = 1, HELP_INDEX = 3, HELP_CONTEXTPOPUP = 8, HELP_FINDER = 11, HELP_SETPOPUP_POS = 13 };

// The help folder: the program's "help/" unless set (tests set their own).
QString HelpFolder();
void SetHelpFolder(const QString& folder);

// A widget's help context, and the nearest one up its parents (0: none).
void SetHelpContext(QWidget* widget, int context);
int HelpContext(const QWidget* widget);

// Opens the page of a context (the default topic for 0 or a context the map does not name).
// A missing folder, map or page gives one message naming it; false then.
bool ShowHelpContext(int context);
// The default topic.
bool ShowHelpIndex();
// The help of the window that holds widget: its help context.
void ShowHelpFor(const QWidget* widget);

// The main window's help component (hlpMain): F1 anywhere in the program opens the help of the
// focused window; the print dialog's help button comes here too.
class THTMLHelp : public QObject {
    Q_OBJECT
public:
    explicit THTMLHelp(QObject* owner);
    ~THTMLHelp() override;

    // Serves one help request; false in every case, as the platform's help event expects.
    bool OnApplicationHelp(int Command, qintptr Data);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPoint FPopupPos;
};
