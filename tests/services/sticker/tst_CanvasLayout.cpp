#include "services/sticker/CanvasLayout.h"
#include "services/sticker/StickerGeometry.h"

#include <QTest>

#include <cmath>

using Ostrane::Services::CanvasLayout;
using Ostrane::Services::StickerGeometry;

namespace {

bool Near(double a, double b, double eps = 1e-9)
{
    return std::abs(a - b) <= eps;
}

bool NearRect(const QRectF& a, const QRectF& b, double eps = 1e-9)
{
    return Near(a.x(), b.x(), eps) && Near(a.y(), b.y(), eps) && Near(a.width(), b.width(), eps) &&
           Near(a.height(), b.height(), eps);
}

QString Describe(const QRectF& r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class tst_CanvasLayout : public QObject
{
    Q_OBJECT

private slots:
    void boardAndFirstPicture();
    void clamp_data();
    void clamp();
    void hitTakesTheTopmost();
    void grip_data();
    void grip();
    void cornerZones_data();
    void cornerZones();
    void resizeFrames_data();
    void resizeFrames();
    void resizeReportsAnUnchangedWindow();
    void boardZoomRange_data();
    void boardZoomRange();
    void boardZoomKeepsTheAnchor_data();
    void boardZoomKeepsTheAnchor();
    void boardZoomStopsAtItsLimits();
    void pictureZoom_data();
    void pictureZoom();
    void mergeSize_data();
    void mergeSize();
    void pinGeometry();
};

void tst_CanvasLayout::boardAndFirstPicture()
{
    QCOMPARE(CanvasLayout::BoardForClient(QSizeF(332, 232)), QSizeF(300, 200));
    QCOMPARE(CanvasLayout::BoardForClient(QSizeF(20, 40)), QSizeF(1, 8));

    // 90% of the image about its centre.
    const QRectF first = CanvasLayout::FirstPictureRect(QRectF(10, 20, 200, 100));
    QVERIFY2(NearRect(first, QRectF(20, 25, 180, 90)), qPrintable(Describe(first)));
    QVERIFY(Near(first.center().x(), 110) && Near(first.center().y(), 70));

    // Entering again: the kept pictures follow the new board proportionally.
    const QRectF rescaled = CanvasLayout::RescaleToBoard(QRectF(20, 25, 180, 90), QSizeF(300, 200), QSizeF(600, 300));
    QVERIFY2(NearRect(rescaled, QRectF(40, 37.5, 360, 135)), qPrintable(Describe(rescaled)));
}

void tst_CanvasLayout::clamp_data()
{
    QTest::addColumn<QRectF>("picture");
    QTest::addColumn<QSizeF>("board");
    QTest::addColumn<QRectF>("expected");
    const QSizeF board(200, 100);
    QTest::newRow("inside stays") << QRectF(50, 30, 40, 20) << board << QRectF(50, 30, 40, 20);
    QTest::newRow("10 DIP far left: right edge 10 into the board")
        << QRectF(-1000, 30, 10, 10) << board << QRectF(0, 30, 10, 10);
    QTest::newRow("100 DIP far left: 24 visible") << QRectF(-1000, 30, 100, 50) << board << QRectF(-76, 30, 100, 50);
    QTest::newRow("100 DIP far right: 24 visible") << QRectF(1000, 30, 100, 50) << board << QRectF(176, 30, 100, 50);
    QTest::newRow("far up: 24 visible") << QRectF(50, -500, 100, 50) << board << QRectF(50, -26, 100, 50);
    QTest::newRow("far down, small picture fully in") << QRectF(50, 500, 10, 10) << board << QRectF(50, 90, 10, 10);
    QTest::newRow("hanging out less than allowed stays")
        << QRectF(-60, -20, 100, 50) << board << QRectF(-60, -20, 100, 50);
    QTest::newRow("board narrower than 24: the board's width stays covered")
        << QRectF(-500, 0, 100, 10) << QSizeF(20, 100) << QRectF(-80, 0, 100, 10);
}

void tst_CanvasLayout::clamp()
{
    QFETCH(QRectF, picture);
    QFETCH(QSizeF, board);
    QFETCH(QRectF, expected);
    const QRectF clamped = CanvasLayout::ClampPicture(picture, board);
    QVERIFY2(NearRect(clamped, expected), qPrintable(Describe(clamped)));
}

void tst_CanvasLayout::hitTakesTheTopmost()
{
    const QList<QRectF> stack{QRectF(0, 0, 100, 100), QRectF(50, 50, 100, 100)};
    QCOMPARE(CanvasLayout::HitPicture(stack, QPointF(10, 10)), 0);
    QCOMPARE(CanvasLayout::HitPicture(stack, QPointF(75, 75)), 1);
    QCOMPARE(CanvasLayout::HitPicture(stack, QPointF(150, 150)), 1); // edges count
    QCOMPARE(CanvasLayout::HitPicture(stack, QPointF(150.01, 150)), -1);
    QCOMPARE(CanvasLayout::HitPicture({}, QPointF(0, 0)), -1);
}

void tst_CanvasLayout::grip_data()
{
    QTest::addColumn<QSizeF>("board");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("30 x 20: 22 x 16, top 2") << QSizeF(30, 20) << QRectF(4, 2, 22, 16);
    QTest::newRow("large board: 64 x 24, top 8") << QSizeF(400, 300) << QRectF(168, 8, 64, 24);
    QTest::newRow("tiny board: at least 1 x 1") << QSizeF(5, 3) << QRectF(2, 1, 1, 1);
}

void tst_CanvasLayout::grip()
{
    QFETCH(QSizeF, board);
    QFETCH(QRectF, expected);
    const QRectF grip = CanvasLayout::GripRect(board);
    QVERIFY2(NearRect(grip, expected), qPrintable(Describe(grip)));
}

void tst_CanvasLayout::cornerZones_data()
{
    QTest::addColumn<QPointF>("windowDip");
    QTest::addColumn<QSizeF>("board");
    QTest::addColumn<int>("corner");
    const QSizeF board(200, 100);
    // The board starts at (16, 16) in the window.
    QTest::newRow("top-left") << QPointF(16, 16) << board << 0;
    QTest::newRow("12 DIP into the top-left zone") << QPointF(28, 28) << board << 0;
    QTest::newRow("just past 12 DIP") << QPointF(28.5, 16) << board << -1;
    QTest::newRow("4 DIP outside the top-left") << QPointF(12, 12) << board << 0;
    QTest::newRow("past the 4 DIP slack") << QPointF(11.5, 16) << board << -1;
    QTest::newRow("top-right") << QPointF(16 + 195, 16 + 5) << board << 2;
    QTest::newRow("bottom-left") << QPointF(16 + 5, 16 + 95) << board << 5;
    QTest::newRow("bottom-right") << QPointF(216, 116) << board << 7;
    QTest::newRow("4 DIP outside the bottom-right") << QPointF(220, 120) << board << 7;
    QTest::newRow("beyond the bottom-right") << QPointF(220.5, 116) << board << -1;
    QTest::newRow("middle of the top edge") << QPointF(116, 16) << board << -1;
    QTest::newRow("centre") << QPointF(116, 66) << board << -1;
    // A 10 DIP board has zones of half its size: every point is a corner.
    QTest::newRow("small board, west half") << QPointF(21, 21) << QSizeF(10, 10) << 0;
    QTest::newRow("small board, east half") << QPointF(22, 22) << QSizeF(10, 10) << 7;
}

void tst_CanvasLayout::cornerZones()
{
    QFETCH(QPointF, windowDip);
    QFETCH(QSizeF, board);
    QFETCH(int, corner);
    QCOMPARE(CanvasLayout::ResizeCornerAt(windowDip, board), corner);
}

void tst_CanvasLayout::resizeFrames_data()
{
    QTest::addColumn<double>("s");
    QTest::addColumn<int>("corner");
    QTest::addColumn<QRectF>("start");
    QTest::addColumn<QPointF>("delta");
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QRect>("window");

    const QRectF start(100, 100, 300, 200);
    const QRect work(0, 0, 1920, 1080);
    QTest::newRow("bottom-right grows, top-left stays")
        << 1.0 << 7 << start << QPointF(50, 20) << work << QRect(100, 100, 350, 220);
    QTest::newRow("top-left grows up-left, bottom-right stays")
        << 1.0 << 0 << start << QPointF(-30, -40) << work << QRect(70, 60, 330, 240);
    QTest::newRow("top-right") << 1.0 << 2 << start << QPointF(10, -10) << work << QRect(100, 90, 310, 210);
    QTest::newRow("bottom-left") << 1.0 << 5 << start << QPointF(-10, 10) << work << QRect(90, 100, 310, 210);
    QTest::newRow("bottom-right stops at 72")
        << 1.0 << 7 << start << QPointF(-1000, -1000) << work << QRect(100, 100, 72, 72);
    QTest::newRow("top-left stops at 72, the bottom-right stays")
        << 1.0 << 0 << start << QPointF(1000, 1000) << work << QRect(328, 228, 72, 72);
    QTest::newRow("at 1.5 the minimum is 108 stable px")
        << 1.5 << 0 << QRectF(150, 150, 450, 300) << QPointF(1000, 1000) << work << QRect(492, 342, 108, 108);
    QTest::newRow("at most the work area")
        << 1.0 << 7 << start << QPointF(5000, 5000) << work << QRect(100, 100, 1920, 1080);
    QTest::newRow("a window below 72 keeps its size but does not shrink")
        << 1.0 << 7 << QRectF(0, 0, 50, 60) << QPointF(-20, 5) << work << QRect(0, 0, 50, 65);
    QTest::newRow("half pixels round to even")
        << 1.0 << 7 << start << QPointF(0.5, 1.5) << work << QRect(100, 100, 300, 202);
}

void tst_CanvasLayout::resizeFrames()
{
    QFETCH(double, s);
    QFETCH(int, corner);
    QFETCH(QRectF, start);
    QFETCH(QPointF, delta);
    QFETCH(QRect, workArea);
    QFETCH(QRect, window);

    CanvasLayout::ResizeStart press;
    press.Corner = corner;
    press.WindowPx = start;
    press.PressPx = QPointF(start.x() + 5, start.y() + 5);
    const QSizeF startBoard(start.width() / s - 32, start.height() / s - 32);
    // Small pictures near the middle of the board: none is clamped unless
    // the board gets very small.
    const QPointF middle(startBoard.width() / 2, startBoard.height() / 2);
    press.Pictures = {QRectF(middle.x() - 5, middle.y() - 5, 10, 10), QRectF(middle.x(), middle.y() - 8, 8, 8)};

    const CanvasLayout::ResizeFrame frame = CanvasLayout::ResizeTo(press, press.PressPx + delta, s, workArea, start);
    QCOMPARE(frame.WindowPx, window);
    QVERIFY(!frame.Unchanged);
    QVERIFY(Near(frame.Board.width(), window.width() / s - 32));
    QVERIFY(Near(frame.Board.height(), window.height() / s - 32));
    QCOMPARE(frame.Pictures.size(), press.Pictures.size());
    for (qsizetype i = 0; i < frame.Pictures.size(); ++i) {
        const QRectF& after = frame.Pictures[i];
        QCOMPARE(after.size(), press.Pictures[i].size());
        QCOMPARE(CanvasLayout::ClampPicture(after, frame.Board), after);
        // Pictures keep their screen places unless the board pushed them in.
        const QRectF screenBefore = CanvasLayout::PinPictureRect(start.topLeft().toPoint(), press.Pictures[i], s);
        const QRectF screenAfter = CanvasLayout::PinPictureRect(window.topLeft(), after, s);
        const QRectF unclamped =
            press.Pictures[i].translated((start.x() - window.x()) / s, (start.y() - window.y()) / s);
        if (CanvasLayout::ClampPicture(unclamped, frame.Board) == unclamped)
            QVERIFY2(NearRect(screenBefore, screenAfter, 1e-6),
                     qPrintable(Describe(screenBefore) + QLatin1Char(' ') + Describe(screenAfter)));
    }
}

void tst_CanvasLayout::resizeReportsAnUnchangedWindow()
{
    CanvasLayout::ResizeStart press;
    press.Corner = 7;
    press.WindowPx = QRectF(100, 100, 300, 200);
    press.PressPx = QPointF(400, 300);
    const QRect work(0, 0, 1920, 1080);
    QVERIFY(CanvasLayout::ResizeTo(press, QPointF(400, 300), 1, work, press.WindowPx).Unchanged);
    QVERIFY(CanvasLayout::ResizeTo(press, QPointF(400.2, 300), 1, work, QRectF(100, 100, 300.005, 200)).Unchanged);
    QVERIFY(!CanvasLayout::ResizeTo(press, QPointF(401, 300), 1, work, press.WindowPx).Unchanged);
    QVERIFY(!CanvasLayout::ResizeTo(press, QPointF(400, 300), 1, work, QRectF(101, 100, 300, 200)).Unchanged);
}

void tst_CanvasLayout::boardZoomRange_data()
{
    QTest::addColumn<QSizeF>("base");
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<double>("s");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    const QRect hd(0, 0, 1920, 1080);
    QTest::newRow("large board: 10%, the work area") << QSizeF(1000, 800) << hd << 1.0 << 0.1 << (1080.0 - 32) / 800;
    QTest::newRow("40 DIP for the smaller side") << QSizeF(268, 168) << QRect() << 1.0 << 40.0 / 168 << 5.0;
    QTest::newRow("never below 100% for a small board") << QSizeF(30, 20) << QRect() << 1.0 << 1.0 << 5.0;
    QTest::newRow("500% when the work area holds more") << QSizeF(100, 100) << hd << 1.0 << 0.4 << 5.0;
    QTest::newRow("work area in DIP at scale 2") << QSizeF(500, 300) << hd << 2.0 << 40.0 / 300 << (540.0 - 32) / 300;
    QTest::newRow("a work area below the minimum leaves the minimum")
        << QSizeF(100, 100) << QRect(0, 0, 50, 50) << 1.0 << 0.4 << 0.4;
}

void tst_CanvasLayout::boardZoomRange()
{
    QFETCH(QSizeF, base);
    QFETCH(QRect, workArea);
    QFETCH(double, s);
    QFETCH(double, min);
    QFETCH(double, max);
    const CanvasLayout::ZoomRange range = CanvasLayout::BoardZoomRange(base, workArea, s);
    QVERIFY2(Near(range.Min, min), qPrintable(QString::number(range.Min)));
    QVERIFY2(Near(range.Max, max), qPrintable(QString::number(range.Max)));
}

void tst_CanvasLayout::boardZoomKeepsTheAnchor_data()
{
    QTest::addColumn<double>("s");
    QTest::addColumn<QPointF>("anchor");
    QTest::newRow("board's top-left at 1") << 1.0 << QPointF(16, 16);
    QTest::newRow("board's centre at 1") << 1.0 << QPointF(116, 66);
    QTest::newRow("off-centre at 1.5") << 1.5 << QPointF(60, 30);
}

void tst_CanvasLayout::boardZoomKeepsTheAnchor()
{
    QFETCH(double, s);
    QFETCH(QPointF, anchor);
    const QSizeF base(200, 100);
    const QPoint origin(100, 100);
    const CanvasLayout::BoardZoom zoom =
        CanvasLayout::ZoomBoard(1.0, 1.1, base, base, origin, anchor, QRect(0, 0, 3840, 2160), s);
    QVERIFY(zoom.Changed);
    QVERIFY(Near(zoom.Zoom, 1.1));
    QCOMPARE(zoom.WindowPx.width(), StickerGeometry::SnapStablePx(1.1 * 200 + 32, s));
    QCOMPARE(zoom.WindowPx.height(), StickerGeometry::SnapStablePx(1.1 * 100 + 32, s));
    QVERIFY(Near(zoom.Board.width(), zoom.WindowPx.width() / s - 32));
    QVERIFY(Near(zoom.Kx, zoom.Board.width() / 200));
    // The board point under the anchor stays on screen within a pixel.
    const QPointF boardPoint = (anchor - QPointF(16, 16));
    const double before = origin.x() + (16 + boardPoint.x()) * s;
    const double after = zoom.WindowPx.x() + (16 + boardPoint.x() * zoom.Kx) * s;
    QVERIFY2(std::abs(before - after) <= 0.5, qPrintable(QStringLiteral("%1 %2").arg(before).arg(after)));
    const double beforeY = origin.y() + (16 + boardPoint.y()) * s;
    const double afterY = zoom.WindowPx.y() + (16 + boardPoint.y() * zoom.Ky) * s;
    QVERIFY2(std::abs(beforeY - afterY) <= 0.5, qPrintable(QStringLiteral("%1 %2").arg(beforeY).arg(afterY)));
}

void tst_CanvasLayout::boardZoomStopsAtItsLimits()
{
    const QSizeF base(200, 100);
    const QRect work(0, 0, 1920, 1080);
    const QPoint origin(0, 0);
    const CanvasLayout::BoardZoom down =
        CanvasLayout::ZoomBoard(1.0, 0.01, base, base, origin, QPointF(16, 16), work, 1);
    QVERIFY(down.Changed);
    QVERIFY(Near(down.Zoom, 0.4)); // 40 DIP for the 100 DIP side
    QVERIFY(!CanvasLayout::ZoomBoard(0.4, 0.9, base, down.Board, origin, QPointF(16, 16), work, 1).Changed);

    const CanvasLayout::BoardZoom up = CanvasLayout::ZoomBoard(1.0, 100, base, base, origin, QPointF(16, 16), work, 1);
    QVERIFY(Near(up.Zoom, 5.0));
    QVERIFY(!CanvasLayout::ZoomBoard(5.0, 1.1, base, up.Board, origin, QPointF(16, 16), work, 1).Changed);

    const CanvasLayout::BoardZoom fitWork =
        CanvasLayout::ZoomBoard(1.0, 100, base, base, origin, QPointF(16, 16), QRect(0, 0, 800, 600), 1);
    QVERIFY(Near(fitWork.Zoom, (800.0 - 32) / 200));
    QVERIFY(fitWork.WindowPx.width() <= 800);
}

void tst_CanvasLayout::pictureZoom_data()
{
    QTest::addColumn<double>("s");
    QTest::addColumn<QSize>("bitmap");
    QTest::addColumn<QRectF>("picture");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<QRectF>("expected");
    const QSize big(1000, 1000);
    QTest::newRow("1000 px at 500 DIP, one notch about the top-left")
        << 1.0 << big << QRectF(0, 0, 500, 500) << 1.1 << QPointF(0, 0) << QRectF(0, 0, 550, 550);
    QTest::newRow("about the centre") << 1.0 << big << QRectF(100, 100, 500, 500) << 1.1 << QPointF(350, 350)
                                      << QRectF(75, 75, 550, 550);
    QTest::newRow("up to 5 screen px per bitmap px")
        << 1.0 << big << QRectF(0, 0, 4900, 4900) << 1.1 << QPointF(0, 0) << QRectF(0, 0, 5000, 5000);
    QTest::newRow("at 5 it stays") << 1.0 << big << QRectF(0, 0, 5000, 5000) << 1.1 << QPointF(0, 0)
                                   << QRectF(0, 0, 5000, 5000);
    QTest::newRow("5 screen px are 2.5 DIP at scale 2")
        << 2.0 << big << QRectF(0, 0, 2400, 2400) << 1.1 << QPointF(0, 0) << QRectF(0, 0, 2500, 2500);
    QTest::newRow("beyond the maximum, not pushed further")
        << 1.0 << big << QRectF(0, 0, 6000, 6000) << 1.1 << QPointF(0, 0) << QRectF(0, 0, 6000, 6000);
    QTest::newRow("beyond the maximum, zooming out works")
        << 1.0 << big << QRectF(0, 0, 6000, 6000) << 1 / 1.1 << QPointF(0, 0) << QRectF(0, 0, 6000 / 1.1, 6000 / 1.1);
    QTest::newRow("down to 20 DIP (2%)") << 1.0 << big << QRectF(0, 0, 21, 21) << 1 / 1.1 << QPointF(0, 0)
                                         << QRectF(0, 0, 20, 20);
    QTest::newRow("down to 20 DIP for the smaller side")
        << 1.0 << QSize(100, 50) << QRectF(0, 0, 41, 20.5) << 1 / 1.1 << QPointF(0, 0) << QRectF(0, 0, 40, 20);
}

void tst_CanvasLayout::pictureZoom()
{
    QFETCH(double, s);
    QFETCH(QSize, bitmap);
    QFETCH(QRectF, picture);
    QFETCH(double, ratio);
    QFETCH(QPointF, pointer);
    QFETCH(QRectF, expected);
    const QRectF zoomed = CanvasLayout::ZoomPicture(picture, bitmap, ratio, pointer, s, QSizeF(10000, 10000));
    QVERIFY2(NearRect(zoomed, expected, 1e-6), qPrintable(Describe(zoomed)));
}

void tst_CanvasLayout::mergeSize_data()
{
    QTest::addColumn<QSizeF>("board");
    QTest::addColumn<double>("s");
    QTest::addColumn<QSize>("size");
    QTest::newRow("whole") << QSizeF(268, 168) << 1.0 << QSize(268, 168);
    QTest::newRow("halves to even") << QSizeF(268.5, 169.5) << 1.0 << QSize(268, 170);
    QTest::newRow("scale 1.5") << QSizeF(201, 101) << 1.5 << QSize(302, 152);
    QTest::newRow("at least 1") << QSizeF(0.2, 0.4) << 1.0 << QSize(1, 1);
}

void tst_CanvasLayout::mergeSize()
{
    QFETCH(QSizeF, board);
    QFETCH(double, s);
    QFETCH(QSize, size);
    QCOMPARE(CanvasLayout::MergeSize(board, s), size);
}

void tst_CanvasLayout::pinGeometry()
{
    const QPoint origin(1000, 500);
    QCOMPARE(CanvasLayout::PinPictureRect(origin, QRectF(10, 20, 100, 50), 1.5),
             QRectF(1000 + 26 * 1.5, 500 + 36 * 1.5, 150, 75));
    QCOMPARE(CanvasLayout::PinContentRect(origin, QSizeF(200, 100), 2), QRectF(1032, 532, 400, 200));
    QVERIFY(CanvasLayout::PinSizeAligned(QSizeF(232, 132), QSize(465, 265), 2));
    QVERIFY(CanvasLayout::PinSizeAligned(QSizeF(232, 132), QSize(465, 263), 2));
    QVERIFY(!CanvasLayout::PinSizeAligned(QSizeF(232, 132), QSize(466, 264), 2));
}

QTEST_APPLESS_MAIN(tst_CanvasLayout)
#include "tst_CanvasLayout.moc"
