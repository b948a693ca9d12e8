#include "core/textsticker/StickerBitmap.h"

#include <QPainter>
#include <QTest>

#include <stdexcept>

using Ostrane::Core::TextSticker::StickerBitmap;

class tst_StickerBitmap : public QObject
{
    Q_OBJECT

private slots:
    void createFillsStraightAlpha();
    void sizesThatCannotBeMadeAreErrors_data();
    void sizesThatCannotBeMadeAreErrors();
    void borderCoversTheOutermostPixelsOnce();
};

void tst_StickerBitmap::createFillsStraightAlpha()
{
    const QImage bitmap = StickerBitmap::Create(3, 2, QColor(10, 20, 30, 128));
    QCOMPARE(bitmap.size(), QSize(3, 2));
    QCOMPARE(bitmap.format(), QImage::Format_ARGB32);
    QCOMPARE(bitmap.pixel(2, 1), qRgba(10, 20, 30, 128));
}

void tst_StickerBitmap::sizesThatCannotBeMadeAreErrors_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // Rows too long for the image's line length: refused without allocating.
    QTest::newRow("row too long") << 600'000'000.0 << 1.0;
    QTest::newRow("beyond int") << 3e9 << 10.0;
    QTest::newRow("taller than int") << 10.0 << 3e9;
    QTest::newRow("empty") << 0.0 << 10.0;
}

void tst_StickerBitmap::sizesThatCannotBeMadeAreErrors()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, StickerBitmap::Create(width, height, Qt::white));
}

void tst_StickerBitmap::borderCoversTheOutermostPixelsOnce()
{
    QImage bitmap = StickerBitmap::Create(5, 4, Qt::white);
    {
        QPainter painter;
        StickerBitmap::BeginPainting(painter, bitmap);
        StickerBitmap::DrawBorder(painter, bitmap.size(), QColor(0, 0, 0, 128));
    }
    const QRgb once = bitmap.pixel(2, 0);
    QVERIFY(qRed(once) >= 126 && qRed(once) <= 128);
    for (const QPoint& p :
         {QPoint(0, 0), QPoint(4, 0), QPoint(0, 3), QPoint(4, 3), QPoint(0, 2), QPoint(4, 1), QPoint(2, 3)})
        QCOMPARE(bitmap.pixel(p), once);
    for (const QPoint& p : {QPoint(1, 1), QPoint(3, 2)})
        QCOMPARE(bitmap.pixel(p), qRgba(255, 255, 255, 255));
}

QTEST_MAIN(tst_StickerBitmap)
#include "tst_StickerBitmap.moc"
