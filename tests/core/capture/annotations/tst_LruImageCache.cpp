#include "core/capture/annotations/LruImageCache.h"
#include "core/capture/annotations/MosaicGrid.h"

#include <QTest>

using namespace Ostrane::Core::Capture::Annotations;

class tst_LruImageCache : public QObject
{
    Q_OBJECT

private slots:
    void leastRecentlyUsedLeavesFirst()
    {
        LruImageCache cache(3);
        int builds = 0;
        const auto image = [&builds] {
            ++builds;
            QImage built(2, 2, QImage::Format_ARGB32_Premultiplied);
            built.fill(Qt::red);
            return built;
        };
        for (int key : {1, 2, 3})
            cache.GetOrBuild(key, image);
        cache.GetOrBuild(1, image); // 1 is now the most recent
        cache.GetOrBuild(4, image); // drops 2
        QCOMPARE(builds, 4);
        QVERIFY(cache.Contains(1));
        QVERIFY(!cache.Contains(2));
        QVERIFY(cache.Contains(3));
        QVERIFY(cache.Contains(4));
        QCOMPARE(cache.Count(), 3);
    }

    void failedBuildIsNotKept()
    {
        LruImageCache cache(2);
        QVERIFY(cache.GetOrBuild(7, [] { return QImage(); }).isNull());
        QVERIFY(!cache.Contains(7));
    }

    // The downscale holds one pixel per block, the pixel the bake's mosaic
    // gives the whole block.
    void mosaicDownscaleHoldsEachBlocksSample_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("block");
        QTest::newRow("whole blocks") << QSize(40, 30) << 10;
        QTest::newRow("cut blocks at the right and bottom") << QSize(45, 33) << 10;
        QTest::newRow("block size below 2 counts as 2") << QSize(9, 5) << 1;
    }

    void mosaicDownscaleHoldsEachBlocksSample()
    {
        QFETCH(QSize, size);
        QFETCH(int, block);
        QImage source(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                source.setPixel(x, y, qRgb(x * 5, y * 7, (x + y) % 256));
        QImage baked = source;
        MosaicGrid::Apply(baked, baked.rect(), QPoint(0, 0), block);
        const QImage blocks = MosaicGrid::Downscale(source, block);
        const int e = std::max(2, block);
        QCOMPARE(blocks.size(), QSize((size.width() + e - 1) / e, (size.height() + e - 1) / e));
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                QCOMPARE(blocks.pixel(x / e, y / e), baked.pixel(x, y));
    }
};

QTEST_GUILESS_MAIN(tst_LruImageCache)
#include "tst_LruImageCache.moc"
