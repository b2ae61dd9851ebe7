#pragma once
// The surroundings of a benchmark that runs the program's windows: its own settings files, data
// and documents folders under dir and an in-memory secret store, as every test has, and the
// offscreen platform when there is no display. Call it before the application object exists.

#include "platform/secretstore.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace bench {

inline void UseTemporaryEnvironment(const QTemporaryDir& dir)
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
