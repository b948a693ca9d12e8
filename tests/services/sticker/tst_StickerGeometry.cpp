#include "services/sticker/StickerGeometry.h"

#include <QTest>

#include <cmath>

using Ostrane::Services::StickerGeometry;

class tst_StickerGeometry : public QObject
{
    Q_OBJECT

private slots:
    void snapStablePx_data();
    void snapStablePx();
    void displayDipHasFloor();
    void maxScale_data();
    void maxScale();
    void workAreaBounds_data();
    void workAreaBounds();
    void clampVisibleContentPosition_data();
    void clampVisibleContentPosition();
    void clampRectToWorkAreaShrinksWithoutMoving();
    void fitImageViewportAxis_data();
    void fitImageViewportAxis();
    void clampRectKeepPinnedEdge_data();
    void clampRectKeepPinnedEdge();
    void workAreaSurfaceLimit();
    void visibleSourceBounds_data();
    void visibleSourceBounds();
    void blankSpace_data();
    void blankSpace();
    void describeWin32Error_data();
    void describeWin32Error();
};

void tst_StickerGeometry::snapStablePx_data()
{
    QTest::addColumn<double>("dip");
    QTest::addColumn<double>("scaling");
    QTest::addColumn<int>("px");
    QTest::newRow("29 px unstable at 1.1") << 29 / 1.1 << 1.1 << 28;
    QTest::newRow("300 px source window at 1.5") << 232.0 << 1.5 << 348;
    QTest::newRow("1.25 stable") << 29 / 1.25 << 1.25 << 29;
    QTest::newRow("1.5 stable odd") << 347 / 1.5 << 1.5 << 347;
    QTest::newRow("2 stable") << 14.5 << 2.0 << 29;
    QTest::newRow("half rounds to even") << 2.5 << 1.0 << 2;
    QTest::newRow("one stays") << 1.0 << 1.1 << 1;
}

void tst_StickerGeometry::snapStablePx()
{
    QFETCH(double, dip);
    QFETCH(double, scaling);
    QFETCH(int, px);
    QCOMPARE(StickerGeometry::SnapStablePx(dip, scaling), px);
}

void tst_StickerGeometry::displayDipHasFloor()
{
    QCOMPARE(StickerGeometry::DisplayDipAt(1, 1.0, 1.0), 20.0);
    QCOMPARE(StickerGeometry::DisplayDipAt(300, 1.0, 1.5), 200.0);
    // 52 DIP window for a 1 x 1 source, before snapping.
    QCOMPARE(StickerGeometry::DisplayDipAt(1, 5.0, 2.0) + 32, 52.0);
}

void tst_StickerGeometry::maxScale_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("uncapped");
    QTest::addColumn<double>("scale");
    QTest::newRow("4000x3000") << 4000 << 3000 << false << 4.0;
    QTest::newRow("2000x1000") << 2000 << 1000 << false << 5.0;
    QTest::newRow("empty") << 0 << 0 << false << 5.0;
    QTest::newRow("uncapped") << 8000 << 100 << true << 5.0;
}

void tst_StickerGeometry::maxScale()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, uncapped);
    QFETCH(double, scale);
    QCOMPARE(StickerGeometry::MaxScale(width, height, uncapped), scale);
}

void tst_StickerGeometry::workAreaBounds_data()
{
    QTest::addColumn<QList<QRect>>("rects");
    QTest::addColumn<QRect>("bounds");
    QTest::newRow("none") << QList<QRect>{} << QRect(0, 0, 0, 0);
    QTest::newRow("one") << QList<QRect>{QRect(10, 20, 100, 50)} << QRect(10, 20, 100, 50);
    QTest::newRow("side by side") << QList<QRect>{QRect(0, 0, 1920, 1040), QRect(1920, -200, 1280, 1024)}
                                  << QRect(0, -200, 3200, 1240);
    QTest::newRow("leading zero rect is skipped")
        << QList<QRect>{QRect(0, 0, 0, 0), QRect(50, 50, 10, 10)} << QRect(50, 50, 10, 10);
}

void tst_StickerGeometry::workAreaBounds()
{
    QFETCH(QList<QRect>, rects);
    QFETCH(QRect, bounds);
    const QRect result = StickerGeometry::WorkAreaBounds(rects);
    QCOMPARE(QList<int>({result.x(), result.y(), result.width(), result.height()}),
             QList<int>({bounds.x(), bounds.y(), bounds.width(), bounds.height()}));
}

void tst_StickerGeometry::clampVisibleContentPosition_data()
{
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<QRectF>("visible");
    QTest::addColumn<double>("scaling");
    QTest::addColumn<QList<QRect>>("displays");
    QTest::addColumn<QPoint>("result");
    const QList<QRect> one{QRect(0, 0, 1920, 1040)};
    QTest::newRow("already valid") << QPoint(100, 100) << QRectF(16, 16, 400, 300) << 1.0 << one << QPoint(100, 100);
    QTest::newRow("off the left keeps 32 px")
        << QPoint(-1000, 100) << QRectF(16, 16, 400, 300) << 1.0 << one << QPoint(-384, 100);
    QTest::newRow("off the right at 1.5 keeps 48 px")
        << QPoint(5000, 100) << QRectF(24, 24, 400, 300) << 1.5 << one << QPoint(1848, 100);
    QTest::newRow("10 px content must lie wholly on the display")
        << QPoint(-100, 0) << QRectF(16, 16, 10, 10) << 1.0 << one << QPoint(-16, 0);
    QTest::newRow("empty visible is never clamped")
        << QPoint(-5000, -5000) << QRectF() << 1.0 << one << QPoint(-5000, -5000);
    QTest::newRow("nearest display wins")
        << QPoint(4000, 100) << QRectF(0, 0, 100, 100) << 1.0
        << QList<QRect>{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)} << QPoint(3808, 100);
    QTest::newRow("tie: earlier display wins")
        << QPoint(-105, 500) << QRectF(0, 0, 10, 10) << 1.0
        << QList<QRect>{QRect(0, 0, 100, 1000), QRect(-300, 0, 100, 1000)} << QPoint(0, 500);
    QTest::newRow("no display fits") << QPoint(7, 7) << QRectF(0, 0, 100, 100) << 1.0
                                     << QList<QRect>{QRect(0, 0, 0, 10)} << QPoint(7, 7);
}

void tst_StickerGeometry::clampVisibleContentPosition()
{
    QFETCH(QPoint, origin);
    QFETCH(QRectF, visible);
    QFETCH(double, scaling);
    QFETCH(QList<QRect>, displays);
    QFETCH(QPoint, result);
    int x = origin.x(), y = origin.y();
    StickerGeometry::ClampVisibleContentPosition(x, y, visible, scaling, displays);
    QCOMPARE(QPoint(x, y), result);
}

void tst_StickerGeometry::clampRectToWorkAreaShrinksWithoutMoving()
{
    int x = 0, y = 0, w = 100, h = 500;
    bool moved = true;
    StickerGeometry::ClampRectToWorkArea(x, y, w, h, 1.1, moved,
                                         [](int width, int height) { return QRectF(0, 0, width, height); },
                                         {QRect(0, 0, 29, 1040)});
    // 29 px is unstable at 1.1: the window takes the stable 28.
    QCOMPARE(w, 28);
    QCOMPARE(h, 500);
    QCOMPARE(QPoint(x, y), QPoint(0, 0));
    QCOMPARE(moved, false);
}

void tst_StickerGeometry::fitImageViewportAxis_data()
{
    QTest::addColumn<QList<double>>("in"); // start, length, area start, area length, margin
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("length");
    QTest::newRow("fits") << QList<double>{100, 400, 0, 1920, 16} << 100.0 << 400.0;
    QTest::newRow("overflows both sides") << QList<double>{-500, 3000, 0, 1920, 16} << 16.0 << 1888.0;
    QTest::newRow("grown but inside the area") << QList<double>{1000, 1500, 0, 1920, 16} << 1000.0 << 1500.0;
    QTest::newRow("overflows right") << QList<double>{1000, 2000, 0, 1920, 16} << 1000.0 << 904.0;
}

void tst_StickerGeometry::fitImageViewportAxis()
{
    QFETCH(QList<double>, in);
    QFETCH(double, start);
    QFETCH(double, length);
    double outStart = 0, outLength = 0;
    StickerGeometry::FitImageViewportAxis(in[0], in[1], in[2], in[3], in[4], outStart, outLength);
    QCOMPARE(outStart, start);
    QCOMPARE(outLength, length);
}

void tst_StickerGeometry::clampRectKeepPinnedEdge_data()
{
    QTest::addColumn<bool>("west");
    QTest::addColumn<QRect>("result");
    QTest::newRow("west edge keeps the right edge") << true << QRect(100, 0, 1920, 500);
    QTest::newRow("east edge keeps the left edge") << false << QRect(-200, 0, 1920, 500);
}

void tst_StickerGeometry::clampRectKeepPinnedEdge()
{
    QFETCH(bool, west);
    QFETCH(QRect, result);
    int x = -200, y = 0, w = 2220, h = 500;
    StickerGeometry::ClampRectKeepPinnedEdge(x, y, w, h, west, false, QRect(0, 0, 1920, 1040));
    QCOMPARE(QRect(x, y, w, h), result);
}

void tst_StickerGeometry::workAreaSurfaceLimit()
{
    double w = 0, h = 0;
    StickerGeometry::WorkAreaSurfaceLimit(1.5, QRect(0, 0, 1920, 1040), w, h);
    QCOMPARE(w, 1872.0);
    QCOMPARE(h, 992.0);
    StickerGeometry::WorkAreaSurfaceLimit(1.0, QRect(), w, h);
    QVERIFY(std::isinf(w) && std::isinf(h));
}

void tst_StickerGeometry::visibleSourceBounds_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("band");
    QTest::addColumn<QRectF>("bounds");

    QImage opaque(200, 100, QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QTest::newRow("opaque with a 37 px band is not scanned") << opaque << 37 << QRectF(37, 37, 126, 26);
    QTest::newRow("band limited to half the short side") << opaque << 80 << QRectF(49, 49, 102, 2);

    QImage clear(50, 40, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    QTest::newRow("wholly transparent") << clear << 0 << QRectF();

    QImage island = clear.copy();
    for (int y = 10; y < 20; ++y)
        for (int x = 5; x < 30; ++x)
            island.setPixelColor(x, y, QColor(255, 0, 0, y == 10 ? 1 : 255));
    QTest::newRow("transparent edges trimmed, alpha 1 counts") << island << 0 << QRectF(5, 10, 25, 10);
    QTest::newRow("band inset first") << island << 12 << QRectF(12, 12, 18, 8);
}

void tst_StickerGeometry::visibleSourceBounds()
{
    QFETCH(QImage, image);
    QFETCH(int, band);
    QFETCH(QRectF, bounds);
    QCOMPARE(StickerGeometry::VisibleSourceBounds(image, band), bounds);
}

void tst_StickerGeometry::blankSpace_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("blank");
    QTest::newRow("on the first line's text") << 50.0 << 5.0 << false;
    QTest::newRow("right of the first line") << 101.0 << 5.0 << true;
    QTest::newRow("trailing white space counts as text") << 140.0 << 25.0 << false;
    QTest::newRow("right of the second line") << 151.0 << 25.0 << true;
    QTest::newRow("below the last line") << 10.0 << 40.0 << true;
    QTest::newRow("above the text") << 10.0 << -1.0 << false;
}

void tst_StickerGeometry::blankSpace()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, blank);
    const QList<QSizeF> lines{QSizeF(100, 20), QSizeF(150, 20)};
    QCOMPARE(StickerGeometry::IsPointInBlankSpace(lines, x, y), blank);
    QCOMPARE(StickerGeometry::IsPointInBlankSpace({}, x, y), false);
}

void tst_StickerGeometry::describeWin32Error_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << QStringLiteral("0（无错误：调用返回成功但几何仍被系统否决，见失活上下文那条）");
    QTest::newRow("87") << 87 << QStringLiteral("87（ERROR_INVALID_PARAMETER——句柄无效或窗口正在销毁）");
    QTest::newRow("1400") << 1400 << QStringLiteral("1400（ERROR_INVALID_WINDOW_HANDLE——窗口已不存在）");
    QTest::newRow("other") << 5 << QStringLiteral("5");
}

void tst_StickerGeometry::describeWin32Error()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(StickerGeometry::DescribeWin32Error(code), text);
}

QTEST_APPLESS_MAIN(tst_StickerGeometry)
#include "tst_StickerGeometry.moc"
