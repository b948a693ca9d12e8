#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace Tamrix::Test {

// The private scratch folder run-test made for this test (HOME and the XDG
// folders live inside it).
QString ScratchPath(const QString& relative = {});

// Runs this test executable again as a child process in scenario mode (see
// TAMRIX_TEST_MAIN_WITH_SCENARIOS): for behaviour fixed once per process,
// such as switches read from the environment at first use.
struct ChildResult
{
    int ExitCode = -1;
    QStringList Lines; // standard output, one entry per line
    QString Errors;    // standard error
};
ChildResult RunScenario(const QString& scenario, const QMap<QString, QString>& environment = {},
                        const QStringList& unsetVariables = {});

// The scenario a child was started for, or the empty text in the parent.
QString CurrentScenario();

// Prints one line to standard output for the parent to read.
void EmitLine(const QString& line);

} // namespace Tamrix::Test

// main() for a test with child scenarios: runScenario(name) returns the exit
// code of a child; otherwise the Qt Test class runs as usual.
#define TAMRIX_TEST_MAIN_WITH_SCENARIOS(TestClass, runScenario)                                                        \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        const QString scenario = Tamrix::Test::CurrentScenario();                                                      \
        if (!scenario.isEmpty())                                                                                       \
            return runScenario(scenario);                                                                              \
        QCoreApplication app(argc, argv);                                                                              \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
