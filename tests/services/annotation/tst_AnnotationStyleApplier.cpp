#include "services/annotation/AnnotationStyleApplier.h"

#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/CounterStyleSettings.h"
#include "core/capture/annotations/ErasureShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"

#include <QTest>

#include <functional>

using namespace Ostrane::Services;
using namespace Ostrane::Core::Capture::Annotations;

using Check = std::function<bool(const AnnotationShapePtr&)>;
Q_DECLARE_METATYPE(AnnotationShapePtr)
Q_DECLARE_METATYPE(Check)
Q_DECLARE_METATYPE(AnnotationStyleParts)

namespace {

constexpr QRgb Red = 0xFFFF0000; // the fallback colour
constexpr QRgb Blue = 0xFF0000FF;

AnnotationShapePtr ArrowOf(QRgb color, float thickness, ArrowAnnotationStyle style)
{
    return std::make_shared<const ArrowShape>(FloatPoint(0, 0), FloatPoint(50, 0), FloatPoint(25, 0), color, thickness,
                                              1, style);
}

AnnotationShapePtr RectOf(QRgb color, float thickness, ShapeAnnotationKind kind, AnnotationLineStyle line, float fill)
{
    return std::make_shared<const RectangleShape>(FloatRect(0, 0, 40, 30), color, thickness, kind, line, 4, fill);
}

AnnotationShapePtr CounterOf(QRgb color, float radius, CounterGlyphShape glyph, ArrowAnnotationStyle head)
{
    CounterStyleSettings style;
    style.Glyph = glyph;
    style.TailHead = head;
    return style.NewShape({20, 20}, 3, radius, color, FloatPoint(60, 60));
}

AnnotationShapePtr SpotlightOf(float darkness, SpotlightShapeKind kind, QRgb color, float border)
{
    return std::make_shared<const SpotlightShape>(FloatRect(0, 0, 40, 30), darkness, kind, color, border, 6);
}

template<typename Shape> std::shared_ptr<const Shape> As(const AnnotationShapePtr& shape)
{
    return std::dynamic_pointer_cast<const Shape>(shape);
}

} // namespace

class tst_AnnotationStyleApplier : public QObject
{
    Q_OBJECT

private slots:
    void appliesOnlyTheChangedParts_data();
    void appliesOnlyTheChangedParts();
};

void tst_AnnotationStyleApplier::appliesOnlyTheChangedParts_data()
{
    QTest::addColumn<AnnotationShapePtr>("shape");
    QTest::addColumn<AnnotationStyleParts>("parts");
    QTest::addColumn<Check>("check"); // empty: no shape expected

    using P = AnnotationStylePart;
    const auto arrow = ArrowOf(Blue, 2, ArrowAnnotationStyle::Ring);
    const auto sameArrow = ArrowOf(Red, 4.0005f, ArrowAnnotationStyle::Designed);
    QTest::newRow("arrow colour") << arrow << AnnotationStyleParts(P::Color) << Check([](const auto& s) {
        const auto a = As<ArrowShape>(s);
        return a->Color() == Red && a->Thickness() == 2 && a->Style() == ArrowAnnotationStyle::Ring;
    });
    QTest::newRow("arrow: colour, thickness and head at once")
        << arrow << (P::Color | P::Thickness | P::ArrowStyle) << Check([](const auto& s) {
               const auto a = As<ArrowShape>(s);
               return a->Color() == Red && a->Thickness() == 4 && a->Style() == ArrowAnnotationStyle::Designed;
           });
    QTest::newRow("arrow already in style") << sameArrow << (P::Color | P::Thickness | P::ArrowStyle) << Check();
    QTest::newRow("arrow ignores parts of other kinds")
        << arrow << (P::ShapeFill | P::BlurSettings | P::CounterRadius | P::SpotlightSettings) << Check();
    QTest::newRow("arrow thickness 4.01")
        << ArrowOf(Red, 4.01f, ArrowAnnotationStyle::Designed) << AnnotationStyleParts(P::Thickness)
        << Check([](const auto& s) { return As<ArrowShape>(s)->Thickness() == 4; });

    const auto rect = RectOf(Blue, 2, ShapeAnnotationKind::Ellipse, AnnotationLineStyle::DashLarge, 0.4f);
    const auto sameRect = RectOf(Red, 4, ShapeAnnotationKind::Rectangle, AnnotationLineStyle::Solid, 0.0009f);
    QTest::newRow("rectangle: every part")
        << rect << (P::Color | P::Thickness | P::ShapeKind | P::ShapeLineStyle | P::ShapeFill)
        << Check([](const auto& s) {
               const auto r = As<RectangleShape>(s);
               return r->Color() == Red && r->Thickness() == 4 && r->ShapeKind() == ShapeAnnotationKind::Rectangle &&
                      r->LineStyle() == AnnotationLineStyle::Solid && r->FillOpacity() == 0 && r->CornerRadius() == 4;
           });
    QTest::newRow("rectangle fill only") << rect << AnnotationStyleParts(P::ShapeFill) << Check([](const auto& s) {
        const auto r = As<RectangleShape>(s);
        return r->FillOpacity() == 0 && r->Color() == Blue && r->ShapeKind() == ShapeAnnotationKind::Ellipse;
    });
    QTest::newRow("rectangle already in style")
        << sameRect << (P::Color | P::Thickness | P::ShapeKind | P::ShapeLineStyle | P::ShapeFill) << Check();

    const auto counter = CounterOf(Blue, 20, CounterGlyphShape::Capsule, ArrowAnnotationStyle::Dot);
    const auto sameCounter = CounterOf(Red, 12.0005f, CounterGlyphShape::Circle, ArrowAnnotationStyle::Sharp);
    QTest::newRow("counter thickness") << counter << AnnotationStyleParts(P::Thickness) << Check();
    QTest::newRow("counter colour") << counter << AnnotationStyleParts(P::Color) << Check([](const auto& s) {
        const auto c = As<CounterShape>(s);
        return c->FillColor() == Red && c->TextColor() == CounterShape::White && c->Radius() == 20;
    });
    QTest::newRow("counter: glyph, radius and tail head")
        << counter << (P::CounterStyle | P::CounterRadius | P::CounterTailHead) << Check([](const auto& s) {
               const auto c = As<CounterShape>(s);
               return c->Glyph() == CounterGlyphShape::Circle && c->Radius() == 12 &&
                      c->TailHead() == ArrowAnnotationStyle::Sharp && c->FillColor() == Blue && c->Number() == 3 &&
                      c->Tail() == FloatPoint(60, 60);
           });
    QTest::newRow("counter already in style")
        << sameCounter << (P::Color | P::CounterStyle | P::CounterRadius | P::CounterTailHead) << Check();

    const auto stroke = std::make_shared<const StrokeShape>(QList<StrokePoint>{{0, 0, 0}, {9, 9, 5}}, Blue, 9,
                                                            BrushProfile{}, AnnotationLineStyle::Solid);
    QTest::newRow("stroke colour") << AnnotationShapePtr(stroke) << (P::Color | P::Thickness)
                                   << Check([](const auto& s) {
                                          const auto k = As<StrokeShape>(s);
                                          return k->Color() == Red && k->Thickness() == 9;
                                      });
    QTest::newRow("stroke thickness") << AnnotationShapePtr(stroke) << AnnotationStyleParts(P::Thickness) << Check();

    const AnnotationShapePtr blur = std::make_shared<const BlurShape>(FloatRect(0, 0, 40, 30), BlurMode::Blur, 9);
    QTest::newRow("blur mode and level") << blur << AnnotationStyleParts(P::BlurSettings) << Check([](const auto& s) {
        const auto b = As<BlurShape>(s);
        return b->Mode() == BlurMode::Mosaic && b->UiLevel() == 5;
    });
    QTest::newRow("blur already matching")
        << AnnotationShapePtr(std::make_shared<const BlurShape>(FloatRect(0, 0, 40, 30), BlurMode::Mosaic, 5))
        << AnnotationStyleParts(P::BlurSettings) << Check();
    QTest::newRow("blur colour") << blur << AnnotationStyleParts(P::Color) << Check();

    const auto spotlight = SpotlightOf(0.8f, SpotlightShapeKind::Ellipse, Blue, 6);
    QTest::newRow("spotlight settings") << spotlight << AnnotationStyleParts(P::SpotlightSettings)
                                        << Check([](const auto& s) {
                                               const auto l = As<SpotlightShape>(s);
                                               return l->Darkness() == 0.5f &&
                                                      l->ShapeKind() == SpotlightShapeKind::Rectangle &&
                                                      l->StrokeColor() == Red && l->StrokeThickness() == 3 &&
                                                      l->CornerRadius() == 6;
                                           });
    QTest::newRow("spotlight colour alone") << spotlight << AnnotationStyleParts(P::Color) << Check([](const auto& s) {
        const auto l = As<SpotlightShape>(s);
        return l->Darkness() == 0.8f && l->ShapeKind() == SpotlightShapeKind::Ellipse && l->StrokeColor() == Red &&
               l->StrokeThickness() == 6;
    });
    QTest::newRow("spotlight already in style") << SpotlightOf(0.5009f, SpotlightShapeKind::Rectangle, Red, 2.9995f)
                                                << (P::SpotlightSettings | P::Color) << Check();
    QTest::newRow("spotlight colour already the same")
        << SpotlightOf(0.8f, SpotlightShapeKind::Ellipse, Red, 6) << AnnotationStyleParts(P::Color) << Check();

    const AnnotationShapePtr erasure = std::make_shared<const ErasureShape>(
        QList<QUuid>{QUuid::createUuid()}, QList<QUuid>{}, QList<ErasureMark>{{FloatRect(0, 0, 5, 5), false}});
    QTest::newRow("eraser colour") << erasure << AnnotationStyleParts(P::Color) << Check();
    QTest::newRow("no shape") << AnnotationShapePtr() << AnnotationStyleParts(P::Color) << Check();
}

void tst_AnnotationStyleApplier::appliesOnlyTheChangedParts()
{
    QFETCH(AnnotationShapePtr, shape);
    QFETCH(AnnotationStyleParts, parts);
    QFETCH(Check, check);

    const AnnotationGestureSettings settings = AnnotationGestureSettings::Fallback(1, 1);
    const AnnotationShapePtr result = AnnotationStyleApplier::Apply(shape, settings, parts);
    if (!check) {
        QVERIFY(!result);
        return;
    }
    QVERIFY(result);
    QVERIFY(result != shape);
    QCOMPARE(result->Id(), shape->Id());
    QCOMPARE(result->Kind(), shape->Kind());
    QVERIFY(check(result));
}

QTEST_GUILESS_MAIN(tst_AnnotationStyleApplier)
#include "tst_AnnotationStyleApplier.moc"
