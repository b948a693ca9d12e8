#pragma once

#include "base/logging/LogEntry.h"

#include <QList>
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

// The log entries written after this watch was made. The log keeps only its
// newest AppLogger::MaxEntries entries, so a watch is for one short step.
class LogWatch
{
public:
    LogWatch();

    QList<Ostrane::Core::LogEntry> Entries() const;
    // Their messages; only those of this level when one is given.
    QStringList Messages(const QString& level = {}) const;
    // Each as "LEVEL message".
    QStringList Lines() const;
    // Whether one of them, of this level (any when empty), starts with messageStart.
    bool Contains(const QString& level, const QString& messageStart) const;

private:
    quint64 m_start = 0;
};

// Runs xdotool with these arguments (no shell); true when it finished in time
// with exit code 0.
bool RunXdotool(const QStringList& arguments, int timeoutMs = 10000);

// The ids of the windows `xdotool search` finds with these criteria. xdotool
// dies on a window destroyed while it walks the tree (BadWindow), printing a
// partial or empty list: such a walk is made again.
QStringList XdotoolSearch(const QStringList& criteria, int timeoutMs = 10000);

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
