#include "core/capture/annotations/ArrowHeadGeometry.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/ArrowTemplateOutline.h"

#include <QTest>

#include <array>
#include <cmath>

using namespace Ostrane::Core::Capture::Annotations;

namespace {

bool Near(FloatPoint a, FloatPoint b, float tolerance = 1e-3f)
{
    return std::abs(a.X - b.X) <= tolerance && std::abs(a.Y - b.Y) <= tolerance;
}

bool Holds(const FloatRect& outer, const FloatRect& inner)
{
    return outer.Left() <= inner.Left() && outer.Top() <= inner.Top() && inner.Right() <= outer.Right() &&
           inner.Bottom() <= outer.Bottom();
}

FloatRect FromQRectF(const QRectF& r)
{
    return {float(r.x()), float(r.y()), float(r.width()), float(r.height())};
}

FloatPoint Scaled(FloatPoint p, float f)
{
    return p * f;
}

// What a renderer draws for the arrow, in image pixels, when one image pixel
// is unitsPerPixel of its own units.
FloatRect DrawnBounds(const ArrowShape& arrow, float unitsPerPixel)
{
    const float t = std::clamp(arrow.Thickness(), 1.0f, 45.0f);
    const float k = std::sqrt(std::max(0.01f, arrow.Scale())) * unitsPerPixel;
    const FloatPoint s = Scaled(arrow.Start(), unitsPerPixel);
    const FloatPoint e = Scaled(arrow.End(), unitsPerPixel);
    const FloatPoint c = Scaled(arrow.Control(), unitsPerPixel);
    FloatRect box;
    if (ArrowTemplateOutline::UsesTemplate(arrow.Style())) {
        const auto paths = arrow.IsBent() ? ArrowTemplateOutline::Bent(s, e, c, t, arrow.Style(), k)
                                          : ArrowTemplateOutline::Straight(s, e, t, arrow.Style(), k);
        box = FromQRectF(paths.Shaft.boundingRect().united(paths.Head.boundingRect()));
    } else {
        const auto parts = arrow.IsBent() ? ArrowHeadGeometry::BuildBent(s, c, e, t * k, k, arrow.Style(), true)
                                          : ArrowHeadGeometry::BuildStraight(s, e, t * k, k, arrow.Style(), true);
        box = *ArrowHeadGeometry::CoveredBounds(parts);
    }
    return {box.X / unitsPerPixel, box.Y / unitsPerPixel, box.Width / unitsPerPixel, box.Height / unitsPerPixel};
}

} // namespace

class tst_ArrowHeadGeometry : public QObject
{
    Q_OBJECT

private slots:
    void degeneratePathsGiveNoParts();
    void shortNotchArrow();
    void doubleHeads_data();
    void doubleHeads();
    void diamondIgnoresPathLength();
    void fillets_data();
    void fillets();
    void taperRibbonAndCircles();
    void bentHeadFollowsLastChord();
    void templateOutlines();
    void arrowBoundsHoldWhatIsDrawn_data();
    void arrowBoundsHoldWhatIsDrawn();
};

void tst_ArrowHeadGeometry::degeneratePathsGiveNoParts()
{
    const auto style = ArrowAnnotationStyle::Notch;
    QVERIFY(ArrowHeadGeometry::Build({{1, 1}}, 4, 1, style, true).isEmpty());
    QVERIFY(ArrowHeadGeometry::BuildStraight({1, 1}, {1.0005f, 1}, 4, 1, style, true).isEmpty());
    QVERIFY(ArrowHeadGeometry::BuildStraight({0, 0}, {50, 0}, 4, 0, style, true).isEmpty());
    QVERIFY(ArrowHeadGeometry::Build({{3, 3}, {3, 3}, {3, 3}}, 4, 1, style, true).isEmpty());
}

void tst_ArrowHeadGeometry::shortNotchArrow()
{
    // L = 20, W = 4: HL = max(min(14, 6), 11) = 11, neck 1.32, trim 9.68.
    const auto parts = ArrowHeadGeometry::BuildStraight({0, 0}, {20, 0}, 4, 1, ArrowAnnotationStyle::Notch, false);
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[0].Kind, ArrowPartKind::Stroke);
    QCOMPARE(parts[0].Width, 4.0f);
    QVERIFY(!parts[0].RoundCap);
    QCOMPARE(parts[0].Points.size(), 2);
    QVERIFY(Near(parts[0].Points[1], {10.32f, 0}));

    const ArrowPart& head = parts[1];
    QCOMPARE(head.Kind, ArrowPartKind::Fill);
    QCOMPARE(head.Width, 0.0f);
    QCOMPARE(head.Points.size(), 4);
    QVERIFY(Near(head.Points[0], {20, 0}));
    QVERIFY(Near(head.Points[1], {9, 5.5f}));
    QVERIFY(Near(head.Points[2], {10.32f, 0}));
    QVERIFY(Near(head.Points[3], {9, -5.5f}));

    // Trimmed at both ends only 0.64 of shaft is left, still above 0.5 x k;
    // at k = 2 the shaft is dropped (head length 22 covers the whole path).
    QCOMPARE(ArrowHeadGeometry::BuildStraight({0, 0}, {20, 0}, 4, 1, ArrowAnnotationStyle::Notch, true).size(), 3);
    const auto large = ArrowHeadGeometry::BuildStraight({0, 0}, {20, 0}, 4, 2, ArrowAnnotationStyle::Notch, true);
    QCOMPARE(large.size(), 2);
    QCOMPARE(large[0].Kind, ArrowPartKind::Fill);
}

void tst_ArrowHeadGeometry::doubleHeads_data()
{
    QTest::addColumn<ArrowAnnotationStyle>("style");
    QTest::addColumn<bool>("allow");
    QTest::addColumn<int>("heads");

    QTest::newRow("notch") << ArrowAnnotationStyle::Notch << true << 2;
    QTest::newRow("curve") << ArrowAnnotationStyle::Curve << true << 2;
    QTest::newRow("chevron") << ArrowAnnotationStyle::Chevron << true << 2;
    QTest::newRow("chevron on a tail") << ArrowAnnotationStyle::Chevron << false << 1;
    QTest::newRow("diamond") << ArrowAnnotationStyle::Diamond << true << 1;
    QTest::newRow("ring") << ArrowAnnotationStyle::Ring << true << 1;
}

void tst_ArrowHeadGeometry::doubleHeads()
{
    QFETCH(ArrowAnnotationStyle, style);
    QFETCH(bool, allow);
    QFETCH(int, heads);

    const auto parts = ArrowHeadGeometry::BuildStraight({0, 0}, {100, 0}, 2, 1, style, allow);
    QCOMPARE(parts.size(), 1 + heads);
    QCOMPARE(ArrowHeadGeometry::IsDoubleHeadStyle(style), heads == 2 || !allow);
    if (heads == 2) // the second head's tip is the path's start
        QVERIFY(Near(parts.back().Points[style == ArrowAnnotationStyle::Chevron ? 1 : 0], {0, 0}));
    if (style == ArrowAnnotationStyle::Chevron) {
        // No trim: the shaft runs into the tip.
        QCOMPARE(parts[0].Points, (QList<FloatPoint>{{0, 0}, {100, 0}}));
        QCOMPARE(parts[1].Kind, ArrowPartKind::Stroke);
        QVERIFY(parts[1].RoundCap);
        QCOMPARE(parts[1].Width, 2.0f);
    }
}

void tst_ArrowHeadGeometry::diamondIgnoresPathLength()
{
    // HL = 4.8 x W = 19.2 on a path of 5: no shaft, only the head.
    const auto parts = ArrowHeadGeometry::BuildStraight({0, 0}, {5, 0}, 4, 1, ArrowAnnotationStyle::Diamond, true);
    QCOMPARE(parts.size(), 1);
    QVERIFY(Near(parts[0].Points[1], {5 - 9.6f, 5.2f}));
    QVERIFY(Near(parts[0].Points[2], {5 - 19.2f, 0}));
}

void tst_ArrowHeadGeometry::fillets_data()
{
    QTest::addColumn<ArrowAnnotationStyle>("style");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("length");
    QTest::addColumn<int>("fillets");

    QTest::newRow("sharp") << ArrowAnnotationStyle::Sharp << 4.0f << 100.0f << 2;
    QTest::newRow("taper") << ArrowAnnotationStyle::Taper << 4.0f << 100.0f << 2;
    QTest::newRow("open triangle") << ArrowAnnotationStyle::OpenTriangle << 4.0f << 100.0f << 2;
    QTest::newRow("shaft thinner than a pixel") << ArrowAnnotationStyle::Sharp << 0.8f << 100.0f << 0;
    QTest::newRow("head reaches the other end") << ArrowAnnotationStyle::Sharp << 4.0f << 11.3f << 0;
    QTest::newRow("notched heads have none") << ArrowAnnotationStyle::Designed << 4.0f << 100.0f << 0;
}

void tst_ArrowHeadGeometry::fillets()
{
    QFETCH(ArrowAnnotationStyle, style);
    QFETCH(float, width);
    QFETCH(float, length);
    QFETCH(int, fillets);

    const auto parts = ArrowHeadGeometry::BuildStraight({0, 0}, {length, 0}, width, 1, style, false);
    const qsizetype shaftAndHead = parts.size() - fillets;
    QVERIFY(shaftAndHead >= 1);
    for (qsizetype i = shaftAndHead; i < parts.size(); ++i) {
        QCOMPARE(parts[i].Kind, ArrowPartKind::Fill);
        QCOMPARE(parts[i].Points.size(), 10);
    }
    if (fillets > 0) {
        // Sharp, W = 4: HL 14, r = 2; the fillet ends on the shaft edge at x = HL + r.
        if (style == ArrowAnnotationStyle::Sharp)
            QVERIFY(Near(parts.back().Points.back(), {length - 16, -2}));
    } else {
        QCOMPARE(parts.size(), style == ArrowAnnotationStyle::Sharp && length < 20 ? 1 : 2);
    }
}

void tst_ArrowHeadGeometry::taperRibbonAndCircles()
{
    const auto taper = ArrowHeadGeometry::BuildStraight({0, 0}, {100, 0}, 6, 1, ArrowAnnotationStyle::Taper, false);
    const ArrowPart& ribbon = taper[0];
    QCOMPARE(ribbon.Kind, ArrowPartKind::Fill);
    QCOMPARE(ribbon.Points.size(), 64);
    QVERIFY(Near(ribbon.Points[0], {0, 0}));
    QVERIFY(Near(ribbon.Points[63], {0, 0}));
    // Full width where the ribbon meets the head (shaft end at L - HL = 79).
    QVERIFY(Near(ribbon.Points[31], {79, 3}));
    QVERIFY(Near(ribbon.Points[32], {79, -3}));

    const auto dot = ArrowHeadGeometry::BuildStraight({0, 0}, {100, 0}, 5, 1, ArrowAnnotationStyle::Dot, false);
    QCOMPARE(dot[1].Points.size(), 24);
    QVERIFY(Near(dot[1].Points[0], {100, 0})); // radius 7 around (93, 0)
    QVERIFY(Near(dot[0].Points.back(), {99, 0}));

    const auto ring = ArrowHeadGeometry::BuildStraight({0, 0}, {100, 0}, 5, 1, ArrowAnnotationStyle::Ring, false);
    QCOMPARE(ring[1].Kind, ArrowPartKind::StrokeClosed);
    QVERIFY(Near(ring[1].Points[6], {100 - 9, 6.5f})); // centre 2.5 + 6.5 back, radius 6.5
}

void tst_ArrowHeadGeometry::bentHeadFollowsLastChord()
{
    const auto parts =
        ArrowHeadGeometry::BuildBent({0, 0}, {50, 50}, {100, 0}, 4, 1, ArrowAnnotationStyle::Diamond, false);
    const ArrowPart& head = parts.back();
    QVERIFY(Near(head.Points[0], {100, 0}));
    const FloatPoint back = head.Points[2] - head.Points[0]; // 19.2 back along the last chord
    QVERIFY(std::abs(back.Length() - 19.2f) < 1e-3f);
    QVERIFY(back.X < 0 && back.Y > 0); // the curve arrives going down and right
    QVERIFY(std::abs(back.X + back.Y) < 1.0f);
}

void tst_ArrowHeadGeometry::templateOutlines()
{
    // Designed, 100 long, thickness 4, scale 1: head from 60 to 100, 30 wide, notch at 75.
    const auto straight = ArrowTemplateOutline::Straight({0, 0}, {100, 0}, 4, ArrowAnnotationStyle::Designed, 1);
    QCOMPARE(straight.Head.boundingRect(), QRectF(60, -15, 40, 30));
    QVERIFY(straight.Head.contains(QPointF(80, 0)));
    QVERIFY(!straight.Head.contains(QPointF(70, 0))); // inside the notch
    const QRectF shaft = straight.Shaft.boundingRect();
    QCOMPARE(shaft.left(), 0.0);
    QCOMPARE(shaft.right(), 75.0);
    QCOMPARE(shaft.top(), -7.5);

    const auto bent = ArrowTemplateOutline::Bent({0, 0}, {100, 0}, {50, 3}, 4, ArrowAnnotationStyle::Sharp, 1);
    QVERIFY(qAbs(bent.Head.boundingRect().right() - 125) < 0.5); // tip 25 beyond the end

    QVERIFY(ArrowTemplateOutline::Straight({0, 0}, {0.5f, 0}, 4, ArrowAnnotationStyle::Sharp, 1).IsEmpty());
    QVERIFY(ArrowTemplateOutline::Bent({0, 0}, {0, 0}, {0, 0}, 4, ArrowAnnotationStyle::Sharp, 1).IsEmpty());
}

void tst_ArrowHeadGeometry::arrowBoundsHoldWhatIsDrawn_data()
{
    QTest::addColumn<ArrowAnnotationStyle>("style");
    QTest::addColumn<FloatPoint>("control");
    QTest::addColumn<float>("thickness");
    QTest::addColumn<float>("scale");
    QTest::addColumn<bool>("marginFallsShort");

    using enum ArrowAnnotationStyle;
    const FloatPoint straight{300, 0};
    const FloatPoint bent{300, 80};
    QTest::newRow("designed straight") << Designed << straight << 4.0f << 1.0f << false;
    QTest::newRow("designed straight small scale") << Designed << straight << 1.0f << 0.2f << true;
    QTest::newRow("designed bent tip past the end") << Designed << bent << 1.0f << 1.0f << true;
    QTest::newRow("sharp bent large") << Sharp << bent << 45.0f << 4.0f << false;
    QTest::newRow("notch thick") << Notch << straight << 45.0f << 1.0f << true;
    QTest::newRow("curve thick") << Curve << straight << 45.0f << 1.0f << true;
    QTest::newRow("diamond thick") << Diamond << straight << 45.0f << 1.0f << false;
    QTest::newRow("chevron thin") << Chevron << straight << 1.0f << 0.2f << false;
    QTest::newRow("open triangle thick") << OpenTriangle << straight << 45.0f << 1.0f << true;
    QTest::newRow("ring") << Ring << straight << 10.0f << 2.0f << false;
    QTest::newRow("dot bent") << Dot << bent << 8.0f << 1.0f << false;
    QTest::newRow("taper thick large") << Taper << straight << 45.0f << 4.0f << false;
}

void tst_ArrowHeadGeometry::arrowBoundsHoldWhatIsDrawn()
{
    QFETCH(ArrowAnnotationStyle, style);
    QFETCH(FloatPoint, control);
    QFETCH(float, thickness);
    QFETCH(float, scale);
    QFETCH(bool, marginFallsShort);

    const ArrowShape arrow({0, 0}, {600, 0}, control, 0xFF3388FF, thickness, scale, style);
    const std::array<FloatPoint, 3> points{arrow.Start(), arrow.End(), arrow.Control()};
    const FloatRect margin = BoundingBoxOf(points).Inflated((arrow.Thickness() + 18) * arrow.Scale());
    const FloatRect drawn = DrawnBounds(arrow, 1);

    QVERIFY(Holds(arrow.Bounds(), margin));
    QVERIFY(Holds(arrow.Bounds(), drawn));
    QCOMPARE(!Holds(margin, drawn), marginFallsShort);
    // A screen with half a unit per image pixel limits widths later.
    QVERIFY(Holds(arrow.Bounds(), DrawnBounds(arrow, 0.5f)));
}

QTEST_GUILESS_MAIN(tst_ArrowHeadGeometry)
#include "tst_ArrowHeadGeometry.moc"
