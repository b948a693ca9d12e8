#include "core/capture/annotations/AnnotationGeometry.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/ErasureShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightOutlineMerge.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"

#include "AnnotationTestPrinting.h"

#include <QTest>

#include <cmath>
#include <stdexcept>

using namespace Ostrane::Core::Capture::Annotations;
using Ostrane::Core::Capture::HandleDirection;

namespace {

constexpr QRgb Blue = 0xFF3388FF;
constexpr QRgb Red = 0xFFFF0000;
const AnnotationEditTarget MoveTarget{AnnotationEditKind::Move, HandleDirection::None};

std::shared_ptr<const SpotlightShape> Spotlight(FloatRect rect, float strokeThickness = 3, QRgb color = Red)
{
    return std::make_shared<const SpotlightShape>(rect, 0.5f, SpotlightShapeKind::Rectangle, color, strokeThickness, 0);
}

template<typename Shape> const Shape& As(const AnnotationShapePtr& shape)
{
    return static_cast<const Shape&>(*shape);
}

} // namespace

class tst_AnnotationGeometry : public QObject
{
    Q_OBJECT

private slots:
    void squareFromDrag_data();
    void squareFromDrag();
    void snapStraightLine_data();
    void snapStraightLine();
    void resizeRect_data();
    void resizeRect();
    void clampRect();
    void translateAndClampRect_data();
    void translateAndClampRect();
    void cursorDirections();
    void editArrow_data();
    void editArrow();
    void editKeepsCurrentStyle();
    void editSpotlightRespectsBounds();
    void editCounterTail();
    void editStrokeAndOthers();
    void clipSources();
};

void tst_AnnotationGeometry::squareFromDrag_data()
{
    QTest::addColumn<FloatPoint>("current");
    QTest::addColumn<std::optional<FloatRect>>("bounds");
    QTest::addColumn<FloatRect>("square");

    QTest::newRow("shorter extent") << FloatPoint{40, 20} << std::optional<FloatRect>() << FloatRect(10, 10, 10, 10);
    QTest::newRow("up and left") << FloatPoint{-20, 50} << std::optional<FloatRect>() << FloatRect(-20, 10, 30, 30);
    QTest::newRow("room in the bounds") << FloatPoint{60, 60} << std::optional(FloatRect(0, 0, 25, 100))
                                        << FloatRect(10, 10, 15, 15);
    QTest::newRow("no room left of the bounds")
        << FloatPoint{-20, 60} << std::optional(FloatRect(20, 0, 25, 100)) << FloatRect(10, 10, 0, 0);
}

void tst_AnnotationGeometry::squareFromDrag()
{
    QFETCH(FloatPoint, current);
    QFETCH(std::optional<FloatRect>, bounds);
    QFETCH(FloatRect, square);
    QCOMPARE(AnnotationGeometry::SquareFromDrag({10, 10}, current, bounds), square);
}

void tst_AnnotationGeometry::snapStraightLine_data()
{
    QTest::addColumn<FloatPoint>("end");
    QTest::addColumn<FloatPoint>("snapped");

    const float diagonal = static_cast<float>(std::sqrt(181.0) / std::sqrt(2.0));
    QTest::newRow("diagonal") << FloatPoint{10, 9} << FloatPoint{diagonal, diagonal};
    QTest::newRow("nearly flat") << FloatPoint{10, 1} << FloatPoint{static_cast<float>(std::sqrt(101.0)), 0};
    QTest::newRow("too short") << FloatPoint{0.5f, 0.5f} << FloatPoint{0.5f, 0.5f};
    QTest::newRow("up") << FloatPoint{1, -10} << FloatPoint{0, -static_cast<float>(std::sqrt(101.0))};
    QTest::newRow("left, negative angle side")
        << FloatPoint{-10, -1} << FloatPoint{-static_cast<float>(std::sqrt(101.0)), 0};
}

void tst_AnnotationGeometry::snapStraightLine()
{
    QFETCH(FloatPoint, end);
    QFETCH(FloatPoint, snapped);
    const FloatPoint result = AnnotationGeometry::SnapStraightLine({0, 0}, end);
    QVERIFY2(std::abs(result.X - snapped.X) < 1e-4f && std::abs(result.Y - snapped.Y) < 1e-4f,
             qPrintable(QStringLiteral("%1, %2").arg(result.X).arg(result.Y)));
}

void tst_AnnotationGeometry::resizeRect_data()
{
    QTest::addColumn<HandleDirection>("handle");
    QTest::addColumn<float>("dx");
    QTest::addColumn<float>("dy");
    QTest::addColumn<FloatRect>("resized");

    QTest::newRow("left past the right edge") << HandleDirection::Left << 15.0f << 0.0f << FloatRect(10, 0, 5, 10);
    QTest::newRow("top left") << HandleDirection::TopLeft << -5.0f << -5.0f << FloatRect(-5, -5, 15, 15);
    QTest::newRow("bottom ignores dx") << HandleDirection::Bottom << 9.0f << 5.0f << FloatRect(0, 0, 10, 15);
    QTest::newRow("centre changes nothing") << HandleDirection::Center << 9.0f << 5.0f << FloatRect(0, 0, 10, 10);
}

void tst_AnnotationGeometry::resizeRect()
{
    QFETCH(HandleDirection, handle);
    QFETCH(float, dx);
    QFETCH(float, dy);
    QFETCH(FloatRect, resized);
    QCOMPARE(AnnotationGeometry::ResizeRect({0, 0, 10, 10}, handle, dx, dy), resized);
}

void tst_AnnotationGeometry::clampRect()
{
    const FloatRect bounds(0, 0, 100, 100);
    QCOMPARE(AnnotationGeometry::ClampRect({-10, 50, 30, 80}, bounds), FloatRect(0, 50, 20, 50));
    // Wholly outside: collapses onto the nearest edge.
    QCOMPARE(AnnotationGeometry::ClampRect({150, 10, 20, 20}, bounds), FloatRect(100, 10, 0, 20));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AnnotationGeometry::ClampRect({0, 0, 1, 1}, {0, 0, -1, 5}));
}

void tst_AnnotationGeometry::translateAndClampRect_data()
{
    QTest::addColumn<FloatRect>("rect");
    QTest::addColumn<float>("dx");
    QTest::addColumn<std::optional<FloatRect>>("bounds");
    QTest::addColumn<FloatRect>("moved");

    const std::optional<FloatRect> box = FloatRect(0, 0, 100, 100);
    QTest::newRow("wider than the bounds") << FloatRect(0, 0, 200, 50) << 10.0f << box << FloatRect(0, 10, 100, 50);
    QTest::newRow("slides along the edge") << FloatRect(50, 0, 40, 40) << 30.0f << box << FloatRect(60, 10, 40, 40);
    QTest::newRow("unbounded") << FloatRect(50, 0, 40, 40) << 300.0f << std::optional<FloatRect>()
                               << FloatRect(350, 10, 40, 40);
}

void tst_AnnotationGeometry::translateAndClampRect()
{
    QFETCH(FloatRect, rect);
    QFETCH(float, dx);
    QFETCH(std::optional<FloatRect>, bounds);
    QFETCH(FloatRect, moved);
    QCOMPARE(AnnotationGeometry::TranslateAndClampRect(rect, dx, 10, bounds), moved);
}

void tst_AnnotationGeometry::cursorDirections()
{
    using H = HandleDirection;
    QCOMPARE(AnnotationEditTarget::CursorDirectionOf(H::TopLeft), ResizeCursorAxis::NorthWestSouthEast);
    QCOMPARE(AnnotationEditTarget::CursorDirectionOf(H::BottomRight), ResizeCursorAxis::NorthWestSouthEast);
    QCOMPARE(AnnotationEditTarget::CursorDirectionOf(H::Top), ResizeCursorAxis::NorthSouth);
    QCOMPARE(AnnotationEditTarget::CursorDirectionOf(H::BottomLeft), ResizeCursorAxis::NorthEastSouthWest);
    QCOMPARE(AnnotationEditTarget::CursorDirectionOf(H::Left), ResizeCursorAxis::WestEast);
    QCOMPARE(AnnotationEditTarget::CursorDirectionOf(H::Center), std::nullopt);
    QCOMPARE(AnnotationEditTarget::CursorDirectionOf(H::None), std::nullopt);
}

void tst_AnnotationGeometry::editArrow_data()
{
    QTest::addColumn<AnnotationEditKind>("kind");
    QTest::addColumn<FloatPoint>("start");
    QTest::addColumn<FloatPoint>("end");
    QTest::addColumn<FloatPoint>("control");

    QTest::newRow("end") << AnnotationEditKind::ArrowEnd << FloatPoint{0, 0} << FloatPoint{120, 0} << FloatPoint{60, 0};
    QTest::newRow("start") << AnnotationEditKind::ArrowStart << FloatPoint{20, 0} << FloatPoint{100, 0}
                           << FloatPoint{60, 0};
    QTest::newRow("bend") << AnnotationEditKind::ArrowBend << FloatPoint{0, 0} << FloatPoint{100, 0}
                          << FloatPoint{70, 0};
    QTest::newRow("move") << AnnotationEditKind::Move << FloatPoint{20, 0} << FloatPoint{120, 0} << FloatPoint{70, 0};
}

void tst_AnnotationGeometry::editArrow()
{
    QFETCH(AnnotationEditKind, kind);
    QFETCH(FloatPoint, start);
    QFETCH(FloatPoint, end);
    QFETCH(FloatPoint, control);

    const auto arrow = std::make_shared<const ArrowShape>(FloatPoint{0, 0}, FloatPoint{100, 0}, FloatPoint{50, 0}, Blue,
                                                          4, 1, ArrowAnnotationStyle::Notch);
    const auto edited = AnnotationGeometry::EditShape(arrow, arrow, {kind, HandleDirection::None}, {5, 5}, {25, 5});
    const auto& result = As<ArrowShape>(edited);
    QCOMPARE(result.Start(), start);
    QCOMPARE(result.End(), end);
    QCOMPARE(result.Control(), control);
    QCOMPARE(result.Id(), arrow->Id());
}

void tst_AnnotationGeometry::editKeepsCurrentStyle()
{
    const auto start = std::make_shared<const RectangleShape>(
        FloatRect(0, 0, 40, 40), Blue, 4, ShapeAnnotationKind::Rectangle, AnnotationLineStyle::Solid, 20, 0);
    // A style change during the drag, and a geometry change that is ignored.
    const auto current =
        std::make_shared<const RectangleShape>(FloatRect(500, 500, 100, 100), Red, 9, ShapeAnnotationKind::Ellipse,
                                               AnnotationLineStyle::DashLarge, 20, 0.5f, start->Id());
    const auto edited = AnnotationGeometry::EditShape(
        start, current, {AnnotationEditKind::Resize, HandleDirection::Right}, {0, 0}, {-30, 0});
    const auto& rect = As<RectangleShape>(edited);
    QCOMPARE(rect.Rect(), FloatRect(0, 0, 10, 40));
    QCOMPARE(rect.Color(), Red);
    QCOMPARE(rect.ShapeKind(), ShapeAnnotationKind::Ellipse);
    QCOMPARE(rect.FillOpacity(), 0.5f);
    QCOMPARE(rect.CornerRadius(), 5.0f); // clamped again to the narrower rectangle

    const auto blur = std::make_shared<const BlurShape>(FloatRect(0, 0, 10, 10), BlurMode::Blur, 3);
    const auto movedBlur = AnnotationGeometry::Translate(blur, 5, 5, FloatRect(0, 0, 12, 12));
    QCOMPARE(As<BlurShape>(movedBlur).Rect(), FloatRect(5, 5, 10, 10)); // bounds are not for blur regions
}

void tst_AnnotationGeometry::editSpotlightRespectsBounds()
{
    const std::optional<FloatRect> bounds = FloatRect(0, 0, 100, 100);
    const auto spotlight = Spotlight({10, 10, 30, 30});
    const AnnotationEditTarget right{AnnotationEditKind::Resize, HandleDirection::Right};

    const auto tooSmall = AnnotationGeometry::EditShape(spotlight, spotlight, right, {0, 0}, {-25, 0}, bounds);
    QCOMPARE(As<SpotlightShape>(tooSmall).Rect(), FloatRect(10, 10, 30, 30));
    const auto wide = AnnotationGeometry::EditShape(spotlight, spotlight, right, {0, 0}, {200, 0}, bounds);
    QCOMPARE(As<SpotlightShape>(wide).Rect(), FloatRect(10, 10, 90, 30));
    const auto moved = AnnotationGeometry::Translate(spotlight, 100, -50, bounds);
    QCOMPARE(As<SpotlightShape>(moved).Rect(), FloatRect(70, 0, 30, 30));
}

void tst_AnnotationGeometry::editCounterTail()
{
    const auto counter = std::make_shared<const CounterShape>(FloatPoint{0, 0}, 1, 10, Blue, Blue, QUuid());
    const AnnotationEditTarget tail{AnnotationEditKind::CounterTail, HandleDirection::None};
    const AnnotationEditTarget bend{AnnotationEditKind::CounterTailBend, HandleDirection::None};

    // A counter without a tail grows one from its centre.
    const auto grown = AnnotationGeometry::EditShape(counter, counter, tail, {0, 0}, {60, 0});
    QCOMPARE(As<CounterShape>(grown).Tail(), std::optional(FloatPoint{60, 0}));
    QVERIFY(!As<CounterShape>(grown).TailControl());
    QVERIFY(!As<CounterShape>(AnnotationGeometry::EditShape(counter, counter, bend, {0, 0}, {5, 5})).TailControl());

    // Bending starts at the middle of the straight tail (from the glyph edge at 10).
    const auto tailed = std::static_pointer_cast<const CounterShape>(grown);
    const auto bent = AnnotationGeometry::EditShape(tailed, tailed, bend, {0, 0}, {0, 20});
    QCOMPARE(As<CounterShape>(bent).TailControl(), std::optional(FloatPoint{35, 20}));

    const auto bentCounter = std::static_pointer_cast<const CounterShape>(bent);
    const auto anchorMoved = AnnotationGeometry::EditShape(bentCounter, bentCounter, tail, {0, 0}, {10, 10});
    QCOMPARE(As<CounterShape>(anchorMoved).Tail(), std::optional(FloatPoint{70, 10}));
    QCOMPARE(As<CounterShape>(anchorMoved).TailControl(), std::optional(FloatPoint{40, 25}));

    const auto moved = AnnotationGeometry::Translate(bentCounter, 1, 2);
    QCOMPARE(As<CounterShape>(moved).Center(), (FloatPoint{1, 2}));
    QCOMPARE(As<CounterShape>(moved).TailControl(), std::optional(FloatPoint{36, 22}));
}

void tst_AnnotationGeometry::editStrokeAndOthers()
{
    const auto stroke = std::make_shared<const StrokeShape>(QList<StrokePoint>{{0, 0, 0}, {10, 0, 5}}, Blue, 4,
                                                            BrushProfile{}, AnnotationLineStyle::Solid);
    const auto recoloured = stroke->WithColor(Red);
    const auto moved = AnnotationGeometry::EditShape(stroke, recoloured, MoveTarget, {0, 0}, {3, 4});
    QCOMPARE(As<StrokeShape>(moved).Points()[1], (StrokePoint{13, 4, 5}));
    QCOMPARE(As<StrokeShape>(moved).Color(), Red);
    QCOMPARE(moved->Id(), stroke->Id());

    const auto eraser = std::make_shared<const ErasureShape>(QList<QUuid>{}, QList<QUuid>{}, QList<ErasureMark>{});
    QVERIFY(!AnnotationGeometry::Translate(eraser, 1, 1));
    QVERIFY(!AnnotationGeometry::EditShape(stroke, Spotlight({0, 0, 10, 10}), MoveTarget, {0, 0}, {1, 1}));
    QVERIFY(!AnnotationGeometry::EditShape(nullptr, stroke, MoveTarget, {0, 0}, {1, 1}));
}

void tst_AnnotationGeometry::clipSources()
{
    const auto s = Spotlight({0, 0, 50, 50});
    const auto touching = Spotlight({51, 0, 20, 20}); // within half the border of s
    const auto apart = Spotlight({60, 0, 20, 20});    // too far
    const auto borderless = Spotlight({10, 10, 20, 20}, 0);
    const auto otherColour = Spotlight({10, 10, 20, 20}, 3, Blue);
    const auto sameId = std::make_shared<const SpotlightShape>(FloatRect(5, 5, 5, 5), 0.5f,
                                                               SpotlightShapeKind::Rectangle, Red, 3, 0, s->Id());
    const auto sources = SpotlightOutlineMerge::ClipSources({s, touching, apart, borderless, otherColour, sameId}, *s);
    QCOMPARE(sources, (QList<std::shared_ptr<const SpotlightShape>>{touching}));
    QVERIFY(SpotlightOutlineMerge::ClipSources({s}, *s).isEmpty());

    QList<std::shared_ptr<const SpotlightShape>> crowded{s};
    for (int i = 0; i < 8; ++i)
        crowded.append(Spotlight({float(i), 0, 50, 50}));
    QVERIFY(SpotlightOutlineMerge::ClipSources(crowded, *s).isEmpty()); // 9 alike
    crowded.removeLast();
    QCOMPARE(SpotlightOutlineMerge::ClipSources(crowded, *s).size(), 7);

    QVERIFY(SpotlightOutlineMerge::SameStyle(*Spotlight({}, 3), *Spotlight({}, 3.009f)));
    QVERIFY(!SpotlightOutlineMerge::SameStyle(*Spotlight({}, 3), *Spotlight({}, 3.02f)));
}

QTEST_GUILESS_MAIN(tst_AnnotationGeometry)
#include "tst_AnnotationGeometry.moc"
