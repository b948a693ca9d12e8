#include "longscroll/stitching/ImageStitcher.h"

#include "../tools/ScrollPage.h"

#include <QLocale>
#include <QTest>

#include <limits>

using namespace Ostrane::LongScroll;
using Tamrix::Test::ScrollPage::PageKind;
using Tamrix::Test::ScrollPage::PageScene;

Q_DECLARE_METATYPE(std::vector<int>)

namespace {

constexpr int Start = 200;

// Frames of the kind's page, the current d lines on; 480 x 600 unless told.
std::pair<QImage, QImage> Frames(PageKind kind, int d, int along = 600)
{
    const PageScene scene(kind, false, QSize(480, along), 2 * Start + along);
    return {scene.Frame(Start, 0), scene.Frame(Start + d, 1)};
}

// Every channel scaled into 0..200, then raised by lift.
QImage Dimmed(const QImage& image, int lift)
{
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = qRgb(qRed(row[x]) * 200 / 255 + lift, qGreen(row[x]) * 200 / 255 + lift,
                          qBlue(row[x]) * 200 / 255 + lift);
    }
    return out;
}

QString Infinity()
{
    return QLocale().toString(std::numeric_limits<double>::infinity(), 'f', 1);
}

} // namespace

class ImageStitcherHint : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void deltaHintSearchesAroundTheHint_data()
    {
        QTest::addColumn<int>("hint");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<std::vector<int>>("noise");
        QTest::newRow("40") << 40 << 16 << 64 << std::vector<int>{72, 96, 120};
        QTest::newRow("-10 raised to 8") << -10 << 8 << 34 << std::vector<int>{42, 66, 90};
        QTest::newRow("500 beyond the overlap") << 500 << 476 << 472 << std::vector<int>{};
    }
    void deltaHintSearchesAroundTheHint()
    {
        QFETCH(int, hint);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(std::vector<int>, noise);
        const ImageStitcher::HintSearch search = ImageStitcher::DeltaHintSearch(600, hint, 24);
        QCOMPARE(search.First, first);
        QCOMPARE(search.Last, last);
        QCOMPARE(search.Noise, noise);
    }

    void theWindowsEdgesAreSearched_data()
    {
        QTest::addColumn<int>("truth");
        QTest::addColumn<int>("hint");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("reason");
        QTest::newRow("upper edge") << 64 << 40 << 64 << "HintSeam";
        // 64 is a line off: close enough for the overlap, not for the seam.
        QTest::newRow("past the upper edge") << 65 << 40 << 0 << "HintLocalSeamReject";
        QTest::newRow("lower edge") << 16 << 40 << 16 << "HintSeam";
        QTest::newRow("past the lower edge") << 15 << 40 << 0 << "HintUnreliable";
        QTest::newRow("backward, raised lower edge") << -8 << -10 << -8 << "HintSeam";
        QTest::newRow("backward upper edge") << -34 << -10 << -34 << "HintSeam";
    }
    void theWindowsEdgesAreSearched()
    {
        QFETCH(int, truth);
        QFETCH(int, hint);
        QFETCH(int, delta);
        QFETCH(QString, reason);
        const auto [previous, current] = Frames(PageKind::Plain, truth);
        const ScrollEstimate estimate =
            ImageStitcher::EstimateByDeltaHint(previous, current, ScrollAxis::Vertical, hint, 24, 18.0);
        QCOMPARE(estimate.Reason, reason);
        QCOMPARE(estimate.ViewportDeltaAlong, delta);
        QCOMPARE(estimate.IsReliable, delta != 0);
    }

    void aHintBeyondTheOverlapIsOutOfRange()
    {
        const auto [previous, current] = Frames(PageKind::Plain, 40);
        ImageStitcher::SetLast(QStringLiteral("Before"), QStringLiteral("kept"));
        const ScrollEstimate estimate =
            ImageStitcher::EstimateByDeltaHint(previous, current, ScrollAxis::Vertical, 500, 24, 18.0);
        QCOMPARE(estimate.Reason, QStringLiteral("HintOutOfRange"));
        QCOMPARE(estimate.Diagnostics, QStringLiteral("hint=500 from=476 to=472"));
        QCOMPARE(ImageStitcher::GetLastDeltaSource(), QStringLiteral("Before"));
    }

    void unusableInputIsRefusedWithoutARecord_data()
    {
        QTest::addColumn<bool>("direction");
        QTest::addColumn<int>("along");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<QString>("reason");
        QTest::newRow("hint 0") << false << 600 << 0 << 24 << "HintInvalid";
        QTest::newRow("negative tolerance") << false << 600 << 40 << -1 << "HintInvalid";
        QTest::newRow("128 lines") << false << 128 << 40 << 24 << "HintSizeMismatch";
        QTest::newRow("direction 0") << true << 600 << 0 << 0 << "DirectionHintInvalid";
        QTest::newRow("direction on 128 lines") << true << 128 << 1 << 0 << "DirectionHintSizeMismatch";
        QTest::newRow("minimum above maximum") << true << 600 << 1 << 10 << "DirectionHintOutOfRange";
    }
    void unusableInputIsRefusedWithoutARecord()
    {
        QFETCH(bool, direction);
        QFETCH(int, along);
        QFETCH(int, value);
        QFETCH(int, tolerance);
        QFETCH(QString, reason);
        const auto [previous, current] = Frames(PageKind::Plain, 40, along);
        ImageStitcher::SetLast(QStringLiteral("Before"), QStringLiteral("kept"));
        const ScrollEstimate estimate =
            direction
                ? ImageStitcher::EstimateByDirection(previous, current, ScrollAxis::Vertical, value, 18.0, tolerance,
                                                     20)
                : ImageStitcher::EstimateByDeltaHint(previous, current, ScrollAxis::Vertical, value, tolerance, 18.0);
        QCOMPARE(estimate.Reason, reason);
        QCOMPARE(estimate.Diagnostics, QString());
        QVERIFY(!estimate.IsReliable);
        QCOMPARE(ImageStitcher::GetLastDeltaSource(), QStringLiteral("Before"));
    }

    void aDirectionWithoutBoundsSearchesTheWholeOverlap()
    {
        const ImageStitcher::HintSearch search = ImageStitcher::DirectionSearch(600, 0, 1);
        QCOMPARE(search.First, 1);
        QCOMPARE(search.Last, 472);
        QCOMPARE(search.Noise.front(), 1);
        QCOMPARE(search.Noise.back(), 465);
        // Both ends of that range are reached.
        for (int truth : {1, 472, -472}) {
            const auto [previous, current] = Frames(PageKind::Plain, truth);
            const ScrollEstimate estimate = ImageStitcher::EstimateByDirection(previous, current, ScrollAxis::Vertical,
                                                                               truth < 0 ? -1 : 1, 18.0, 0, 1);
            QCOMPARE(estimate.ViewportDeltaAlong, truth);
            QCOMPARE(estimate.Reason, QStringLiteral("DirectionHintSeam"));
        }
    }

    // A period of 30: the hint's noise floor at 72 lands on 42 + 30, the
    // direction's at 273 on 33 + 240.
    void repeatingContentIsRefused_data()
    {
        QTest::addColumn<bool>("direction");
        QTest::addColumn<int>("truth");
        QTest::addColumn<QString>("reason");
        QTest::newRow("hint") << false << 42 << "HintUnreliable";
        QTest::newRow("direction") << true << 33 << "DirectionHintUnreliable";
    }
    void repeatingContentIsRefused()
    {
        QFETCH(bool, direction);
        QFETCH(int, truth);
        QFETCH(QString, reason);
        const auto [previous, current] = Frames(PageKind::Periodic, truth);
        const ScrollEstimate estimate =
            direction ? ImageStitcher::EstimateByDirection(previous, current, ScrollAxis::Vertical, 1, 18.0, 0, 1)
                      : ImageStitcher::EstimateByDeltaHint(previous, current, ScrollAxis::Vertical, 40, 24, 18.0);
        QCOMPARE(estimate.Reason, reason);
        QCOMPARE(estimate.ViewportDeltaAlong, 0);
        QCOMPARE(estimate.Score, 0.0);
        QCOMPARE(ImageStitcher::GetLastDeltaSource(), reason);
        // No candidate: seam and edge were never measured.
        QVERIFY2(estimate.Diagnostics.endsWith(QStringLiteral(" seam=") + Infinity() + QStringLiteral(" edge=") +
                                               Infinity()),
                 qPrintable(estimate.Diagnostics));
        QVERIFY2(!estimate.Diagnostics.contains(QStringLiteral("noise=n/a")), qPrintable(estimate.Diagnostics));
    }

    // Every luma raised by 6: the best MAD is 6 and the score 1 - 6 / 24.
    void theScoreFollowsTheBestMad_data()
    {
        QTest::addColumn<bool>("direction");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("diagnostics");
        QTest::newRow("hint") << false << "HintSeam"
                              << "hint=57 mad=6.0 delta=57";
        QTest::newRow("direction") << true << "DirectionHintSeam"
                                   << "dir=1 mad=6.0 delta=57";
    }
    void theScoreFollowsTheBestMad()
    {
        QFETCH(bool, direction);
        QFETCH(QString, reason);
        QFETCH(QString, diagnostics);
        const auto [page, next] = Frames(PageKind::Plain, 57);
        const QImage previous = Dimmed(page, 0);
        const QImage current = Dimmed(next, 6);
        const ScrollEstimate estimate =
            direction ? ImageStitcher::EstimateByDirection(previous, current, ScrollAxis::Vertical, 1, 18.0, 0, 1)
                      : ImageStitcher::EstimateByDeltaHint(previous, current, ScrollAxis::Vertical, 57, 24, 18.0);
        QCOMPARE(estimate.Reason, reason);
        QVERIFY(estimate.IsReliable);
        QCOMPARE(estimate.ViewportDeltaAlong, 57);
        QCOMPARE(estimate.Score, 0.75);
        QCOMPARE(estimate.Diagnostics, diagnostics);
        QCOMPARE(ImageStitcher::GetLastDeltaSource(), reason);
        QVERIFY(ImageStitcher::GetLastDeltaScore().contains(QStringLiteral(" seam=6.0 edge=6.0")));
    }

    void aBestAboveTheLimitGivesNoScore()
    {
        const auto [page, next] = Frames(PageKind::Plain, 57);
        const ScrollEstimate estimate =
            ImageStitcher::EstimateByDeltaHint(Dimmed(page, 0), Dimmed(next, 30), ScrollAxis::Vertical, 57, 24, 18.0);
        QCOMPARE(estimate.Reason, QStringLiteral("HintUnreliable"));
        QCOMPARE(estimate.Score, 0.0);
        QVERIFY(estimate.Diagnostics.startsWith(QStringLiteral("hint=57 mad=30.0 ")));
    }

    // Numbers in the texts follow the locale; a noise that was never
    // measured is "n/a" in the estimate, the locale's infinity in the record.
    void textsFollowTheLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const auto [page, next] = Frames(PageKind::Plain, 20);
        const QImage previous = Dimmed(page, 0);
        const ScrollEstimate accepted =
            ImageStitcher::EstimateByDeltaHint(previous, Dimmed(next, 6), ScrollAxis::Vertical, 20, 24, 18.0);
        QCOMPARE(accepted.Diagnostics, QStringLiteral("hint=20 mad=6,0 delta=20"));
        // A tolerance of 0 leaves no room for noise shifts.
        const ScrollEstimate refused =
            ImageStitcher::EstimateByDeltaHint(previous, Dimmed(next, 6), ScrollAxis::Vertical, 24, 0, 18.0);
        QCOMPARE(refused.Reason, QStringLiteral("HintUnreliable"));
        QVERIFY2(refused.Diagnostics.contains(QStringLiteral(" noise=n/a ")), qPrintable(refused.Diagnostics));
        QVERIFY2(ImageStitcher::GetLastDeltaScore().contains(QStringLiteral(" noise=") + Infinity() + QLatin1Char(' ')),
                 qPrintable(ImageStitcher::GetLastDeltaScore()));
    }
};

QTEST_GUILESS_MAIN(ImageStitcherHint)
#include "tst_ImageStitcherHint.moc"
