#include "longscroll/stitching/ByteArrayPool.h"

#include <QSet>
#include <QTest>

using Ostrane::LongScroll::ByteArrayPool;

class tst_ByteArrayPool : public QObject
{
    Q_OBJECT

private slots:
    void emptyLengthsShareTheEmptyArray()
    {
        const QByteArray zero = ByteArrayPool::Rent(0);
        const QByteArray negative = ByteArrayPool::Rent(-5);
        QVERIFY(zero.isEmpty());
        QCOMPARE(zero.constData(), negative.constData());
        ByteArrayPool::Return(zero);
        QCOMPARE(ByteArrayPool::Pooled(0), 0);
    }

    void aNewLengthIsZeroFilled()
    {
        const QByteArray array = ByteArrayPool::Rent(4099);
        QCOMPARE(array.size(), 4099);
        QCOMPARE(array.count('\0'), 4099);
    }

    void keepsEightAndHandsBackOldContents()
    {
        constexpr int Length = 777;
        QList<QByteArray> rented;
        for (int i = 0; i < 9; ++i) {
            rented.append(ByteArrayPool::Rent(Length));
            rented.last().fill(char('a' + i));
        }
        QSet<QByteArray> kept;
        for (int i = 0; i < 9; ++i) {
            if (i < 8)
                kept.insert(rented[i]);
            ByteArrayPool::Return(std::move(rented[i]));
        }
        QCOMPARE(ByteArrayPool::Pooled(Length), 8);
        const QByteArray again = ByteArrayPool::Rent(Length);
        QVERIFY(kept.contains(again));
        QCOMPARE(ByteArrayPool::Pooled(Length), 7);
    }
};

QTEST_GUILESS_MAIN(tst_ByteArrayPool)
#include "tst_ByteArrayPool.moc"
