#include "platform/audio/RingResampler.h"

#include <QTest>

#include <cmath>
#include <numbers>
#include <vector>

using Ostrane::Platform::RingResampler;
using Ostrane::Platform::SampleRing;

namespace {

RingResampler Over(SampleRing& ring, int channels, int rate, float gain = 1.0f)
{
    return RingResampler([&ring] { return &ring; }, [channels] { return channels; }, [rate] { return rate; }, gain);
}

std::vector<float> Sine(int frames, int rate, double frequency)
{
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[std::size_t(i)] = float(0.8 * std::sin(2 * std::numbers::pi * frequency * i / rate));
    return samples;
}

} // namespace

class tst_RingResampler : public QObject
{
    Q_OBJECT

private slots:
    void ratioFollowsTheSourceRate_data();
    void ratioFollowsTheSourceRate();
    void monoGivesEqualChannels();
    void shortCallsEqualOneLongCall();
    void stereoPassesThroughAt48k();
    void runningDryCountsAStarvedCall();
};

void tst_RingResampler::ratioFollowsTheSourceRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("ratio");
    QTest::newRow("44100") << 44100 << 0.91875;
    QTest::newRow("48000") << 48000 << 1.0;
    QTest::newRow("96000") << 96000 << 2.0;
    QTest::newRow("4000 counts as 8000") << 4000 << 8000.0 / 48000;
}

void tst_RingResampler::ratioFollowsTheSourceRate()
{
    QFETCH(int, rate);
    QFETCH(double, ratio);
    QCOMPARE(RingResampler::Ratio(rate), ratio);
    // 480 output frames take ceil(479 * ratio) + 1 source frames.
    SampleRing ring(100000);
    const std::vector<float> source = Sine(20000, rate, 440);
    ring.Write(source.data(), int(source.size()));
    RingResampler resampler = Over(ring, 1, rate);
    std::vector<float> out(960);
    for (int call = 0; call < 10; ++call)
        resampler.Next(480, out.data());
    const double used = 20000 - ring.Available();
    QVERIFY2(std::abs(used - 4800 * ratio) <= 3, qPrintable(QString::number(used)));
}

void tst_RingResampler::monoGivesEqualChannels()
{
    SampleRing ring(100000);
    const std::vector<float> source = Sine(44100, 44100, 440);
    ring.Write(source.data(), int(source.size()));
    RingResampler resampler = Over(ring, 1, 44100);
    std::vector<float> out(960, 9.0f);
    resampler.Next(480, out.data());
    for (int i = 0; i < 480; ++i)
        QCOMPARE(out[std::size_t(2 * i)], out[std::size_t(2 * i + 1)]);
    // Frame 1 lies 0.91875 of the way between source frames 0 and 1.
    QCOMPARE(out[2], float((source[1] - source[0]) * 0.91875 + source[0]));
    QCOMPARE(resampler.StarveCount(), 0);
}

void tst_RingResampler::shortCallsEqualOneLongCall()
{
    const std::vector<float> source = Sine(44100, 44100, 1000);
    SampleRing whole(100000);
    SampleRing pieces(100000);
    whole.Write(source.data(), int(source.size()));
    pieces.Write(source.data(), int(source.size()));
    RingResampler once = Over(whole, 1, 44100, 0.5f);
    RingResampler often = Over(pieces, 1, 44100, 0.5f);
    std::vector<float> long_(2 * 4800);
    once.Next(4800, long_.data());
    std::vector<float> short_(2 * 4800);
    for (int call = 0; call < 10; ++call)
        often.Next(480, short_.data() + 2 * 480 * call);
    for (std::size_t i = 0; i < long_.size(); ++i)
        QVERIFY2(std::abs(long_[i] - short_[i]) < 1e-6f, qPrintable(QString::number(i)));
}

void tst_RingResampler::stereoPassesThroughAt48k()
{
    SampleRing ring(4096);
    std::vector<float> source;
    for (int i = 0; i < 600; ++i)
        source.insert(source.end(), {float(i) / 1000, -float(i) / 1000, 0.9f});
    ring.Write(source.data(), int(source.size()));
    RingResampler resampler = Over(ring, 3, 48000, 2.0f);
    std::vector<float> out(960);
    resampler.Next(480, out.data());
    for (int i = 0; i < 480; ++i) {
        QCOMPARE(out[std::size_t(2 * i)], 2.0f * float(i) / 1000);
        QCOMPARE(out[std::size_t(2 * i + 1)], -2.0f * float(i) / 1000);
    }
}

void tst_RingResampler::runningDryCountsAStarvedCall()
{
    SampleRing ring(4096);
    const std::vector<float> source = Sine(100, 48000, 440);
    ring.Write(source.data(), int(source.size()));
    RingResampler resampler = Over(ring, 1, 48000);
    std::vector<float> out(960, 7.0f);
    resampler.Next(480, out.data());
    QCOMPARE(resampler.StarveCount(), 1);
    QCOMPARE(out[2 * 99], source[99]);
    // The rest keeps what it held.
    QCOMPARE(out[2 * 100], 7.0f);
    RingResampler nothing([]() -> SampleRing* { return nullptr; }, [] { return 2; }, [] { return 48000; }, 1.0f);
    nothing.Next(480, out.data());
    QCOMPARE(nothing.StarveCount(), 1);
}

QTEST_GUILESS_MAIN(tst_RingResampler)
#include "tst_RingResampler.moc"
