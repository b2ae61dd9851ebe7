#pragma once
// The stand-ins of Oracle's programs (tests/support/oratools) in an Oracle home of the test's
// own. While an OraTools lives, OracleHomePath is that home, its "bin" holds the programs named
// (links to the stand-in scripts), every run of them is recorded, and the private files of the
// runs go to a runtime folder of the test's own.
//
//   zqtest::OraTools tools{"exp"};
//   ... the window runs tools.Program("exp") ...
//   EXPECT_EQ(tools.Runs().first().argv.value(1), "PARFILE=...");

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <initializer_list>

namespace zqtest {

struct OraParFile {
    QString path;
    QString mode;   // "0o600"
    QString text;   // the bytes as latin-1 characters
};

// One run of a stand-in.
struct OraRun {
    QString program;
    QStringList argv;
    QMap<QString, QString> env;
    QString stdinText;
    QList<OraParFile> parfiles; // and SQL*Plus's "@" start file
};

class OraTools {
public:
    // programs: names of datamove.py's tools ("exp", "imp", "expdp", "impdp", "sqlldr"), or of
    // stand-ins of their own ("sqlplus", "terminal").
    OraTools(std::initializer_list<const char*> programs);
    ~OraTools();
    OraTools(const OraTools&) = delete;
    OraTools& operator=(const OraTools&) = delete;

    QString Home() const { return home_.path(); }
    QString Program(const QString& name) const { return home_.path() + "/bin/" + name; }
    // The runs recorded so far, oldest first.
    QList<OraRun> Runs() const;

private:
    QTemporaryDir home_;
    QTemporaryDir runtime_;
    QString savedHome_;
    QByteArray savedRuntime_;
};

} // namespace zqtest
