#include "core/capture/annotations/AnnotationBake.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/ErasureShape.h"
#include "core/capture/annotations/SpotlightBitmapRenderer.h"
#include "core/capture/annotations/SpotlightShape.h"

#include <QTest>

#include <cmath>

using namespace Ostrane::Core::Capture::Annotations;

namespace {

constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Yellow = SpotlightShape::DefaultStrokeColor;
constexpr QRgb Blue = 0xFF2040FF;

std::shared_ptr<const SpotlightShape> Spotlight(const FloatRect& rect, float darkness, float border = 0,
                                                QRgb color = Yellow,
                                                SpotlightShapeKind kind = SpotlightShapeKind::Rectangle)
{
    return std::make_shared<SpotlightShape>(rect, darkness, kind, color, border, 0.0f);
}

QImage Bake(const QList<AnnotationShapePtr>& shapes, QSize size = {300, 200}, QRect capture = {})
{
    QImage bitmap(size, QImage::Format_RGB32);
    bitmap.fill(White);
    if (capture.isNull())
        capture = bitmap.rect();
    AnnotationDocument document;
    for (const AnnotationShapePtr& shape : shapes)
        document.AddShape(shape);
    AnnotationBake::RenderAnnotationsToBitmap(bitmap, capture, capture, &document);
    return bitmap;
}

// Whether the pixel centre lies at least margin inside or outside every rectangle.
bool ClearOf(const QList<QRectF>& rects, int x, int y, double margin, bool* inside)
{
    const QPointF c(x + 0.5, y + 0.5);
    *inside = false;
    for (const QRectF& r : rects) {
        if (r.adjusted(margin, margin, -margin, -margin).contains(c))
            *inside = true;
        else if (r.adjusted(-margin, -margin, margin, margin).contains(c))
            return false;
    }
    return true;
}

bool Grey(QRgb p, int level)
{
    return std::abs(qRed(p) - level) <= 1 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
}

} // namespace

class tst_SpotlightBitmapRenderer : public QObject
{
    Q_OBJECT

private slots:
    void outsideIsDimmedOnce_data()
    {
        QTest::addColumn<QList<QRectF>>("rects");
        QTest::addColumn<QList<float>>("darkness");
        QTest::addColumn<int>("outside");
        QTest::newRow("0.5: alpha 128") << QList<QRectF>{{40, 20, 60, 40}} << QList<float>{0.5f} << 127;
        // The first spotlight's darkness for all, overlapping outsides dimmed once.
        QTest::newRow("0.6 then 0.2: alpha 153")
            << QList<QRectF>{{40, 20, 100, 60}, {120, 50, 150, 130}} << QList<float>{0.6f, 0.2f} << 102;
        QTest::newRow("over several tiles")
            << QList<QRectF>{{10.3, 5.7, 260, 150}, {200, 100, 90, 95}} << QList<float>{0.5f, 1.0f} << 127;
    }
    void outsideIsDimmedOnce()
    {
        QFETCH(QList<QRectF>, rects);
        QFETCH(QList<float>, darkness);
        QFETCH(int, outside);
        QList<AnnotationShapePtr> shapes;
        for (qsizetype i = 0; i < rects.size(); ++i) {
            const QRectF& r = rects[i];
            shapes.append(Spotlight({float(r.x()), float(r.y()), float(r.width()), float(r.height())}, darkness[i]));
        }
        const QImage out = Bake(shapes);
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                bool inside = false;
                if (!ClearOf(rects, x, y, 1.5, &inside))
                    continue;
                const QRgb p = out.pixel(x, y);
                QVERIFY2(inside ? p == White : Grey(p, outside),
                         qPrintable(QStringLiteral("(%1, %2) %3").arg(x).arg(y).arg(p, 0, 16)));
            }
        }
    }

    void bordersFollowTheLastSpotlight_data()
    {
        QTest::addColumn<bool>("borderedLast");
        QTest::addColumn<bool>("ring");
        QTest::newRow("bordered last: ring") << true << true;
        QTest::newRow("unbordered last: no ring at all") << false << false;
    }
    void bordersFollowTheLastSpotlight()
    {
        QFETCH(bool, borderedLast);
        QFETCH(bool, ring);
        const auto bordered = Spotlight({40, 40, 80, 60}, 0.5f, 4);
        const auto plain = Spotlight({180, 40, 60, 60}, 0.5f);
        const QImage out = Bake(borderedLast ? QList<AnnotationShapePtr>{plain, bordered}
                                             : QList<AnnotationShapePtr>{bordered, plain});
        // The ring is centred on the outline: 2 px each side of x = 40.
        QCOMPARE(out.pixel(40, 70) == Yellow, ring);
        QCOMPARE(out.pixel(38, 70) == Yellow, ring);
        QVERIFY(Grey(out.pixel(30, 70), 127));
        QCOMPARE(out.pixel(60, 70), White);
    }

    void darknessZeroDrawsOnlyRings()
    {
        const QImage out = Bake({Spotlight({40, 40, 80, 60}, 0, 4)});
        QCOMPARE(out.pixel(10, 10), White);
        QCOMPARE(out.pixel(60, 40), Yellow);
        QCOMPARE(out.pixel(60, 70), White);
    }

    void sameStyleRingsMergeIntoOneOutline_data()
    {
        QTest::addColumn<uint>("secondColor");
        QTest::addColumn<uint>("crossing");
        QTest::newRow("same style: cut inside the other") << uint(Yellow) << uint(White);
        QTest::newRow("other colour: both rings") << uint(Blue) << uint(Yellow);
    }
    void sameStyleRingsMergeIntoOneOutline()
    {
        QFETCH(uint, secondColor);
        QFETCH(uint, crossing);
        const QImage out =
            Bake({Spotlight({40, 40, 100, 80}, 0.5f, 4), Spotlight({100, 60, 100, 80}, 0.5f, 4, secondColor)});
        // The first ring's right edge (x = 140) inside the second spotlight.
        QCOMPARE(out.pixel(140, 90), QRgb(crossing));
        // The second ring's left edge outside the first keeps its colour.
        QCOMPARE(out.pixel(100, 130), QRgb(secondColor));
    }

    void eraserRestoresUndimmedPixels()
    {
        const auto a = Spotlight({40, 40, 80, 60}, 0.5f, 4);
        const auto b = Spotlight({150, 40, 80, 60}, 0.5f, 4);
        const FloatRect mark(30, 30, 20, 20);
        auto eraser = std::make_shared<ErasureShape>(QList<QUuid>{a->Id()}, QList<QUuid>{},
                                                     QList<ErasureMark>{{mark, false}, {{0, 150, 30, 30}, true}});
        const QImage out = Bake({a, b, eraser});
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                if (mark.ContainsInclusive({x + 0.5f, y + 0.5f}))
                    QCOMPARE(out.pixel(x, y), White);
            }
        }
        QCOMPARE(out.pixel(15, 165), White);
        QVERIFY(Grey(out.pixel(15, 140), 127));
        QCOMPARE(out.pixel(150, 70), Yellow);
    }

    void clippedSpotlightsFitTheVisiblePart()
    {
        // Capture from x = 50: the ellipse is inscribed in its visible half.
        const auto ellipse = Spotlight({0, 20, 100, 40}, 0.5f, 0, Yellow, SpotlightShapeKind::Ellipse);
        const QImage out = Bake({ellipse}, {200, 100}, QRect(50, 0, 200, 100));
        QCOMPARE(out.pixel(25, 40), White);
        QCOMPARE(out.pixel(1, 40), White);
        QVERIFY(Grey(out.pixel(3, 25), 127));

        // A bordered rectangle half outside keeps half its border along the edge.
        const QImage framed = Bake({Spotlight({-40, 20, 100, 40}, 0.5f, 6)}, {200, 100});
        QCOMPARE(framed.pixel(0, 40), Yellow);
        QCOMPARE(framed.pixel(2, 40), Yellow);
        QCOMPARE(framed.pixel(3, 40), White);
        QCOMPARE(framed.pixel(30, 20), Yellow);
        QCOMPARE(framed.pixel(30, 23), White);
    }

    void spotlightOutsideTheBitmapDrawsNothing()
    {
        const QImage out = Bake({Spotlight({500, 20, 60, 40}, 0.5f, 4)});
        QCOMPARE(out.pixel(10, 10), White);
    }

    void containsOnlyConvexPaths()
    {
        QPainterPath rect;
        rect.addRect(0, 0, 100, 100);
        QPainterPath ring = rect.subtracted([] {
            QPainterPath hole;
            hole.addRect(40, 40, 20, 20);
            return hole;
        }());
        QVERIFY(SpotlightBitmapRenderer::Contains(rect, QRectF(10, 10, 80, 80)));
        QVERIFY(!SpotlightBitmapRenderer::Contains(rect, QRectF(10, 10, 95, 80)));
        QVERIFY(!SpotlightBitmapRenderer::Contains(ring, QRectF(5, 5, 10, 10)));
        QVERIFY(SpotlightBitmapRenderer::Intersects(QRectF(0, 0, 10, 10), QRectF(9, 9, 5, 5)));
        QVERIFY(!SpotlightBitmapRenderer::Intersects(QRectF(0, 0, 10, 10), QRectF(10, 0, 5, 5)));
    }
};

QTEST_MAIN(tst_SpotlightBitmapRenderer)
#include "tst_SpotlightBitmapRenderer.moc"
