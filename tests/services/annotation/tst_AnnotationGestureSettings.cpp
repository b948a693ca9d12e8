#include "services/annotation/AnnotationGestureSettings.h"

#include <QHash>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

using namespace Ostrane::Services;
using namespace Ostrane::Core::Capture::Annotations;

using Change = std::function<void(AnnotationGestureSettings::Fields&)>;
Q_DECLARE_METATYPE(Change)

namespace {

AnnotationGestureSettings Changed(const Change& change)
{
    AnnotationGestureSettings::Fields fields = AnnotationGestureSettings::Fallback(1.5f, 1.0f).Values();
    change(fields);
    return AnnotationGestureSettings(fields);
}

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

class tst_AnnotationGestureSettings : public QObject
{
    Q_OBJECT

private slots:
    void everyFieldTakesPartInEquality_data();
    void everyFieldTakesPartInEquality();
    void equalValuesHashAlike_data();
    void equalValuesHashAlike();
    void fallbackFollowsItsTable();
    void textFormListsTheFieldsInOrder();
};

void tst_AnnotationGestureSettings::everyFieldTakesPartInEquality_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("Color") << Change([](auto& f) { f.Color = 0xFFFF0001; });
    QTest::newRow("Color alpha") << Change([](auto& f) { f.Color = 0xFEFF0000; });
    QTest::newRow("Thickness") << Change([](auto& f) { f.Thickness = 4.0001f; });
    QTest::newRow("Brush opacity") << Change([](auto& f) { f.Brush.Opacity = 0.9f; });
    QTest::newRow("Brush min width") << Change([](auto& f) { f.Brush.MinWidthRatio = 0.2f; });
    QTest::newRow("BrushLineStyle") << Change([](auto& f) { f.BrushLineStyle = AnnotationLineStyle::DashLarge; });
    QTest::newRow("ArrowStyle") << Change([](auto& f) { f.ArrowStyle = ArrowAnnotationStyle::Ring; });
    QTest::newRow("ArrowScale") << Change([](auto& f) { f.ArrowScale = 2; });
    QTest::newRow("ShapeKind") << Change([](auto& f) { f.ShapeKind = ShapeAnnotationKind::Ellipse; });
    QTest::newRow("ShapeLineStyle") << Change([](auto& f) { f.ShapeLineStyle = AnnotationLineStyle::DashLarge; });
    QTest::newRow("BlurMode") << Change([](auto& f) { f.BlurMode = BlurMode::Blur; });
    QTest::newRow("BlurLevel") << Change([](auto& f) { f.BlurLevel = 6; });
    QTest::newRow("Darkness") << Change([](auto& f) { f.Darkness = 0.6f; });
    QTest::newRow("Darkness NaN against a number") << Change([](auto& f) { f.Darkness = NaN; });
    QTest::newRow("SpotlightKind") << Change([](auto& f) { f.SpotlightKind = SpotlightShapeKind::Ellipse; });
    QTest::newRow("SpotlightThickness") << Change([](auto& f) { f.SpotlightThickness = 0; });
    QTest::newRow("CornerRadius") << Change([](auto& f) { f.CornerRadius = 8; });
    QTest::newRow("ShapeFillOpacity") << Change([](auto& f) { f.ShapeFillOpacity = 0.3f; });
    QTest::newRow("CounterRadius") << Change([](auto& f) { f.CounterRadius = 14; });
    QTest::newRow("Counter absent") << Change([](auto& f) { f.Counter.reset(); });
    QTest::newRow("Counter serial") << Change([](auto& f) { f.Counter->Serial = CounterSerialKind::Roman; });
    QTest::newRow("Counter glyph") << Change([](auto& f) { f.Counter->Glyph = CounterGlyphShape::Capsule; });
    QTest::newRow("Counter fill") << Change([](auto& f) { f.Counter->Fill = CounterFillMode::Outline; });
    QTest::newRow("Counter start") << Change([](auto& f) { f.Counter->StartValue = 2; });
    QTest::newRow("Counter corner") << Change([](auto& f) { f.Counter->CapsuleCorner = 50; });
    QTest::newRow("Counter tail head") << Change([](auto& f) { f.Counter->TailHead = ArrowAnnotationStyle::Dot; });
    QTest::newRow("EraserDiameter") << Change([](auto& f) { f.EraserDiameter = 24; });
    QTest::newRow("VelocityScale") << Change([](auto& f) { f.VelocityScale = 2; });
    QTest::newRow("EraserMode") << Change([](auto& f) { f.EraserMode = EraserGestureMode::Brush; });
}

void tst_AnnotationGestureSettings::everyFieldTakesPartInEquality()
{
    QFETCH(Change, change);
    const AnnotationGestureSettings base = AnnotationGestureSettings::Fallback(1.5f, 1.0f);
    const AnnotationGestureSettings other = Changed(change);
    QVERIFY(!(base == other));
    QVERIFY(!(other == base));
    QVERIFY(other == Changed(change));
    QCOMPARE(qHash(other), qHash(Changed(change)));
    QVERIFY(base.ToString() != other.ToString());
}

void tst_AnnotationGestureSettings::equalValuesHashAlike_data()
{
    QTest::addColumn<Change>("left");
    QTest::addColumn<Change>("right");
    QTest::newRow("same fields") << Change([](auto&) {}) << Change([](auto&) {});
    QTest::newRow("NaN darkness on both")
        << Change([](auto& f) { f.Darkness = NaN; }) << Change([](auto& f) { f.Darkness = -NaN; });
    QTest::newRow("NaN in the brush and the counter") << Change([](auto& f) {
        f.Brush.Smoothing = NaN;
        f.Counter->CapsuleCorner = NaN;
    }) << Change([](auto& f) {
        f.Brush.Smoothing = NaN;
        f.Counter->CapsuleCorner = NaN;
    });
    QTest::newRow("zero and negative zero")
        << Change([](auto& f) { f.CornerRadius = 0.0f; }) << Change([](auto& f) { f.CornerRadius = -0.0f; });
    QTest::newRow("both without a counter")
        << Change([](auto& f) { f.Counter.reset(); }) << Change([](auto& f) { f.Counter.reset(); });
}

void tst_AnnotationGestureSettings::equalValuesHashAlike()
{
    QFETCH(Change, left);
    QFETCH(Change, right);
    const AnnotationGestureSettings a = Changed(left);
    const AnnotationGestureSettings b = Changed(right);
    QVERIFY(a == b);
    QCOMPARE(qHash(a), qHash(b));
    QCOMPARE(qHash(a, 7), qHash(b, 7));
    QHash<AnnotationGestureSettings, int> table;
    table.insert(a, 1);
    QCOMPARE(table.value(b), 1);
}

void tst_AnnotationGestureSettings::fallbackFollowsItsTable()
{
    const AnnotationGestureSettings s = AnnotationGestureSettings::Fallback(2.5f, 1.0f);
    QCOMPARE(s.Color(), QRgb(0xFFFF0000));
    QCOMPARE(s.Thickness(), 4.0f);
    QCOMPARE(s.Brush(), (BrushProfile{1.0f, 0.35f, 0.4f, 0.25f}));
    QCOMPARE(s.BrushLineStyle(), AnnotationLineStyle::Solid);
    QCOMPARE(s.ArrowStyle(), ArrowAnnotationStyle::Designed);
    QCOMPARE(s.ArrowScale(), 2.5f);
    QCOMPARE(s.ShapeKind(), ShapeAnnotationKind::Rectangle);
    QCOMPARE(s.ShapeLineStyle(), AnnotationLineStyle::Solid);
    QCOMPARE(s.BlurMode(), BlurMode::Mosaic);
    QCOMPARE(s.BlurLevel(), 5);
    QCOMPARE(s.Darkness(), 0.5f);
    QCOMPARE(s.SpotlightKind(), SpotlightShapeKind::Rectangle);
    QCOMPARE(s.SpotlightThickness(), 3.0f);
    QCOMPARE(s.CornerRadius(), 0.0f);
    QCOMPARE(s.ShapeFillOpacity(), 0.0f);
    QCOMPARE(s.CounterRadius(), 12.0f);
    QVERIFY(s.Counter());
    QCOMPARE(s.Counter()->Serial, CounterSerialKind::Number);
    QCOMPARE(s.Counter()->Glyph, CounterGlyphShape::Circle);
    QCOMPARE(s.Counter()->Fill, CounterFillMode::Solid);
    QCOMPARE(s.Counter()->StartValue, 1);
    QCOMPARE(s.Counter()->CapsuleCorner, 100.0f);
    QCOMPARE(s.Counter()->TailHead, ArrowAnnotationStyle::Sharp);
    QCOMPARE(s.EraserDiameter(), 28.0f);
    QCOMPARE(s.VelocityScale(), 1.0f);
    QCOMPARE(s.EraserMode(), EraserGestureMode::Rectangle);

    QCOMPARE(AnnotationGestureSettings::Fallback(0.5f, 3.0f).VelocityScale(), 3.0f);
    QVERIFY(!(AnnotationGestureSettings::Fallback(0.5f, 3.0f) == s));
}

void tst_AnnotationGestureSettings::textFormListsTheFieldsInOrder()
{
    const QString text = AnnotationGestureSettings::Fallback(2.5f, 1.0f).ToString();
    QCOMPARE(text,
             u"AnnotationGestureSettings { Color = #FFFF0000, Thickness = 4, "
             "Brush = BrushProfile { Opacity = 1, TaperStrength = 0.35, Smoothing = 0.4, MinWidthRatio = 0.25 }, "
             "BrushLineStyle = Solid, ArrowStyle = Designed, ArrowScale = 2.5, ShapeKind = Rectangle, "
             "ShapeLineStyle = Solid, BlurMode = Mosaic, BlurLevel = 5, Darkness = 0.5, SpotlightKind = Rectangle, "
             "SpotlightThickness = 3, CornerRadius = 0, ShapeFillOpacity = 0, CounterRadius = 12, "
             "Counter = CounterStyleSettings { Serial = Number, Glyph = Circle, Fill = Solid, StartValue = 1, "
             "CapsuleCorner = 100, TailHead = Sharp }, EraserDiameter = 28, VelocityScale = 1, "
             "EraserMode = Rectangle }"_qs);
    QVERIFY(Changed([](auto& f) { f.Counter.reset(); }).ToString().contains(u", Counter = , EraserDiameter"_qs));
    QVERIFY(Changed([](auto& f) { f.Darkness = NaN; }).ToString().contains(u", Darkness = NaN, "_qs));
}

QTEST_GUILESS_MAIN(tst_AnnotationGestureSettings)
#include "tst_AnnotationGestureSettings.moc"
