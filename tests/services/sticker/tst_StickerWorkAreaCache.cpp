#include "services/sticker/StickerWorkAreaCache.h"

#include <QTest>

using Ostrane::Services::StickerWorkAreaCache;

class tst_StickerWorkAreaCache : public QObject
{
    Q_OBJECT

private slots:
    void shrinkGuard_data();
    void shrinkGuard();
    void emptyReadingLeavesTheCache();
};

void tst_StickerWorkAreaCache::shrinkGuard_data()
{
    QTest::addColumn<qint64>("shrinkAtMs");
    QTest::addColumn<QList<QRect>>("result");
    const QRect wide(0, 0, 3840, 1040), first(0, 0, 1920, 1040);
    QTest::newRow("shrink within 200 ms merges") << qint64(200) << QList<QRect>{wide, first};
    QTest::newRow("shrink at 300 ms still merges") << qint64(300) << QList<QRect>{wide, first};
    QTest::newRow("shrink at 350 ms is accepted") << qint64(350) << QList<QRect>{first};
}

void tst_StickerWorkAreaCache::shrinkGuard()
{
    QFETCH(qint64, shrinkAtMs);
    QFETCH(QList<QRect>, result);
    StickerWorkAreaCache cache;
    const QList<QRect> wide{QRect(0, 0, 3840, 1040)};
    const QList<QRect> shrunk{QRect(0, 0, 1920, 1040)};
    QCOMPARE(cache.Stable(wide, 1000), wide);
    QCOMPARE(cache.Stable(shrunk, 1000 + shrinkAtMs), result);
    // A merged reading keeps the old acceptance time: the shrink is taken
    // once the guard has run out.
    QCOMPARE(cache.Stable(shrunk, 1000 + 301), shrunk);
    // Growing is accepted at once.
    QCOMPARE(cache.Stable(wide, 1000 + 302), wide);
}

void tst_StickerWorkAreaCache::emptyReadingLeavesTheCache()
{
    StickerWorkAreaCache cache;
    const QList<QRect> wide{QRect(0, 0, 3840, 1040)};
    cache.Stable(wide, 0);
    QCOMPARE(cache.Stable({}, 10), QList<QRect>{});
    QCOMPARE(cache.Stable({QRect(0, 0, 100, 100)}, 20), (QList<QRect>{QRect(0, 0, 3840, 1040), QRect(0, 0, 100, 100)}));
}

QTEST_APPLESS_MAIN(tst_StickerWorkAreaCache)
#include "tst_StickerWorkAreaCache.moc"
