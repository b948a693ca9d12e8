#include "core/capture/selection/GuidelineEngine.h"

#include <QTest>

using Ostrane::Core::Capture::GuidelineEngine;

class tst_GuidelineEngine : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
};

void tst_GuidelineEngine::lines_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QList<int>>("vertical");
    QTest::addColumn<QList<int>>("horizontal");

    QTest::newRow("59 wide, 60 high") << QRect(100, 10, 59, 60) << QList<int>{100, 159} << QList<int>{10, 40, 70};
    QTest::newRow("60 wide gets its centre") << QRect(100, 0, 60, 10) << QList<int>{100, 130, 160} << QList<int>{0, 10};
    QTest::newRow("odd side truncates the centre") << QRect(0, 0, 101, 0) << QList<int>{0, 50, 101} << QList<int>{0, 0};
    QTest::newRow("not normalised stays ordered")
        << QRect(200, 100, -100, -30) << QList<int>{100, 150, 200} << QList<int>{70, 100};
}

void tst_GuidelineEngine::lines()
{
    QFETCH(QRect, rect);
    QFETCH(QList<int>, vertical);
    QFETCH(QList<int>, horizontal);
    QCOMPARE(GuidelineEngine::VerticalLines(rect), vertical);
    QCOMPARE(GuidelineEngine::HorizontalLines(rect), horizontal);
}

QTEST_APPLESS_MAIN(tst_GuidelineEngine)
#include "tst_GuidelineEngine.moc"
