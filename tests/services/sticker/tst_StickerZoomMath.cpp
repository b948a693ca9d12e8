#include "services/sticker/StickerZoomMath.h"

#include <QTest>

#include <cmath>
#include <limits>

using Ostrane::Services::StickerZoomMath;
using Ostrane::Services::WheelHitThreadSafeSnapshot;

namespace {
constexpr int Alt = 1, Control = 2, Shift = 4;
const double NaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

class tst_StickerZoomMath : public QObject
{
    Q_OBJECT

private slots:
    void wheelRatio_data();
    void wheelRatio();
    void notchesMultiply();
    void clampScale_data();
    void clampScale();
    void anchorSlack_data();
    void anchorSlack();
    void easeIsFrameRateIndependentAndSnaps();
    void zoomKeepsTheAnchoredPoint();
    void edgeAt_data();
    void edgeAt();
    void edgeResize_data();
    void edgeResize();
    void reflowSteps_data();
    void reflowSteps();
    void panClamp_data();
    void panClamp();
    void hitRectNeverCutsIn();
    void fitScale_data();
    void fitScale();
    void describeHit_data();
    void describeHit();
    void snapshotText();
};

void tst_StickerZoomMath::wheelRatio_data()
{
    QTest::addColumn<double>("notches");
    QTest::addColumn<int>("held");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<double>("ratio");
    QTest::newRow("one notch up") << 1.0 << 0 << false << 1.1;
    QTest::newRow("one notch down") << -1.0 << 0 << false << 1 / 1.1;
    QTest::newRow("a high-resolution quarter is a notch") << 0.25 << 0 << false << 1.1;
    QTest::newRow("three notches in one event are one") << 3.0 << 0 << false << 1.1;
    QTest::newRow("fine quarter counts fractionally") << 0.25 << Alt << false << std::pow(1.01, 0.25);
    QTest::newRow("Alt") << 1.0 << Alt << false << 1.01;
    QTest::newRow("Alt+Ctrl stays fine") << 1.0 << (Alt | Control) << false << 1.01;
    QTest::newRow("Alt+Shift is coarse") << 1.0 << (Alt | Shift) << false << 1.1;
    QTest::newRow("raw delta counts fractionally") << 0.5 << 0 << true << std::pow(1.1, 0.5);
    QTest::newRow("zero") << 0.0 << 0 << false << 1.0;
}

void tst_StickerZoomMath::wheelRatio()
{
    QFETCH(double, notches);
    QFETCH(int, held);
    QFETCH(bool, raw);
    QFETCH(double, ratio);
    const bool fine = StickerZoomMath::IsFineZoom(held, Alt, Control);
    QCOMPARE(StickerZoomMath::WheelZoomRatio(notches, fine, raw), ratio);
}

void tst_StickerZoomMath::notchesMultiply()
{
    double pending = 1;
    for (int i = 0; i < 3; ++i)
        pending *= StickerZoomMath::WheelZoomRatio(1, false, false);
    QVERIFY(std::abs(pending - 1.331) < 1e-12);
}

void tst_StickerZoomMath::clampScale_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("maxScale");
    QTest::addColumn<double>("clamped");
    QTest::newRow("inside") << 1.5 << 5.0 << 1.5;
    QTest::newRow("below 0.2") << 0.1 << 5.0 << 0.2;
    QTest::newRow("above the largest") << 7.0 << 5.0 << 5.0;
    QTest::newRow("fit below 0.2 comes back to 0.2") << 0.15 * 1.1 << 5.0 << 0.2;
    QTest::newRow("very long source: the largest wins, up") << 0.5 << 0.16 << 0.16;
    QTest::newRow("very long source: the largest wins, down") << 0.01 << 0.16 << 0.16;
}

void tst_StickerZoomMath::clampScale()
{
    QFETCH(double, scale);
    QFETCH(double, maxScale);
    QFETCH(double, clamped);
    QCOMPARE(StickerZoomMath::ClampScale(scale, maxScale), clamped);
}

void tst_StickerZoomMath::anchorSlack_data()
{
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<QPointF>("candidate");
    QTest::addColumn<bool>("moves");
    QTest::newRow("none yet") << QPointF(NaN, NaN) << QPointF(5, 5) << true;
    QTest::newRow("10 px Manhattan stays") << QPointF(100, 100) << QPointF(104, 106) << false;
    QTest::newRow("11 px moves") << QPointF(100, 100) << QPointF(105, 106) << true;
}

void tst_StickerZoomMath::anchorSlack()
{
    QFETCH(QPointF, anchor);
    QFETCH(QPointF, candidate);
    QFETCH(bool, moves);
    QCOMPARE(StickerZoomMath::AnchorMoves(anchor, candidate), moves);
}

void tst_StickerZoomMath::easeIsFrameRateIndependentAndSnaps()
{
    // Two 8 ms steps land where one 16 ms step does.
    const double a = StickerZoomMath::EaseStep(StickerZoomMath::EaseStep(1.0, 2.0, 8), 2.0, 8);
    const double b = StickerZoomMath::EaseStep(1.0, 2.0, 16);
    QVERIFY(std::abs(a - b) < 1e-12);
    QVERIFY(std::abs(b - (1 + (1 - std::exp(-16.0 / 20)))) < 1e-12);
    // A step under 1 ms counts as 1 ms.
    QCOMPARE(StickerZoomMath::EaseStep(1.0, 2.0, 0), StickerZoomMath::EaseStep(1.0, 2.0, 1));
    // Within 0.2 % of the target it snaps.
    QCOMPARE(StickerZoomMath::EaseStep(1.997, 2.0, 1), 2.0);
    double value = 0.5;
    int ticks = 0;
    while (value != 1.0 && ticks < 100) {
        value = StickerZoomMath::EaseStep(value, 1.0, 16.7);
        ++ticks;
    }
    QCOMPARE(value, 1.0);
    QVERIFY2(ticks <= 10, qPrintable(QString::number(ticks)));
}

void tst_StickerZoomMath::zoomKeepsTheAnchoredPoint()
{
    const QRectF old(200, 150, 400, 300);
    const QPointF anchor(300, 200);
    const QRectF zoomed = StickerZoomMath::ZoomAbout(old, anchor, 440, 330);
    QCOMPARE(zoomed.size(), QSizeF(440, 330));
    // The anchored point sits at the same fraction of the content.
    QVERIFY(std::abs((anchor.x() - zoomed.x()) / zoomed.width() - (anchor.x() - old.x()) / old.width()) < 1e-12);
    QVERIFY(std::abs((anchor.y() - zoomed.y()) / zoomed.height() - (anchor.y() - old.y()) / old.height()) < 1e-12);
}

void tst_StickerZoomMath::edgeAt_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("edge");
    // A 432 x 332 window: 400 x 300 content in a 16 DIP margin.
    QTest::newRow("top-left corner wins") << QPointF(5, 5) << 0;
    QTest::newRow("top") << QPointF(200, 19.9) << 1;
    QTest::newRow("top-right") << QPointF(420, 10) << 2;
    QTest::newRow("left") << QPointF(3, 150) << 3;
    QTest::newRow("right, 4 DIP over the content") << QPointF(413, 150) << 4;
    QTest::newRow("bottom-left") << QPointF(10, 320) << 5;
    QTest::newRow("bottom") << QPointF(200, 331) << 6;
    QTest::newRow("bottom-right") << QPointF(431, 331) << 7;
    QTest::newRow("inside") << QPointF(200, 150) << -1;
    QTest::newRow("band edge is inside") << QPointF(20, 150) << -1;
    QTest::newRow("outside") << QPointF(-1, 150) << -1;
}

void tst_StickerZoomMath::edgeAt()
{
    QFETCH(QPointF, point);
    QFETCH(int, edge);
    QCOMPARE(StickerZoomMath::EdgeAt(point, QRectF(0, 0, 432, 332)), edge);
}

void tst_StickerZoomMath::edgeResize_data()
{
    QTest::addColumn<int>("edge");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<double>("factor");
    // Content (200, 150) 400 x 300.
    QTest::newRow("bottom-right corner to 440 x 300")
        << 7 << QPoint(610, 445) << QPoint(650, 445) << (440.0 * 400 + 300.0 * 300) / (400.0 * 400 + 300.0 * 300);
    QTest::newRow("right side") << 4 << QPoint(598, 300) << QPoint(698, 300) << 1.25;
    QTest::newRow("bottom side") << 6 << QPoint(400, 449) << QPoint(400, 299) << 0.5;
    QTest::newRow("left side, west moves") << 3 << QPoint(205, 300) << QPoint(105, 300) << 1.25;
    QTest::newRow("top-left corner") << 0 << QPoint(202, 152) << QPoint(162, 122)
                                     << (330.0 * 300 + 440.0 * 400) / (400.0 * 400 + 300.0 * 300);
    QTest::newRow("right side past the left side") << 4 << QPoint(598, 300) << QPoint(50, 300) << 1.0 / 400;
}

void tst_StickerZoomMath::edgeResize()
{
    QFETCH(int, edge);
    QFETCH(QPoint, press);
    QFETCH(QPoint, cursor);
    QFETCH(double, factor);
    StickerZoomMath::EdgeDrag drag;
    drag.Edge = edge;
    drag.Start = QRectF(200, 150, 400, 300);
    drag.Grab = StickerZoomMath::GrabOffset(edge, drag.Start, press);
    double w = 0, h = 0;
    StickerZoomMath::EdgeTargetSize(drag, press, w, h);
    QCOMPARE(QSizeF(w, h), QSizeF(400, 300)); // the press itself changes nothing
    StickerZoomMath::EdgeTargetSize(drag, cursor, w, h);
    const double k = StickerZoomMath::EdgeResizeFactor(edge, 400, 300, w, h);
    QVERIFY2(std::abs(k - factor) < 1e-9, qPrintable(QString::number(k, 'g', 12)));
}

void tst_StickerZoomMath::reflowSteps_data()
{
    QTest::addColumn<double>("last");
    QTest::addColumn<double>("target");
    QTest::addColumn<bool>("due");
    QTest::newRow("first wrap") << NaN << 300.0 << true;
    QTest::newRow("11 px") << 300.0 << 311.0 << false;
    QTest::newRow("12 px") << 300.0 << 312.0 << true;
    QTest::newRow("12 px narrower") << 300.0 << 288.0 << true;
}

void tst_StickerZoomMath::reflowSteps()
{
    QFETCH(double, last);
    QFETCH(double, target);
    QFETCH(bool, due);
    QCOMPARE(StickerZoomMath::ReflowDue(last, target), due);
}

void tst_StickerZoomMath::panClamp_data()
{
    QTest::addColumn<double>("origin");
    QTest::addColumn<double>("content");
    QTest::addColumn<double>("clamped");
    // Bounds [100, 1100).
    QTest::newRow("larger content keeps covering, left") << 150.0 << 1600.0 << 100.0;
    QTest::newRow("larger content keeps covering, right") << -700.0 << 1600.0 << -500.0;
    QTest::newRow("larger content inside the range") << -200.0 << 1600.0 << -200.0;
    QTest::newRow("smaller content stays inside, left") << 50.0 << 400.0 << 100.0;
    QTest::newRow("smaller content stays inside, right") << 900.0 << 400.0 << 700.0;
}

void tst_StickerZoomMath::panClamp()
{
    QFETCH(double, origin);
    QFETCH(double, content);
    QFETCH(double, clamped);
    QCOMPARE(StickerZoomMath::ClampPanAxis(origin, content, 100, 1000), clamped);
    QVERIFY(!StickerZoomMath::Overflows(1001, 1000));
    QVERIFY(StickerZoomMath::Overflows(1001.5, 1000));
}

void tst_StickerZoomMath::hitRectNeverCutsIn()
{
    QCOMPARE(StickerZoomMath::HitRectToScreen(QRectF(10.2, 10.2, 100, 100), 1.5, QPoint(1000, 500)),
             QRect(QPoint(1015, 515), QPoint(1165, 665)));
}

void tst_StickerZoomMath::fitScale_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<double>("fit");
    QTest::newRow("wide picture") << QSize(3840, 1080) << QRect(0, 0, 1952, 1112) << 0.5;
    QTest::newRow("two monitors side by side") << QSize(3840, 1080) << QRect(0, 0, 3872, 1112) << 1.0;
    QTest::newRow("long picture below 0.2") << QSize(100, 20000) << QRect(0, 0, 1032, 1032) << 0.05;
    QTest::newRow("no size") << QSize(0, 10) << QRect(0, 0, 1000, 1000) << -1.0;
    QTest::newRow("no work area") << QSize(10, 10) << QRect(0, 0, 32, 500) << -1.0;
}

void tst_StickerZoomMath::fitScale()
{
    QFETCH(QSize, source);
    QFETCH(QRect, area);
    QFETCH(double, fit);
    const auto scale = StickerZoomMath::FitScale(source.width(), source.height(), area, 1.0);
    QCOMPARE(scale.value_or(-1), fit);
    QCOMPARE(StickerZoomMath::FitScaleClamped(0.001, 5), 0.01);
    QCOMPARE(StickerZoomMath::FitScaleClamped(9, 5), 5.0);
}

void tst_StickerZoomMath::describeHit_data()
{
    QTest::addColumn<bool>("override");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("verdict");
    QTest::newRow("no envelope: the whole window") << false << false << QPoint(101, 101) << 0;
    QTest::newRow("inside") << true << true << QPoint(150, 150) << 1;
    QTest::newRow("right edge counts as inside") << true << true << QPoint(300, 150) << 1;
    QTest::newRow("outside, passed through") << true << true << QPoint(305, 150) << 2;
    QTest::newRow("outside, swallowed") << true << false << QPoint(305, 150) << 3;
}

void tst_StickerZoomMath::describeHit()
{
    QFETCH(bool, override);
    QFETCH(bool, installed);
    QFETCH(QPoint, point);
    QFETCH(int, verdict);
    WheelHitThreadSafeSnapshot snapshot;
    snapshot.Hwnd = 7;
    snapshot.WheelVisualOverride = override;
    snapshot.HitTransparencyInstalled = installed;
    snapshot.Scaling = 2;
    snapshot.WinOriginX = 0; // stale: the live origin wins
    snapshot.EffectiveHitRectDip = QRectF(10, 10, 100, 100);
    QString description;
    QCOMPARE(snapshot.Describe(point, QPoint(80, 80), description), verdict);
    QVERIFY(description.contains(installed ? u"穿透子类化在位=是"_qs : u"穿透子类化在位=否"_qs));
}

void tst_StickerZoomMath::snapshotText()
{
    WheelHitThreadSafeSnapshot a;
    a.Hwnd = 42;
    a.IsVisible = true;
    a.EffectiveHitRectDip = QRectF(0, 0, 432, 332);
    a.ScreenHitRightPx = 432;
    WheelHitThreadSafeSnapshot b = a;
    QCOMPARE(a, b);
    b.IsClosed = true;
    QVERIFY(!(a == b));
    QVERIFY2(a.ToString().startsWith(u"WheelHitThreadSafeSnapshot { Hwnd = 42, HitTransparencyInstalled = False"_qs),
             qPrintable(a.ToString()));
    QVERIFY(a.ToString().contains(u"IsVisible = True"_qs));
    QVERIFY(a.ToString().endsWith(u"ScreenHitBottomPx = 0 }"_qs));
}

QTEST_APPLESS_MAIN(tst_StickerZoomMath)
#include "tst_StickerZoomMath.moc"
