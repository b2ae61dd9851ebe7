#pragma once
// The surroundings of a benchmark that runs the program's windows: offscreen unless a display is
// asked for, settings, data and documents in a temporary folder, passwords in memory. Call it
// before the QApplication is created.

#include "platform/secretstore.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace bench {

inline void IsolateEnvironment(const QTemporaryDir& dir)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ZQ_REGISTRY_FILE", QFile::encodeName(dir.path() + "/user.reg"));
    qputenv("ZQ_MACHINE_REGISTRY_FILE", QFile::encodeName(dir.path() + "/machine.reg"));
    qputenv("ZQ_DATA_DIR", QFile::encodeName(dir.path() + "/data"));
    qputenv("ZQ_DOCUMENTS_DIR", QFile::encodeName(dir.path() + "/documents"));
    zq::SecretStore::setInstance(std::make_unique<zq::MemorySecretStore>());
}

} // namespace bench
