#include "windows/sticker/PinSurfaceTiles.h"

#include <QPainter>
#include <QTest>

using Ostrane::Windows::HaloKey;
using Ostrane::Windows::IRect;
using Ostrane::Windows::PinSurfaceTiles;

class tst_PinSurfaceTiles : public QObject
{
    Q_OBJECT

private slots:
    void checkerboardStartsWithTheTileColour();
    void highlightTileIsKeptAcrossSizesAndRebuiltForAColour();
    void smallHighlightsAreDrawnDirectly_data();
    void smallHighlightsAreDrawnDirectly();
    void clampedCornersUseTheSquareTile();
};

void tst_PinSurfaceTiles::checkerboardStartsWithTheTileColour()
{
    PinSurfaceTiles tiles;
    tiles.EnsureCheckerTile(0xFFF7F8FA, 0xFFE9ECF8, 1);
    QImage canvas(10, 10, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    tiles.FillChecker(painter, IRect{3, 5, 9, 9});
    painter.end();
    // A cell of 1 is a 2 x 2 tile repeated from the rectangle's corner.
    QCOMPARE(canvas.pixel(3, 5), 0xFFE9ECF8u);
    QCOMPARE(canvas.pixel(4, 5), 0xFFF7F8FAu);
    QCOMPARE(canvas.pixel(4, 6), 0xFFE9ECF8u);
    QCOMPARE(canvas.pixel(2, 5), 0u);
    QCOMPARE(canvas.pixel(3, 9), 0u);
}

void tst_PinSurfaceTiles::highlightTileIsKeptAcrossSizesAndRebuiltForAColour()
{
    PinSurfaceTiles tiles;
    QImage canvas(800, 600, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    tiles.DrawCachedCardHighlight(painter, 100, 100, 400, 300, 12, 2, 0xFF0A6CFF);
    QCOMPARE(tiles.HighlightBuilds(), 1);
    tiles.DrawCachedCardHighlight(painter, 90, 80, 500, 350, 12, 2, 0xFF0A6CFF);
    QCOMPARE(tiles.HighlightBuilds(), 1);
    // Focused to locked: one more tile.
    tiles.DrawCachedCardHighlight(painter, 90, 80, 500, 350, 12, 2, 0xFFFF8A00);
    QCOMPARE(tiles.HighlightBuilds(), 2);
    painter.end();
    // The outline lies on the card's edge and the glow reaches outwards;
    // the middle of the card is left alone.
    QVERIFY(qAlpha(canvas.pixel(300, 78)) > 0);
    QVERIFY(qAlpha(canvas.pixel(300, 60)) < qAlpha(canvas.pixel(300, 76)));
    QCOMPARE(canvas.pixel(340, 255), 0u);
}

void tst_PinSurfaceTiles::smallHighlightsAreDrawnDirectly_data()
{
    QTest::addColumn<float>("radius");
    QTest::addColumn<float>("width");
    QTest::newRow("radius 8") << 8.0f << 400.0f;
    QTest::newRow("card narrower than the bands") << 12.0f << 100.0f;
}

void tst_PinSurfaceTiles::smallHighlightsAreDrawnDirectly()
{
    QFETCH(float, radius);
    QFETCH(float, width);
    PinSurfaceTiles tiles;
    QImage canvas(600, 600, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    tiles.DrawCachedCardHighlight(painter, 100, 100, width, 300, radius, 2, 0xFF1FBF3A);
    painter.end();
    QCOMPARE(tiles.HighlightBuilds(), 0);
    QVERIFY(qAlpha(canvas.pixel(100 + int(width) / 2, 99)) > 0);
}

void tst_PinSurfaceTiles::clampedCornersUseTheSquareTile()
{
    PinSurfaceTiles tiles;
    const HaloKey key{10, 1, 15, 6, 0xFF0A6CFF};
    tiles.EnsureHalo(key, false);
    QCOMPARE(tiles.HaloBuilds(), 1);
    tiles.EnsureHalo(key, false);
    QCOMPARE(tiles.HaloBuilds(), 1);
    tiles.EnsureHalo(key, true);
    QCOMPARE(tiles.HaloBuilds(), 2);
    QVERIFY(tiles.HasHalo(true));

    QImage rounded(200, 200, QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QImage square = rounded;
    {
        QPainter painter(&rounded);
        tiles.DrawHalo(painter, IRect{50, 50, 150, 150}, 0);
    }
    {
        QPainter painter(&square);
        tiles.DrawHalo(painter, IRect{50, 50, 150, 150}, 15);
    }
    // Just outside a rounded corner the halo is fainter than beside a square one.
    QVERIFY(qAlpha(square.pixel(48, 48)) > qAlpha(rounded.pixel(48, 48)));
    // Straight edges come from the rounded tile in both.
    QCOMPARE(square.pixel(100, 45), rounded.pixel(100, 45));
    // Nothing inside the inner rectangle.
    QCOMPARE(rounded.pixel(100, 100), 0u);
    QCOMPARE(square.pixel(52, 52), 0u);
}

QTEST_MAIN(tst_PinSurfaceTiles)
#include "tst_PinSurfaceTiles.moc"
