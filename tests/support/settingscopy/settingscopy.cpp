// One running copy of the program's settings, for the tests of two copies side by side on one
// settings file and work folder. Its first argument names it (first, second). It loads what the
// program loads at its start; told "change" on its standard input it makes the changes of its
// own: an option, a reserved word, a statement in the SQL history, a workspace entry added and
// the entry named "DROP_" + its name removed, and a window's size written at once; told "close"
// it saves what the program saves at its close. Told "race N" instead of "change", it saves N
// statements to the SQL history one after the other and ends. Each step answers with a line once
// it is done ("raced" and the number of saves that failed).

#include "core/zqeditopt.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqsqllog.h"
#include "core/zqsub.h"
#include "platform/registrystore.h"
#include "platform/secretstore.h"

#include <QGuiApplication>
#include <iostream>
#include <string>

namespace {

void answer(const char* line)
{
    std::cout << line << std::endl;
}

bool told(const char* command)
{
    std::string line;
    return std::getline(std::cin, line) && line == command;
}

void change(const QString& name)
{
    if (name == QLatin1String("first"))
        zqOption.DefTopRecord = 111;
    else
        FormatOption.Indent = 7;
    ReservedWordList << QStringLiteral("WORD_") + name.toUpper();
    SaveSQLLog({QStringLiteral("SELECT '%1' FROM DUAL").arg(name)});

    LoadWorkSpace();
    WorkSpaceList.removeIf([&](const TzqWorkSpace& w) { return w.ObjectName == QStringLiteral("DROP_") + name; });
    WorkSpaceList << TzqWorkSpace{45, name, QStringLiteral("S"), QStringLiteral("ADD_") + name, QStringLiteral("C"), {}};
    SaveWorkSpace();

    TzqRegistry reg;
    reg.OpenKey(kRegRoot + QStringLiteral("\\GUI\\SQL"), true);
    reg.WriteInteger(QStringLiteral("Width"), name == QLatin1String("first") ? 640 : 800);
    reg.CloseKey();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString name = QCoreApplication::arguments().value(1);
    zq::SecretStore::setInstance(std::make_unique<zq::MemorySecretStore>());
    InitSharedServices();
    LoadOption();
    LoadReservedWords(nullptr);
    LoadSQLLogIndex();
    LoadWorkSpace();
    answer("loaded");
    std::string command;
    if (!std::getline(std::cin, command))
        return 1;
    if (command.starts_with("race ")) {
        int failed = 0;
        for (int i = std::stoi(command.substr(5)); i > 0; --i) {
            try {
                failed += !SaveSQLLog({QStringLiteral("SELECT %1 FROM %2").arg(i).arg(name)});
            } catch (const EzqError&) {
                ++failed;
            }
        }
        std::cout << "raced " << failed << std::endl;
        return 0;
    }
    if (command != "change")
        return 1;
    change(name);
    answer("changed");
    if (!told("close"))
        return 1;
    SaveOption();
    SaveReservedWords();
    SaveSQLLogIndex();
    FinalizeSharedServices();
    answer("closed");
    return 0;
}
