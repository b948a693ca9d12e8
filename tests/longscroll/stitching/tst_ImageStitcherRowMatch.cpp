#include "longscroll/stitching/ByteArrayPool.h"
#include "longscroll/stitching/ImageStitcher.h"

#include "../tools/ScrollPage.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Ostrane::LongScroll;

Q_DECLARE_METATYPE(std::vector<int>)
using Tamrix::Test::ScrollPage::PageKind;
using Tamrix::Test::ScrollPage::PageScene;

namespace {

constexpr int Width = 96;
constexpr int Height = 200;

// Row y of the image is pattern row source(y): textured, no two rows alike.
QByteArray Rows(const std::function<int(int)>& source)
{
    QByteArray gray(Width * Height, '\0');
    for (int y = 0; y < Height; ++y) {
        const quint32 row = static_cast<quint32>(source(y));
        for (int x = 0; x < Width; ++x) {
            quint32 h = row * 2654435761U + static_cast<quint32>(x / 3) * 40503U;
            h ^= h >> 13;
            h *= 0x5bd1e995U;
            gray[y * Width + x] = static_cast<char>(40 + (h >> 24) % 160);
        }
    }
    return gray;
}

QByteArray Shifted(int by)
{
    return Rows([by](int y) { return y - by + 1000; });
}

RowMatchResult Result(bool found, double error, bool ambiguous, double confidence)
{
    RowMatchResult result;
    result.Found = found;
    result.Error = error;
    result.Ambiguous = ambiguous;
    result.Confidence = confidence;
    return result;
}

LocalBandCandidate Candidate(int delta, double error)
{
    LocalBandCandidate candidate;
    candidate.Delta = delta;
    candidate.Match.Error = error;
    return candidate;
}

} // namespace

class ImageStitcherRowMatch : public QObject
{
    Q_OBJECT

private slots:
    void aBandIsFoundWhereItMoved()
    {
        const QByteArray previous = Shifted(0);
        const QByteArray current = Shifted(-17);
        const RowMatchResult match =
            ImageStitcher::FastRowMatchCore(previous, current, Width, Height, 80, 40, 0, 160, true);
        QVERIFY(match.Found);
        QCOMPARE(match.Position, 63);
        QCOMPARE(match.Error, 0.0);
        QVERIFY(!match.Ambiguous);
        QVERIFY(ImageStitcher::IsTrustedMatch(match, 10.0, 0.5));
    }

    // Rows alike two apart: the band matches at 50 and 52 alike, and the
    // scan 50..53 never gets G = 4 away from its winner.
    void twoCloseMatchesLeaveNoRunnerUp()
    {
        const QByteArray gray = Rows([](int y) { return y % 2; });
        const RowMatchResult match = ImageStitcher::FastRowMatchCore(gray, gray, Width, Height, 50, 48, 50, 53, true);
        QVERIFY(match.Found);
        QCOMPARE(match.Position, 50);
        QVERIFY(match.Ambiguous);
        QCOMPARE(match.Confidence, 0.0);
        QCOMPARE(match.SecondError, 999.0);
    }

    void aPeriodOfAtLeastGIsAmbiguousByTheGap()
    {
        const QByteArray gray = Rows([](int y) { return y % 8; });
        const RowMatchResult match = ImageStitcher::FastRowMatchCore(gray, gray, Width, Height, 50, 48, 20, 80, true);
        QVERIFY(match.Found);
        QVERIFY(match.Ambiguous);
        QVERIFY(match.SecondError < 999.0);
        QVERIFY(match.SecondError - match.Error < 1.2);
        // Descending scans keep the larger of equal positions.
        const RowMatchResult down = ImageStitcher::FastRowMatchCore(gray, gray, Width, Height, 50, 48, 20, 80, false);
        QCOMPARE(down.Position, 74);
    }

    void nothingToSearchReturnsTheFirstBound_data()
    {
        QTest::addColumn<int>("referenceStart");
        QTest::addColumn<int>("bandRows");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<int>("position");
        QTest::newRow("band past the end") << 180 << 40 << 0 << 100 << true << 0;
        QTest::newRow("negative start") << -1 << 40 << 5 << 100 << false << 100;
        QTest::newRow("range past the end") << 0 << 40 << 170 << 190 << true << 170;
    }
    void nothingToSearchReturnsTheFirstBound()
    {
        QFETCH(int, referenceStart);
        QFETCH(int, bandRows);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, ascending);
        QFETCH(int, position);
        const QByteArray gray = Shifted(0);
        const RowMatchResult match =
            ImageStitcher::FastRowMatchCore(gray, gray, Width, Height, referenceStart, bandRows, from, to, ascending);
        QVERIFY(!match.Found);
        QVERIFY(match.Ambiguous);
        QCOMPARE(match.Error, 999.0);
        QCOMPARE(match.Position, position);
    }

    void trust_data()
    {
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("error");
        QTest::addColumn<bool>("ambiguous");
        QTest::addColumn<double>("confidence");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("clear") << true << 5.0 << false << 0.5 << true;
        QTest::newRow("error at the limit") << true << 10.0 << false << 0.5 << false;
        QTest::newRow("confidence at the limit") << true << 5.0 << false << 0.3 << true;
        QTest::newRow("confidence below") << true << 5.0 << false << 0.29 << false;
        QTest::newRow("confidence not a number") << true << 5.0 << false << std::nan("") << true;
        QTest::newRow("ambiguous") << true << 5.0 << true << 0.5 << false;
        QTest::newRow("not found") << false << 5.0 << false << 0.5 << false;
    }
    void trust()
    {
        QFETCH(bool, found);
        QFETCH(double, error);
        QFETCH(bool, ambiguous);
        QFETCH(double, confidence);
        QFETCH(bool, trusted);
        QCOMPARE(ImageStitcher::IsTrustedMatch(Result(found, error, ambiguous, confidence), 10.0, 0.3), trusted);
    }

    void blockConsensus()
    {
        double ratio = -1;
        double error = -1;
        const QByteArray flat(Width * Height, char(128));
        QVERIFY(!ImageStitcher::ValidateBlockConsensus(flat, flat, Width, Height, 80, 80, 40, ratio, error));
        QCOMPARE(ratio, 0.0);
        QCOMPARE(error, 999.0);
        QVERIFY(
            ImageStitcher::ValidateBlockConsensus(Shifted(0), Shifted(-17), Width, Height, 80, 63, 40, ratio, error));
        QCOMPARE(ratio, 1.0);
        QCOMPARE(error, 0.0);
        // Three rows off: every block's best shift lies outside -2..2.
        QVERIFY(
            !ImageStitcher::ValidateBlockConsensus(Shifted(0), Shifted(-17), Width, Height, 80, 60, 40, ratio, error));
    }

    void fullOverlapSeam_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("leading");
        QTest::addColumn<int>("trailing");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("overlap");
        QTest::newRow("the step") << -17 << 0 << 0 << true << 183.0 / 200.0;
        QTest::newRow("the step between still bands") << -17 << 20 << 30 << true << 133.0 / 150.0;
        QTest::newRow("12 rows between the bands") << -17 << 94 << 94 << false << 0.0;
        QTest::newRow("as large as the usable rows") << -200 << 0 << 0 << false << 0.0;
        QTest::newRow("a row off") << -16 << 0 << 0 << false << 184.0 / 200.0;
        QTest::newRow("too little overlap") << -160 << 0 << 0 << false << 0.2;
    }
    void fullOverlapSeam()
    {
        QFETCH(int, delta);
        QFETCH(int, leading);
        QFETCH(int, trailing);
        QFETCH(bool, valid);
        QFETCH(double, overlap);
        double error = -1;
        double share = -1;
        QCOMPARE(ImageStitcher::ValidateFullOverlapSeam(Shifted(0), Shifted(-17), Width, Height, delta, leading,
                                                        trailing, error, share),
                 valid);
        QCOMPARE(share, overlap);
        if (valid)
            QCOMPARE(error, 0.0);
    }

    // Radius 0 counts as 1; 16 around 16 reaches 1 ... 32.
    void refinementSearchesItsRadius_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<int>("truth");
        QTest::addColumn<int>("approximate");
        QTest::addColumn<int>("radius");
        QTest::addColumn<bool>("refined");
        QTest::newRow("radius 0, one off") << false << 17 << -16 << 0 << true;
        QTest::newRow("radius 0, two off") << false << 18 << -16 << 0 << false;
        QTest::newRow("radius 16, far end") << false << 32 << -16 << 16 << true;
        QTest::newRow("radius 16, past it") << false << 33 << -16 << 16 << false;
        QTest::newRow("sideways") << true << 32 << -16 << 16 << true;
    }
    void refinementSearchesItsRadius()
    {
        QFETCH(bool, horizontal);
        QFETCH(int, truth);
        QFETCH(int, approximate);
        QFETCH(int, radius);
        QFETCH(bool, refined);
        const PageScene scene(PageKind::Plain, horizontal, horizontal ? QSize(600, 480) : QSize(480, 600), 800);
        const QImage previous = scene.Frame(100, 0);
        const QImage current = scene.Frame(100 + truth, 1);
        int delta = 0;
        double error = 0;
        double overlap = 0;
        const bool ok =
            horizontal
                ? ImageStitcher::TryRefineFullResolutionSeamAlong(previous, current, ScrollAxis::Horizontal,
                                                                  approximate, 0, 0, delta, error, overlap, radius)
                : ImageStitcher::TryRefineFullResolutionSeam(previous, current, approximate, 0, 0, delta, error,
                                                             overlap, radius);
        QCOMPARE(ok, refined);
        if (refined) {
            QCOMPARE(delta, -truth);
            QCOMPARE(error, 0.0);
        }
        // Both gray buffers went back to the pool.
        QCOMPARE(ByteArrayPool::Pooled(240 * 600), 2);
    }

    void bandCandidatesAtOneStepMerge()
    {
        // Half-size images: 20 rows are 40 full-size ones.
        const std::vector<LocalBandCandidate> found =
            ImageStitcher::FindLocalBandCandidates(Shifted(0), Shifted(20), Width, Height, 0, 0, 60, true, 10.0, 0.3);
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found.front().Delta, 40);
        QCOMPARE(found.front().BandRows, 40);
        QVERIFY(
            ImageStitcher::FindLocalBandCandidates(Shifted(0), Shifted(20), Width, Height, 80, 81, 60, true, 10.0, 0.3)
                .empty());
    }

    void candidatesWithinFourRowsMerge_data()
    {
        QTest::addColumn<int>("second");
        QTest::addColumn<double>("secondError");
        QTest::addColumn<std::vector<int>>("deltas");
        QTest::newRow("43 with a lower error replaces 40") << 43 << 0.5 << std::vector<int>{43};
        QTest::newRow("43 with a higher error is dropped") << 43 << 2.0 << std::vector<int>{40};
        QTest::newRow("45 stays apart") << 45 << 0.5 << std::vector<int>{40, 45};
        QTest::newRow("35 stays apart") << 35 << 0.5 << std::vector<int>{35, 40};
    }
    void candidatesWithinFourRowsMerge()
    {
        QFETCH(int, second);
        QFETCH(double, secondError);
        QFETCH(std::vector<int>, deltas);
        std::vector<LocalBandCandidate> candidates;
        ImageStitcher::AddLocalBandCandidate(candidates, Candidate(40, 1.0));
        ImageStitcher::AddLocalBandCandidate(candidates, Candidate(second, secondError));
        std::sort(candidates.begin(), candidates.end(),
                  [](const LocalBandCandidate& a, const LocalBandCandidate& b) { return a.Delta < b.Delta; });
        std::vector<int> kept;
        for (const LocalBandCandidate& candidate : candidates)
            kept.push_back(candidate.Delta);
        QCOMPARE(kept, deltas);
    }
};

QTEST_GUILESS_MAIN(ImageStitcherRowMatch)
#include "tst_ImageStitcherRowMatch.moc"
