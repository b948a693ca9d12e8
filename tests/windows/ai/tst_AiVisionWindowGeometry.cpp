#include "windows/ai/AiVisionWindowGeometry.h"

#include <QTest>

#include <cmath>
#include <limits>

using Ostrane::Windows::AiVisionWindowGeometry;

class tst_AiVisionWindowGeometry : public QObject
{
    Q_OBJECT

private slots:
    void restored_data();
    void restored();
    void clamped_data();
    void clamped();
    void worthStoring_data();
    void worthStoring();
};

void tst_AiVisionWindowGeometry::restored_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QSizeF>("expected");
    QTest::newRow("stored") << 900.0 << 700.0 << QSizeF(900, 700);
    QTest::newRow("too small") << 300.0 << 200.0 << QSizeF(480, 640);
    QTest::newRow("zero and below") << 0.0 << -5.0 << QSizeF(480, 640);
    QTest::newRow("one side small") << 1000.0 << 100.0 << QSizeF(1000, 640);
    QTest::newRow("not a number") << std::nan("") << 800.0 << QSizeF(480, 800);
}

void tst_AiVisionWindowGeometry::restored()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QSizeF, expected);
    QCOMPARE(AiVisionWindowGeometry::Restored(width, height), expected);
}

void tst_AiVisionWindowGeometry::clamped_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QSizeF>("workArea");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("limited");
    QTest::addColumn<QSizeF>("expected");
    const QSizeF big(2000, 2000), area(1920, 1040);
    QTest::newRow("100 %") << big << area << 1.0 << true << QSizeF(1920, 1040);
    QTest::newRow("150 %") << big << area << 1.5 << true << QSizeF(1280, 1040 / 1.5);
    QTest::newRow("fits") << QSizeF(480, 640) << area << 1.5 << true << QSizeF(480, 640);
    QTest::newRow("only the height") << QSizeF(800, 2000) << area << 1.0 << true << QSizeF(800, 1040);
    QTest::newRow("never below the minimum") << big << QSizeF(800, 600) << 2.0 << true << QSizeF(480, 640);
    QTest::newRow("no scale counts as 1") << big << area << 0.0 << true << QSizeF(1920, 1040);
    QTest::newRow("negative scale counts as 1") << big << area << -2.0 << true << QSizeF(1920, 1040);
    QTest::newRow("empty work area") << big << QSizeF(0, 1040) << 1.0 << false << QSizeF();
    QTest::newRow("negative work area") << big << QSizeF(1920, -1) << 1.0 << false << QSizeF();
}

void tst_AiVisionWindowGeometry::clamped()
{
    QFETCH(QSizeF, size);
    QFETCH(QSizeF, workArea);
    QFETCH(double, scale);
    QFETCH(bool, limited);
    QFETCH(QSizeF, expected);
    const auto clamped = AiVisionWindowGeometry::ClampedToWorkArea(size, workArea, scale);
    QCOMPARE(clamped.has_value(), limited);
    if (limited) {
        QCOMPARE(clamped->width(), expected.width());
        QVERIFY2(std::abs(clamped->height() - expected.height()) < 1e-9,
                 qPrintable(QString::number(clamped->height())));
    }
}

void tst_AiVisionWindowGeometry::worthStoring_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<bool>("differs");
    const QSizeF stored(480, 640);
    QTest::newRow("same") << stored << false;
    QTest::newRow("1 DIP wider") << QSizeF(481, 640) << false;
    QTest::newRow("1 DIP lower") << QSizeF(480, 639) << false;
    QTest::newRow("2 DIP wider") << QSizeF(482, 640) << true;
    QTest::newRow("1.5 DIP higher") << QSizeF(480, 641.5) << true;
}

void tst_AiVisionWindowGeometry::worthStoring()
{
    QFETCH(QSizeF, size);
    QFETCH(bool, differs);
    QCOMPARE(AiVisionWindowGeometry::DiffersFromStored(size, QSizeF(480, 640)), differs);
}

QTEST_APPLESS_MAIN(tst_AiVisionWindowGeometry)
#include "tst_AiVisionWindowGeometry.moc"
