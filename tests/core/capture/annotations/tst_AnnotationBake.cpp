#include "core/capture/annotations/AnnotationBake.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/AnnotationRenderOptions.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/ErasureShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/StrokeShape.h"

#include <QTest>

#include <cmath>
#include <functional>

using namespace Ostrane::Core::Capture::Annotations;

namespace {

constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;
constexpr QRgb Red = 0xFFFF0000;

QImage Filled(int width, int height, QRgb color, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(color);
    return image;
}

// Every column a different grey: mosaic blocks show which column they sampled.
QImage Ramp(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, (x * 7) % 256, y % 256));
    }
    return image;
}

QImage Checker(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, ((x / 8) + (y / 8)) % 2 ? White : qRgb(20, 90, 200));
    }
    return image;
}

QImage Bake(QImage bitmap, const QList<AnnotationShapePtr>& shapes, QRect capture = {})
{
    if (capture.isNull())
        capture = bitmap.rect();
    AnnotationDocument document;
    for (const AnnotationShapePtr& shape : shapes)
        document.AddShape(shape);
    AnnotationBake::RenderAnnotationsToBitmap(bitmap, capture, capture, &document);
    return bitmap;
}

QRgb Pixel(const QImage& image, int x, int y)
{
    return image.pixel(x, y);
}

// The columns of a row whose alpha (premultiplied image) is at least half.
std::pair<int, int> InkColumns(const QImage& image, int y)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, y)) >= 128) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

QRect InkBox(const QImage& image, const std::function<bool(QRgb)>& isInk, const QRect& within)
{
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            if (isInk(image.pixel(x, y)))
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

bool InEllipse(const FloatRect& r, double x, double y)
{
    const double dx = (x - (r.X + r.Width / 2.0)) / (r.Width / 2.0);
    const double dy = (y - (r.Y + r.Height / 2.0)) / (r.Height / 2.0);
    return dx * dx + dy * dy <= 1;
}

AnnotationShapePtr Mosaic(const FloatRect& rect, int level)
{
    return std::make_shared<BlurShape>(rect, BlurMode::Mosaic, level);
}

} // namespace

class tst_AnnotationBake : public QObject
{
    Q_OBJECT

private slots:
    void mosaicBlocksRunFromTheGridOrigin_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("block");
        QTest::newRow("level 1") << 1 << 2;
        QTest::newRow("level 10") << 10 << 17;
        QTest::newRow("level 30") << 30 << 50;
    }
    void mosaicBlocksRunFromTheGridOrigin()
    {
        QFETCH(int, level);
        QFETCH(int, block);
        const QImage out = Bake(Ramp(200, 40), {Mosaic({0, 0, 200, 40}, level)});
        for (int x = 0; x < 200; ++x) {
            // Each block shows the pixel holding its centre (clamped into the image).
            const int start = x / block * block;
            const int sample = std::min(199, start + block / 2);
            QCOMPARE(qRed(Pixel(out, x, 3)), sample % 256);
            QCOMPARE(qGreen(Pixel(out, x, 3)), (sample * 7) % 256);
        }
    }

    void mosaicKeepsOneGridAcrossCropsAndNeighbours()
    {
        // Virtual screen 0 ... 300; one crop starts at 103, not on the 10 px grid.
        const int level = 6; // block size 10
        const QImage screen = Ramp(300, 60);
        const QRect virtualScreen = screen.rect();
        AnnotationDocument whole;
        whole.AddShape(Mosaic({50, 0, 200, 60}, level));
        QImage full = screen;
        AnnotationBake::RenderAnnotationsToBitmap(full, virtualScreen, virtualScreen, &whole);

        const QRect crop(103, 0, 120, 60);
        QImage cropped = screen.copy(crop);
        AnnotationDocument sideBySide;
        sideBySide.AddShape(Mosaic({50, 0, 100, 60}, level));
        sideBySide.AddShape(Mosaic({150, 0, 100, 60}, level));
        AnnotationBake::RenderAnnotationsToBitmap(cropped, crop, virtualScreen, &sideBySide);

        // Blocks start at -3, 7, 17 ... of the crop; the last one is cut by the crop.
        QCOMPARE(cropped.copy(0, 0, 117, 60), full.copy(103, 0, 117, 60));
        QCOMPARE(qRed(Pixel(cropped, 0, 0)), 105);
        QCOMPARE(qRed(Pixel(cropped, 6, 0)), 105);
        QCOMPARE(qRed(Pixel(cropped, 7, 0)), 115);
    }

    void mosaicChangesOnlyItsRectangle()
    {
        const QImage source = Ramp(100, 40);
        const QImage out = Bake(source, {Mosaic({13, 5, 30, 20}, 10)});
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 100; ++x) {
                if (!QRect(13, 5, 30, 20).contains(x, y))
                    QCOMPARE(Pixel(out, x, y), Pixel(source, x, y));
            }
        }
        // Its first block is the whole grid square's colour: sample x = 8.
        QCOMPARE(qRed(Pixel(out, 13, 5)), 8);
    }

    void mosaicOverACutOutHidesEveryPixel()
    {
        // Transparent left of x = 6, opaque beyond: the first block samples x = 5.
        QImage cutOut(40, 10, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 40; ++x)
                cutOut.setPixel(x, y, x < 6 ? 0u : qRgb(x, 100, 200));
        }
        const QImage out = Bake(cutOut, {Mosaic({0, 0, 40, 10}, 6)});
        QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(out.pixel(8, 3), 0u);
        QCOMPARE(out.pixel(12, 3), qRgb(15, 100, 200));
    }

    void effectsLieUnderVectorShapes()
    {
        // Added later, the mosaic is still drawn before the arrow.
        auto arrow = std::make_shared<ArrowShape>(FloatPoint(10, 30), FloatPoint(150, 30), FloatPoint(80, 30), Red, 6,
                                                  1, ArrowAnnotationStyle::Designed);
        const QImage out = Bake(Ramp(160, 60), {arrow, Mosaic({0, 0, 160, 60}, 10)});
        QCOMPARE(Pixel(out, 100, 30), Red);
        QCOMPARE(Pixel(out, 140, 30), Red);
    }

    void erasedPixelsOfARoundedRectangleStayUntouched()
    {
        auto rect = std::make_shared<RectangleShape>(FloatRect(20, 20, 100, 60), Red, 4, ShapeAnnotationKind::Rectangle,
                                                     AnnotationLineStyle::Solid, 10, 0);
        const QList<ErasureMark> marks{{{10, 10, 30, 30}, true}, {{25, 10, 30, 30}, true}};
        auto eraser = std::make_shared<ErasureShape>(QList<QUuid>{rect->Id()}, QList<QUuid>{}, marks);
        const QImage out = Bake(Filled(140, 100, White), {rect, eraser});

        int erased = 0;
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                if (InEllipse(marks[0].Bounds, x + 0.5, y + 0.5) || InEllipse(marks[1].Bounds, x + 0.5, y + 0.5)) {
                    QCOMPARE(Pixel(out, x, y), White);
                    ++erased;
                }
            }
        }
        QVERIFY(erased > 1000);
        // Outside the marks the edge is drawn, also right beside a mark.
        QCOMPARE(Pixel(out, 70, 20), Red);
        QCOMPARE(Pixel(out, 20, 70), Red);
        QVERIFY(Pixel(out, 57, 20) != White);
        // Other shapes are not erased.
        auto other = std::make_shared<RectangleShape>(FloatRect(22, 22, 30, 30), Black, 4,
                                                      ShapeAnnotationKind::Rectangle, AnnotationLineStyle::Solid, 0, 0);
        QCOMPARE(Pixel(Bake(Filled(140, 100, White), {rect, other, eraser}), 35, 22), Black);
    }

    void eraserOnUpperBlurShowsTheLowerBlur()
    {
        auto lower = std::make_shared<BlurShape>(FloatRect(0, 0, 120, 60), BlurMode::Blur, 4);
        auto upper = std::make_shared<BlurShape>(FloatRect(20, 10, 80, 40), BlurMode::Blur, 20);
        const FloatRect mark(40, 20, 25, 20);
        auto eraser = std::make_shared<ErasureShape>(QList<QUuid>{upper->Id()}, QList<QUuid>{},
                                                     QList<ErasureMark>{{mark, false}});
        const QImage lowerOnly = Bake(Checker(120, 60), {lower});
        const QImage both = Bake(Checker(120, 60), {lower, upper});
        const QImage erased = Bake(Checker(120, 60), {lower, upper, eraser});
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 120; ++x) {
                const bool inMark = mark.ContainsInclusive({x + 0.5f, y + 0.5f});
                QCOMPARE(Pixel(erased, x, y), inMark ? Pixel(lowerOnly, x, y) : Pixel(both, x, y));
            }
        }
        QVERIFY(Pixel(both, 50, 30) != Pixel(lowerOnly, 50, 30));
    }

    void brushDiscHasAOnePixelRamp()
    {
        auto stroke = std::make_shared<StrokeShape>(QList<StrokePoint>{{10.5f, 10.5f, 5}}, White, 6, BrushProfile{},
                                                    AnnotationLineStyle::Solid);
        const QImage out = Bake(Filled(24, 24, Black), {stroke});
        QList<int> row;
        for (int x = 7; x <= 14; ++x)
            row.append(qRed(Pixel(out, x, 10)));
        QCOMPARE(row, (QList<int>{127, 255, 255, 255, 255, 255, 127, 0}));
        // Shape coordinates are the capture's: the same stroke in a crop at (4, 2).
        QImage crop = Filled(20, 20, Black);
        AnnotationDocument document;
        document.AddShape(stroke);
        AnnotationBake::RenderAnnotationsToBitmap(crop, QRect(4, 2, 20, 20), QRect(0, 0, 100, 100), &document);
        QCOMPARE(qRed(Pixel(crop, 3, 8)), 127);
        QCOMPARE(qRed(Pixel(crop, 6, 8)), 255);
    }

    void designedArrowHead_data()
    {
        QTest::addColumn<double>("across");
        // Head rows clear of the shaft: from the notch edge x = 75 - y to the
        // tip edge x = 100 - 40 y / 15.
        for (double y : {9.5, 11.5, 13.5})
            QTest::newRow(qPrintable(QStringLiteral("y %1").arg(y))) << y;
    }
    void designedArrowHead()
    {
        QFETCH(double, across);
        auto arrow = std::make_shared<ArrowShape>(FloatPoint(0, 0), FloatPoint(100, 0), FloatPoint(50, 0), Red, 4, 1,
                                                  ArrowAnnotationStyle::Designed);
        const QRect capture(-10, -30, 130, 60);
        const QImage out = Bake(Filled(130, 60, 0, QImage::Format_ARGB32_Premultiplied), {arrow}, capture);
        for (const int side : {-1, 1}) {
            const int row = static_cast<int>(std::floor(side * across)) + 30;
            const auto [first, last] = InkColumns(out, row);
            QVERIFY2(std::abs(first + 0.5 - 10 - (75 - across)) <= 1, qPrintable(QString::number(first)));
            QVERIFY2(std::abs(last + 0.5 - 10 - (100 - 40 * across / 15)) <= 1, qPrintable(QString::number(last)));
        }
        // The head's base corners lie at x = 60, 15 px off the axis; the tip at 100.
        QCOMPARE(InkColumns(out, 30 + 15).first, -1);
        QCOMPARE(InkColumns(out, 30 - 16).first, -1);
        QVERIFY(InkColumns(out, 30).second <= 10 + 99);
    }

    void arrowBendsFromTwoPixels_data()
    {
        QTest::addColumn<float>("offset");
        QTest::addColumn<int>("tip");
        QTest::newRow("1 px: straight, tip on the end") << 1.0f << 100;
        QTest::newRow("2 px: bent, tip 25 px beyond") << 2.0f << 125;
    }
    void arrowBendsFromTwoPixels()
    {
        QFETCH(float, offset);
        QFETCH(int, tip);
        auto arrow = std::make_shared<ArrowShape>(FloatPoint(0, 0), FloatPoint(100, 0), FloatPoint(50, offset), Red, 4,
                                                  1, ArrowAnnotationStyle::Designed);
        const QRect capture(-10, -40, 160, 80);
        const QImage out = Bake(Filled(160, 80, 0, QImage::Format_ARGB32_Premultiplied), {arrow}, capture);
        const QRect ink = InkBox(
            out, [](QRgb p) { return qAlpha(p) >= 128; }, out.rect());
        QVERIFY2(std::abs(ink.right() + 1 - 10 - tip) <= 2, qPrintable(QString::number(ink.right())));
    }

    void headStylesComeFromTheHeadGeometry()
    {
        auto arrow = std::make_shared<ArrowShape>(FloatPoint(10, 30), FloatPoint(110, 30), FloatPoint(60, 30), Red, 4,
                                                  1, ArrowAnnotationStyle::Dot);
        const QImage out = Bake(Filled(130, 60, White), {arrow});
        // The dot's centre lies 1.4 x thickness inside the end.
        QCOMPARE(Pixel(out, 104, 30), Red);
        QCOMPARE(Pixel(out, 60, 30), Red);
        QCOMPARE(Pixel(out, 60, 36), White);
    }

    void counterGlyphOutline_data()
    {
        QTest::addColumn<int>("fill");
        QTest::addColumn<float>("outline");
        QTest::addColumn<int>("ringWidth");
        QTest::addColumn<uint>("ring");
        QTest::addColumn<uint>("inside");
        const auto solid = int(CounterFillMode::Solid);
        QTest::newRow("solid, outline 0: still 1 px white") << solid << 0.0f << 1 << White << Red;
        QTest::newRow("solid, outline 1") << solid << 1.0f << 1 << White << Red;
        QTest::newRow("solid, outline 3") << solid << 3.0f << 3 << White << Red;
        QTest::newRow("outline mode, outline 0") << int(CounterFillMode::Outline) << 0.0f << 1 << Red << Black;
        QTest::newRow("no glyph") << int(CounterFillMode::None) << 3.0f << 0 << Black << Black;
    }
    void counterGlyphOutline()
    {
        QFETCH(int, fill);
        QFETCH(float, outline);
        QFETCH(int, ringWidth);
        QFETCH(uint, ring);
        QFETCH(uint, inside);
        const auto mode = CounterFillMode(fill);
        // Centred on a pixel centre: the glyph's edge runs through pixel centres at x = 70.5.
        auto counter = std::make_shared<CounterShape>(
            FloatPoint(50.5f, 50.5f), 1, 20, Red, CounterShape::TextColorFor(mode, Red), QUuid(),
            CounterSerialKind::Number, CounterGlyphShape::Circle, mode, outline);
        const QImage out = Bake(Filled(120, 100, Black), {counter});
        // The ring's colour dominates the pixels it covers, and only those.
        const auto ringy = [&](QRgb p) {
            return ring == White ? qGreen(p) >= 150 : ring == Red ? qRed(p) >= 150 && qGreen(p) == 0 : p == Black;
        };
        int covered = 0;
        for (int x = 66; x <= 75; ++x) {
            if (ring != Black && ringy(Pixel(out, x, 50)))
                ++covered;
        }
        QCOMPARE(covered, ringWidth);
        QVERIFY(ringy(Pixel(out, 70, 50)) && ringy(Pixel(out, 50, 30)));
        QCOMPARE(Pixel(out, 36, 50), QRgb(inside));
        QCOMPARE(Pixel(out, 80, 50), Black);
    }

    void counterLabelIsCentredAndTheNoteSharesItsBaseline()
    {
        auto counter = std::make_shared<CounterShape>(FloatPoint(40, 50), 8, 20, Red, Red, QUuid(),
                                                      CounterSerialKind::Number, CounterGlyphShape::Circle,
                                                      CounterFillMode::None, 2, true, 0, QStringLiteral("888"), 20);
        const QImage out = Bake(Filled(200, 100, Black), {counter});
        const auto ink = [](QRgb p) { return qRed(p) > 60 || qGreen(p) > 60; };
        const FloatRect glyph = AnnotationRenderOptions::GetCounterGlyphRect(*counter);
        const QRect label = InkBox(out, ink, QRect(0, 0, static_cast<int>(glyph.Right()) + 3, 100));
        const QRect note = InkBox(out, ink, QRect(static_cast<int>(glyph.Right()) + 3, 0, 100, 100));
        QVERIFY(!label.isEmpty() && !note.isEmpty());
        // One line box centred in the glyph: the digit's ink lies about the centre.
        QVERIFY2(std::abs(label.center().x() - 40) <= 2, qPrintable(QString::number(label.center().x())));
        QVERIFY2(std::abs((label.top() + label.bottom() + 1) / 2.0 - 50) <= 3,
                 qPrintable(QString::number(label.top())));
        // Same digits at the same size: same top and bottom.
        QVERIFY2(std::abs(note.bottom() - label.bottom()) <= 1, qPrintable(QString::number(note.bottom())));
        QVERIFY2(std::abs(note.top() - label.top()) <= 1, qPrintable(QString::number(note.top())));
        const double noteLeft = glyph.Right() + 9;
        QVERIFY2(note.left() >= noteLeft - 3 && note.left() <= noteLeft + 4, qPrintable(QString::number(note.left())));
        // Drawn on the picture, the text has a white halo.
        QVERIFY(InkBox(
                    out, [](QRgb p) { return p == White; }, out.rect())
                    .isValid());
    }

    void counterTailIsDrawnUnderTheGlyph()
    {
        auto counter = std::make_shared<CounterShape>(
            FloatPoint(30.5f, 50.5f), 1, 14, Red, White, QUuid(), CounterSerialKind::Number, CounterGlyphShape::Circle,
            CounterFillMode::Solid, 2, true, 0, QString(), 0.0f, FloatPoint(120, 50.5f));
        const QImage out = Bake(Filled(140, 100, Black), {counter});
        QCOMPARE(Pixel(out, 80, 50), Red);
        // Under the white glyph outline, not over it.
        QVERIFY(qGreen(Pixel(out, 44, 50)) > 200);
    }

    void rectanglesDrawTheirVisiblePart_data()
    {
        QTest::addColumn<FloatRect>("rect");
        QTest::addColumn<bool>("draws");
        QTest::newRow("zero width") << FloatRect(10, 10, 0, 30) << false;
        QTest::newRow("partly outside") << FloatRect(-20, 10, 50, 30) << true;
        QTest::newRow("outside") << FloatRect(200, 10, 50, 30) << false;
    }
    void rectanglesDrawTheirVisiblePart()
    {
        QFETCH(FloatRect, rect);
        QFETCH(bool, draws);
        for (const auto kind : {ShapeAnnotationKind::Rectangle, ShapeAnnotationKind::Ellipse}) {
            for (const float radius : {0.0f, 8.0f}) {
                auto shape =
                    std::make_shared<RectangleShape>(rect, Red, 4, kind, AnnotationLineStyle::Solid, radius, 0.5f);
                const QImage before = Filled(100, 60, White);
                const QImage out = Bake(before, {shape});
                QCOMPARE(out != before, draws);
                if (draws && kind == ShapeAnnotationKind::Rectangle) {
                    QCOMPARE(Pixel(out, 29, 25), Red);
                    // Half-opaque fill of the shape's colour.
                    QCOMPARE(qGreen(Pixel(out, 10, 25)), 255 - 127);
                }
            }
        }
    }

    void largeRoundedRectangleHasNoTileSeams_data()
    {
        QTest::addColumn<float>("fill");
        QTest::addColumn<int>("inside");
        QTest::newRow("filled: red at alpha 76") << 0.3f << 255 - 76;
        QTest::newRow("hollow") << 0.0f << 255;
    }
    void largeRoundedRectangleHasNoTileSeams()
    {
        QFETCH(float, fill);
        QFETCH(int, inside);
        // Many 128 px tiles, most of them clear of every edge.
        const QRectF rect(10.5, 10.5, 400, 300);
        auto shape =
            std::make_shared<RectangleShape>(FloatRect(10.5f, 10.5f, 400, 300), Red, 4, ShapeAnnotationKind::Rectangle,
                                             AnnotationLineStyle::Solid, 12, fill);
        const QImage out = Bake(Filled(430, 330, White), {shape});
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                const QPointF centre(x + 0.5, y + 0.5);
                const QRgb p = Pixel(out, x, y);
                if (rect.adjusted(16, 16, -16, -16).contains(centre))
                    QVERIFY2(qRed(p) == 255 && qGreen(p) == inside && qBlue(p) == inside,
                             qPrintable(QStringLiteral("(%1, %2) %3").arg(x).arg(y).arg(p, 0, 16)));
                else if (!rect.adjusted(-4, -4, 4, 4).contains(centre))
                    QCOMPARE(p, White);
            }
        }
        QCOMPARE(Pixel(out, 200, 10), Red);
    }

    void dashedRoundedRectangleLeavesGaps()
    {
        auto shape = std::make_shared<RectangleShape>(
            FloatRect(10, 10, 150, 60), Red, 2, ShapeAnnotationKind::Rectangle, AnnotationLineStyle::DashLarge, 10, 0);
        const QImage out = Bake(Filled(180, 90, White), {shape});
        int red = 0;
        int white = 0;
        for (int x = 30; x < 140; ++x) {
            const QRgb p = Pixel(out, x, 10);
            red += p == Red;
            white += p == White;
        }
        QVERIFY2(red > 20 && white > 10, qPrintable(QStringLiteral("%1 %2").arg(red).arg(white)));
    }

    void nothingWithoutShapes()
    {
        QImage bitmap = Filled(10, 10, White);
        AnnotationBake::RenderAnnotationsToBitmap(bitmap, bitmap.rect(), bitmap.rect(), nullptr);
        AnnotationDocument empty;
        AnnotationBake::RenderAnnotationsToBitmap(bitmap, bitmap.rect(), bitmap.rect(), &empty);
        QCOMPARE(bitmap, Filled(10, 10, White));
        QImage none;
        AnnotationBake::RenderAnnotationsToBitmap(none, QRect(0, 0, 10, 10), QRect(0, 0, 10, 10), &empty);
        QVERIFY(none.isNull());
    }

    void erasureRegionTakesPixelCentres()
    {
        const QList<ErasureMark> marks{{{2.4f, 1.6f, 3.2f, 2}, false}, {{0, 0, 0, 5}, true}, {{4, 1, 4, 3}, false}};
        const QRegion region = AnnotationBake::CreateErasureRegion(marks, QRect(0, 0, 20, 20), QRect(0, 0, 6, 20));
        // Centres 2.5 ... 5.5 of rows 2 and 3; the second rectangle adds column 5 of row 1;
        // columns from 6 on lie outside the bounds; the zero-width mark takes nothing.
        QVERIFY(region.xored(QRegion(2, 2, 4, 2).united(QRect(4, 1, 2, 1))).isEmpty());
        QCOMPARE(region.rectCount(), 2);

        const QList<ErasureMark> huge{{{-1e20f, -1e20f, 3e20f, 3e20f}, true}, {{-1e20f, 5, 3e20f, 1}, false}};
        QCOMPARE(AnnotationBake::CreateErasureRegion(huge, QRect(0, 0, 20, 20), QRect(0, 0, 6, 20)),
                 QRegion(0, 0, 6, 20));
    }
};

QTEST_MAIN(tst_AnnotationBake)
#include "tst_AnnotationBake.moc"
