#include "core/capture/annotations/AnnotationRenderOptions.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/CounterStyleSettings.h"

#include "AnnotationTestPrinting.h"

#include <QTest>

using namespace Ostrane::Core::Capture::Annotations;

namespace {

std::shared_ptr<const CounterShape> Counter(int number, float radius, CounterGlyphShape glyph,
                                            CounterSerialKind serial = CounterSerialKind::Number)
{
    CounterStyleSettings style;
    style.Glyph = glyph;
    style.Serial = serial;
    return style.NewShape({100, 100}, number, radius, 0xFF3388FF);
}

} // namespace

class tst_AnnotationRenderOptions : public QObject
{
    Q_OBJECT

private slots:
    void newShapeFromStyle();
    void numberFontSize();
    void textWidth_data();
    void textWidth();
    void tailWidth_data();
    void tailWidth();
    void glyphCornerRadius();
    void tailPoints();
    void textStrokeThickness_data();
    void textStrokeThickness();
};

void tst_AnnotationRenderOptions::newShapeFromStyle()
{
    const CounterStyleSettings style{
        CounterSerialKind::Letter, CounterGlyphShape::Capsule, CounterFillMode::Outline, 5, 40,
        ArrowAnnotationStyle::Dot};
    QVERIFY(style == style);
    QVERIFY(!(style == CounterStyleSettings{}));
    const auto a = style.NewShape({1, 2}, 3, 20, 0xFF112233, FloatPoint{50, 2});
    const auto b = style.NewShape({1, 2}, 3, 20, 0xFF112233);
    QVERIFY(a->Id() != b->Id());
    QCOMPARE(a->Label(), u"C"_qs);
    QCOMPARE(a->TextColor(), QRgb(0xFF112233)); // not solid
    QCOMPARE(a->Glyph(), CounterGlyphShape::Capsule);
    QCOMPARE(a->CapsuleCorner(), 40.0f);
    QCOMPARE(a->TailHead(), ArrowAnnotationStyle::Dot);
    QVERIFY(a->TailShown());
    QVERIFY(!a->TailControl());
    QCOMPARE(a->OutlineThickness(), 2.0f);
    QVERIFY(a->IsBold());
    QCOMPARE(a->FontKind(), 0);
    QCOMPARE(a->NoteFontSize(), 0.0f);
    QCOMPARE(AnnotationRenderOptions::GetCounterFontFamilyName(a->FontKind()), u"Segoe UI"_qs);
    QCOMPARE(AnnotationRenderOptions::GetCounterFontFamilyName(1), u"Microsoft YaHei"_qs);

    CounterStyleSettings solid = style;
    solid.Fill = CounterFillMode::Solid;
    QCOMPARE(solid.NewShape({0, 0}, 1, 14, 0xFF112233)->TextColor(), CounterShape::White);
}

void tst_AnnotationRenderOptions::numberFontSize()
{
    // min(20, 29.6 / 2.04): three digits in a circle of radius 20.
    const auto circle = Counter(100, 20, CounterGlyphShape::Circle);
    QVERIFY(qAbs(AnnotationRenderOptions::GetCounterNumberFontSize(*circle) - 14.51f) < 0.01f);
    QCOMPARE(AnnotationRenderOptions::GetCounterNumberFontSize(*Counter(7, 20, CounterGlyphShape::Circle)), 20.0f);
    QCOMPARE(AnnotationRenderOptions::GetCounterGlyphRect(*circle), FloatRect(80, 80, 40, 40));

    // A capsule keeps the size and grows wider: 3 x 0.68 x 20 + 0.52 x 20.
    const auto capsule = Counter(100, 20, CounterGlyphShape::Capsule);
    QCOMPARE(AnnotationRenderOptions::GetCounterNumberFontSize(*capsule), 20.0f);
    const FloatRect glyph = AnnotationRenderOptions::GetCounterGlyphRect(*capsule);
    QCOMPARE(glyph.Width, static_cast<float>(3 * 0.68 * 20 + 0.52 * 20));
    QCOMPARE(glyph.Center(), (FloatPoint{100, 100}));
    QCOMPARE(AnnotationRenderOptions::GetCounterGlyphRect(*Counter(1, 20, CounterGlyphShape::Capsule)).Width, 40.0f);
}

void tst_AnnotationRenderOptions::textWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");

    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("latin") << u"AB"_qs << 2 * 0.68 * 10;
    QTest::newRow("chinese") << u"二十"_qs << 20.0;
    QTest::newRow("mixed") << u"A二"_qs << 0.68 * 10 + 10;
}

void tst_AnnotationRenderOptions::textWidth()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QCOMPARE(AnnotationRenderOptions::GetCounterTextWidth(text, 10), width);
    QCOMPARE(AnnotationRenderOptions::GetCounterTextWidth(text, -10), 0.0);
}

void tst_AnnotationRenderOptions::tailWidth_data()
{
    QTest::addColumn<float>("radius");
    QTest::addColumn<float>("width");

    QTest::newRow("radius 14") << 14.0f << 5.0f;
    QTest::newRow("small radius at the floor") << 7.7f << 3.2f;
    QTest::newRow("radius 8 above the floor") << 8.0f << 3.2862f;
    QTest::newRow("large radius at the cap") << 77.3f << 18.0f;
    QTest::newRow("radius 60 below the cap") << 60.0f << 14.8932f;
}

void tst_AnnotationRenderOptions::tailWidth()
{
    QFETCH(float, radius);
    QFETCH(float, width);
    QVERIFY2(qAbs(AnnotationRenderOptions::GetCounterTailWidth(radius) - width) < 0.001f,
             qPrintable(QString::number(AnnotationRenderOptions::GetCounterTailWidth(radius))));
}

void tst_AnnotationRenderOptions::glyphCornerRadius()
{
    QCOMPARE(AnnotationRenderOptions::GetCounterGlyphCornerRadius(*Counter(1, 20, CounterGlyphShape::Circle)), 20.0f);
    QCOMPARE(AnnotationRenderOptions::GetCounterGlyphCornerRadius(*Counter(1, 20, CounterGlyphShape::RoundedSquare)),
             12.0f);
    const auto capsule = Counter(1, 20, CounterGlyphShape::Capsule)->WithCapsuleCorner(25);
    QCOMPARE(AnnotationRenderOptions::GetCounterGlyphCornerRadius(*capsule), 5.0f);
}

void tst_AnnotationRenderOptions::tailPoints()
{
    const auto counter = Counter(1, 20, CounterGlyphShape::Circle);
    QVERIFY(AnnotationRenderOptions::GetCounterTailPoints(*counter).isEmpty());

    // The anchor on the centre gives no points and no bend handle.
    const auto onCentre = counter->WithTail(FloatPoint{100, 100});
    QVERIFY(AnnotationRenderOptions::GetCounterTailPoints(*onCentre).isEmpty());
    QVERIFY(!AnnotationRenderOptions::GetCounterTailControlPoint(*onCentre));

    const auto straight = counter->WithTail(FloatPoint{200, 100});
    QCOMPARE(AnnotationRenderOptions::GetCounterTailPoints(*straight), (QList<FloatPoint>{{120, 100}, {200, 100}}));
    QCOMPARE(AnnotationRenderOptions::GetCounterTailControlPoint(*straight), std::optional(FloatPoint{160, 100}));
    QVERIFY(!AnnotationRenderOptions::GetCounterTailControlPoint(*straight->WithTailShown(false)));

    const auto bent = straight->WithTailControl(FloatPoint{100, 200});
    const QList<FloatPoint> points = AnnotationRenderOptions::GetCounterTailPoints(*bent);
    QCOMPARE(points.size(), 49);
    QCOMPARE(points.front(), (FloatPoint{100, 120})); // aimed at the control point
    QCOMPARE(points.back(), (FloatPoint{200, 100}));
    QCOMPARE(AnnotationRenderOptions::GetCounterTailControlPoint(*bent), std::optional(FloatPoint{100, 200}));
}

void tst_AnnotationRenderOptions::textStrokeThickness_data()
{
    QTest::addColumn<double>("setting");
    QTest::addColumn<double>("fontSize");
    QTest::addColumn<double>("thickness");

    QTest::newRow("thin raised to the minimum") << 0.5 << 10.0 << 0.75;
    QTest::newRow("capped by the font size") << 3.0 << 10.0 << 2.2;
    QTest::newRow("cap never below 1") << 3.0 << 2.0 << 1.0;
    QTest::newRow("off") << 0.0 << 10.0 << 0.0;
    QTest::newRow("inside range") << 2.0 << 40.0 << 2.6;
}

void tst_AnnotationRenderOptions::textStrokeThickness()
{
    QFETCH(double, setting);
    QFETCH(double, fontSize);
    QFETCH(double, thickness);
    QVERIFY(qAbs(AnnotationRenderOptions::GetTextStrokeRenderThickness(setting, fontSize) - thickness) < 1e-9);
}

QTEST_GUILESS_MAIN(tst_AnnotationRenderOptions)
#include "tst_AnnotationRenderOptions.moc"
