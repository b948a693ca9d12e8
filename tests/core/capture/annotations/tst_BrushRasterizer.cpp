#include "core/capture/annotations/BrushRasterizer.h"
#include "core/capture/annotations/StrokeShape.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace Ostrane::Core::Capture::Annotations;

namespace {

constexpr QRgb Red = 0xFFFF0000;

StrokeShape Stroke(QList<StrokePoint> points, float thickness, BrushProfile profile = {},
                   AnnotationLineStyle style = AnnotationLineStyle::Solid, QRgb color = Red)
{
    return StrokeShape(std::move(points), color, thickness, profile, style);
}

// A straight stroke along y = 0.5 from x = 0 to length, at speed px/ms.
QList<StrokePoint> Line(float length, float spacing, double speed)
{
    QList<StrokePoint> points;
    for (float x = 0; x <= length + 1e-3f; x += spacing)
        points.append({x, 0.5f, 1000 + x / speed});
    return points;
}

std::uint8_t CoverageAt(const BrushCoverage& grid, float x, float y)
{
    const int j = static_cast<int>(std::floor(x)) - grid.OriginX;
    const int i = static_cast<int>(std::floor(y)) - grid.OriginY;
    if (j < 0 || i < 0 || j >= grid.Width || i >= grid.Height)
        return 0;
    return grid.At(j, i);
}

struct Run
{
    int Start;
    int Length;
};

// The runs of cells at or above half coverage along the grid's row through y.
QList<Run> InkRuns(const BrushCoverage& grid, float y)
{
    QList<Run> runs;
    for (int j = 0; j < grid.Width; ++j) {
        if (CoverageAt(grid, static_cast<float>(grid.OriginX + j), y) < 128)
            continue;
        if (!runs.isEmpty() && runs.back().Start + runs.back().Length == j)
            ++runs.back().Length;
        else
            runs.append({j, 1});
    }
    return runs;
}

} // namespace

class tst_BrushRasterizer : public QObject
{
    Q_OBJECT

private slots:
    void singleSampleIsARampedDisc()
    {
        const BrushCoverage grid = BrushRasterizer::Build(Stroke({{10.5f, 10.5f, 5}}, 6));
        QList<int> row;
        for (int x = 6; x <= 15; ++x)
            row.append(CoverageAt(grid, static_cast<float>(x), 10.5f));
        // Full up to 2.5 px from the centre, half at 3, none from 3.5 on.
        QCOMPARE(row, (QList<int>{0, 127, 255, 255, 255, 255, 255, 127, 0, 0}));
        QCOMPARE(CoverageAt(grid, 10.5f, 7.5f), std::uint8_t(127));
        QCOMPARE(grid.Key, BrushRasterizer::ComputeKey(Stroke({{10.5f, 10.5f, 5}}, 6)));
    }

    void widthsFollowSpeedAndTaper_data()
    {
        QTest::addColumn<float>("taper");
        QTest::addColumn<double>("speed");
        QTest::addColumn<bool>("fullWidthInside");
        QTest::addColumn<float>("lastWidth");
        QTest::addColumn<float>("narrowest");

        QTest::newRow("no taper: every width the thickness") << 0.0f << 5.0 << true << 8.0f << 8.0f;
        QTest::newRow("slow: full width, end tapered to 0") << 0.35f << 0.2 << true << 0.0f << 0.0f;
        // Fast from the first sample on: min width 2 + 6 x (1 - 0.35) = 5.9.
        QTest::newRow("fast: narrowed") << 0.35f << 5.0 << false << 0.0f << 0.0f;
    }
    void widthsFollowSpeedAndTaper()
    {
        QFETCH(float, taper);
        QFETCH(double, speed);
        QFETCH(bool, fullWidthInside);
        QFETCH(float, lastWidth);
        QFETCH(float, narrowest);

        BrushProfile profile;
        profile.TaperStrength = taper;
        const QList<StrokePoint> samples = Line(100, 2, speed);
        const QList<float> widths = BrushRasterizer::ComputeWidths(samples, 8, profile);
        QCOMPARE(widths.size(), samples.size());
        QCOMPARE(widths.back(), lastWidth);
        QCOMPARE(*std::min_element(widths.cbegin(), widths.cend()), narrowest);
        // The middle of the stroke lies far from the tapered end.
        const float middle = widths[widths.size() / 2];
        if (fullWidthInside)
            QCOMPARE(middle, 8.0f);
        else
            QVERIFY2(std::abs(middle - 5.9f) < 1e-3f, qPrintable(QString::number(middle)));
    }

    void dashesRepeatWithTheThickness_data()
    {
        QTest::addColumn<float>("thickness");
        QTest::addColumn<int>("dash");
        QTest::addColumn<int>("period");
        QTest::newRow("thickness 2: 10 + 7") << 2.0f << 10 << 17;
        QTest::newRow("thickness 5: 20 + 15") << 5.0f << 20 << 35;
    }
    void dashesRepeatWithTheThickness()
    {
        QFETCH(float, thickness);
        QFETCH(int, dash);
        QFETCH(int, period);
        BrushProfile profile;
        profile.TaperStrength = 0;
        const BrushCoverage grid =
            BrushRasterizer::Build(Stroke(Line(200, 1, 0.1), thickness, profile, AnnotationLineStyle::DashLarge));
        const QList<Run> runs = InkRuns(grid, 0.5f);
        QVERIFY(runs.size() >= 4);
        for (qsizetype i = 0; i + 1 < runs.size(); ++i) {
            // Half coverage reaches half the thickness beyond a dash's ends.
            QVERIFY2(std::abs(runs[i].Length - (dash + thickness)) <= 1, qPrintable(QString::number(runs[i].Length)));
            if (i > 0)
                QCOMPARE(runs[i].Start - runs[i - 1].Start, period);
        }
    }

    void bakeColoursCoverageThroughThePalette_data()
    {
        QTest::addColumn<float>("opacity");
        QTest::addColumn<bool>("hasBitmap");
        QTest::addColumn<int>("fullAlpha");
        QTest::newRow("opaque") << 1.0f << true << 255;
        QTest::newRow("half") << 0.5f << true << 128;
        QTest::newRow("rounds to 0") << 0.001f << false << 0;
        QTest::newRow("zero") << 0.0f << false << 0;
    }
    void bakeColoursCoverageThroughThePalette()
    {
        QFETCH(float, opacity);
        QFETCH(bool, hasBitmap);
        QFETCH(int, fullAlpha);
        const BrushCoverage grid = BrushRasterizer::Build(Stroke({{10.5f, 10.5f, 5}}, 6));
        const QImage ink = BrushRasterizer::BakeBitmap(grid, 0xFF204080, opacity);
        QCOMPARE(!ink.isNull(), hasBitmap);
        if (!hasBitmap)
            return;
        QCOMPARE(ink.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(ink.size(), QSize(grid.Width, grid.Height));
        const QRgb centre = ink.pixel(10 - grid.OriginX, 10 - grid.OriginY);
        QCOMPARE(qAlpha(centre), fullAlpha);
        QCOMPARE(qRed(centre), (fullAlpha * 0x20 + 127) / 255);
        QCOMPARE(qBlue(centre), (fullAlpha * 0x80 + 127) / 255);
    }

    void inkOpacityAndKeys()
    {
        BrushProfile profile;
        profile.Opacity = 0.5f;
        const StrokeShape stroke = Stroke({{1, 2, 3}, {4, 5, 6}}, 4, profile, AnnotationLineStyle::Solid, 0x80FF0000);
        QVERIFY(std::abs(BrushRasterizer::GetInkOpacity(stroke) - 0.5f * 128 / 255) < 1e-6f);

        // The colour is not part of the geometry key; every geometry input is.
        const std::uint64_t key = BrushRasterizer::ComputeKey(stroke);
        QCOMPARE(BrushRasterizer::ComputeKey(*stroke.WithColor(Red)), key);
        QVERIFY(BrushRasterizer::ComputeKey(*stroke.Translate(1, 0)) != key);
        QVERIFY(BrushRasterizer::ComputeKey(Stroke({{1, 2, 3}, {4, 5, 7}}, 4, profile)) != key);
        QVERIFY(BrushRasterizer::ComputeKey(Stroke({{1, 2, 3}, {4, 5, 6}}, 5, profile)) != key);
        QCOMPARE(BrushRasterizer::BakeKey(Red, 2.0f), std::make_pair(1.0f, Red));
    }

    void emptyStrokeHasNoInk()
    {
        const BrushCoverage grid = BrushRasterizer::Build(Stroke({}, 6));
        QVERIFY(grid.IsEmpty());
        QVERIFY(BrushRasterizer::BakeBitmap(grid, Red, 1).isNull());
    }
};

QTEST_GUILESS_MAIN(tst_BrushRasterizer)
#include "tst_BrushRasterizer.moc"
