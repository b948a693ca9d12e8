#include "WheelEvents.h"

#include "controls/ContinuousBorder.h"
#include "controls/TextBlock.h"
#include "controls/annotations/PillValueFineController.h"
#include "controls/annotations/SpotlightRadiusPill.h"

#include <QSignalSpy>
#include <QTest>

using namespace Ostrane::Controls;

class tst_SpotlightRadiusPill : public QObject
{
    Q_OBJECT

private slots:
    void setRadiusShowsWithoutRaising_data();
    void setRadiusShowsWithoutRaising();
    void fineChangesRaiseOnlyRealChanges();
    void wheelBumpsByOne();
    void boundsCentreTheCapsule();
};

void tst_SpotlightRadiusPill::setRadiusShowsWithoutRaising_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<QString>("shown");
    QTest::newRow("clamped") << 250.0 << u"200"_qs;
    QTest::newRow("12.4") << 12.4 << u"12"_qs;
    QTest::newRow("12.5 to even") << 12.5 << u"12"_qs;
    QTest::newRow("13.5 to even") << 13.5 << u"14"_qs;
    QTest::newRow("below zero") << -3.0 << u"0"_qs;
}

void tst_SpotlightRadiusPill::setRadiusShowsWithoutRaising()
{
    QFETCH(double, radius);
    QFETCH(QString, shown);
    SpotlightRadiusPill pill;
    QSignalSpy changed(&pill, &SpotlightRadiusPill::RadiusChanged);
    pill.SetRadius(radius);
    QCOMPARE(pill.RadiusValue()->text(), shown);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!pill.isVisible());
}

void tst_SpotlightRadiusPill::fineChangesRaiseOnlyRealChanges()
{
    SpotlightRadiusPill pill;
    pill.SetRadius(10);
    QSignalSpy changed(&pill, &SpotlightRadiusPill::RadiusChanged);
    pill.ApplyFromFine(10);
    QCOMPARE(changed.count(), 0);
    pill.ApplyFromFine(11);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toDouble(), 11.0);
    QCOMPARE(pill.RadiusValue()->text(), u"11"_qs);
    pill.ApplyFromFine(500);
    QCOMPARE(changed.last().first().toDouble(), 200.0);
}

void tst_SpotlightRadiusPill::wheelBumpsByOne()
{
    SpotlightRadiusPill pill;
    pill.SetRadius(200);
    QSignalSpy changed(&pill, &SpotlightRadiusPill::RadiusChanged);
    QVERIFY(SendWheel(pill.GroupRadius(), {0, 120}));
    QCOMPARE(changed.count(), 0); // at the top already
    QVERIFY(SendWheel(pill.GroupRadius(), {0, -120}));
    QCOMPARE(changed.last().first().toDouble(), 199.0);
    // A wheel without a vertical turn is left alone.
    QVERIFY(!SendWheel(pill.GroupRadius(), {120, 0}));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(pill.RadiusSlot()->StepScale, 0.25);
}

void tst_SpotlightRadiusPill::boundsCentreTheCapsule()
{
    SpotlightRadiusPill pill;
    const QSizeF size = pill.ShowAndMeasure();
    QCOMPARE(size.width(), 260.0);
    const QRectF bounds = pill.PillBounds();
    QCOMPARE(bounds.y(), 0.0);
    QCOMPARE(bounds.height(), 30.0);
    QCOMPARE(bounds.x(), (260 - bounds.width()) / 2);
    QCOMPARE(pill.PillHost()->geometry().x(), static_cast<int>(bounds.x()));
}

QTEST_MAIN(tst_SpotlightRadiusPill)
#include "tst_SpotlightRadiusPill.moc"
