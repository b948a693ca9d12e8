#include "longscroll/StripImageMemory.h"

#include <QRandomGenerator>
#include <QTest>

using Ostrane::LongScroll::StripImageMemory;

class tst_StripImageMemory : public QObject
{
    Q_OBJECT

private slots:
    void copiesTheRectangle_data()
    {
        QTest::addColumn<QRect>("rectangle");
        QTest::newRow("large, whole width") << QRect(0, 100, 1920, 400);
        QTest::newRow("large, inner columns") << QRect(7, 10, 1800, 500);
        QTest::newRow("small") << QRect(3, 4, 50, 60);
        QTest::newRow("past the edge") << QRect(1900, 0, 40, 600);
    }
    void copiesTheRectangle()
    {
        QFETCH(QRect, rectangle);
        QImage source(1920, 600, QImage::Format_RGB32);
        QRandomGenerator random(5);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                source.setPixel(x, y, random.generate());
        QImage copy = StripImageMemory::Copy(source, rectangle);
        const QImage expected = source.copy(rectangle);
        // The copy outlives its source and owns its pixels.
        source = QImage();
        QCOMPARE(copy.format(), expected.format());
        QCOMPARE(copy, expected);
        copy.setPixel(0, 0, 0xff123456);
        QCOMPARE(copy.pixel(0, 0), 0xff123456u);
    }
};

QTEST_GUILESS_MAIN(tst_StripImageMemory)
#include "tst_StripImageMemory.moc"
