#pragma once
// Acting on the DDL run window "脚本运行" from a test while the code under test waits for it.

#include "frames/fddlexec.h"

#include <QObject>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace zqtest {

// Acts on the run window once it has stopped at an error (the caller waits for it meanwhile).
inline void WhenStopped(std::function<void(TfrmDDLExec*)> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        TfrmDDLExec* w = TfrmDDLExec::Instance();
        if (!w || !w->btnOK->isEnabled())
            return;
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start(1);
}

} // namespace zqtest
