#include "platform/process/BoundedRun.h"

#include "support/FfmpegFixtures.h"
#include "support/ProcState.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTest>

using Ostrane::Platform::BoundedRun;
using Ostrane::Platform::ProcessArguments;

class tst_BoundedRun : public QObject
{
    Q_OBJECT

private slots:
    void bothPipesAreReadAtOnce();
    void pastTheLimitTheGroupIsKilled();
    void aProgramThatCannotStart_data();
    void aProgramThatCannotStart();
};

void tst_BoundedRun::bothPipesAreReadAtOnce()
{
    // Far more than a pipe holds on each channel: read one after the other,
    // the child would stall on the second.
    const QString fake = Tamrix::Test::WriteScript(Tamrix::Test::ScratchPath(u"chatty"_qs),
                                                   u"head -c 1000000 /dev/zero | tr '\\0' e >&2\n"
                                                   u"head -c 1000000 /dev/zero | tr '\\0' o\n"
                                                   u"exit 7"_qs);
    const BoundedRun::Result run = BoundedRun::Run(fake, {}, 60000);
    QCOMPARE(run.Kind, BoundedRun::Outcome::Exited);
    QCOMPARE(run.ExitCode, 7);
    QCOMPARE(run.StdErr, QByteArray(1000000, 'e'));
    QCOMPARE(run.StdOut, QByteArray(1000000, 'o'));

    const BoundedRun::Result discarded = BoundedRun::Run(fake, {}, 60000, true);
    QCOMPARE(discarded.Kind, BoundedRun::Outcome::Exited);
    QVERIFY(discarded.StdOut.isEmpty());
    QCOMPARE(discarded.StdErr.size(), 1000000);
}

void tst_BoundedRun::pastTheLimitTheGroupIsKilled()
{
    const QString pidFile = Tamrix::Test::ScratchPath(u"sleeper.pid"_qs);
    const QString fake =
        Tamrix::Test::WriteScript(Tamrix::Test::ScratchPath(u"hang"_qs), u"sleep 60 &\necho $! > \"$1\"\nwait"_qs);
    const BoundedRun::Result run = BoundedRun::Run(fake, ProcessArguments().Add(pidFile), 500);
    QCOMPARE(run.Kind, BoundedRun::Outcome::TimedOut);
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qint64 grandchild = file.readAll().trimmed().toLongLong();
    QVERIFY(grandchild > 1);
    QTRY_VERIFY_WITH_TIMEOUT(!ProcState::IsAlive(grandchild), 30000);
}

void tst_BoundedRun::aProgramThatCannotStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("executable");
    QTest::newRow("missing") << u"missing"_qs << QString() << false;
    QTest::newRow("not executable") << u"plain"_qs << u"#!/bin/sh\nexit 0\n"_qs << false;
    QTest::newRow("no such interpreter") << u"bad-interpreter"_qs << u"#!/nonexistent/sh\nexit 0\n"_qs << true;
}

void tst_BoundedRun::aProgramThatCannotStart()
{
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(bool, executable);
    const QString path = Tamrix::Test::ScratchPath(name);
    if (!content.isNull())
        QVERIFY(Tamrix::Test::WriteOwnerFile(path, content.toUtf8(), executable));
    const BoundedRun::Result run = BoundedRun::Run(path, {}, 30000);
    QCOMPARE(run.Kind, BoundedRun::Outcome::NotStarted);
    QVERIFY(!run.StartError.isEmpty());
}

QTEST_GUILESS_MAIN(tst_BoundedRun)
#include "tst_BoundedRun.moc"
