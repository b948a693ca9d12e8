#include "core/capture/selection/SelectionShadowField.h"

#include "core/capture/selection/SuperellipseCorners.h"

#include <QTest>

#include <vector>

using Ostrane::Core::Capture::SelectionShadowField;
using Ostrane::Core::Capture::SuperellipseCorners;

class tst_SelectionShadowField : public QObject
{
    Q_OBJECT

private slots:
    void bandsMatchTheExactField_data();
    void bandsMatchTheExactField();
    void keptCornersFollowRadiusAndStroke();
    void arcCacheGivesTheSearchesDistances();
};

void tst_SelectionShadowField::bandsMatchTheExactField_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("stroke");
    QTest::newRow("square corners") << 300.0 << 200.0 << 0.0 << 0;
    QTest::newRow("radius below half a pixel") << 120.0 << 80.0 << 0.4 << 3;
    QTest::newRow("even size, mirrored corners") << 400.0 << 300.0 << 60.0 << 20;
    QTest::newRow("odd size") << 401.0 << 299.0 << 60.0 << 5;
    QTest::newRow("fractional size") << 250.5 << 180.25 << 33.3 << 0;
    QTest::newRow("thin stroke keeps the inside") << 200.0 << 200.0 << 40.0 << 1;
    QTest::newRow("narrow: the bands meet") << 4.0 << 300.0 << 2.0 << 2;
}

// Every band pixel equals the field worked out pixel by pixel, whatever the
// shortcuts (mirrored corners, straight runs, the inside test).
void tst_SelectionShadowField::bandsMatchTheExactField()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, radius);
    QFETCH(int, stroke);
    const auto layout = SelectionShadowField::LayoutFor(width, height, radius, stroke);
    std::vector<quint32> pixels;
    SelectionShadowField::Fill(layout, pixels);
    int differing = 0, worst = 0;
    const int n = layout.BandWidth;
    for (int row = 0; row < layout.FilledHeight; ++row) {
        for (int col = 0; col < layout.FilledWidth; ++col) {
            const bool band = row < n || row >= layout.FilledHeight - n || col < n || col >= layout.FilledWidth - n;
            const int actual = static_cast<int>(pixels[static_cast<size_t>(row) * layout.BitmapWidth + col] >> 24);
            const int expected = band ? SelectionShadowField::AlphaAt(layout, col, row) : 0;
            if (actual != expected) {
                ++differing;
                worst = std::max(worst, std::abs(actual - expected));
            }
        }
    }
    // Mirrored corners may land one table step apart where the search's
    // rounding differs; the alpha table moves by at most 1 per step.
    QVERIFY2(worst <= 1, qPrintable(QStringLiteral("%1 pixels differ, by up to %2").arg(differing).arg(worst)));
}

// One memo kept across fills, as a layer keeps it while the selection is
// resized and the effects change, gives every field exactly as a fresh one.
void tst_SelectionShadowField::keptCornersFollowRadiusAndStroke()
{
    struct Step
    {
        double Width, Height, Radius;
        int Stroke;
    };
    const Step steps[] = {
        {400, 300, 60, 20},      {402, 300, 60, 20}, {401, 299, 60, 20}, // resized: even, odd
        {401, 299, 80, 20},                                              // radius
        {401, 299, 80, 5},       {401, 299, 80, 2},  {401, 299, 80, 1},  // stroke, thin enough to keep the inside
        {400.5, 300.5, 79.5, 1},                                         // whole offsets on the far sides only
        {300, 200, 0, 1},        {300, 200, 0, 12},                      // square corners
        {400, 300, 60, 20},                                              // back to the first
    };
    SelectionShadowField::CornerMemo memo;
    for (const Step& step : steps) {
        const auto layout = SelectionShadowField::LayoutFor(step.Width, step.Height, step.Radius, step.Stroke);
        const auto size = static_cast<size_t>(layout.BitmapWidth) * static_cast<size_t>(layout.BitmapHeight);
        std::vector<quint32> kept(size, 0u);
        SelectionShadowField::FillBands(layout, kept.data(), layout.BitmapWidth, memo);
        std::vector<quint32> fresh;
        SelectionShadowField::Fill(layout, fresh);
        QVERIFY2(
            kept == fresh,
            qPrintable(
                QStringLiteral("%1 x %2 r%3 s%4").arg(step.Width).arg(step.Height).arg(step.Radius).arg(step.Stroke)));
    }
}

void tst_SelectionShadowField::arcCacheGivesTheSearchesDistances()
{
    for (const float r : {0.0f, 3.5f, 60.0f, 200.0f}) {
        SuperellipseCorners::ArcDistanceCache cache(r);
        for (float dx = -5; dx < r + 60; dx += 3.7f) {
            for (float dy = -5; dy < r + 60; dy += 4.1f)
                QCOMPARE(cache.Distance(dx, dy), SuperellipseCorners::DistanceToSuperellipseArc(dx, dy, r));
        }
    }
}

QTEST_GUILESS_MAIN(tst_SelectionShadowField)
#include "tst_SelectionShadowField.moc"
