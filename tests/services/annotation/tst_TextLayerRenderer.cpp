#include "core/FontSubstitutions.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/ErasureShape.h"
#include "services/annotation/TextBakeContext.h"
#include "services/annotation/TextLayerLayout.h"
#include "services/annotation/TextLayerRenderer.h"
#include "support/TestSupport.h"

#include <QPainter>
#include <QTest>

#include <memory>
#include <optional>

using namespace Ostrane::Services;
using namespace Ostrane::Core::Capture::Annotations;

namespace {

TextLayerSnapshot Layer(const QString& text, double left = 20, double top = 20)
{
    TextLayerSnapshot layer;
    layer.Text = text;
    layer.Left = left;
    layer.Top = top;
    layer.FontSize = 20;
    layer.LineHeight = 27;
    layer.MaxWidth = 300;
    layer.Color = 0xFF000000;
    layer.MeasuredWidth = 120;
    layer.MeasuredHeight = 90;
    return layer;
}

QImage Render(const QList<TextLayerSnapshot>& layers, const AnnotationDocument* document = nullptr,
              QSize size = {200, 200})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    TextLayerRenderer::RenderToBitmap(image, layers, TextBakeContext::CreateStickerContext(1), document);
    return image;
}

// The rows that hold ink, as [first, last] runs.
QList<QPair<int, int>> InkRows(const QImage& image)
{
    QList<QPair<int, int>> runs;
    std::optional<int> start;
    for (int y = 0; y <= image.height(); ++y) {
        bool ink = false;
        for (int x = 0; y < image.height() && x < image.width() && !ink; ++x)
            ink = qAlpha(image.pixel(x, y)) != 0;
        if (ink && !start)
            start = y;
        if (!ink && start) {
            runs.append({*start, y - 1});
            start.reset();
        }
    }
    return runs;
}

} // namespace

class tst_TextLayerRenderer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Ostrane::Core::InstallFontSubstitutions(); }

    void plateAlphaFromOpacity_data();
    void plateAlphaFromOpacity();
    void nothingToDrawLeavesTheBitmap();
    void emptyLinesKeepThePitch();
    void wrappedLinesAreAllBaked();
    void plateRadiusIsClampedToHalfTheSide();
    void eraserCutsTheSameImagePixelsAtAnyAngle_data();
    void eraserCutsTheSameImagePixelsAtAnyAngle();
    void captureContextScalesPositionsAndSizes();
};

void tst_TextLayerRenderer::plateAlphaFromOpacity_data()
{
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("alpha");
    QTest::newRow("50") << 50.0 << 128;
    QTest::newRow("-5") << -5.0 << 0;
    QTest::newRow("120") << 120.0 << 255;
    QTest::newRow("10") << 10.0 << 26;
    QTest::newRow("70") << 70.0 << 178;
    QTest::newRow("NaN") << qQNaN() << 0;
}

void tst_TextLayerRenderer::plateAlphaFromOpacity()
{
    QFETCH(double, opacity);
    QFETCH(int, alpha);
    QCOMPARE(TextLayerLayout::PlateAlpha(opacity), alpha);
    // The baked plate carries it, whatever the plate colour's own alpha.
    TextLayerSnapshot layer = Layer(QStringLiteral(" "));
    layer.HasBackground = true;
    layer.FillColor = 0x10FF0000;
    layer.FillOpacity = opacity;
    const QImage image = Render({layer});
    QCOMPARE(qAlpha(image.pixel(80, 60)), alpha);
}

void tst_TextLayerRenderer::nothingToDrawLeavesTheBitmap()
{
    QImage image(50, 50, QImage::Format_ARGB32);
    image.fill(0x80112233);
    const QImage before = image;
    TextLayerRenderer::RenderToBitmap(image, {}, TextBakeContext::CreateStickerContext(1), nullptr);
    QCOMPARE(image, before);
    TextLayerSnapshot empty = Layer(QString());
    empty.HasBackground = true;
    empty.FillOpacity = 100;
    TextLayerRenderer::RenderToBitmap(image, {empty}, TextBakeContext::CreateStickerContext(1), nullptr);
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    QCOMPARE(image, before);
}

void tst_TextLayerRenderer::emptyLinesKeepThePitch()
{
    const QList<QPair<int, int>> rows = InkRows(Render({Layer(QStringLiteral("a\n\nb"))}));
    QCOMPARE(rows.size(), 2);
    // The bottoms of "a" and "b" sit on baselines two pitches apart.
    QCOMPARE(rows[1].second - rows[0].second, 2 * 27);
}

void tst_TextLayerRenderer::wrappedLinesAreAllBaked()
{
    TextLayerSnapshot layer = Layer(QStringLiteral("xx xx xx xx xx xx xx xx"));
    layer.MaxWidth = 60;
    QVERIFY(InkRows(Render({layer})).size() >= 3);
}

void tst_TextLayerRenderer::plateRadiusIsClampedToHalfTheSide()
{
    const QPainterPath path = TextLayerLayout::PlatePath(QRectF(0, 0, 100, 40), 50);
    // A capsule: its straight top edge and its round ends, no crossing arcs.
    QVERIFY(path.contains(QPointF(50, 1)));
    QVERIFY(path.contains(QPointF(2, 20)));
    QVERIFY(!path.contains(QPointF(3, 3)));
    QCOMPARE(path.boundingRect(), QRectF(0, 0, 100, 40));
    const QPainterPath square = TextLayerLayout::PlatePath(QRectF(0, 0, 100, 40), 0);
    QVERIFY(square.contains(QPointF(0.5, 0.5)));
}

void tst_TextLayerRenderer::eraserCutsTheSameImagePixelsAtAnyAngle_data()
{
    QTest::addColumn<double>("angle");
    QTest::newRow("0") << 0.0;
    QTest::newRow("30") << 30.0;
    QTest::newRow("90") << 90.0;
}

void tst_TextLayerRenderer::eraserCutsTheSameImagePixelsAtAnyAngle()
{
    QFETCH(double, angle);
    TextLayerSnapshot layer = Layer(QStringLiteral(" "), 40, 40);
    layer.HasBackground = true;
    layer.FillColor = 0xFF0000FF;
    layer.FillOpacity = 100;
    layer.RotationAngle = angle;
    AnnotationDocument document;
    const QRect mark(90, 80, 12, 10);
    document.AddShape(std::make_shared<ErasureShape>(
        QList<QUuid>{}, QList<QUuid>{layer.Id},
        QList<ErasureMark>{ErasureMark{FloatRect(mark.x(), mark.y(), mark.width(), mark.height()), false}}));
    const QImage image = Render({layer}, &document);
    // Every image pixel of the mark is cut, and the plate is still there around it.
    for (int y = mark.top(); y <= mark.bottom(); ++y) {
        for (int x = mark.left(); x <= mark.right(); ++x)
            QCOMPARE(qAlpha(image.pixel(x, y)), 0);
    }
    QCOMPARE(qAlpha(image.pixel(mark.left() - 2, mark.center().y())), 255);
    QCOMPARE(qAlpha(image.pixel(mark.right() + 2, mark.center().y())), 255);
}

void tst_TextLayerRenderer::captureContextScalesPositionsAndSizes()
{
    const QImage bitmap(200, 100, QImage::Format_ARGB32_Premultiplied);
    const TextBakeContext twice = TextBakeContext::CreateCaptureContext(bitmap, QRect(110, 20, 100, 50), 1.5, {10, 0});
    QCOMPARE(twice.ScaleX, 2.0F);
    QCOMPARE(twice.FontScale, 3.0F);
    QCOMPARE(twice.ToBitmapX(100), static_cast<float>((150 + 10 - 110) * 2));
    QCOMPARE(twice.SurfaceToBitmap().map(QPointF(100, 40)), QPointF(twice.ToBitmapX(100), twice.ToBitmapY(40)));
    const TextBakeContext odd = TextBakeContext::CreateCaptureContext(bitmap, QRect(0, 0, 100, 25), qQNaN(), {});
    QCOMPARE(odd.DipScale, 1.0F);
    QCOMPARE(odd.FontScale, 2.0F);
    QCOMPARE(TextBakeContext::CreateStickerContext(-3).SizeScaleX, 1.0F);
}

QTEST_MAIN(tst_TextLayerRenderer)
#include "tst_TextLayerRenderer.moc"
