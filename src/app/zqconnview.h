#pragma once
// What the windows of a connection read from, or ask of, the connection window that shows it,
// without knowing that window: the objects selected in its object list, its tree mode, its trace
// file names, and the widget their dialogs sit on. The connection window implements it and hands
// itself to its model (TzqSession::View); a model of its own (tests, tools) has none.

#include <QList>
#include <QString>

class QObject;
class QWidget;

// An object selected in the object list: its owner, its name and its image (the type code).
struct TzqSelectedObject {
    QString Owner;
    QString Name;
    int ImageIndex = -1;
};

class TzqConnectionView {
public:
    virtual ~TzqConnectionView() = default;

    // The widget the connection's dialogs are parented on.
    virtual QWidget* DialogParent() = 0;
    // The objects selected in the object list, in list order.
    virtual QList<TzqSelectedObject> SelectedObjects() const = 0;
    // The object tree lists users first, then kinds.
    virtual bool TreeByUser() const = 0;
    // The object tree read again, by the tree mode and the owner filter.
    virtual void ShowTree() = 0;
    // The server's trace file of the session SID, Serial.
    virtual QString GetTraceFileName(int SID, int Serial) = 0;
    // source is the object list: a drag that comes from it carries objects of this connection.
    virtual bool IsObjectList(const QObject* source) const = 0;
    // After the options changed: the tree mode when the tree sort changed, the find bar, the
    // object list's look.
    virtual void ApplyOptions(bool treeSortChanged) = 0;
};
