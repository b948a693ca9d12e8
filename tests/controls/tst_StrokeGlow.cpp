#include "controls/StrokeGlow.h"

#include "core/capture/selection/SuperellipseCorners.h"

#include <QTest>

using Ostrane::Controls::StrokeGlow;
using Ostrane::Core::Capture::SuperellipseCorners;

class tst_StrokeGlow : public QObject
{
    Q_OBJECT

private slots:
    void bandBlurEqualsTheWholeBlur_data();
    void bandBlurEqualsTheWholeBlur();
    void glowKeepsTheColourAndFadesAway();
    void tooFewPointsDrawNothing();
};

void tst_StrokeGlow::bandBlurEqualsTheWholeBlur_data()
{
    QTest::addColumn<QRectF>("card");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("sigma");

    QTest::newRow("large rounded card") << QRectF(20.5, 30.25, 600, 420) << 24.0 << 3.5;
    QTest::newRow("square corners, scale 2") << QRectF(0, 0, 500, 300) << 0.0 << 7.0;
    QTest::newRow("radius as large as the card allows") << QRectF(10, 10, 300, 120) << 60.0 << 3.5;
    // No inner rectangle is left: the whole mask is blurred.
    QTest::newRow("small card") << QRectF(3, 3, 30, 20) << 4.0 << 3.5;
}

// Blurring only the strips the glow can reach must not change a pixel.
void tst_StrokeGlow::bandBlurEqualsTheWholeBlur()
{
    QFETCH(QRectF, card);
    QFETCH(double, radius);
    QFETCH(double, sigma);
    const QPolygonF outline = SuperellipseCorners::BuildOutline(card, float(radius));
    const QColor colour(0x0A, 0x6C, 0xFF, 160);
    const StrokeGlow::Glow band = StrokeGlow::Render(outline, colour, 2 * sigma / 3.5 * 3, sigma);
    const StrokeGlow::Glow whole = StrokeGlow::RenderWhole(outline, colour, 2 * sigma / 3.5 * 3, sigma);
    QVERIFY(!band.IsEmpty());
    QCOMPARE(band.Bounds, whole.Bounds);
    QCOMPARE(band.Flatten(), whole.Flatten());
}

void tst_StrokeGlow::glowKeepsTheColourAndFadesAway()
{
    const QRectF card(40, 40, 400, 300);
    const QPolygonF outline = SuperellipseCorners::BuildOutline(card, 16);
    const StrokeGlow::Glow glow = StrokeGlow::Render(outline, QColor(0xFF, 0x8A, 0x00, 160), 3, 3.5);
    const QImage pixels = glow.Flatten().convertToFormat(QImage::Format_ARGB32);
    const auto at = [&](double x, double y) {
        return pixels.pixelColor((QPointF(x, y) - glow.Bounds.topLeft()).toPoint());
    };
    // On the line of the top edge: the colour itself, softened.
    const QColor onLine = at(240, 40);
    QVERIFY2(onLine.alpha() > 20 && onLine.alpha() < 160, qPrintable(QString::number(onLine.alpha())));
    QCOMPARE(onLine.red(), 0xFF);
    QVERIFY(std::abs(onLine.green() - 0x8A) <= 1);
    QCOMPARE(onLine.blue(), 0);
    // Weaker further out, nothing deep inside the card.
    QVERIFY(at(240, 34).alpha() < onLine.alpha());
    QCOMPARE(at(240, 190).alpha(), 0);
}

void tst_StrokeGlow::tooFewPointsDrawNothing()
{
    QVERIFY(StrokeGlow::Render(QPolygonF({QPointF(0, 0), QPointF(10, 10)}), Qt::red, 3, 3.5).IsEmpty());
    QVERIFY(StrokeGlow::Render(QPolygonF(), Qt::red, 3, 3.5).IsEmpty());
}

QTEST_GUILESS_MAIN(tst_StrokeGlow)
#include "tst_StrokeGlow.moc"
