#include "windows/recording/RecordOverlayLayout.h"

#include <QTest>

using Ostrane::Windows::RecordOverlayLayout;

class tst_RecordOverlayLayout : public QObject
{
    Q_OBJECT

private slots:
    void countdownSecondsAreClamped_data();
    void countdownSecondsAreClamped();
    void countdownArcText_data();
    void countdownArcText();
    void countdownNumberRoundsUp_data();
    void countdownNumberRoundsUp();
    void frameLeavesOneDipOfClearSpace();
    void countdownPillIsCentred_data();
    void countdownPillIsCentred();
    void badgePlacement_data();
    void badgePlacement();
    void toastPlacement_data();
    void toastPlacement();
    void previewHole_data();
    void previewHole();
};

void tst_RecordOverlayLayout::countdownSecondsAreClamped_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("expected");
    QTest::newRow("negative") << -4 << 1;
    QTest::newRow("zero") << 0 << 1;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("three") << 3 << 3;
    QTest::newRow("ten") << 10 << 10;
    QTest::newRow("fifteen") << 15 << 10;
}

void tst_RecordOverlayLayout::countdownSecondsAreClamped()
{
    QFETCH(int, seconds);
    QFETCH(int, expected);
    QCOMPARE(RecordOverlayLayout::ClampCountdownSeconds(seconds), expected);
}

void tst_RecordOverlayLayout::countdownArcText_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("expected");
    const QString full = u"M 60,8 A 52,52 0 0 1 60,112 A 52,52 0 0 1 60,8"_qs;
    QTest::newRow("full") << 1.0 << full;
    QTest::newRow("above one") << 1.5 << full;
    QTest::newRow("empty") << 0.0 << u"M 0,0"_qs;
    QTest::newRow("below zero") << -0.2 << u"M 0,0"_qs;
    QTest::newRow("quarter") << 0.25 << u"M 60,8 A 52,52 0 0 1 112,60"_qs;
    QTest::newRow("half: no large arc") << 0.5 << u"M 60,8 A 52,52 0 0 1 60.00000000000001,112"_qs;
    QTest::newRow("three quarters: large arc") << 0.75 << u"M 60,8 A 52,52 0 1 1 8,60.00000000000001"_qs;
    QTest::newRow("a tenth") << 0.1 << u"M 60,8 A 52,52 0 0 1 90.5648331192086,17.931116292502736"_qs;
}

void tst_RecordOverlayLayout::countdownArcText()
{
    QFETCH(double, fraction);
    QFETCH(QString, expected);
    // A decimal comma in the user's locale must not reach the markup.
    QLocale::setDefault(QLocale(QLocale::German));
    const QString text = RecordOverlayLayout::CountdownArcData(fraction);
    QLocale::setDefault(QLocale::c());
    QCOMPARE(text, expected);
}

void tst_RecordOverlayLayout::countdownNumberRoundsUp_data()
{
    QTest::addColumn<int>("leftMs");
    QTest::addColumn<QString>("expected");
    QTest::newRow("3000") << 3000 << u"3"_qs;
    QTest::newRow("2950") << 2950 << u"3"_qs;
    QTest::newRow("2000") << 2000 << u"2"_qs;
    QTest::newRow("1950") << 1950 << u"2"_qs;
    QTest::newRow("50") << 50 << u"1"_qs;
    QTest::newRow("0") << 0 << u"0"_qs;
}

void tst_RecordOverlayLayout::countdownNumberRoundsUp()
{
    QFETCH(int, leftMs);
    QFETCH(QString, expected);
    QCOMPARE(RecordOverlayLayout::CountdownText(leftMs), expected);
}

void tst_RecordOverlayLayout::frameLeavesOneDipOfClearSpace()
{
    const QRectF frame = RecordOverlayLayout::FrameRect(QRectF(100, 100, 200, 100));
    QCOMPARE(frame, QRectF(97, 97, 206, 106));
    // The frame's inner edge (2 thick) stays one DIP off the region.
    QCOMPARE(frame.adjusted(2, 2, -2, -2), QRectF(99, 99, 202, 102));
}

void tst_RecordOverlayLayout::countdownPillIsCentred_data()
{
    QTest::addColumn<QRectF>("selection");
    QTest::addColumn<QPointF>("expected");
    QTest::newRow("centred") << QRectF(100, 100, 400, 300) << QPointF(240, 190);
    QTest::newRow("small region near the corner") << QRectF(0, 0, 40, 40) << QPointF(2, 2);
}

void tst_RecordOverlayLayout::countdownPillIsCentred()
{
    QFETCH(QRectF, selection);
    QFETCH(QPointF, expected);
    QCOMPARE(RecordOverlayLayout::CountdownPillPosition(selection, QSizeF(120, 120)), expected);
}

void tst_RecordOverlayLayout::badgePlacement_data()
{
    QTest::addColumn<QRectF>("selection");
    QTest::addColumn<QSizeF>("badge");
    QTest::addColumn<QPointF>("expected");
    const QSizeF badge(90, 24);
    QTest::newRow("above, right-aligned") << QRectF(100, 100, 200, 100) << badge << QPointF(211, 68);
    QTest::newRow("top exactly 2 stays above") << QRectF(100, 34, 200, 100) << badge << QPointF(211, 2);
    QTest::newRow("too close to the top: below") << QRectF(100, 20, 200, 100) << badge << QPointF(108, 128);
    QTest::newRow("whole window: inside") << QRectF(0, 0, 1920, 1080) << badge << QPointF(8, 8);
    QTest::newRow("narrow at the left edge") << QRectF(0, 100, 50, 100) << badge << QPointF(2, 68);
}

void tst_RecordOverlayLayout::badgePlacement()
{
    QFETCH(QRectF, selection);
    QFETCH(QSizeF, badge);
    QFETCH(QPointF, expected);
    QCOMPARE(RecordOverlayLayout::BadgePosition(selection, badge, 1080), expected);
}

void tst_RecordOverlayLayout::toastPlacement_data()
{
    QTest::addColumn<QRectF>("selection");
    QTest::addColumn<QPointF>("expected");
    QTest::newRow("above, centred") << QRectF(100, 100, 200, 100) << QPointF(140, 58);
    QTest::newRow("just room: at least 4") << QRectF(100, 44, 200, 100) << QPointF(140, 4);
    QTest::newRow("no room: inside") << QRectF(100, 20, 200, 100) << QPointF(140, 28);
}

void tst_RecordOverlayLayout::toastPlacement()
{
    QFETCH(QRectF, selection);
    QFETCH(QPointF, expected);
    QCOMPARE(RecordOverlayLayout::ToastPosition(selection, QSizeF(120, 30)), expected);
}

void tst_RecordOverlayLayout::previewHole_data()
{
    QTest::addColumn<QRectF>("plate");
    QTest::addColumn<double>("cardScale");
    QTest::addColumn<double>("radius");
    QTest::addColumn<QPoint>("card");
    QTest::addColumn<double>("overlayScale");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QRectF>("hole");
    QTest::addColumn<double>("expectedRadius");
    QTest::newRow("scale 1") << QRectF(10, 20, 300, 200) << 1.0 << 8.0 << QPoint(400, 300) << 1.0 << true
                             << QRectF(410, 320, 300, 200) << 8.0;
    QTest::newRow("scale 1.5") << QRectF(10, 20, 300, 200) << 1.5 << 8.0 << QPoint(400, 300) << 1.5 << true
                               << QRectF(415 / 1.5, 220, 300, 200) << 8.0;
    QTest::newRow("halves to even") << QRectF(7, 5, 3, 1) << 1.5 << 8.0 << QPoint(0, 0) << 1.0 << true
                                    << QRectF(10, 8, 4, 2) << 1.0;
    QTest::newRow("radius at most half the smaller side") << QRectF(0, 0, 300, 200) << 1.0 << 500.0 << QPoint(100, 100)
                                                          << 1.0 << true << QRectF(100, 100, 300, 200) << 100.0;
    QTest::newRow("covers the overlay") << QRectF(0, 0, 1920, 1080) << 1.0 << 8.0 << QPoint(0, 0) << 1.0 << false
                                        << QRectF(0, 0, 1920, 1080) << 8.0;
    QTest::newRow("partly off the left stays")
        << QRectF(0, 0, 300, 200) << 1.0 << 8.0 << QPoint(-100, 0) << 1.0 << true << QRectF(-100, 0, 300, 200) << 8.0;
    QTest::newRow("wholly off the left") << QRectF(0, 0, 300, 200) << 1.0 << 8.0 << QPoint(-300, 0) << 1.0 << false
                                         << QRectF(-300, 0, 300, 200) << 8.0;
    QTest::newRow("wholly off the bottom")
        << QRectF(0, 0, 300, 200) << 1.0 << 8.0 << QPoint(0, 1080) << 1.0 << false << QRectF(0, 1080, 300, 200) << 8.0;
}

void tst_RecordOverlayLayout::previewHole()
{
    QFETCH(QRectF, plate);
    QFETCH(double, cardScale);
    QFETCH(double, radius);
    QFETCH(QPoint, card);
    QFETCH(double, overlayScale);
    QFETCH(bool, visible);
    QFETCH(QRectF, hole);
    QFETCH(double, expectedRadius);
    const QSizeF overlay(1920 / overlayScale, 1080 / overlayScale);
    const RecordOverlayLayout::PreviewHole result =
        RecordOverlayLayout::PreviewMaskHole(plate, cardScale, radius, card, QPoint(0, 0), overlayScale, overlay);
    QCOMPARE(result.Visible, visible);
    QCOMPARE(result.Hole, hole);
    QCOMPARE(result.Radius, expectedRadius);
}

QTEST_GUILESS_MAIN(tst_RecordOverlayLayout)
#include "tst_RecordOverlayLayout.moc"
