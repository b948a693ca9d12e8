#include "platform/audio/SampleRing.h"

#include <QTest>

#include <numeric>
#include <vector>

using Ostrane::Platform::SampleRing;

class tst_SampleRing : public QObject
{
    Q_OBJECT

private slots:
    void growsAndKeepsTheOrder();
    void readingAnEmptyRingGivesNothing();
    void wrapsAroundBetweenWritesAndReads();
    void pastTheLimitTheOldestSamplesGo();
    void zerosStandForAHole();
};

void tst_SampleRing::growsAndKeepsTheOrder()
{
    SampleRing ring(49152);
    std::vector<float> samples(60000);
    std::iota(samples.begin(), samples.end(), 0.0f);
    ring.Write(samples.data(), int(samples.size()));
    QCOMPARE(ring.Capacity(), 98304);
    QCOMPARE(ring.Available(), 60000);
    std::vector<float> read(60000, -1.0f);
    QCOMPARE(ring.Read(read.data(), 0, 70000), 60000);
    QCOMPARE(read, samples);
    QCOMPARE(ring.Available(), 0);
}

void tst_SampleRing::readingAnEmptyRingGivesNothing()
{
    SampleRing ring(49152);
    float read[10] = {};
    QCOMPARE(ring.Read(read, 0, 10), 0);
}

void tst_SampleRing::wrapsAroundBetweenWritesAndReads()
{
    SampleRing ring(8);
    const float first[6] = {1, 2, 3, 4, 5, 6};
    ring.Write(first, 6);
    float read[8] = {};
    QCOMPARE(ring.Read(read, 0, 4), 4);
    const float second[5] = {7, 8, 9, 10, 11};
    ring.Write(second, 5);
    QCOMPARE(ring.Capacity(), 8);
    QCOMPARE(ring.Read(read, 1, 8), 7);
    const std::vector<float> expected{1, 5, 6, 7, 8, 9, 10, 11};
    QCOMPARE(std::vector<float>(read, read + 8), expected);
}

void tst_SampleRing::pastTheLimitTheOldestSamplesGo()
{
    SampleRing ring(4, QStringLiteral("test"));
    ring.SetLimit(8);
    std::vector<float> samples(20);
    std::iota(samples.begin(), samples.end(), 0.0f);
    ring.Write(samples.data(), 6);
    ring.Write(samples.data() + 6, 6);
    QCOMPARE(ring.Capacity(), 8);
    QCOMPARE(ring.Available(), 8);
    ring.Write(samples.data() + 12, 8);
    std::vector<float> read(8);
    QCOMPARE(ring.Read(read.data(), 0, 8), 8);
    QCOMPARE(read, std::vector<float>(samples.begin() + 12, samples.end()));
}

void tst_SampleRing::zerosStandForAHole()
{
    SampleRing ring(16);
    const float tone[2] = {0.5f, 0.5f};
    ring.Write(tone, 2);
    ring.WriteZeros(3);
    ring.Write(tone, 1);
    std::vector<float> read(6, -1.0f);
    QCOMPARE(ring.Read(read.data(), 0, 16), 6);
    QCOMPARE(read, (std::vector<float>{0.5f, 0.5f, 0, 0, 0, 0.5f}));
}

QTEST_GUILESS_MAIN(tst_SampleRing)
#include "tst_SampleRing.moc"
