#pragma once
// The performance statistics window. For now only its automatic history save at close exists.

class QWidget;

class TfrmPerform {
public:
    // Saves the statistics history of a connection when the options ask for it. The statistics
    // pages do not exist yet, so there is nothing to save and nothing to ask.
    static void AutoSave(QWidget* connection);
};
