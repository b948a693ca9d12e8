#include "core/translation/LocalImageTranslation.h"

#include <QTest>

using Ostrane::Core::LocalImageTranslation;

class tst_LocalImageTranslationPixels : public QObject
{
    Q_OBJECT

private slots:
    void pixelsRoundTripAsArgb_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("ARGB") << QImage::Format_ARGB32;
        QTest::newRow("premultiplied") << QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("RGB") << QImage::Format_RGB32;
    }

    void pixelsRoundTripAsArgb()
    {
        QFETCH(QImage::Format, format);
        QImage source(3, 2, QImage::Format_ARGB32);
        const QList<QRgb> colors{0xFF102030u, 0x80FF0000u, 0x00000000u, 0xFFFFFFFFu, 0xFF00FF00u, 0x40404040u};
        for (int i = 0; i < colors.size(); ++i)
            source.setPixel(i % 3, i / 3, colors[i]);
        const QImage converted = source.convertToFormat(format);

        const std::vector<quint32> pixels = LocalImageTranslation::ReadPixels(converted);
        QCOMPARE(pixels.size(), size_t(6));
        const QImage expected = converted.convertToFormat(QImage::Format_ARGB32);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(pixels[size_t(i)], expected.pixel(i % 3, i / 3));

        QImage target(3, 2, format);
        target.fill(Qt::black);
        LocalImageTranslation::WritePixels(target, pixels);
        QCOMPARE(target.format(), QImage::Format_ARGB32);
        QCOMPARE(LocalImageTranslation::ReadPixels(target), pixels);
    }

    void overlapIsIntersectionOverUnion_data()
    {
        QTest::addColumn<QRectF>("a");
        QTest::addColumn<QRectF>("b");
        QTest::addColumn<double>("expected");
        QTest::newRow("same") << QRectF(0, 0, 10, 10) << QRectF(0, 0, 10, 10) << 1.0;
        QTest::newRow("half shifted") << QRectF(0, 0, 10, 10) << QRectF(5, 0, 10, 10) << 50.0 / 150.0;
        QTest::newRow("inside") << QRectF(0, 0, 10, 10) << QRectF(2, 2, 5, 4) << 20.0 / 100.0;
        QTest::newRow("touching") << QRectF(0, 0, 10, 10) << QRectF(10, 0, 10, 10) << 0.0;
        QTest::newRow("apart") << QRectF(0, 0, 10, 10) << QRectF(30, 30, 10, 10) << 0.0;
        QTest::newRow("no area") << QRectF(0, 0, 0, 0) << QRectF(0, 0, 0, 0) << 0.0;
    }

    void overlapIsIntersectionOverUnion()
    {
        QFETCH(QRectF, a);
        QFETCH(QRectF, b);
        QFETCH(double, expected);
        QCOMPARE(LocalImageTranslation::Overlap(a, b), expected);
        QCOMPARE(LocalImageTranslation::Overlap(b, a), expected);
    }
};

QTEST_APPLESS_MAIN(tst_LocalImageTranslationPixels)
#include "tst_LocalImageTranslationPixels.moc"
