#include "services/sticker/CanvasComposer.h"

#include <QColor>
#include <QPainter>
#include <QTest>

using Ostrane::Services::CanvasComposer;

namespace {

QImage Filled(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Left half red, right half blue.
QImage Halves(int width, int height)
{
    QImage image = Filled(width, height, Qt::red);
    QPainter painter(&image);
    painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    return image;
}

bool IsColor(const QImage& image, int x, int y, QColor expected, int tolerance = 8)
{
    const QColor c = image.pixelColor(x, y);
    return std::abs(c.red() - expected.red()) <= tolerance && std::abs(c.green() - expected.green()) <= tolerance &&
           std::abs(c.blue() - expected.blue()) <= tolerance && std::abs(c.alpha() - expected.alpha()) <= tolerance;
}

QString Pixel(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y).name(QColor::HexArgb);
}

} // namespace

class tst_CanvasComposer : public QObject
{
    Q_OBJECT

private slots:
    void mergeHasTheBoardSizeAndTransparentCorners_data();
    void mergeHasTheBoardSizeAndTransparentCorners();
    void laterPicturesLieOnTop();
    void partsOutsideTheBoardAreCut();
    void shrinkingAveragesInsteadOfAliasing();
};

void tst_CanvasComposer::mergeHasTheBoardSizeAndTransparentCorners_data()
{
    QTest::addColumn<QSizeF>("board");
    QTest::addColumn<double>("s");
    QTest::addColumn<QSize>("size");
    QTest::newRow("scale 1") << QSizeF(40, 30) << 1.0 << QSize(40, 30);
    QTest::newRow("scale 1.5, halves to even") << QSizeF(41, 31) << 1.5 << QSize(62, 46);
    QTest::newRow("scale 1.25") << QSizeF(40.2, 30) << 1.25 << QSize(50, 38);
}

void tst_CanvasComposer::mergeHasTheBoardSizeAndTransparentCorners()
{
    QFETCH(QSizeF, board);
    QFETCH(double, s);
    QFETCH(QSize, size);
    const QImage merged = CanvasComposer::Merge({{Filled(20, 10, Qt::red), QRectF(10, 10, 20, 10)}}, board, s);
    QCOMPARE(merged.size(), size);
    QVERIFY(merged.hasAlphaChannel());
    for (const QPoint corner : {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
                                QPoint(size.width() - 1, size.height() - 1)})
        QCOMPARE(merged.pixelColor(corner).alpha(), 0);
    QVERIFY2(IsColor(merged, int(20 * s), int(15 * s), Qt::red), qPrintable(Pixel(merged, 20 * s, 15 * s)));
}

void tst_CanvasComposer::laterPicturesLieOnTop()
{
    const QImage merged = CanvasComposer::Merge(
        {{Filled(30, 30, Qt::red), QRectF(0, 0, 30, 30)}, {Filled(30, 30, Qt::blue), QRectF(10, 10, 30, 30)}},
        QSizeF(40, 40), 1);
    QVERIFY(IsColor(merged, 5, 5, Qt::red));
    QVERIFY(IsColor(merged, 20, 20, Qt::blue));
    QVERIFY(IsColor(merged, 35, 35, Qt::blue));
    QCOMPARE(merged.pixelColor(35, 5).alpha(), 0);
}

void tst_CanvasComposer::partsOutsideTheBoardAreCut()
{
    // A 100 px picture shown five times enlarged and mostly off the board:
    // board x 0..100 shows its source columns 40..60, with red turning blue
    // at source column 50, board x 50.
    const QImage merged = CanvasComposer::Merge({{Halves(100, 100), QRectF(-200, -100, 500, 500)}}, QSizeF(100, 80), 1);
    QCOMPARE(merged.size(), QSize(100, 80));
    QVERIFY2(IsColor(merged, 45, 10, Qt::red), qPrintable(Pixel(merged, 45, 10)));
    QVERIFY2(IsColor(merged, 55, 10, Qt::blue), qPrintable(Pixel(merged, 55, 10)));
    QVERIFY(IsColor(merged, 0, 0, Qt::red));
    QVERIFY(IsColor(merged, 99, 79, Qt::blue));

    // A picture hanging off the top-left corner covers it; the rest stays clear.
    const QImage corner = CanvasComposer::Merge({{Halves(20, 10), QRectF(-10, -5, 20, 10)}}, QSizeF(40, 30), 1);
    QVERIFY(IsColor(corner, 0, 0, Qt::blue));
    QVERIFY(IsColor(corner, 8, 3, Qt::blue));
    QCOMPARE(corner.pixelColor(12, 3).alpha(), 0);
    QCOMPARE(corner.pixelColor(3, 7).alpha(), 0);
}

void tst_CanvasComposer::shrinkingAveragesInsteadOfAliasing()
{
    // Columns black, black, white repeating, shrunk tenfold: every merged
    // pixel is the average grey; point or bilinear sampling would stripe.
    QImage stripes(600, 60, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < stripes.width(); ++x) {
        const QRgb value = x % 3 == 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, value);
    }
    const QImage merged = CanvasComposer::Merge({{stripes, QRectF(0, 0, 60, 6)}}, QSizeF(60, 6), 1);
    int lo = 255, hi = 0;
    for (int x = 1; x < 59; ++x) {
        const int grey = qGray(merged.pixel(x, 3));
        lo = std::min(lo, grey);
        hi = std::max(hi, grey);
    }
    QVERIFY2(lo >= 85 - 25 && hi <= 85 + 25, qPrintable(QStringLiteral("grey %1..%2").arg(lo).arg(hi)));
}

QTEST_MAIN(tst_CanvasComposer)
#include "tst_CanvasComposer.moc"
