#pragma once
// The program's surroundings for a benchmark that runs windows in its own process: the process
// settings of the program's main() (PrepareProcess: the time zone as the program fixes it),
// settings, data and documents folders in a temporary folder, an in-memory secret store,
// offscreen windows when there is no display, the program's application object (its style and
// its handling of exceptions) and the shared services.
// A dialog the bench did not answer itself means its set-up failed: it is printed and the bench
// exits with status 3 instead of waiting for a person.
//
//   int main(int argc, char** argv)
//   {
//       bench::Environment env(argc, argv);
//       ...
//   }

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "core/zqsub.h"
#include "main/zqregister.h"
#include "platform/secretstore.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace bench {

class Environment {
public:
    Environment(int& argc, char** argv)
    {
        PrepareProcess();
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("ZQ_REGISTRY_FILE", QFile::encodeName(dir_.path() + "/user.reg"));
        qputenv("ZQ_MACHINE_REGISTRY_FILE", QFile::encodeName(dir_.path() + "/machine.reg"));
        qputenv("ZQ_DATA_DIR", QFile::encodeName(dir_.path() + "/data"));
        qputenv("ZQ_DOCUMENTS_DIR", QFile::encodeName(dir_.path() + "/documents"));
        zq::SecretStore::setInstance(std::make_unique<zq::MemorySecretStore>());
        app_ = std::make_unique<TzqApplication>(argc, argv);
        InitSharedServices();
        // As the program does: every folder registers its windows before a main window exists.
        RegisterWindows();
        SetDialogRunner([](QDialog* dialog) {
            QString text;
            if (auto* m = qobject_cast<TzqMessageDialog*>(dialog))
                text = m->Text();
            else if (auto* in = qobject_cast<TzqInputDialog*>(dialog))
                text = in->Prompt();
            fprintf(stderr, "bench: an unanswered dialog \"%s\": %s\n", qPrintable(dialog->windowTitle()),
                    qPrintable(text));
            fflush(stderr);
            std::_Exit(3); // the windows' state is unknown: no destructors
            return 0;
        });
    }
    ~Environment() { FinalizeSharedServices(); }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    QTemporaryDir dir_;
    std::unique_ptr<TzqApplication> app_;
};

} // namespace bench
