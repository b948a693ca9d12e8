#include "controls/HaloTiles.h"

#include <QTest>

using Ostrane::Controls::HaloTiles;

namespace {

constexpr QRgb Blue = 0xFF204080;

QList<int> LastColumn(const QImage& tile)
{
    QList<int> alphas;
    for (int y = 0; y < tile.height(); ++y)
        alphas << qAlpha(tile.pixel(tile.width() - 1, y));
    return alphas;
}

QList<int> LastRow(const QImage& tile)
{
    QList<int> alphas;
    for (int x = 0; x < tile.width(); ++x)
        alphas << qAlpha(tile.pixel(x, tile.height() - 1));
    return alphas;
}

bool IsTransparent(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

class tst_HaloTiles : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void ringProfile_data();
    void ringProfile();
    void squareCorners();
};

void tst_HaloTiles::geometry_data()
{
    QTest::addColumn<float>("radius");
    QTest::addColumn<float>("stroke");
    QTest::addColumn<float>("extent");
    QTest::addColumn<int>("pad");
    QTest::addColumn<int>("wholeRadius");
    QTest::addColumn<int>("size");

    QTest::newRow("stroke 2, extent 20, radius 12") << 12.0f << 2.0f << 20.0f << 25 << 12 << 38;
    QTest::newRow("fractional radius rounds up") << 7.25f << 1.5f << 15.0f << 19 << 8 << 28;
    QTest::newRow("radius 0.5 is below one pixel") << 0.5f << 2.0f << 30.0f << 35 << 1 << 37;
    QTest::newRow("radius 0") << 0.0f << 2.0f << 30.0f << 35 << 0 << 36;
    QTest::newRow("radius -0 counts as 0") << -0.0f << 2.0f << 30.0f << 35 << 0 << 36;
    QTest::newRow("negative radius counts as 0") << -4.0f << 2.0f << 30.0f << 35 << 0 << 36;
    QTest::newRow("no stroke") << 12.0f << 0.0f << 15.0f << 18 << 12 << 31;
}

void tst_HaloTiles::geometry()
{
    QFETCH(float, radius);
    QFETCH(float, stroke);
    QFETCH(float, extent);
    QFETCH(int, pad);
    QFETCH(int, wholeRadius);
    QFETCH(int, size);

    QCOMPARE(HaloTiles::PadPx(stroke, extent), pad);
    const HaloTiles::Tile tile = HaloTiles::Build(radius, stroke, extent, 6.0f, Blue);
    QCOMPARE(tile.Pad, pad);
    QCOMPARE(tile.Radius, wholeRadius);
    QCOMPARE(tile.Size, size);
    QCOMPARE(tile.Bitmap.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(tile.Bitmap.size(), QSize(size, size));

    // The last column is the cross-section of the straight top edge: empty
    // inside the card and across the stroke, strongest just outside the
    // stroke, fading outwards to nothing at the tile's edge.
    const QList<int> column = LastColumn(tile.Bitmap);
    const int clear = pad - static_cast<int>(std::floor(stroke));
    const int firstFull = pad - static_cast<int>(std::ceil(stroke)) - 1;
    for (int y = clear; y < size; ++y)
        QCOMPARE(column[y], 0);
    QVERIFY(column[clear - 1] > 0);
    for (int y = firstFull; y > 0; --y)
        QVERIFY2(column[y - 1] <= column[y], qPrintable(QStringLiteral("row %1").arg(y - 1)));
    QCOMPARE(column[0], 0);

    // The outline is symmetric about its diagonal: the last row is the
    // same profile along the left edge.
    const QList<int> row = LastRow(tile.Bitmap);
    for (int i = 0; i < size; ++i)
        QVERIFY2(std::abs(row[i] - column[i]) <= 1, qPrintable(QStringLiteral("pixel %1").arg(i)));

    // Premultiplied pixels of the halo's colour.
    const QRgb strongest = tile.Bitmap.pixel(size - 1, firstFull);
    const int alpha = qAlpha(strongest);
    const auto premultiplied = [alpha](int channel) { return channel * alpha / 255.0; };
    QVERIFY(std::abs(qRed(strongest) - premultiplied(qRed(Blue))) <= 2);
    QVERIFY(std::abs(qGreen(strongest) - premultiplied(qGreen(Blue))) <= 2);
    QVERIFY(std::abs(qBlue(strongest) - premultiplied(qBlue(Blue))) <= 2);
}

void tst_HaloTiles::ringProfile_data()
{
    QTest::addColumn<float>("sigma");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QList<int>>("rings");

    // With extent 30 every ring is one pixel wide and starts on a pixel
    // edge, so each row of the last column holds exactly one ring.
    QTest::newRow("a colour of alpha 0 draws nothing") << 6.0f << QRgb(0x00204080) << QList<int>{};
    QTest::newRow("a large sigma draws all 30 rings near 0.3 alpha") << 1e6f << Blue << QList<int>(30, 76);
    QTest::newRow("a small sigma ends after three rings") << 1.0f << Blue << QList<int>{47, 10, 1};
    QTest::newRow("half alpha halves the rings") << 1.0f << QRgb(0x80204080) << QList<int>{24, 5};
}

void tst_HaloTiles::ringProfile()
{
    QFETCH(float, sigma);
    QFETCH(QRgb, colour);
    QFETCH(QList<int>, rings);

    const HaloTiles::Tile tile = HaloTiles::Build(0.0f, 2.0f, 30.0f, sigma, colour);
    QCOMPARE(tile.Pad, 35);
    QList<int> expected(tile.Size, 0);
    for (qsizetype u = 0; u < rings.size(); ++u)
        expected[tile.Pad - 3 - u] = rings[u];
    QCOMPARE(LastColumn(tile.Bitmap), expected);
    QCOMPARE(LastRow(tile.Bitmap), expected);
    if (rings.isEmpty())
        QVERIFY(IsTransparent(tile.Bitmap));
}

void tst_HaloTiles::squareCorners()
{
    const HaloTiles::Tile square = HaloTiles::Build(0.0f, 2.0f, 30.0f, 1.0f, Blue);
    const int pad = square.Pad;
    // Below half a pixel the corner stays square; the tile only grows by
    // the whole radius along its far sides.
    const HaloTiles::Tile half = HaloTiles::Build(0.5f, 2.0f, 30.0f, 1.0f, Blue);
    QCOMPARE(half.Bitmap.copy(0, 0, square.Size, square.Size), square.Bitmap);
    QCOMPARE(HaloTiles::Build(-0.0f, 2.0f, 30.0f, 1.0f, Blue).Bitmap, square.Bitmap);
    QCOMPARE(HaloTiles::Build(-3.0f, 2.0f, 30.0f, 1.0f, Blue).Bitmap, square.Bitmap);

    // The innermost ring starts at a sharp-cornered square grown by the
    // stroke: its full strength reaches right beside that corner, and only
    // the ring's outer edge rounds the corner itself.
    QCOMPARE(qAlpha(square.Bitmap.pixel(pad - 3, pad - 2)), 47);
    QCOMPARE(qAlpha(square.Bitmap.pixel(pad - 2, pad - 3)), 47);
    const int corner = qAlpha(square.Bitmap.pixel(pad - 3, pad - 3));
    QVERIFY2(corner > 0 && corner < 47, qPrintable(QString::number(corner)));
    QCOMPARE(qAlpha(square.Bitmap.pixel(pad - 1, pad - 1)), 0);

    // A real radius rounds the outline itself: the halo follows the curve
    // into the square's corner.
    const HaloTiles::Tile round = HaloTiles::Build(12.0f, 2.0f, 30.0f, 1.0f, Blue);
    QVERIFY(qAlpha(round.Bitmap.pixel(pad - 1, pad - 1)) > 0);
}

QTEST_GUILESS_MAIN(tst_HaloTiles)
#include "tst_HaloTiles.moc"
