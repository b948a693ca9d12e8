#include "windows/sticker/CanvasPicture.h"

#include <QTest>

using Ostrane::Windows::CanvasPicture;

class tst_CanvasPicture : public QObject
{
    Q_OBJECT

private slots:
    void keepsItsOwnCopy();
    void disposeDropsBothBitmaps();
};

void tst_CanvasPicture::keepsItsOwnCopy()
{
    QImage source(8, 4, QImage::Format_ARGB32);
    source.fill(Qt::red);
    const std::unique_ptr<CanvasPicture> picture = CanvasPicture::Create(source, 3, QRectF(1.5, 2, 40, 20));
    QVERIFY(picture);
    source.fill(Qt::blue); // the sticker's picture changes afterwards

    QCOMPARE(picture->Id(), 3);
    QCOMPARE(picture->Rect(), QRectF(1.5, 2, 40, 20));
    QCOMPARE(picture->Image().size(), QSize(8, 4));
    QCOMPARE(picture->Image().pixelColor(2, 2), QColor(Qt::red));
    QCOMPARE(picture->Display().format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(picture->Display().pixelColor(2, 2), QColor(Qt::red));

    QVERIFY(!CanvasPicture::Create(QImage(), 0, QRectF(0, 0, 1, 1)));
}

void tst_CanvasPicture::disposeDropsBothBitmaps()
{
    QImage source(8, 4, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::green);
    const std::unique_ptr<CanvasPicture> picture = CanvasPicture::Create(source, 0, QRectF(0, 0, 8, 4));
    QVERIFY(!picture->IsDisposed());
    picture->Dispose();
    QVERIFY(picture->IsDisposed());
    QVERIFY(picture->Display().isNull());
    QVERIFY(picture->Image().isNull());
}

QTEST_GUILESS_MAIN(tst_CanvasPicture)
#include "tst_CanvasPicture.moc"
