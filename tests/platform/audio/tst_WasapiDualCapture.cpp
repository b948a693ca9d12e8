#include "platform/audio/WasapiDualCapture.h"

#include "support/ToneLevel.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <vector>

using Ostrane::Platform::SampleRing;
using Ostrane::Platform::WasapiDualCapture;
using Ostrane::Platform::WasapiStream;
using Ostrane::Platform::WasapiStreamKind;
using Tamrix::Test::ChannelToneLevelDb;
using Tamrix::Test::Pactl;
using Tamrix::Test::PulseModuleIndex;

namespace {

// The ids of this process's threads with that name prefix.
QStringList ThreadsNamed(const QString& prefix)
{
    QStringList ids;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(id) + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).startsWith(prefix))
            ids.append(id);
    }
    return ids;
}

// Gathers what a stream delivers; whether its newest half second carries one
// frequency at least 20 dB above another.
class Listener
{
public:
    explicit Listener(WasapiStream& stream)
        : m_stream(stream)
    {}

    bool Hears(double frequency, double over)
    {
        const int available = m_stream.Ring().Available();
        const std::size_t at = m_samples.size();
        m_samples.resize(at + std::size_t(available));
        m_samples.resize(at + std::size_t(m_stream.Ring().Read(m_samples.data(), int(at), available)));
        const std::size_t wanted = std::size_t(m_stream.SampleRate() / 2 * m_stream.Channels());
        if (m_samples.size() < wanted)
            return false;
        const std::span<const float> newest(m_samples.data() + m_samples.size() - wanted, wanted);
        m_last = QStringLiteral("%1 Hz at %2 dB, %3 Hz at %4 dB")
                     .arg(frequency)
                     .arg(Level(newest, frequency))
                     .arg(over)
                     .arg(Level(newest, over));
        return Level(newest, frequency) > Level(newest, over) + 20;
    }
    QString Last() const { return m_last; }

private:
    double Level(std::span<const float> samples, double frequency) const
    {
        return ChannelToneLevelDb(samples, m_stream.Channels(), 0, m_stream.SampleRate(), frequency);
    }

    WasapiStream& m_stream;
    std::vector<float> m_samples;
    QString m_last;
};

} // namespace

class tst_WasapiDualCapture : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void eachStreamHearsItsOwnSource();
    void suspendEmptiesTheRingsAndResumeCapturesOnNewThreads();
    void unloadingTheMicrophoneLosesItOnceWhileTheSystemRunsOn();
    void aMissingSourceFailsWithTheServersText();
};

void tst_WasapiDualCapture::init()
{
    // Every test starts with the server as run-test made it.
    if (PulseModuleIndex(QStringLiteral("module-null-sink")) < 0)
        Pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=sys"),
               QStringLiteral("rate=48000"), QStringLiteral("channels=2")});
    if (PulseModuleIndex(QStringLiteral("module-sine-source")) < 0)
        Pactl({QStringLiteral("load-module"), QStringLiteral("module-sine-source"), QStringLiteral("source_name=mic"),
               QStringLiteral("frequency=440")});
    bool ok = false;
    Pactl({QStringLiteral("set-default-sink"), QStringLiteral("sys")}, &ok);
    QVERIFY(ok);
    Pactl({QStringLiteral("set-default-source"), QStringLiteral("mic")}, &ok);
    QVERIFY(ok);
}

void tst_WasapiDualCapture::eachStreamHearsItsOwnSource()
{
    const Tamrix::Test::SinkTone tone(1000);
    QVERIFY(tone.IsPlaying());
    WasapiDualCapture capture;
    QVERIFY2(capture.StartStream(WasapiStreamKind::SystemLoopback), qPrintable(capture.LastStartError()));
    QVERIFY2(capture.StartStream(WasapiStreamKind::Microphone), qPrintable(capture.LastStartError()));
    WasapiStream& system = *capture.System();
    WasapiStream& microphone = *capture.Microphone();
    // The device's own format: the null sink's 48 kHz stereo, the sine source's 44.1 kHz mono.
    QCOMPARE(system.SampleRate(), 48000);
    QCOMPARE(system.Channels(), 2);
    QCOMPARE(microphone.SampleRate(), 44100);
    QCOMPARE(microphone.Channels(), 1);
    QCOMPARE(ThreadsNamed(QStringLiteral("Tamrix-Wasapi")).size(), 2);

    // The tone reaches the system stream once pacat plays it; the sine is there from the start.
    Listener system_(system);
    Listener microphone_(microphone);
    QTRY_VERIFY2_WITH_TIMEOUT(system_.Hears(1000, 440), qPrintable(system_.Last()), 20000);
    QTRY_VERIFY2_WITH_TIMEOUT(microphone_.Hears(440, 1000), qPrintable(microphone_.Last()), 20000);
}

void tst_WasapiDualCapture::suspendEmptiesTheRingsAndResumeCapturesOnNewThreads()
{
    WasapiDualCapture capture;
    QVERIFY(capture.StartStream(WasapiStreamKind::SystemLoopback));
    QVERIFY(capture.StartStream(WasapiStreamKind::Microphone));
    QTRY_VERIFY(capture.System()->Ring().Available() > 0 && capture.Microphone()->Ring().Available() > 0);
    const QStringList before = ThreadsNamed(QStringLiteral("Tamrix-Wasapi"));
    QCOMPARE(before.size(), 2);

    capture.SuspendAll();
    QCOMPARE(capture.System()->Ring().Available(), 0);
    QCOMPARE(capture.Microphone()->Ring().Available(), 0);
    QVERIFY(!capture.System()->IsRunning());
    QVERIFY(ThreadsNamed(QStringLiteral("Tamrix-Wasapi")).isEmpty());

    QCOMPARE(capture.ResumeAll(), QString());
    QTRY_VERIFY(capture.System()->Ring().Available() > 0 && capture.Microphone()->Ring().Available() > 0);
    const QStringList after = ThreadsNamed(QStringLiteral("Tamrix-Wasapi"));
    QCOMPARE(after.size(), 2);
    for (const QString& id : after)
        QVERIFY(!before.contains(id));
}

void tst_WasapiDualCapture::unloadingTheMicrophoneLosesItOnceWhileTheSystemRunsOn()
{
    WasapiDualCapture capture;
    QSignalSpy lost(&capture, &WasapiDualCapture::DeviceLost);
    QVERIFY(capture.StartStream(WasapiStreamKind::SystemLoopback));
    QVERIFY(capture.StartStream(WasapiStreamKind::Microphone));
    const int sine = PulseModuleIndex(QStringLiteral("module-sine-source"));
    QVERIFY(sine >= 0);
    bool ok = false;
    Pactl({QStringLiteral("unload-module"), QString::number(sine)}, &ok);
    QVERIFY(ok);
    QTRY_COMPARE(lost.size(), 1);
    QCOMPARE(lost.at(0).at(0).value<WasapiStreamKind>(), WasapiStreamKind::Microphone);
    QVERIFY(!capture.Microphone()->IsRunning());
    QVERIFY(capture.System()->IsRunning());
    // The system stream goes on delivering.
    capture.System()->Ring().Clear();
    QTRY_VERIFY(capture.System()->Ring().Available() >= 4800);
    // A lost stream stays lost; the system one resumes.
    capture.SuspendAll();
    QVERIFY(capture.ResumeAll().startsWith(QStringLiteral("Microphone: ")));
    QVERIFY(capture.System()->IsRunning());
    QCOMPARE(lost.size(), 1);
}

void tst_WasapiDualCapture::aMissingSourceFailsWithTheServersText()
{
    // Without the sine source and the null sink the server has no source at all.
    for (const QString& module : {QStringLiteral("module-sine-source"), QStringLiteral("module-null-sink")}) {
        bool ok = false;
        Pactl({QStringLiteral("unload-module"), QString::number(PulseModuleIndex(module))}, &ok);
        QVERIFY(ok);
    }
    WasapiDualCapture capture;
    QVERIFY(!capture.StartStream(WasapiStreamKind::Microphone));
    QVERIFY(capture.Microphone() == nullptr);
    const QString error = capture.LastStartError();
    QVERIFY2(error.startsWith(QStringLiteral("Microphone: ")) && error.size() > 12, qPrintable(error));
}

QTEST_GUILESS_MAIN(tst_WasapiDualCapture)
#include "tst_WasapiDualCapture.moc"
