#include "core/recording/FfmpegLocator.h"

#include "core/settings/AppSettings.h"

#include "support/ComponentStaging.h"
#include "support/FfmpegFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <utime.h>

using Ostrane::Core::AppSettings;
using Ostrane::Core::FfmpegLocator;
using Tamrix::Test::ScratchPath;

namespace {

QString ComponentFile()
{
    return Tamrix::Test::StagedPackageDir(u"ffmpeg"_qs) + QStringLiteral("/ffmpeg");
}

// A stand-in that notes every run in its counter file.
void PlaceCountingFake(const QString& counter, const QString& rest = u"exit 0"_qs)
{
    QFile::remove(ComponentFile());
    Tamrix::Test::WriteScript(ComponentFile(), u"echo run >> '"_qs + counter + u"'\n"_qs + rest);
    QVERIFY(Tamrix::Test::StageComponent(u"ffmpeg"_qs));
}

int Runs(const QString& counter)
{
    QFile file(counter);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return int(file.readAll().count('\n'));
}

bool SetWriteTime(const QString& path, time_t when)
{
    const utimbuf times{when, when};
    return ::utime(QFile::encodeName(path).constData(), &times) == 0;
}

} // namespace

class tst_FfmpegLocator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void findsDebianFfmpegInTheComponentFolder();
    void aHitStartsNoProcess();
    void aMissIsNotCached();
    void filesThatDoNotRunAreRefused_data();
    void filesThatDoNotRunAreRefused();
    void invalidateThenWarmUpProbesTheNewFile();
    void concurrentRequestsStoreAConsistentAnswer();

private:
    QString m_counter;
};

void tst_FfmpegLocator::init()
{
    FfmpegLocator::Invalidate();
    QDir(AppSettings::SettingsDirectory() + QStringLiteral("/deps")).removeRecursively();
    QVERIFY(QDir().mkpath(Tamrix::Test::StagedPackageDir(u"ffmpeg"_qs)));
    QVERIFY(Tamrix::Test::StageComponent(u"ffmpeg"_qs));
    m_counter = ScratchPath(QStringLiteral("runs-") + QString::fromLatin1(QTest::currentTestFunction()) +
                            QString::fromLatin1(QTest::currentDataTag()));
    QFile::remove(m_counter);
}

void tst_FfmpegLocator::findsDebianFfmpegInTheComponentFolder()
{
    const QString debian = Tamrix::Test::SystemFfmpeg();
    QVERIFY2(!debian.isEmpty(), "Debian's ffmpeg is missing: run scripts/setup");
    QVERIFY(QFile::copy(debian, ComponentFile()));
    QVERIFY(Tamrix::Test::StageComponent(u"ffmpeg"_qs));
    QCOMPARE(FfmpegLocator::TryFind({}), ComponentFile());
    // The configured path is only the cache key.
    QCOMPARE(FfmpegLocator::TryFind(u"/opt/elsewhere/ffmpeg"_qs), ComponentFile());
    QVERIFY(FfmpegLocator::IsCachedFresh());
}

void tst_FfmpegLocator::aHitStartsNoProcess()
{
    PlaceCountingFake(m_counter);
    QCOMPARE(FfmpegLocator::TryFind(u"key"_qs), ComponentFile());
    QCOMPARE(FfmpegLocator::TryFind(u"key"_qs), ComponentFile());
    QCOMPARE(Runs(m_counter), 1);

    // A replaced file has another modification time.
    QVERIFY(SetWriteTime(ComponentFile(), 1000000000));
    QVERIFY(!FfmpegLocator::IsCachedFresh());
    QCOMPARE(FfmpegLocator::TryFind(u"key"_qs), ComponentFile());
    QCOMPARE(Runs(m_counter), 2);

    QCOMPARE(FfmpegLocator::TryFind(u"another key"_qs), ComponentFile());
    QCOMPARE(Runs(m_counter), 3);
    QCOMPARE(FfmpegLocator::TryFind(u"another key"_qs), ComponentFile());
    QCOMPARE(Runs(m_counter), 3);
}

void tst_FfmpegLocator::aMissIsNotCached()
{
    QCOMPARE(FfmpegLocator::TryFind(u"key"_qs), std::nullopt);
    PlaceCountingFake(m_counter);
    QCOMPARE(FfmpegLocator::TryFind(u"key"_qs), ComponentFile());
    QCOMPARE(Runs(m_counter), 1);
}

void tst_FfmpegLocator::filesThatDoNotRunAreRefused_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("executable");
    QTest::newRow("not executable") << u"#!/bin/sh\nexit 0\n"_qs << false;
    QTest::newRow("no such interpreter") << u"#!/nonexistent/sh\nexit 0\n"_qs << true;
    QTest::newRow("still running after 4000 ms") << u"#!/bin/sh\nexec sleep 60\n"_qs << true;
}

void tst_FfmpegLocator::filesThatDoNotRunAreRefused()
{
    QFETCH(QString, content);
    QFETCH(bool, executable);
    QVERIFY(Tamrix::Test::WriteOwnerFile(ComponentFile(), content.toUtf8(), executable));
    QVERIFY(Tamrix::Test::StageComponent(u"ffmpeg"_qs));
    QCOMPARE(FfmpegLocator::TryFind({}), std::nullopt);
    QVERIFY(!FfmpegLocator::IsCachedFresh());
}

void tst_FfmpegLocator::invalidateThenWarmUpProbesTheNewFile()
{
    PlaceCountingFake(m_counter);
    QVERIFY(SetWriteTime(ComponentFile(), 1000000000));
    QCOMPARE(FfmpegLocator::TryFind({}), ComponentFile());
    QCOMPARE(Runs(m_counter), 1);

    // A component update that happens to keep the modification time.
    const QString newCounter = m_counter + u"-new"_qs;
    PlaceCountingFake(newCounter);
    QVERIFY(SetWriteTime(ComponentFile(), 1000000000));
    QCOMPARE(FfmpegLocator::TryFind({}), ComponentFile());
    QCOMPARE(Runs(newCounter), 0);

    FfmpegLocator::Invalidate();
    FfmpegLocator::WarmUp({}).waitForFinished();
    QCOMPARE(Runs(newCounter), 1);
    QVERIFY(FfmpegLocator::IsCachedFresh());
    QCOMPARE(Runs(m_counter), 1);
}

void tst_FfmpegLocator::concurrentRequestsStoreAConsistentAnswer()
{
    PlaceCountingFake(m_counter);
    QList<QFuture<std::optional<QString>>> requests;
    for (int i = 0; i < 8; ++i)
        requests.append(QtConcurrent::run(&FfmpegLocator::TryFind, i % 2 ? u"odd"_qs : u"even"_qs));
    for (QFuture<std::optional<QString>>& request : requests)
        QCOMPARE(request.result(), ComponentFile());
    QVERIFY(FfmpegLocator::IsCachedFresh());
    // Whatever key won, its answer is whole: asking with it twice probes at most once.
    const int before = Runs(m_counter);
    QCOMPARE(FfmpegLocator::TryFind(u"odd"_qs), ComponentFile());
    QCOMPARE(FfmpegLocator::TryFind(u"odd"_qs), ComponentFile());
    QVERIFY(Runs(m_counter) - before <= 1);
}

QTEST_GUILESS_MAIN(tst_FfmpegLocator)
#include "tst_FfmpegLocator.moc"
