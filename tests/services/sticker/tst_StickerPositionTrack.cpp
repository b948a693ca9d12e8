#include "services/sticker/StickerPositionTrack.h"

#include <QTest>

using Ostrane::Services::StickerPositionTrack;

class tst_StickerPositionTrack : public QObject
{
    Q_OBJECT

private slots:
    void reports_data();
    void reports();
    void repeatedRequestAddsNoEntry();
};

void tst_StickerPositionTrack::reports_data()
{
    QTest::addColumn<QList<QPoint>>("positions");
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<bool>>("reported");
    const QPoint a(10, 10), b(20, 10);
    QTest::newRow("swinging between two positions, then throttled")
        << QList<QPoint>{a, b, a, b, a} << QList<qint64>{0, 100, 200, 300, 400}
        << QList<bool>{false, false, false, true, false};
    QTest::newRow("four distinct positions")
        << QList<QPoint>{a, b, QPoint(30, 10), QPoint(40, 10)} << QList<qint64>{0, 100, 200, 300}
        << QList<bool>{false, false, false, false};
    QTest::newRow("entries older than 1200 ms expire")
        << QList<QPoint>{a, b, a, b} << QList<qint64>{0, 1300, 1400, 1500} << QList<bool>{false, false, false, false};
    QTest::newRow("reported again once the throttle has passed")
        << QList<QPoint>{a, b, a, b, a, b, a, b} << QList<qint64>{0, 100, 200, 300, 1400, 1450, 1500, 1550}
        << QList<bool>{false, false, false, true, false, false, true, false};
}

void tst_StickerPositionTrack::reports()
{
    QFETCH(QList<QPoint>, positions);
    QFETCH(QList<qint64>, times);
    QFETCH(QList<bool>, reported);
    StickerPositionTrack track;
    QList<bool> actual;
    for (qsizetype i = 0; i < positions.size(); ++i)
        actual.append(track.Track(positions[i], times[i]));
    QCOMPARE(actual, reported);
}

void tst_StickerPositionTrack::repeatedRequestAddsNoEntry()
{
    StickerPositionTrack track;
    track.Track(QPoint(1, 1), 0);
    track.Track(QPoint(1, 1), 10);
    QCOMPARE(track.Entries().size(), 1);
    track.Track(QPoint(2, 1), 20);
    QCOMPARE(track.TrackText(), QStringLiteral("(1,1) (2,1)"));
}

QTEST_APPLESS_MAIN(tst_StickerPositionTrack)
#include "tst_StickerPositionTrack.moc"
