#include "platform/audio/PcmAudioMixer.h"

#include "platform/audio/WasapiDualCapture.h"
#include "support/ToneLevel.h"

#include <QTest>
#include <QtEndian>

#include <cmath>
#include <limits>
#include <vector>

using Ostrane::Platform::PcmAudioMixer;
using Ostrane::Platform::RingResampler;
using Ostrane::Platform::WasapiDualCapture;
using Ostrane::Platform::WasapiStreamKind;

class tst_PcmAudioMixer : public QObject
{
    Q_OBJECT

private slots:
    void toPcm16_data();
    void toPcm16();
    void microphoneGainIsClamped_data();
    void microphoneGainIsClamped();
    void startedMicrophoneComesThroughAtOutputRate();
};

void tst_PcmAudioMixer::toPcm16_data()
{
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("b");
    QTest::addColumn<bool>("withB");
    QTest::addColumn<int>("expected");
    QTest::newRow("1") << 1.0f << 0.0f << false << 32767;
    QTest::newRow("-1") << -1.0f << 0.0f << false << -32767;
    QTest::newRow("2 clamps") << 2.0f << 0.0f << false << 32767;
    QTest::newRow("-3 clamps") << -3.0f << 0.0f << false << -32767;
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 0.0f << false << 0;
    QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << 0.0f << false << 0;
    QTest::newRow("sum of both") << 0.25f << 0.25f << true << 16384;
    QTest::newRow("sum clamps") << 0.75f << 0.75f << true << 32767;
    // 16383.5 is the one half the scale reaches; it goes to the even 16384.
    QTest::newRow("half") << 0.5f << 0.0f << false << 16384;
    QTest::newRow("minus half") << -0.5f << 0.0f << false << -16384;
    QTest::newRow("rounds to nearest") << 0.75f << 0.0f << false << 24575;
}

void tst_PcmAudioMixer::toPcm16()
{
    QFETCH(float, a);
    QFETCH(float, b);
    QFETCH(bool, withB);
    QFETCH(int, expected);
    const std::vector<float> first{a, 0.0f};
    const std::vector<float> second{b, 0.0f};
    char bytes[4] = {1, 1, 1, 1};
    PcmAudioMixer::ToPcm16(first, withB ? std::span<const float>(second) : std::span<const float>(), bytes);
    QCOMPARE(int(qFromLittleEndian<qint16>(bytes)), expected);
    QCOMPARE(int(qFromLittleEndian<qint16>(bytes + 2)), 0);
}

void tst_PcmAudioMixer::microphoneGainIsClamped_data()
{
    QTest::addColumn<float>("gain");
    QTest::addColumn<float>("applied");
    QTest::newRow("0.5") << 0.5f << 0.5f;
    QTest::newRow("3 acts as 2") << 3.0f << 2.0f;
    QTest::newRow("-1 acts as 0") << -1.0f << 0.0f;
}

void tst_PcmAudioMixer::microphoneGainIsClamped()
{
    QFETCH(float, gain);
    QFETCH(float, applied);
    const WasapiDualCapture capture;
    PcmAudioMixer mixer(capture, true, true, gain);
    QCOMPARE(mixer.Microphone().Gain(), applied);
    QCOMPARE(mixer.System().Gain(), 1.0f);
}

void tst_PcmAudioMixer::startedMicrophoneComesThroughAtOutputRate()
{
    // The harness's sound server has a 440 Hz sine source as its default source.
    WasapiDualCapture capture;
    QVERIFY2(capture.StartStream(WasapiStreamKind::Microphone), qPrintable(capture.LastStartError()));
    PcmAudioMixer mixer(capture, false, true, 1.0f);
    QVERIFY(!mixer.HasSystem());
    QVERIFY(mixer.HasMicrophone());

    // The system source never started: every pull starves and leaves the block as it was.
    std::vector<float> block(2 * 480, 0.25f);
    mixer.System().Next(480, block.data());
    QCOMPARE(mixer.System().StarveCount(), 1);
    QCOMPARE(block.front(), 0.25f);

    std::vector<float> sound;
    const auto pulled = [&] {
        std::fill(block.begin(), block.end(), 0.0f);
        const int starvedBefore = mixer.Microphone().StarveCount();
        mixer.Microphone().Next(480, block.data());
        if (mixer.Microphone().StarveCount() == starvedBefore)
            sound.insert(sound.end(), block.begin(), block.end());
        return sound.size() >= std::size_t(2 * RingResampler::OutputRate / 2);
    };
    QVERIFY(QTest::qWaitFor(pulled, 20'000));
    const double tone = Tamrix::Test::ChannelToneLevelDb(sound, 2, 0, RingResampler::OutputRate, 440);
    const double other = Tamrix::Test::ChannelToneLevelDb(sound, 2, 0, RingResampler::OutputRate, 1000);
    QVERIFY2(tone > other + 20, qPrintable(QStringLiteral("%1 dB against %2 dB").arg(tone).arg(other)));
}

QTEST_GUILESS_MAIN(tst_PcmAudioMixer)
#include "tst_PcmAudioMixer.moc"
