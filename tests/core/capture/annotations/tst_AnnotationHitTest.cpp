#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/AnnotationHitTest.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/ErasureShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"
#include "base/logging/AppLogger.h"

#include "AnnotationTestPrinting.h"

#include "support/TestSupport.h"

#include <QTest>

#include <limits>

using namespace Ostrane::Core::Capture::Annotations;
using Ostrane::Core::AppLogger;
using Ostrane::Core::Capture::HandleDirection;

namespace {

constexpr QRgb Blue = 0xFF3388FF;

AnnotationShapePtr Spotlight(FloatRect rect)
{
    return std::make_shared<const SpotlightShape>(rect, 0.5f, SpotlightShapeKind::Rectangle, std::nullopt, 3, 0);
}

AnnotationShapePtr Rectangle(FloatRect rect, float fillOpacity)
{
    return std::make_shared<const RectangleShape>(rect, Blue, 4, ShapeAnnotationKind::Ellipse,
                                                  AnnotationLineStyle::Solid, 0, fillOpacity);
}

AnnotationShapePtr Stroke(QList<StrokePoint> points, float thickness)
{
    return std::make_shared<const StrokeShape>(std::move(points), Blue, thickness, BrushProfile{},
                                               AnnotationLineStyle::Solid);
}

AnnotationShapePtr Arrow()
{
    return std::make_shared<const ArrowShape>(FloatPoint{0, 0}, FloatPoint{200, 0}, FloatPoint{100, 0}, Blue, 4, 1,
                                              ArrowAnnotationStyle::Designed);
}

std::shared_ptr<const CounterShape> Counter(std::optional<FloatPoint> tail = std::nullopt, bool tailShown = true)
{
    return std::make_shared<const CounterShape>(FloatPoint{100, 100}, 1, 14, Blue, CounterShape::White, QUuid(),
                                                CounterSerialKind::Number, CounterGlyphShape::Circle,
                                                CounterFillMode::Solid, 2, true, 0, QString(), 0, tail,
                                                ArrowAnnotationStyle::Sharp, tailShown);
}

AnnotationShapePtr Eraser(const AnnotationShapePtr& target, FloatRect mark, bool circle)
{
    return std::make_shared<const ErasureShape>(QList<QUuid>{target->Id()}, QList<QUuid>{},
                                                QList<ErasureMark>{{mark, circle}});
}

QString LastLogLine()
{
    const auto entries = AppLogger::GetSnapshot();
    return entries.isEmpty() ? QString() : entries.back().Message;
}

} // namespace

class tst_AnnotationHitTest : public QObject
{
    Q_OBJECT

private slots:
    void spotlightEdgesAndErasedPoints();
    void eraserMarks_data();
    void eraserMarks();
    void rectangleBands_data();
    void rectangleBands();
    void strokeTolerance_data();
    void strokeTolerance();
    void selectedStrokeFrame();
    void arrowShaftAndHandles();
    void counterDiscNoteAndTail();
    void kindOrderBeatsZOrder();
    void editTargets();
    void blurHandles_data();
    void blurHandles();
    void distances();
    void logLines();
};

void tst_AnnotationHitTest::spotlightEdgesAndErasedPoints()
{
    AnnotationDocument document;
    const auto lower = Spotlight({0, 0, 100, 100});
    const auto upper = Spotlight({50, 0, 50, 100});
    document.ReplaceAll({lower, upper});
    QCOMPARE(AnnotationHitTest::FindSpotlightShapeAt(&document, {100, 100})->Id(), upper->Id());
    QVERIFY(!AnnotationHitTest::FindSpotlightShapeAt(&document, {100.01f, 50}));

    // Erased from the upper one: the point falls through to the lower one.
    document.AddShape(Eraser(upper, {60, 0, 20, 100}, false));
    QCOMPARE(AnnotationHitTest::FindSpotlightShapeAt(&document, {70, 50})->Id(), lower->Id());
    QCOMPARE(AnnotationHitTest::FindSpotlightShapeAt(&document, {80, 50})->Id(), upper->Id());
    QVERIFY(!AnnotationHitTest::FindSpotlightShapeAt(nullptr, {80, 50}));
}

void tst_AnnotationHitTest::eraserMarks_data()
{
    QTest::addColumn<bool>("circle");
    QTest::addColumn<FloatPoint>("point");
    QTest::addColumn<bool>("erased");

    QTest::newRow("left edge") << false << FloatPoint{10, 15} << true;
    QTest::newRow("right edge") << false << FloatPoint{30, 15} << false;
    QTest::newRow("bottom edge") << false << FloatPoint{15, 30} << false;
    QTest::newRow("rectangle corner") << false << FloatPoint{10.5f, 10.5f} << true;
    QTest::newRow("circle corner") << true << FloatPoint{10.5f, 10.5f} << false;
    QTest::newRow("circle centre") << true << FloatPoint{20, 20} << true;
    QTest::newRow("circle left point") << true << FloatPoint{10, 20} << true;
}

void tst_AnnotationHitTest::eraserMarks()
{
    QFETCH(bool, circle);
    QFETCH(FloatPoint, point);
    QFETCH(bool, erased);

    AnnotationDocument document;
    const auto target = Spotlight({0, 0, 100, 100});
    const auto other = Spotlight({0, 0, 100, 100});
    document.ReplaceAll({target, other, Eraser(target, {10, 10, 20, 20}, circle)});
    QCOMPARE(AnnotationHitTest::IsErasedAt(&document, target->Id(), point), erased);
    QVERIFY(!AnnotationHitTest::IsErasedAt(&document, other->Id(), point));
}

void tst_AnnotationHitTest::rectangleBands_data()
{
    QTest::addColumn<FloatPoint>("point");
    QTest::addColumn<float>("fill");
    QTest::addColumn<bool>("hit");

    // Rect (100, 100, 200, 200); bands 25 wide around every edge.
    QTest::newRow("on the left band edge") << FloatPoint{125, 200} << 0.0f << true;
    QTest::newRow("just inside the band") << FloatPoint{125.01f, 200} << 0.0f << false;
    QTest::newRow("outside the corner") << FloatPoint{75, 75} << 0.0f << true;
    QTest::newRow("past the corner") << FloatPoint{74.9f, 100} << 0.0f << false;
    QTest::newRow("bottom band") << FloatPoint{200, 320} << 0.0f << true;
    QTest::newRow("empty interior") << FloatPoint{200, 200} << 0.0f << false;
    QTest::newRow("filled interior") << FloatPoint{200, 200} << 0.1f << true;
}

void tst_AnnotationHitTest::rectangleBands()
{
    QFETCH(FloatPoint, point);
    QFETCH(float, fill);
    QFETCH(bool, hit);
    AnnotationDocument document;
    document.AddShape(Rectangle({100, 100, 200, 200}, fill));
    QCOMPARE(bool(AnnotationHitTest::FindRectangleShapeAt(&document, point, 1)), hit);
}

void tst_AnnotationHitTest::strokeTolerance_data()
{
    QTest::addColumn<float>("thickness");
    QTest::addColumn<float>("t");
    QTest::addColumn<float>("distance");
    QTest::addColumn<bool>("hit");

    QTest::newRow("thin at 30") << 4.0f << 1.0f << 30.0f << true;
    QTest::newRow("thin past 30") << 4.0f << 1.0f << 30.1f << false;
    QTest::newRow("thick at 65") << 100.0f << 1.0f << 65.0f << true;
    QTest::newRow("thick past 65") << 100.0f << 1.0f << 65.1f << false;
    QTest::newRow("tolerance scale 2") << 4.0f << 2.0f << 60.0f << true;
}

void tst_AnnotationHitTest::strokeTolerance()
{
    QFETCH(float, thickness);
    QFETCH(float, t);
    QFETCH(float, distance);
    QFETCH(bool, hit);

    AnnotationDocument document;
    document.AddShape(Stroke({{0, 0, 0}, {100, 0, 10}, {100, 0.0000001f, 11}}, thickness));
    QCOMPARE(bool(AnnotationHitTest::FindStrokeShapeAt(&document, {50, distance}, std::nullopt, t)), hit);

    AnnotationDocument dot;
    dot.AddShape(Stroke({{0, 0, 0}}, thickness));
    QCOMPARE(bool(AnnotationHitTest::FindStrokeShapeAt(&dot, {0, -distance}, std::nullopt, t)), hit);
}

void tst_AnnotationHitTest::selectedStrokeFrame()
{
    AnnotationDocument document;
    // A diagonal: the frame's corner region is far from the ink.
    const auto stroke = Stroke({{0, 0, 0}, {400, 400, 10}}, 4);
    document.AddShape(stroke);
    const FloatRect bounds = stroke->Bounds();
    const FloatPoint onFrame{bounds.Right() - 5, bounds.Top() + 60};
    QVERIFY(!AnnotationHitTest::FindStrokeShapeAt(&document, onFrame, std::nullopt, 1));
    QCOMPARE(AnnotationHitTest::FindStrokeShapeAt(&document, onFrame, stroke->Id(), 1)->Id(), stroke->Id());
    QVERIFY(LastLogLine().startsWith(u"FindStrokeShapeAt: 命中已选中画笔外接框 id="_qs));
    QVERIFY(!AnnotationHitTest::FindStrokeShapeAt(&document, {bounds.Right() - 9, bounds.Top() + 60}, stroke->Id(), 1));
}

void tst_AnnotationHitTest::arrowShaftAndHandles()
{
    AnnotationDocument document;
    const auto arrow = Arrow();
    document.AddShape(arrow);
    QVERIFY(AnnotationHitTest::FindArrowShapeAt(&document, {100, 30}, std::nullopt, 1));
    QVERIFY(!AnnotationHitTest::FindArrowShapeAt(&document, {100, 30.1f}, std::nullopt, 1));
    QVERIFY(!AnnotationHitTest::FindArrowShapeAt(&document, {-31, 0}, std::nullopt, 1));

    // Beyond the shaft tolerance only a selected arrow's handle grabs.
    const Tamrix::Test::LogWatch log;
    QVERIFY(!AnnotationHitTest::FindArrowShapeAt(&document, {100, 35}, std::nullopt, 5.0f / 30));
    QCOMPARE(log.Entries().size(), 1);
    QVERIFY(AnnotationHitTest::FindArrowShapeAt(&document, {100, 35}, arrow->Id(), 4));
    QCOMPARE(log.Entries().size(), 1); // a handle grab is not logged

    // Unselected, a press near the start counts as the shaft.
    QVERIFY(AnnotationHitTest::FindArrowShapeAt(&document, {2, 2}, std::nullopt, 1));
    QVERIFY(LastLogLine().startsWith(u"FindArrowShapeAt: 找到箭头 id="_qs));

    const auto& typed = static_cast<const ArrowShape&>(*arrow);
    QCOMPARE(AnnotationHitTest::HitTestArrowHandle(typed, {200, 10}, 1), HandleDirection::Right);
    QCOMPARE(AnnotationHitTest::HitTestArrowHandle(typed, {200, 10.1f}, 1), HandleDirection::None);
    QCOMPARE(AnnotationHitTest::HitTestArrowHandle(typed, {-6, 8}, 1), HandleDirection::Left);
    QCOMPARE(AnnotationHitTest::HitTestArrowHandle(typed, {100, -10}, 1), HandleDirection::Center);
}

void tst_AnnotationHitTest::counterDiscNoteAndTail()
{
    AnnotationDocument document;
    const auto counter = Counter(FloatPoint{300, 100});
    document.AddShape(counter);
    QVERIFY(AnnotationHitTest::FindCounterShapeAt(&document, {100, 129}, 1));
    QVERIFY(!AnnotationHitTest::FindCounterShapeAt(&document, {100, 129.1f}, 1));
    QVERIFY(AnnotationHitTest::FindCounterShapeAt(&document, {250, 108}, 1)); // along the tail
    QVERIFY(!AnnotationHitTest::FindCounterShapeAt(&document, {250, 108.1f}, 1));
    QVERIFY(AnnotationHitTest::HitTestCounterTailHandle(*counter, {300, 110}, 1));
    QVERIFY(AnnotationHitTest::HitTestCounterTailBendHandle(*counter, {207, 100}, 1)); // middle of 114 .. 300

    const auto hidden = counter->WithTailShown(false);
    document.ReplaceAll({hidden});
    QVERIFY(!AnnotationHitTest::FindCounterShapeAt(&document, {250, 100}, 1));
    QVERIFY(!AnnotationHitTest::HitTestCounterTailHandle(*hidden, {300, 100}, 1));
    QVERIFY(!AnnotationHitTest::HitTestCounterTailBendHandle(*hidden, {207, 100}, 1));
    QCOMPARE(AnnotationHitTest::HitTestEditTarget(*hidden, {300, 100}, 1, true).Kind, AnnotationEditKind::Move);

    // The note box; without a note there is no box, not even at the origin.
    const auto noted = Counter()->WithNote(u"note"_qs);
    document.ReplaceAll({noted, Counter()->Translated(-100, -100)});
    QVERIFY(AnnotationHitTest::FindCounterShapeAt(&document, {noted->NoteRect().Right(), 100}, 0));
    const auto atOrigin = std::make_shared<const CounterShape>(FloatPoint{500, 500}, 1, 8, Blue, Blue, QUuid());
    document.ReplaceAll({atOrigin});
    QVERIFY(!AnnotationHitTest::FindCounterShapeAt(&document, {0, 0}, 0));
}

void tst_AnnotationHitTest::kindOrderBeatsZOrder()
{
    AnnotationDocument document;
    const auto spotlight = Spotlight({0, 0, 300, 300});
    const auto counter = Counter();
    const auto blur = std::make_shared<const BlurShape>(FloatRect(90, 90, 20, 20), BlurMode::Mosaic, 4);
    document.ReplaceAll({spotlight, counter, Stroke({{100, 100, 0}}, 4)});
    QCOMPARE(AnnotationHitTest::FindTopmost(&document, {100, 100}, std::nullopt, 1)->Id(), spotlight->Id());
    document.ReplaceAll({counter, blur});
    QCOMPARE(AnnotationHitTest::FindTopmost(&document, {100, 100}, std::nullopt, 1)->Id(), blur->Id());
    document.ReplaceAll({counter, Arrow()});
    QCOMPARE(AnnotationHitTest::FindTopmost(&document, {100, 100}, std::nullopt, 1)->Id(), counter->Id());
    QVERIFY(!AnnotationHitTest::FindTopmost(nullptr, {100, 100}, std::nullopt, 1));
}

void tst_AnnotationHitTest::editTargets()
{
    const auto arrow = Arrow();
    QCOMPARE(AnnotationHitTest::HitTestEditTarget(*arrow, {0, 0}, 1, true).Kind, AnnotationEditKind::ArrowStart);
    QCOMPARE(AnnotationHitTest::HitTestEditTarget(*arrow, {200, 0}, 1, true).Kind, AnnotationEditKind::ArrowEnd);
    QCOMPARE(AnnotationHitTest::HitTestEditTarget(*arrow, {100, 0}, 1, true).Kind, AnnotationEditKind::ArrowBend);
    QCOMPARE(AnnotationHitTest::HitTestEditTarget(*arrow, {0, 0}, 1, false).Kind, AnnotationEditKind::Move);
    QCOMPARE(AnnotationHitTest::HitTestEditTarget(*arrow, {50, 0}, 1, true).Kind, AnnotationEditKind::Move);

    const auto rect = Rectangle({0, 0, 100, 50}, 0);
    QCOMPARE(AnnotationHitTest::HitTestEditTarget(*rect, {100, 25}, 1, true),
             (AnnotationEditTarget{AnnotationEditKind::Resize, HandleDirection::Right}));
    QCOMPARE(AnnotationHitTest::HitTestEditTarget(*Spotlight({0, 0, 100, 50}), {50, 50}, 1, true),
             (AnnotationEditTarget{AnnotationEditKind::Resize, HandleDirection::Bottom}));

    const auto tailed = Counter(FloatPoint{300, 100})->WithTailControl(FloatPoint{200, 200});
    QCOMPARE(AnnotationHitTest::HitTestEditTarget(*tailed, {300, 100}, 1, true).Kind, AnnotationEditKind::CounterTail);
    QCOMPARE(AnnotationHitTest::HitTestEditTarget(*tailed, {200, 200}, 1, true).Kind,
             AnnotationEditKind::CounterTailBend);
    QCOMPARE(AnnotationHitTest::HitTestEditTarget(*Stroke({{0, 0, 0}}, 4), {0, 0}, 1, true).Kind,
             AnnotationEditKind::Move);
}

void tst_AnnotationHitTest::blurHandles_data()
{
    QTest::addColumn<FloatRect>("rect");
    QTest::addColumn<FloatPoint>("point");
    QTest::addColumn<HandleDirection>("handle");

    const FloatRect r(0, 0, 100, 60);
    QTest::newRow("top left at 7") << r << FloatPoint{-7, 0} << HandleDirection::TopLeft;
    QTest::newRow("past 7") << r << FloatPoint{-7.1f, 0} << HandleDirection::None;
    QTest::newRow("top") << r << FloatPoint{50, 3} << HandleDirection::Top;
    QTest::newRow("left middle") << r << FloatPoint{0, 30} << HandleDirection::Left;
    QTest::newRow("bottom left") << r << FloatPoint{2, 58} << HandleDirection::BottomLeft;
    QTest::newRow("first handle wins on a tiny rect")
        << FloatRect(0, 0, 4, 4) << FloatPoint{4, 4} << HandleDirection::TopLeft;
    QTest::newRow("no size") << FloatRect(0, 0, 0, 60) << FloatPoint{0, 0} << HandleDirection::None;
}

void tst_AnnotationHitTest::blurHandles()
{
    QFETCH(FloatRect, rect);
    QFETCH(FloatPoint, point);
    QFETCH(HandleDirection, handle);
    QCOMPARE(AnnotationHitTest::HitTestBlurHandle(rect, point, 1), handle);
}

void tst_AnnotationHitTest::distances()
{
    QCOMPARE(AnnotationHitTest::DistanceToSegment({0, 0}, {10, 0}, {5, 3}), 3.0f);
    QCOMPARE(AnnotationHitTest::DistanceToSegment({0, 0}, {10, 0}, {13, 4}), 5.0f);
    QCOMPARE(AnnotationHitTest::DistanceToSegment({1, 1}, {1.005f, 1}, {4, 5}), 5.0f);
    QCOMPARE(AnnotationHitTest::DistanceToPolyline({{0, 0}}, {4, 5}), std::numeric_limits<float>::max());
    QCOMPARE(AnnotationHitTest::DistanceToPolyline({{0, 0}, {10, 0}, {10, 10}}, {12, 5}), 2.0f);
    QVERIFY(AnnotationHitTest::Contains({0, 0, 10, 10}, {10, 10}));
    QVERIFY(!AnnotationHitTest::Contains({0, 0, 10, 10}, {10, 10.01f}));
}

void tst_AnnotationHitTest::logLines()
{
    AnnotationDocument document;
    const auto rect = Rectangle({0.1f, 20, 30.5f, 40}, 0);
    document.AddShape(rect);
    AnnotationHitTest::FindRectangleShapeAt(&document, {0.1f, 25}, 1);
    QCOMPARE(LastLogLine(),
             u"FindRectangleShapeAt: 找到矩形 id="_qs + rect->Id().toString(QUuid::WithoutBraces) +
                 u" at (0.10000000149011612, 25), rect={X=0.10000000149011612,Y=20,Width=30.5,Height=40}"_qs);
    AnnotationHitTest::FindRectangleShapeAt(&document, {-500, 1e-6f}, 1);
    QCOMPARE(LastLogLine(), u"FindRectangleShapeAt: 未找到矩形 at (-500, 9.999999974752427E-07)"_qs);
    AnnotationHitTest::FindCounterShapeAt(&document, {1, 2}, 1);
    QCOMPARE(LastLogLine(), u"FindCounterShapeAt: 未找到序号 at (1, 2)"_qs);
    AnnotationHitTest::FindArrowShapeAt(&document, {1, 2}, std::nullopt, 1);
    QCOMPARE(LastLogLine(), u"FindArrowShapeAt: 未找到箭头 at (1, 2)"_qs);
    AnnotationHitTest::FindStrokeShapeAt(&document, {1, 2}, std::nullopt, 1);
    QCOMPARE(LastLogLine(), u"FindStrokeShapeAt: 未找到画笔 at (1, 2)"_qs);
    QCOMPARE(AppLogger::GetSnapshot().back().Level, u"INFO"_qs);

    const auto dot = Stroke({{5, 5, 0}}, 4);
    document.ReplaceAll({dot});
    AnnotationHitTest::FindStrokeShapeAt(&document, {6, 6}, std::nullopt, 1);
    QCOMPARE(LastLogLine(),
             u"FindStrokeShapeAt: 找到单点画笔 id="_qs + dot->Id().toString(QUuid::WithoutBraces) + u" at (6, 6)"_qs);
}

QTEST_GUILESS_MAIN(tst_AnnotationHitTest)
#include "tst_AnnotationHitTest.moc"
