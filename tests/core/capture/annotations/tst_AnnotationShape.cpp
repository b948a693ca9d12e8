#include "core/capture/annotations/AnnotationToolShapes.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurIntensityMapper.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/ErasureShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"

#include "AnnotationTestPrinting.h"

#include <QTest>

#include <limits>

using namespace Ostrane::Core::Capture::Annotations;

namespace {

constexpr QRgb Blue = 0xFF3388FF;
constexpr QRgb Red = 0xFFFF0000;

std::shared_ptr<const ArrowShape> Arrow(float thickness, float scale)
{
    return std::make_shared<const ArrowShape>(FloatPoint{0, 0}, FloatPoint{100, 0}, FloatPoint{50, 0}, Blue, thickness,
                                              scale, ArrowAnnotationStyle::Notch);
}

std::shared_ptr<const RectangleShape> Rectangle(FloatRect rect, float cornerRadius)
{
    return std::make_shared<const RectangleShape>(rect, Blue, 4, ShapeAnnotationKind::Rectangle,
                                                  AnnotationLineStyle::Solid, cornerRadius, 0);
}

std::shared_ptr<const CounterShape> Counter(CounterFillMode fill)
{
    return std::make_shared<const CounterShape>(FloatPoint{50, 50}, 3, 14, Blue, CounterShape::TextColorFor(fill, Blue),
                                                QUuid(), CounterSerialKind::Number, CounterGlyphShape::Circle, fill);
}

} // namespace

class tst_AnnotationShape : public QObject
{
    Q_OBJECT

private slots:
    void arrowClamps_data();
    void arrowClamps();
    void rectangleCornerRadius_data();
    void rectangleCornerRadius();
    void rectangleDraggedUpAndLeftIsNormalised();
    void blurLevels_data();
    void blurLevels();
    void spotlightClampsAndDefaults();
    void counterClamps();
    void counterTextColourRule();
    void counterBoundsCoverNoteAndTail();
    void strokeTranslateAndBounds();
    void erasureTargets();
    void copiesKeepIdAndNewShapesGetOne();
    void toolKinds_data();
    void toolKinds();
};

void tst_AnnotationShape::arrowClamps_data()
{
    QTest::addColumn<float>("thickness");
    QTest::addColumn<float>("scale");
    QTest::addColumn<float>("heldThickness");
    QTest::addColumn<float>("heldScale");

    QTest::newRow("scale below range") << 4.0f << 0.1f << 4.0f << 0.2f;
    QTest::newRow("scale above range") << 4.0f << 9.0f << 4.0f << 4.0f;
    QTest::newRow("thin") << 0.5f << 1.0f << 1.0f << 1.0f;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << std::numeric_limits<float>::quiet_NaN()
                                  << 1.0f << 0.2f;
}

void tst_AnnotationShape::arrowClamps()
{
    QFETCH(float, thickness);
    QFETCH(float, scale);
    QFETCH(float, heldThickness);
    QFETCH(float, heldScale);

    const auto base = Arrow(4, 1);
    const auto copy = base->WithScale(scale)->WithThickness(thickness);
    QCOMPARE(copy->Scale(), heldScale);
    QCOMPARE(copy->Thickness(), heldThickness);
    QCOMPARE(copy->Id(), base->Id());
}

void tst_AnnotationShape::rectangleCornerRadius_data()
{
    QTest::addColumn<FloatRect>("rect");
    QTest::addColumn<float>("radius");
    QTest::addColumn<float>("held");

    QTest::newRow("half the shorter side") << FloatRect(0, 0, 40, 10) << 30.0f << 5.0f;
    QTest::newRow("inside range") << FloatRect(0, 0, 40, 10) << 3.0f << 3.0f;
    QTest::newRow("infinite") << FloatRect(0, 0, 40, 10) << std::numeric_limits<float>::infinity() << 0.0f;
    QTest::newRow("not a number") << FloatRect(0, 0, 40, 10) << std::numeric_limits<float>::quiet_NaN() << 0.0f;
    QTest::newRow("negative") << FloatRect(0, 0, 40, 10) << -2.0f << 0.0f;
    QTest::newRow("zero width") << FloatRect(0, 0, 0, 10) << 4.0f << 0.0f;
}

void tst_AnnotationShape::rectangleCornerRadius()
{
    QFETCH(FloatRect, rect);
    QFETCH(float, radius);
    QFETCH(float, held);

    QCOMPARE(Rectangle(rect, radius)->CornerRadius(), held);
    QCOMPARE(Rectangle(rect, 0)->WithCornerRadius(radius)->CornerRadius(), held);
    const auto spotlight =
        std::make_shared<const SpotlightShape>(rect, 0.5f, SpotlightShapeKind::Rectangle, std::nullopt, 3, radius);
    QCOMPARE(spotlight->CornerRadius(), held);
}

void tst_AnnotationShape::rectangleDraggedUpAndLeftIsNormalised()
{
    const auto shape = Rectangle(FloatRect(50, 40, -30, -20), 0);
    QCOMPARE(shape->Rect(), FloatRect(20, 20, 30, 20));
    QCOMPARE(shape->Bounds(), FloatRect(18, 18, 34, 24));
    QCOMPARE(shape->WithFill(1.5f)->FillOpacity(), 1.0f);
    QCOMPARE(shape->WithFill(-1)->FillOpacity(), 0.0f);
}

void tst_AnnotationShape::blurLevels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("held");
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("block");

    QTest::newRow("zero") << 0 << 1 << 26.0 / 30 << 2;
    QTest::newRow("negative") << -4 << 1 << 26.0 / 30 << 2;
    QTest::newRow("default") << 10 << 10 << 26.0 / 3 << 17; // 9 * 48 / 29 = 14.9
    QTest::newRow("highest") << 30 << 30 << 26.0 << 50;
    QTest::newRow("above range") << 31 << 30 << 26.0 << 50;
}

void tst_AnnotationShape::blurLevels()
{
    QFETCH(int, level);
    QFETCH(int, held);
    QFETCH(double, radius);
    QFETCH(int, block);

    const auto blur = std::make_shared<const BlurShape>(FloatRect(10, 10, -5, 5), BlurMode::Mosaic, level);
    QCOMPARE(blur->UiLevel(), held);
    QCOMPARE(blur->BlurRadius(), radius);
    QCOMPARE(blur->MosaicBlockSize(), block);
    QCOMPARE(blur->Rect(), FloatRect(5, 10, 5, 5));
    QCOMPARE(BlurIntensityMapper::UiLevelToMosaicBlockSize(level), block);

    const auto relevelled = std::make_shared<const BlurShape>(FloatRect(), BlurMode::Blur, 20)->WithUiLevel(level);
    QCOMPARE(relevelled->UiLevel(), held);
    QCOMPARE(relevelled->MosaicBlockSize(), block);
}

void tst_AnnotationShape::spotlightClampsAndDefaults()
{
    const auto spotlight = std::make_shared<const SpotlightShape>(FloatRect(0, 0, 100, 60), 1.5f,
                                                                  SpotlightShapeKind::Ellipse, std::nullopt, 45, 25);
    QCOMPARE(spotlight->Darkness(), 1.0f);
    QCOMPARE(spotlight->StrokeColor(), QRgb(0xFFFFD666));
    QCOMPARE(spotlight->StrokeThickness(), 30.0f);
    QCOMPARE(spotlight->CornerRadius(), 25.0f);

    // The radius is clamped again to a smaller rectangle.
    QCOMPARE(spotlight->WithRect(FloatRect(0, 0, 20, 20))->CornerRadius(), 10.0f);
    const auto restyled = spotlight->WithStyle(0.2f, SpotlightShapeKind::Rectangle, Red, -1);
    QCOMPARE(restyled->CornerRadius(), 25.0f);
    QCOMPARE(restyled->StrokeThickness(), 0.0f);
    QCOMPARE(restyled->StrokeColor(), Red);
    QCOMPARE(spotlight->WithStyle(0.2f, SpotlightShapeKind::Rectangle, Red, 2, 4.0f)->CornerRadius(), 4.0f);
}

void tst_AnnotationShape::counterClamps()
{
    const CounterShape counter(FloatPoint{0, 0}, 0, 3, Blue, Blue, QUuid(), CounterSerialKind::Roman,
                               CounterGlyphShape::Capsule, CounterFillMode::Solid, 20, true, 0, QString(), -3,
                               std::nullopt, ArrowAnnotationStyle::Sharp, true, 150, FloatPoint{5, 5});
    QCOMPARE(counter.Number(), 1);
    QCOMPARE(counter.Label(), u"I"_qs);
    QCOMPARE(counter.Radius(), 8.0f);
    QCOMPARE(counter.CapsuleCorner(), 100.0f);
    QCOMPARE(counter.OutlineThickness(), 12.0f);
    QCOMPARE(counter.NoteFontSize(), 0.0f);
    QVERIFY(!counter.TailControl()); // dropped without a tail
    QVERIFY(counter.Note().isEmpty());
    QCOMPARE(counter.NoteRect(), FloatRect());

    const auto withTail = counter.WithTail(FloatPoint{100, 0}, FloatPoint{50, 20});
    QCOMPARE(withTail->TailControl(), std::optional(FloatPoint{50, 20}));
    QVERIFY(!withTail->WithTail(std::nullopt)->TailControl());
    QCOMPARE(withTail->WithTail(FloatPoint{90, 0})->TailControl(), std::optional(FloatPoint{50, 20}));
    QVERIFY(!withTail->WithTailShown(false)->TailShown());
    QCOMPARE(withTail->WithTailShown(false)->Tail(), std::optional(FloatPoint{100, 0}));

    const auto moved = withTail->Translated(10, -5);
    QCOMPARE(moved->Center(), (FloatPoint{10, -5}));
    QCOMPARE(moved->Tail(), std::optional(FloatPoint{110, -5}));
    QCOMPARE(moved->TailControl(), std::optional(FloatPoint{60, 15}));
    QCOMPARE(withTail->WithNumber(12)->Label(), u"XII"_qs);
    QCOMPARE(withTail->WithSerial(CounterSerialKind::Chinese)->Label(), u"一"_qs);
}

void tst_AnnotationShape::counterTextColourRule()
{
    const auto outline = Counter(CounterFillMode::Outline);
    QCOMPARE(outline->TextColor(), Blue);
    const auto solid = outline->WithStyle(CounterGlyphShape::Circle, CounterFillMode::Solid);
    QCOMPARE(solid->TextColor(), CounterShape::White);
    QCOMPARE(solid->WithAnnotationColor(Red)->TextColor(), CounterShape::White);
    QCOMPARE(solid->WithAnnotationColor(Red)->FillColor(), Red);
    QCOMPARE(outline->WithAnnotationColor(Red)->TextColor(), Red);
    QCOMPARE(solid->WithStyle(CounterGlyphShape::Capsule, CounterFillMode::None)->TextColor(), Blue);
}

void tst_AnnotationShape::counterBoundsCoverNoteAndTail()
{
    const auto counter = Counter(CounterFillMode::Solid); // radius 14 at (50, 50)
    QCOMPARE(counter->Bounds(), FloatRect(36, 36, 28, 28));

    // Note size max(12, 12.6) = 12.6, two Latin letters at 0.68 em.
    const auto noted = counter->WithNote(u"ab"_qs);
    QCOMPARE(noted->NoteRect().X, 73.0f);
    QCOMPARE(noted->NoteRect().Y, 50 - 0.75f * 12.6f);
    QCOMPARE(noted->NoteRect().Width, static_cast<float>(12.6f * 2 * 0.68));
    QCOMPARE(noted->Bounds().Right(), noted->NoteRect().Right());

    // Tail width 5 at radius 14: half side 3 * 5 + 14.
    const auto tailed = counter->WithTail(FloatPoint{200, 50});
    QCOMPARE(tailed->Bounds(), FloatRect::FromEdges(36, 21, 229, 79));
    QCOMPARE(tailed->WithTailShown(false)->Bounds(), counter->Bounds());
    const auto bent = tailed->WithTailControl(FloatPoint{120, -100});
    QCOMPARE(bent->Bounds().Top(), -129.0f);
}

void tst_AnnotationShape::strokeTranslateAndBounds()
{
    const auto stroke = std::make_shared<const StrokeShape>(QList<StrokePoint>{{10, 20, 0}, {30, 5, 16}}, Blue, 6,
                                                            BrushProfile{}, AnnotationLineStyle::Solid);
    QCOMPARE(stroke->Bounds(), FloatRect::FromEdges(6.5f, 1.5f, 33.5f, 23.5f));
    QCOMPARE(stroke->Translate(0, 0).get(), stroke.get());

    const auto moved = stroke->Translate(5, -5);
    QVERIFY(moved.get() != stroke.get());
    QCOMPARE(moved->Points()[1], (StrokePoint{35, 0, 16}));
    QCOMPARE(moved->Id(), stroke->Id());

    const StrokeShape empty({}, Blue, 0.2f, BrushProfile{}, AnnotationLineStyle::DashLarge);
    QCOMPARE(empty.Bounds(), FloatRect());
    QCOMPARE(empty.Thickness(), 1.0f);
    // Not owned by a shared pointer: a zero move still gives an equal stroke.
    QCOMPARE(empty.Translate(0, 0)->Id(), empty.Id());
}

void tst_AnnotationShape::erasureTargets()
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid text = QUuid::createUuid();
    const ErasureShape eraser({a, b, a}, {text, text},
                              {{FloatRect(0, 0, 10, 10), true}, {FloatRect(20, -5, 4, 4), false}});
    QCOMPARE(eraser.TargetShapeIds(), (QList<QUuid>{a, b}));
    QCOMPARE(eraser.TargetTextIds(), (QList<QUuid>{text}));
    QCOMPARE(eraser.Bounds(), FloatRect::FromEdges(0, -5, 24, 10));

    QVERIFY(!eraser.WithoutTargets(QUuid::createUuid(), QUuid()));
    QVERIFY(!eraser.WithoutTargets(QUuid(), QUuid()));
    const auto withoutA = eraser.WithoutTargets(a, QUuid());
    QCOMPARE(withoutA->TargetShapeIds(), (QList<QUuid>{b}));
    QCOMPARE(withoutA->Marks(), eraser.Marks());
    QCOMPARE(withoutA->Id(), eraser.Id());
    const auto bare = withoutA->WithoutTargets(b, text);
    QVERIFY(bare->TargetShapeIds().isEmpty());
    QVERIFY(bare->TargetTextIds().isEmpty());

    QCOMPARE(ErasureShape({}, {}, {}).Bounds(), FloatRect());
    QCOMPARE(ErasureShape::Without({a, b, a}, a), (QList<QUuid>{b}));
}

void tst_AnnotationShape::copiesKeepIdAndNewShapesGetOne()
{
    const QUuid id = QUuid::createUuid();
    const ArrowShape arrow({0, 0}, {10, 0}, {5, 0}, Blue, 2, 1, ArrowAnnotationStyle::Ring, id);
    QCOMPARE(arrow.Id(), id);
    QCOMPARE(arrow.Clone()->Id(), id);
    QCOMPARE(arrow.WithColor(Red)->Id(), id);
    QCOMPARE(arrow.WithStyle(ArrowAnnotationStyle::Dot)->Id(), id);

    const auto rect = Rectangle(FloatRect(0, 0, 10, 10), 0);
    QVERIFY(!rect->Id().isNull());
    QVERIFY(Rectangle(FloatRect(0, 0, 10, 10), 0)->Id() != rect->Id());
    for (const AnnotationShapePtr& copy : QList<AnnotationShapePtr>{
             rect->WithColor(Red), rect->WithThickness(9), rect->WithLineStyle(AnnotationLineStyle::DashLarge),
             rect->WithShapeKind(ShapeAnnotationKind::Ellipse), rect->Clone()})
        QCOMPARE(copy->Id(), rect->Id());
    const auto counter = Counter(CounterFillMode::Solid);
    QCOMPARE(counter->Clone()->Id(), counter->Id());
    QVERIFY(counter->Clone().get() != counter.get());
}

void tst_AnnotationShape::toolKinds_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("kind"); // -1: none

    QTest::newRow("brush") << 1 << int(AnnotationShapeKind::Stroke);
    QTest::newRow("arrow") << 2 << int(AnnotationShapeKind::Arrow);
    QTest::newRow("text") << 3 << -1;
    QTest::newRow("rectangle") << 4 << int(AnnotationShapeKind::Rectangle);
    QTest::newRow("mosaic") << 5 << int(AnnotationShapeKind::Blur);
    QTest::newRow("spotlight") << 6 << int(AnnotationShapeKind::Spotlight);
    QTest::newRow("counter") << 7 << int(AnnotationShapeKind::Counter);
    QTest::newRow("eraser") << 8 << -1;
    QTest::newRow("unknown") << 0 << -1;
}

void tst_AnnotationShape::toolKinds()
{
    QFETCH(int, tool);
    QFETCH(int, kind);
    const auto found = AnnotationToolShapes::KindOfTool(tool);
    QCOMPARE(found ? int(*found) : -1, kind);
    const auto arrow = Arrow(2, 1);
    QCOMPARE(AnnotationToolShapes::MatchesTool(arrow.get(), tool), tool == 2);
    QVERIFY(!AnnotationToolShapes::MatchesTool(nullptr, tool));
}

QTEST_GUILESS_MAIN(tst_AnnotationShape)
#include "tst_AnnotationShape.moc"
