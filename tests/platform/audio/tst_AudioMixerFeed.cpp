#include "platform/audio/AudioMixerFeed.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QtEndian>

#include <array>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using Ostrane::Platform::AudioMixerFeed;
using Ostrane::Platform::WasapiDualCapture;
using Ostrane::Platform::WasapiStreamKind;
using Tamrix::Test::ScratchPath;
using namespace std::chrono_literals;

namespace {

// The reading end that ffmpeg would hold.
class FifoReader
{
public:
    explicit FifoReader(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {}
    ~FifoReader()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Reads what is there; the number of whole blocks read so far.
    int Drain()
    {
        std::array<char, 65536> buffer{};
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
            if (n <= 0)
                break;
            m_bytes += n;
        }
        return int(m_bytes / AudioMixerFeed::BlockBytes);
    }
    qint64 Bytes() const { return m_bytes; }

private:
    int m_fd = -1;
    qint64 m_bytes = 0;
};

} // namespace

class tst_AudioMixerFeed : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void micGainIsClamped_data();
    void micGainIsClamped();
    void mixedIsThePlainSumClippedAtOne_data();
    void mixedIsThePlainSumClippedAtOne();
    void allStarvedRule_data();
    void allStarvedRule();
    void deadlinesNeverBurstToCatchUp();
    void splitWritesOneBlockToEachReadPipePerPeriod();
    void takesNothingWithoutAReader();

private:
    QString m_folder;
};

void tst_AudioMixerFeed::init()
{
    m_folder = ScratchPath(QStringLiteral("mix-") + QString::fromLatin1(QTest::currentTestFunction()));
    QVERIFY(QDir().mkpath(m_folder));
}

void tst_AudioMixerFeed::micGainIsClamped_data()
{
    QTest::addColumn<float>("gain");
    QTest::addColumn<float>("effective");
    QTest::newRow("half") << 0.5f << 0.5f;
    QTest::newRow("three acts as two") << 3.0f << 2.0f;
    QTest::newRow("negative acts as zero") << -1.0f << 0.0f;
    QTest::newRow("one") << 1.0f << 1.0f;
}

void tst_AudioMixerFeed::micGainIsClamped()
{
    QFETCH(float, gain);
    QFETCH(float, effective);
    QCOMPARE(AudioMixerFeed::ClampGain(gain), effective);
}

void tst_AudioMixerFeed::mixedIsThePlainSumClippedAtOne_data()
{
    QTest::addColumn<float>("system");
    QTest::addColumn<float>("microphone");
    QTest::addColumn<float>("written");
    QTest::newRow("sum") << 0.25f << 0.5f << 0.75f;
    QTest::newRow("full scale plus loud clips") << 1.0f << 0.9f << 1.0f;
    QTest::newRow("negative clips") << -0.8f << -0.7f << -1.0f;
    QTest::newRow("opposite cancels") << 0.5f << -0.5f << 0.0f;
}

void tst_AudioMixerFeed::mixedIsThePlainSumClippedAtOne()
{
    QFETCH(float, system);
    QFETCH(float, microphone);
    QFETCH(float, written);
    std::array<float, AudioMixerFeed::BlockFloats> left{};
    std::array<float, AudioMixerFeed::BlockFloats> right{};
    left.fill(system);
    right.fill(microphone);
    AudioMixerFeed::MixInto(left.data(), right.data(), AudioMixerFeed::BlockFloats);
    std::array<char, AudioMixerFeed::BlockBytes> bytes{};
    AudioMixerFeed::EncodeBlock(left.data(), bytes.data());
    QCOMPARE(qFromLittleEndian<float>(bytes.data()), written);
    QCOMPARE(qFromLittleEndian<float>(bytes.data() + AudioMixerFeed::BlockBytes - 4), written);
}

void tst_AudioMixerFeed::allStarvedRule_data()
{
    QTest::addColumn<qint64>("written");
    QTest::addColumn<bool>("hasSystem");
    QTest::addColumn<int>("systemStarved");
    QTest::addColumn<bool>("hasMicrophone");
    QTest::addColumn<int>("microphoneStarved");
    QTest::addColumn<bool>("allStarved");
    QTest::newRow("too few blocks") << qint64(499) << true << 499 << true << 499 << false;
    QTest::newRow("both starved") << qint64(1000) << true << 980 << true << 1000 << true;
    QTest::newRow("system delivered") << qint64(1000) << true << 979 << true << 1000 << false;
    QTest::newRow("microphone delivered") << qint64(1000) << true << 1000 << true << 100 << false;
    QTest::newRow("absent source does not count") << qint64(1000) << true << 990 << false << 0 << true;
    QTest::newRow("only microphone delivered") << qint64(600) << false << 0 << true << 0 << false;
}

void tst_AudioMixerFeed::allStarvedRule()
{
    QFETCH(qint64, written);
    QFETCH(bool, hasSystem);
    QFETCH(int, systemStarved);
    QFETCH(bool, hasMicrophone);
    QFETCH(int, microphoneStarved);
    QFETCH(bool, allStarved);
    QCOMPARE(AudioMixerFeed::IsAllStarved(written, hasSystem, systemStarved, hasMicrophone, microphoneStarved),
             allStarved);
}

void tst_AudioMixerFeed::deadlinesNeverBurstToCatchUp()
{
    const AudioMixerFeed::Clock::time_point start{};
    // On time: one period on, whatever the present inside it.
    QCOMPARE(AudioMixerFeed::NextDeadline(start, start + 3ms), start + 10ms);
    QCOMPARE(AudioMixerFeed::NextDeadline(start + 10ms, start + 10ms), start + 20ms);
    // Late by many periods: the present, not a row of past deadlines.
    QCOMPARE(AudioMixerFeed::NextDeadline(start, start + 350ms), start + 350ms);
    QCOMPARE(AudioMixerFeed::NextDeadline(start + 350ms, start + 351ms), start + 360ms);
}

void tst_AudioMixerFeed::splitWritesOneBlockToEachReadPipePerPeriod()
{
    WasapiDualCapture capture;
    QVERIFY(capture.StartStream(WasapiStreamKind::SystemLoopback));
    QVERIFY(capture.StartStream(WasapiStreamKind::Microphone));
    AudioMixerFeed mixer(capture, true, true, 1.0f, true, m_folder);
    const QString first = mixer.StartNewSegment();
    QCOMPARE(first, mixer.PipePathSystem());
    QVERIFY(!mixer.PipePathMic().isEmpty());
    QCOMPARE(mixer.PipePath(), QString());
    FifoReader system(mixer.PipePathSystem());
    FifoReader microphone(mixer.PipePathMic());
    QVERIFY(system.IsOpen() && microphone.IsOpen());
    const qint64 before = mixer.WrittenBlocks();
    // Both drained each time: a full pipe holds the mixer up.
    const auto drainBoth = [&] {
        const int systemBlocks = system.Drain();
        const int microphoneBlocks = microphone.Drain();
        return systemBlocks >= 100 && microphoneBlocks >= 100;
    };
    QTRY_VERIFY_WITH_TIMEOUT(drainBoth(), 20000);
    mixer.EndSegment();
    system.Drain();
    microphone.Drain();
    // Every block reached one of the two readers whole, and each period fed both.
    QCOMPARE(system.Bytes() % AudioMixerFeed::BlockBytes, 0);
    QCOMPARE(microphone.Bytes() % AudioMixerFeed::BlockBytes, 0);
    const qint64 blocks = (system.Bytes() + microphone.Bytes()) / AudioMixerFeed::BlockBytes;
    QCOMPARE(mixer.WrittenBlocks() - before, blocks);
    QVERIFY(std::abs(system.Bytes() - microphone.Bytes()) <= AudioMixerFeed::BlockBytes);
    QCOMPARE(mixer.PipePathSystem(), QString());
}

void tst_AudioMixerFeed::takesNothingWithoutAReader()
{
    WasapiDualCapture capture;
    QVERIFY(capture.StartStream(WasapiStreamKind::Microphone));
    AudioMixerFeed mixer(capture, false, true, 1.0f, false, m_folder);
    auto& ring = capture.Microphone()->Ring();
    // No pipe yet, then a pipe nobody reads: the ring only fills.
    const QString path = mixer.StartNewSegment();
    QTRY_VERIFY(ring.Available() >= 44100 / 2);
    QCOMPARE(mixer.WrittenBlocks(), 0);
    QCOMPARE(mixer.StarveTicks().second, 0);

    {
        FifoReader reader(path);
        QTRY_VERIFY(reader.Drain() >= 10);
    }
    mixer.EndSegment();
    const qint64 written = mixer.WrittenBlocks();
    const int queued = ring.Available();
    QTRY_VERIFY(ring.Available() >= queued + 44100 / 4);
    QCOMPARE(mixer.WrittenBlocks(), written);
}

QTEST_GUILESS_MAIN(tst_AudioMixerFeed)
#include "tst_AudioMixerFeed.moc"
