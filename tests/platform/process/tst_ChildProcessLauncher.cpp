#include "platform/process/ChildProcessLauncher.h"

#include "support/ProcState.h"
#include "support/FfmpegFixtures.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QTest>

#include <unistd.h>

using Ostrane::Platform::ChildProcessLauncher;
using Ostrane::Platform::ProcessArguments;

namespace {

// A child that starts a grandchild, prints its id and waits.
QString ParentOfSleeper()
{
    return Tamrix::Test::WriteScript(Tamrix::Test::ScratchPath(u"parent-of-sleeper"_qs),
                                     u"sleep 60 &\necho $!\nwait"_qs);
}

qint64 ReadPid(QProcess& process)
{
    while (!process.canReadLine())
        if (!process.waitForReadyRead(30000))
            return -1;
    return process.readLine().trimmed().toLongLong();
}

// Started from a child test process, which then ends without cleaning up.
int RunScenario(const QString& scenario)
{
    if (scenario != u"orphan")
        return 2;
    auto* process = new QProcess; // left behind on purpose: no destructor kills the child
    if (!ChildProcessLauncher::Start(*process, u"sleep"_qs, ProcessArguments().Add(u"60"_qs)))
        return 3;
    Tamrix::Test::EmitLine(QString::number(process->processId()));
    std::fflush(stdout);
    ::_exit(0);
}

} // namespace

class tst_ChildProcessLauncher : public QObject
{
    Q_OBJECT

private slots:
    void childLeadsItsOwnGroupAndDiesWithIt();
    void childDiesWithItsParent();
    void startFailureIsReported();
};

void tst_ChildProcessLauncher::childLeadsItsOwnGroupAndDiesWithIt()
{
    QProcess process;
    QVERIFY(ChildProcessLauncher::Start(process, ParentOfSleeper(), {}));
    const qint64 child = process.processId();
    const qint64 grandchild = ReadPid(process);
    QVERIFY(grandchild > 0);
    QCOMPARE(ProcState::Group(child), child);
    QCOMPARE(ProcState::Group(grandchild), child);
    QVERIFY(ProcState::Group(child) != ::getpgrp());

    ChildProcessLauncher::KillGroup(process);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QTRY_VERIFY_WITH_TIMEOUT(!ProcState::IsAlive(grandchild), 30000);
    // Not running any more: nothing is signalled.
    ChildProcessLauncher::KillGroup(process);
}

void tst_ChildProcessLauncher::childDiesWithItsParent()
{
    const Tamrix::Test::ChildResult result = Tamrix::Test::RunScenario(u"orphan"_qs);
    QCOMPARE(result.ExitCode, 0);
    QCOMPARE(result.Lines.size(), 1);
    const qint64 orphan = result.Lines.first().toLongLong();
    QVERIFY(orphan > 1);
    QTRY_VERIFY_WITH_TIMEOUT(!ProcState::IsAlive(orphan), 30000);
}

void tst_ChildProcessLauncher::startFailureIsReported()
{
    QProcess process;
    QVERIFY(!ChildProcessLauncher::Start(process, Tamrix::Test::ScratchPath(u"no such program"_qs), {}));
    QVERIFY(!process.errorString().isEmpty());
}

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_ChildProcessLauncher, RunScenario)
#include "tst_ChildProcessLauncher.moc"
