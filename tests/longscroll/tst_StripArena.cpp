#include "longscroll/StripArena.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>

using Ostrane::LongScroll::StripArena;

namespace {

// Room for a few strips of a 200-wide frame per block.
constexpr size_t SmallBlock = 64 * 1024;

QImage NoisyFrame(QImage::Format format)
{
    QImage frame(200, 300, format);
    QRandomGenerator random(7);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.setPixel(x, y, random.generate() | (format == QImage::Format_RGB32 ? 0xff000000u : 0u));
    return frame;
}

} // namespace

class tst_StripArena : public QObject
{
    Q_OBJECT

private slots:
    void copiesTheRectangle_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QRect>("rectangle");
        QTest::newRow("rows of the whole width") << QImage::Format_RGB32 << QRect(0, 100, 200, 30);
        QTest::newRow("inner columns") << QImage::Format_RGB32 << QRect(7, 10, 150, 20);
        QTest::newRow("with alpha") << QImage::Format_ARGB32_Premultiplied << QRect(0, 0, 200, 40);
        QTest::newRow("larger than a quarter block") << QImage::Format_RGB32 << QRect(0, 0, 200, 100);
        QTest::newRow("past the edge") << QImage::Format_RGB32 << QRect(190, 0, 40, 60);
    }
    void copiesTheRectangle()
    {
        QFETCH(QImage::Format, format);
        QFETCH(QRect, rectangle);
        QImage frame = NoisyFrame(format);
        const QImage expected = frame.copy(rectangle);
        auto arena = std::make_unique<StripArena>(SmallBlock);
        QImage strip = arena->Copy(frame, rectangle);
        // The strip owns its pixels: it outlives its frame and its arena.
        frame = QImage();
        arena.reset();
        QCOMPARE(strip.format(), expected.format());
        QCOMPARE(strip, expected);
        strip.setPixel(0, 0, 0xff123456);
        QCOMPARE(strip.pixel(0, 0), 0xff123456u);
    }

    void stripsShareABlockUntilItIsFull()
    {
        const QImage frame = NoisyFrame(QImage::Format_RGB32);
        StripArena arena(SmallBlock);
        const QRect rows(0, 0, 200, 20); // 16,000 bytes: four to a block
        std::vector<QImage> strips;
        for (int i = 0; i < 4; ++i)
            strips.push_back(arena.Copy(frame, rows.translated(0, 10 * i)));
        QCOMPARE(arena.BlocksMade(), 1);
        for (int i = 1; i < 4; ++i)
            QVERIFY(strips[i].constBits() > strips[i - 1].constBits());
        strips.push_back(arena.Copy(frame, rows));
        QCOMPARE(arena.BlocksMade(), 2);
        // Writing one strip leaves its neighbours in the block untouched.
        strips[1].fill(Qt::red);
        QCOMPARE(strips[0], frame.copy(rows));
        QCOMPARE(strips[2], frame.copy(rows.translated(0, 20)));
    }
};

QTEST_GUILESS_MAIN(tst_StripArena)
#include "tst_StripArena.moc"
