#include "controls/StickerShadowLayer.h"

#include "base/util/Numeric.h"
#include "controls/HaloTiles.h"
#include "core/capture/selection/SuperellipseCorners.h"

#include <QPainter>
#include <QPainterPath>
#include <QSignalSpy>
#include <QTest>

using Ostrane::Controls::HaloTiles;
using Ostrane::Controls::StickerShadowLayer;
using Ostrane::Core::Capture::SuperellipseCorners;

namespace {

// The whole halo drawn ring by ring around the whole card, without tiles.
QImage DirectHalo(QSize size, const QRectF& card, float radius, float stroke, float extent, float sigma, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    SuperellipseCorners::OutlineWithNormals outline;
    if (radius > SuperellipseCorners::MinRoundRadius)
        outline = SuperellipseCorners::BuildOutlineWithNormals(card, radius);
    const double step = extent / double(HaloTiles::RingCount);
    const auto contour = [&](QPainterPath& path, double ringOffset) {
        const double outset = stroke + ringOffset;
        if (!outline.Points.isEmpty()) {
            QPolygonF grown;
            for (qsizetype i = 0; i < outline.Points.size(); ++i)
                grown << outline.Points[i] + outset * outline.Normals[i];
            path.addPolygon(grown);
            path.closeSubpath();
            return;
        }
        const QRectF square = card.adjusted(-outset, -outset, outset, outset);
        if (ringOffset <= 0.01)
            path.addRect(square);
        else
            path.addRoundedRect(square, ringOffset, ringOffset);
    };
    for (int ring = 0; ring < HaloTiles::RingCount; ++ring) {
        const double cdf = StickerShadowLayer::NormalCdf(-(ring + 0.5) * step / sigma);
        const int alpha = int(Ostrane::Core::RoundHalfEven(cdf * qAlpha(colour) * 0.6));
        if (alpha == 0)
            break;
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        contour(path, (ring + 1) * step);
        contour(path, ring * step);
        painter.fillPath(path, QColor(qRed(colour), qGreen(colour), qBlue(colour), alpha));
    }
    return image;
}

// The whole halo rendered four times, each corner read from a render in
// which that corner lies top-left, as the tile is drawn: a rasteriser's
// anti-aliasing is not mirror-symmetric, which is no fault of the slicing.
QImage ReferenceHalo(QSize size, const QRectF& card, float radius, float stroke, float extent, float sigma, QRgb colour)
{
    QImage reference(size, QImage::Format_ARGB32_Premultiplied);
    const QPointF centre = card.center();
    for (const bool flipX : {false, true}) {
        for (const bool flipY : {false, true}) {
            QRectF placed = card;
            if (flipX)
                placed.moveLeft(size.width() - card.right());
            if (flipY)
                placed.moveTop(size.height() - card.bottom());
            const QImage direct =
                DirectHalo(size, placed, radius, stroke, extent, sigma, colour).mirrored(flipX, flipY);
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    if ((x + 0.5 >= centre.x()) == flipX && (y + 0.5 >= centre.y()) == flipY)
                        reference.setPixel(x, y, direct.pixel(x, y));
                }
            }
        }
    }
    return reference;
}

int MaxDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                                    std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            worst = std::max(worst, d);
        }
    }
    return worst;
}

} // namespace

class tst_StickerShadowLayer : public QObject
{
    Q_OBJECT

private slots:
    void normalCdf_data();
    void normalCdf();
    void nineSliceMatchesTheWholeHalo_data();
    void nineSliceMatchesTheWholeHalo();
    void tileIsRebuiltOnlyWhenItsKeyChanges();
    void changesAreAnnouncedOnlyWhenReal();
};

void tst_StickerShadowLayer::normalCdf_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");

    // Values of the Chebyshev fit itself; the exact function differs in the
    // eighth digit (0.5 at 0), which QCOMPARE's 12 digits would catch.
    QTest::newRow("0") << 0.0 << 0.5000000150000002;
    QTest::newRow("-0.5") << -0.5 << 0.3085375169186018;
    QTest::newRow("-1.5") << -1.5 << 0.06680720195906448;
    QTest::newRow("-2.5") << -2.5 << 0.006209664974209641;
    QTest::newRow("-6") << -6.0 << 9.865875570030517e-10;
    QTest::newRow("1 (upper half, 2 - erfc)") << 1.0 << 0.8413447386043253;
    QTest::newRow("2") << 2.0 << 0.9772498701098755;
}

void tst_StickerShadowLayer::normalCdf()
{
    QFETCH(double, x);
    QFETCH(double, expected);
    QCOMPARE(StickerShadowLayer::NormalCdf(x), expected);
}

void tst_StickerShadowLayer::nineSliceMatchesTheWholeHalo_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("inset");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("stroke");
    QTest::addColumn<QSizeF>("layer");

    QTest::newRow("square card") << 1.0 << 0.0 << 0.0 << 0.0 << QSizeF(240, 150);
    QTest::newRow("rounded card") << 1.0 << 0.0 << 12.0 << 0.0 << QSizeF(240, 150);
    QTest::newRow("stroked card inset") << 1.0 << 3.0 << 10.0 << 2.0 << QSizeF(200, 120);
    QTest::newRow("scale 1.5") << 1.5 << 0.0 << 8.0 << 0.0 << QSizeF(180, 100);
    QTest::newRow("card smaller than the tile") << 1.0 << 0.0 << 6.0 << 0.0 << QSizeF(30, 24);
}

// Four mirrored corners and four stretched strips of one tile give the halo
// a direct render of all its rings gives.
void tst_StickerShadowLayer::nineSliceMatchesTheWholeHalo()
{
    QFETCH(double, scale);
    QFETCH(double, inset);
    QFETCH(double, radius);
    QFETCH(double, stroke);
    QFETCH(QSizeF, layer);
    StickerShadowLayer shadow;
    shadow.SetShadowColor(QColor(0x0A, 0x6C, 0xFF));
    shadow.SetCardGeometry(inset, radius, stroke);
    const QPoint at(40, 40);
    const QSize size((layer * scale).toSize() + QSize(80, 80));
    QImage sliced(size, QImage::Format_ARGB32_Premultiplied);
    sliced.fill(Qt::transparent);
    {
        QPainter painter(&sliced);
        painter.scale(scale, scale);
        painter.translate(QPointF(at) / scale);
        shadow.Paint(painter, layer, scale);
    }
    const StickerShadowLayer::HaloTile& tile = shadow.Tile();
    QVERIFY(!tile.Image.isNull());
    const double w = (layer.width() - 2 * inset) * scale, h = (layer.height() - 2 * inset) * scale;
    const QRectF card(at.x() + inset * scale, at.y() + inset * scale, w, h);
    const QImage direct =
        ReferenceHalo(size, card, tile.Radius, tile.Stroke, tile.Extent, tile.Sigma, QColor(0x0A, 0x6C, 0xFF).rgba());
    QVERIFY2(MaxDifference(sliced, direct) <= 1, qPrintable(QString::number(MaxDifference(sliced, direct))));
    // Something was drawn, and nothing inside the card.
    QVERIFY(qAlpha(sliced.pixel(at.x() - 2, int(card.center().y()))) > 0);
    QCOMPARE(qAlpha(sliced.pixel(card.center().toPoint())), 0);
}

void tst_StickerShadowLayer::tileIsRebuiltOnlyWhenItsKeyChanges()
{
    StickerShadowLayer shadow;
    shadow.SetCardGeometry(0, 12, 0);
    QImage target(400, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    const quint64 start = StickerShadowLayer::BuildCount();
    shadow.Paint(painter, QSizeF(200, 100), 1);
    shadow.Paint(painter, QSizeF(300, 200), 1);
    // The radius is kept to quarter pixels: a layout wobble builds nothing.
    shadow.SetCardGeometry(0, 12.05, 0);
    shadow.Paint(painter, QSizeF(300, 200), 1);
    QCOMPARE(StickerShadowLayer::BuildCount(), start + 1);
    shadow.SetShadowColor(QColor(0xFF, 0x8A, 0x00));
    shadow.Paint(painter, QSizeF(300, 200), 1);
    QCOMPARE(StickerShadowLayer::BuildCount(), start + 2);
    // Under a zoom of 2 the reach and softness halve in content units.
    shadow.SetParentScale(2);
    shadow.Paint(painter, QSizeF(300, 200), 1);
    QCOMPARE(StickerShadowLayer::BuildCount(), start + 3);
    QCOMPARE(shadow.Tile().Extent, 7.5f);
    QCOMPARE(shadow.Tile().Sigma, 3.0f);
    shadow.SetShadowEnabled(false);
    shadow.Paint(painter, QSizeF(300, 200), 1);
    QCOMPARE(StickerShadowLayer::BuildCount(), start + 3);
}

void tst_StickerShadowLayer::changesAreAnnouncedOnlyWhenReal()
{
    StickerShadowLayer shadow;
    QSignalSpy changed(&shadow, &StickerShadowLayer::Changed);
    QSignalSpy redraw(&shadow, &StickerShadowLayer::RedrawRequested);
    shadow.SetShadowColor(Qt::black);
    shadow.SetShadowEnabled(true);
    shadow.SetCardGeometry(0.004, -3, 0);
    QCOMPARE(changed.count(), 0);
    shadow.SetShadowColor(QColor(0x0A, 0x6C, 0xFF));
    QCOMPARE(changed.count(), 1);
    shadow.SetCardGeometry(1, 4, 0.5);
    QCOMPARE(changed.count(), 2);
    // The parent scale redraws without a change of the card.
    shadow.SetParentScale(1.25);
    shadow.SetParentScale(std::numeric_limits<double>::quiet_NaN());
    QCOMPARE(shadow.ParentScale(), 1.0);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(redraw.count(), 4);
}

QTEST_GUILESS_MAIN(tst_StickerShadowLayer)
#include "tst_StickerShadowLayer.moc"
