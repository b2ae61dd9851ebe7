#include "support/oratools.h"

#include "core/zqsub.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zqtest {

OraTools::OraTools(std::initializer_list<const char*> programs)
{
    QDir(home_.path()).mkdir("bin");
    // A program with an executable stand-in of its own ("sqlplus.py"), else one of datamove.py
    // (sqlldr.py is its module).
    for (const char* name : programs) {
        const QString own = QStringLiteral(ZQ_ORATOOLS_DIR "/") + QString::fromLatin1(name) + QStringLiteral(".py");
        QFile::link(QFileInfo(own).isExecutable() ? own : QStringLiteral(ZQ_ORATOOLS_DIR "/datamove.py"),
                    Program(QString::fromLatin1(name)));
    }
    savedHome_ = std::exchange(OracleHomePath, home_.path());
    savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    qputenv("ZQ_ORATOOL_RECORD", (home_.path() + "/runs.jsonl").toLocal8Bit());
}

OraTools::~OraTools()
{
    OracleHomePath = savedHome_;
    // A null array means the variable was not set before, so it is removed again; a variable set
    // to an empty value comes back as empty.
    if (savedRuntime_.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", savedRuntime_);
    qunsetenv("ZQ_ORATOOL_RECORD");
}

QList<OraRun> OraTools::Runs() const
{
    QList<OraRun> runs;
    QFile file(home_.path() + "/runs.jsonl");
    // No record file simply means no runs.
    if (!file.open(QIODevice::ReadOnly))
        return runs;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // A blank piece, such as the one after the final newline, parses to an empty object and is
        // skipped.
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.isEmpty())
            continue;
        OraRun run;
        run.program = o["program"].toString();
        for (const QJsonValue& v : o["argv"].toArray())
            run.argv << v.toString();
        const QJsonObject env = o["env"].toObject();
        for (auto it = env.begin(); it != env.end(); ++it)
            run.env.insert(it.key(), it.value().toString());
        run.stdinText = o["stdin"].toString();
        for (const QJsonValue& v : o["parfiles"].toArray()) {
            const QJsonObject p = v.toObject();
            run.parfiles << OraParFile{p["path"].toString(), p["mode"].toString(), p["bytes"].toString()};
        }
        runs << run;
    }
    return runs;
}

} // namespace zqtest
