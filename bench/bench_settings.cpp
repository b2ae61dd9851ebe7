// The settings file of a well-used installation (the options, 100 saved logons, 300 object-tree
// keys): reading it, the close's SaveOption with changes (each key it closes with a change takes
// the lock, reads the file as it is now, merges and writes it) and one changed value written,
// beside the atomic write of the same bytes alone. Medians of several runs, in milliseconds.
// Usage: bench_settings [runs]

#include "core/zqoption.h"
#include "core/zqreg.h"
#include "platform/registrystore.h"
#include "platform/savefile.h"
#include "benchenv.h"
#include "benchtime.h"

#include <QFileInfo>
#include <QLockFile>
#include <cstdio>

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int runs = argc > 1 ? atoi(argv[1]) : 11;
    const QString file = qEnvironmentVariable("ZQ_REGISTRY_FILE");

    LoadOption();
    SaveOption();
    {
        TzqRegistry reg;
        for (int i = 0; i < 100; ++i) {
            reg.OpenKey(kRegRoot + QStringLiteral("\\DATABASE\\DB%1").arg(i, 3, 10, QLatin1Char('0')), true);
            reg.WriteString("UserID", QStringLiteral("user%1").arg(i));
            reg.WriteString("Database", QStringLiteral("(DESCRIPTION=(ADDRESS=(HOST=db%1)(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=s%1)))").arg(i));
            reg.WriteInteger("Mode", 0);
            reg.WriteString("OS", "0");
        }
        for (int i = 0; i < 300; ++i) {
            reg.OpenKey(kRegRoot + QStringLiteral("\\OBJECTTREE\\DB%1").arg(i), true);
            reg.WriteInteger("Disp", i % 3);
            reg.WriteString("Schema", "SCOTT\r\nHR\r\nSYSTEM\r\n");
        }
        reg.CloseKey();
    }
    printf("settings file: %lld bytes\n", QFileInfo(file).size());

    std::vector<double> load, save, one, write, parse, serialize, lock;
    for (int i = 0; i < runs; ++i) {
        zq::RegistryStore::resetAll();
        load.push_back(bench::timed([] { zq::RegistryStore::instance(zq::RegistryStore::CurrentUser).keyExists("X"); }));
        LoadOption();
        zqOption.DateFormat = QStringLiteral("yyyy-MM-dd %1").arg(i); // a change in every run
        zqOption.TreeSort = i % 2;
        ExpOption.Pass = QStringLiteral("p%1").arg(i);
        save.push_back(bench::timed([] { SaveOption(); }));
        one.push_back(bench::timed([i] {
            TzqRegistry reg;
            reg.OpenKey(kRegRoot + "\\GUI\\MAIN", true);
            reg.WriteInteger("Left", i);
        }));
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        std::unique_ptr<zq::RegistryStore::Key> tree;
        parse.push_back(bench::timed([&] { tree = zq::RegistryStore::parse(bytes, nullptr); }));
        serialize.push_back(bench::timed([&] { zq::RegistryStore::serialize(*tree); }));
        lock.push_back(bench::timed([&] {
            QLockFile l(file + ".lock");
            l.tryLock(1000);
        }));
        write.push_back(bench::timed([&] {
            zq::SaveFile out(file + ".copy");
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
            out.commit();
        }));
    }
    printf("read the file:            %8.2f ms\n", bench::median(load));
    printf("SaveOption with changes:  %8.2f ms\n", bench::median(save));
    printf("one value written:        %8.2f ms\n", bench::median(one));
    printf("  parse:                  %8.2f ms\n", bench::median(parse));
    printf("  serialize:              %8.2f ms\n", bench::median(serialize));
    printf("  lock and unlock:        %8.2f ms\n", bench::median(lock));
    printf("  the atomic write alone: %8.2f ms\n", bench::median(write));
    return 0;
}
