#include "core/recording/ClipSoundDecoder.h"
#include "platform/audio/WaveOutAudioPlayer.h"

#include "../media/ClipFixtures.h"
#include "support/FfmpegFixtures.h"
#include "support/TestSupport.h"
#include "support/ToneLevel.h"

#include <QProcess>
#include <QTest>

#include <atomic>
#include <cmath>
#include <vector>

using Ostrane::Core::ClipSoundDecoder;
using Ostrane::Platform::WaveOutAudioPlayer;
using namespace Qt::StringLiterals;

namespace {

constexpr int Rate = 48000;
constexpr int BlockFrames = Rate / 50; // 20 ms

// What the null sink plays, as its monitor hears it.
class MonitorRecording
{
public:
    MonitorRecording()
    {
        m_parec.start(u"parec"_s, {u"--device=sys.monitor"_s, u"--raw"_s, u"--format=s16le"_s, u"--rate=48000"_s,
                                   u"--channels=2"_s, u"--latency-msec=20"_s});
    }
    ~MonitorRecording()
    {
        m_parec.kill();
        m_parec.waitForFinished(3000);
    }

    bool Started() { return m_parec.waitForStarted(5000); }
    void Collect() { m_data += m_parec.readAllStandardOutput(); }
    qsizetype Frames() const { return m_data.size() / 4; }
    void Drop()
    {
        Collect();
        m_data.clear();
    }

    // The left channel of frames [from, from + count).
    std::vector<float> Left(qsizetype from, qsizetype count) const
    {
        std::vector<float> samples;
        const auto* pcm = reinterpret_cast<const qint16*>(m_data.constData());
        for (qsizetype i = from; i < from + count && i < Frames(); ++i)
            samples.push_back(float(pcm[2 * i]) / 32768.0f);
        return samples;
    }

    // The tone stands well above a neighbour frequency in that block.
    bool Hears(double frequency, qsizetype from, qsizetype count) const
    {
        const std::vector<float> block = Left(from, count);
        if (qsizetype(block.size()) < count)
            return false;
        const double tone = Tamrix::Test::ToneLevelDb(block, Rate, frequency);
        const double other = Tamrix::Test::ToneLevelDb(block, Rate, frequency * 2.5);
        return tone > -40 && tone - other > 20;
    }

private:
    QProcess m_parec;
    QByteArray m_data;
};

// A sine of frequency from start on; finite when chunks > 0, else until cancelled.
WaveOutAudioPlayer::Decoder Sine(double frequency, int chunks = 0, std::atomic<int>* runs = nullptr)
{
    return [=](double start, WaveOutAudioPlayer::ChunkQueue& queue, int chunkBytes, std::stop_token token) {
        if (runs)
            ++*runs;
        qint64 frame = qint64(start * Rate);
        for (int n = 0; (chunks == 0 || n < chunks) && !token.stop_requested(); ++n) {
            QByteArray chunk(chunkBytes, Qt::Uninitialized);
            auto* pcm = reinterpret_cast<qint16*>(chunk.data());
            for (int i = 0; i < chunkBytes / 4; ++i, ++frame) {
                const auto value = qint16(std::lround(12000 * std::sin(2 * M_PI * frequency * double(frame) / Rate)));
                pcm[2 * i] = pcm[2 * i + 1] = value;
            }
            if (!queue.Push(chunk, token))
                break;
        }
        queue.Complete();
    };
}

// A decoder that never delivers.
WaveOutAudioPlayer::Decoder Late()
{
    return [](double, WaveOutAudioPlayer::ChunkQueue&, int, std::stop_token token) {
        std::mutex lock;
        std::condition_variable_any wake;
        std::unique_lock held(lock);
        wake.wait(held, token, [] { return false; });
    };
}

QString SinkInputs()
{
    return Tamrix::Test::Pactl({u"list"_s, u"sink-inputs"_s});
}

int ScenarioMain(const QString& scenario)
{
    int argc = 1;
    char name[] = "tst_WaveOutAudioPlayer";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    if (scenario == u"no-server"_s) {
        WaveOutAudioPlayer player(Sine(1000));
        const bool opened = player.Open();
        Tamrix::Test::EmitLine(opened ? u"opened"_s : u"refused"_s);
        Tamrix::Test::EmitLine(player.LastError());
        player.Start();
        player.Pause();
        player.Dispose();
        return 0;
    }
    return 2;
}

} // namespace

class tst_WaveOutAudioPlayer : public QObject
{
    Q_OBJECT

private slots:
    void init() { Tamrix::Test::EnsureHarnessSoundDevices(); }
    void playsTheClipsSoundOnBothDecoders_data();
    void playsTheClipsSoundOnBothDecoders();
    void noServerRefusesTheDevice();
    void startBeforeOpenAndPauseWhenClosedDoNothing();
    void aRestartStopsTheOldSoundAtOnce();
    void aLateOrEndedDecoderIsCoveredBySilence_data();
    void aLateOrEndedDecoderIsCoveredBySilence();
    void pauseCorksAndStartResumes();
    void disposeWhilePlayingIsClean();

private:
    // Waits until the monitor has heard frequency in a 100 ms block.
    static bool WaitToHear(MonitorRecording& monitor, double frequency, int timeoutMs = 8000);
};

bool tst_WaveOutAudioPlayer::WaitToHear(MonitorRecording& monitor, double frequency, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    qsizetype checked = 0;
    while (!deadline.hasExpired()) {
        QTest::qWait(20);
        monitor.Collect();
        for (; checked + 4800 <= monitor.Frames(); checked += BlockFrames)
            if (monitor.Hears(frequency, checked, 4800))
                return true;
    }
    return false;
}

void tst_WaveOutAudioPlayer::playsTheClipsSoundOnBothDecoders_data()
{
    QTest::addColumn<bool>("inProcess");
    QTest::newRow("ffmpeg") << false;
    QTest::newRow("in-process") << true;
}

void tst_WaveOutAudioPlayer::playsTheClipsSoundOnBothDecoders()
{
    QFETCH(bool, inProcess);
    const QString clip = Tamrix::Test::ScratchPath(inProcess ? u"inproc.mp4"_s : u"ffmpeg.mp4"_s);
    QVERIFY(inProcess ? Tamrix::Test::WriteMaster(clip, 160, 120, 30, 4.0, {1000.0})
                      : Tamrix::Test::MakeFfmpegMaster(clip, 160, 120, 30, 4.0, {1000.0}));
    WaveOutAudioPlayer player(
        ClipSoundDecoder::For(Tamrix::Test::SystemFfmpeg(), clip, inProcess, [](const QString&) {}));
    MonitorRecording monitor;
    QVERIFY(monitor.Started());
    QVERIFY2(player.Open(), qPrintable(player.LastError()));
    QVERIFY(player.Open());
    player.Restart(0.5);
    player.Start();
    QVERIFY(WaitToHear(monitor, 1000.0));
    player.Dispose();
    QVERIFY(!player.IsOpen());
}

void tst_WaveOutAudioPlayer::noServerRefusesTheDevice()
{
    const auto child = Tamrix::Test::RunScenario(u"no-server"_s, {{u"PULSE_SERVER"_s, u"unix:/nonexistent/pulse"_s}});
    QCOMPARE(child.ExitCode, 0);
    QCOMPARE(child.Lines.value(0), u"refused"_s);
    QVERIFY2(child.Lines.value(1).startsWith(u"err="_s), qPrintable(child.Lines.join(u'|')));
}

void tst_WaveOutAudioPlayer::startBeforeOpenAndPauseWhenClosedDoNothing()
{
    std::atomic<int> runs{0};
    WaveOutAudioPlayer player(Sine(1000, 0, &runs));
    player.Start();
    player.Pause();
    player.Restart(1.0);
    QVERIFY(!player.IsOpen());
    QCOMPARE(runs.load(), 0);
    QVERIFY(!SinkInputs().contains(u"Sink Input"_s));
}

void tst_WaveOutAudioPlayer::aRestartStopsTheOldSoundAtOnce()
{
    // The tone before 10 s, nothing ever after.
    const WaveOutAudioPlayer::Decoder tone = Sine(1000);
    const WaveOutAudioPlayer::Decoder late = Late();
    WaveOutAudioPlayer player(
        [tone, late](double start, WaveOutAudioPlayer::ChunkQueue& queue, int chunkBytes, std::stop_token token) {
            (start < 10 ? tone : late)(start, queue, chunkBytes, std::move(token));
        });
    MonitorRecording monitor;
    QVERIFY(monitor.Started());
    QVERIFY(player.Open());
    player.Restart(0);
    player.Start();
    QVERIFY(WaitToHear(monitor, 1000.0));
    // 1.2 s of the tone wait in the queue and 300 ms at the sink: a restart drops both.
    player.Restart(20);
    monitor.Drop();
    QTRY_VERIFY_WITH_TIMEOUT((monitor.Collect(), monitor.Frames() >= Rate * 6 / 10), 10000);
    QVERIFY(!monitor.Hears(1000.0, Rate / 5, Rate * 2 / 5));
}

void tst_WaveOutAudioPlayer::aLateOrEndedDecoderIsCoveredBySilence_data()
{
    QTest::addColumn<bool>("late");
    QTest::newRow("late") << true;
    QTest::newRow("ended early") << false;
}

void tst_WaveOutAudioPlayer::aLateOrEndedDecoderIsCoveredBySilence()
{
    QFETCH(bool, late);
    WaveOutAudioPlayer player(late ? Late() : Sine(1000, 4));
    MonitorRecording monitor;
    QVERIFY(monitor.Started());
    QVERIFY(player.Open());
    player.Restart(0);
    player.Start();
    if (!late)
        QVERIFY(WaitToHear(monitor, 1000.0));
    // The stream stays uncorked and keeps taking silence.
    QTRY_VERIFY_WITH_TIMEOUT(SinkInputs().contains(u"Corked: no"_s), 10000);
    monitor.Drop();
    QTRY_VERIFY_WITH_TIMEOUT((monitor.Collect(), monitor.Frames() >= Rate / 2), 10000);
    QVERIFY(SinkInputs().contains(u"Corked: no"_s));
    QVERIFY(!monitor.Hears(1000.0, monitor.Frames() - 4800, 4800));
}

void tst_WaveOutAudioPlayer::pauseCorksAndStartResumes()
{
    WaveOutAudioPlayer player(Sine(1000));
    QVERIFY(player.Open());
    player.Restart(0);
    player.Start();
    QTRY_VERIFY_WITH_TIMEOUT(SinkInputs().contains(u"Corked: no"_s), 10000);
    player.Pause();
    QTRY_VERIFY_WITH_TIMEOUT(SinkInputs().contains(u"Corked: yes"_s), 10000);
    player.Start();
    QTRY_VERIFY_WITH_TIMEOUT(SinkInputs().contains(u"Corked: no"_s), 10000);
}

void tst_WaveOutAudioPlayer::disposeWhilePlayingIsClean()
{
    auto player = std::make_unique<WaveOutAudioPlayer>(Sine(1000));
    QVERIFY(player->Open());
    player->Restart(0);
    player->Start();
    QTRY_VERIFY_WITH_TIMEOUT(SinkInputs().contains(u"Sink Input"_s), 10000);
    player->Dispose();
    player->Dispose();
    player.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!SinkInputs().contains(u"Sink Input"_s), 10000);
}

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_WaveOutAudioPlayer, ScenarioMain)

#include "tst_WaveOutAudioPlayer.moc"
