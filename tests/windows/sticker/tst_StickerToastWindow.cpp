#include "support/TopLevelWidgets.h"
#include "windows/sticker/StickerToastWindow.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

using Ostrane::Windows::StickerToastWindow;

class tst_StickerToastWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void wrapWidth_data();
    void wrapWidth();
    void wholePixelSize();
    void placement_data();
    void placement();
    void pendingToastIsReplaced();
    void liveToastUpdatesInPlace();
    void plainToastsCloseByThemselves();
    void hiddenAnchorShowsAtScreenCentre();
    void neverTakesFocusOrPointer();
};

void tst_StickerToastWindow::cleanup()
{
    Tamrix::Test::DeleteTopLevelWidgets();
}

void tst_StickerToastWindow::wrapWidth_data()
{
    QTest::addColumn<int>("primaryWidth");
    QTest::addColumn<double>("scaling");
    QTest::addColumn<double>("wrapAt");
    QTest::newRow("1920 px at 1") << 1920 << 1.0 << 1888.0;
    QTest::newRow("1920 px at 1.5") << 1920 << 1.5 << 1248.0;
    QTest::newRow("narrower than 72 DIP") << 60 << 1.0 << 40.0;
}

void tst_StickerToastWindow::wrapWidth()
{
    QFETCH(int, primaryWidth);
    QFETCH(double, scaling);
    QFETCH(double, wrapAt);
    QCOMPARE(StickerToastWindow::MaxContentWidthDip(primaryWidth, scaling), wrapAt);
}

void tst_StickerToastWindow::wholePixelSize()
{
    QCOMPARE(StickerToastWindow::WholePixelSize(QSizeF(200.4, 30), 1.5), QSize(301, 45));
    QCOMPARE(StickerToastWindow::WholePixelSize(QSizeF(100, 20.1), 1.0), QSize(100, 21));
}

void tst_StickerToastWindow::placement_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QRect>("primary");
    QTest::addColumn<QPoint>("origin");
    const QRect screen(0, 0, 1920, 1080);
    QTest::newRow("top centre") << u"top"_qs << screen << QPoint(860, 162);
    QTest::newRow("screen centre is 42 % down") << u"centre"_qs << screen << QPoint(860, 454);
    QTest::newRow("half rounds to even") << u"top"_qs << QRect(0, 0, 201, 100) << QPoint(0, 15);
    QTest::newRow("never left of 0") << u"top"_qs << QRect(-1920, 0, 1920, 1080) << QPoint(0, 162);
    QTest::newRow("over an anchor, unclamped") << u"anchor"_qs << screen << QPoint(-120, 35);
}

void tst_StickerToastWindow::placement()
{
    QFETCH(QString, where);
    QFETCH(QRect, primary);
    QFETCH(QPoint, origin);
    const QSize toast(200, 40);
    if (where == u"top"_qs)
        QCOMPARE(StickerToastWindow::TopCenterPx(primary, toast), origin);
    else if (where == u"centre"_qs)
        QCOMPARE(StickerToastWindow::ScreenCenterPx(primary, toast), origin);
    else
        QCOMPARE(StickerToastWindow::OverAnchorPx(QPoint(-200, 10), QSizeF(360, 90), toast, 1.0), origin);
}

void tst_StickerToastWindow::pendingToastIsReplaced()
{
    QPointer<StickerToastWindow> first = StickerToastWindow::ShowPendingAtTop(u"正在处理"_qs);
    QPointer<StickerToastWindow> second = StickerToastWindow::ShowPendingAtTop(u"还在处理"_qs);
    QVERIFY(first && second);
    QVERIFY(!first->isVisible());
    QVERIFY(second->isVisible());
    QCOMPARE(StickerToastWindow::PendingToast(), second.data());
    QCOMPARE(second->Text(), u"还在处理"_qs);
    QCOMPARE(second->CloseTimerRemainingMs(), -1);
    second->close();
    QCOMPARE(StickerToastWindow::PendingToast(), nullptr);
    QPointer<StickerToastWindow> third = StickerToastWindow::ShowPendingAtTop(u"第三个"_qs);
    QTRY_VERIFY(!first);
    QCOMPARE(StickerToastWindow::PendingToast(), third.data());
}

void tst_StickerToastWindow::liveToastUpdatesInPlace()
{
    StickerToastWindow::ShowOrUpdateAtTop(u"不透明度 90%"_qs);
    QPointer<StickerToastWindow> live = StickerToastWindow::LiveValueToast();
    QVERIFY(live && live->isVisible());
    const int firstWidth = live->GeometryPx().width();
    StickerToastWindow::ShowOrUpdateAtTop(u"不透明度 100%，再长一些的说明"_qs);
    QCOMPARE(StickerToastWindow::LiveValueToast(), live.data());
    QCOMPARE(live->Text(), u"不透明度 100%，再长一些的说明"_qs);
    QVERIFY(live->GeometryPx().width() > firstWidth);
    QVERIFY(live->CloseTimerRemainingMs() > StickerToastWindow::ShowMs - 200);
    live->close();
    QCOMPARE(StickerToastWindow::LiveValueToast(), nullptr);
    StickerToastWindow::ShowOrUpdateAtTop(u"新的"_qs);
    QVERIFY(StickerToastWindow::LiveValueToast() && StickerToastWindow::LiveValueToast() != live.data());
}

void tst_StickerToastWindow::plainToastsCloseByThemselves()
{
    QPointer<StickerToastWindow> top = StickerToastWindow::ShowAtTop(u"已贴到屏幕"_qs);
    QPointer<StickerToastWindow> other = StickerToastWindow::Show(u"已复制"_qs);
    QVERIFY(top->isVisible() && other->isVisible());
    QVERIFY(top->CloseTimerRemainingMs() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!top && !other, 10000);
}

void tst_StickerToastWindow::hiddenAnchorShowsAtScreenCentre()
{
    QWidget anchor;
    QPointer<StickerToastWindow> over = StickerToastWindow::Show(u"居中"_qs, &anchor);
    QPointer<StickerToastWindow> centre = StickerToastWindow::Show(u"居中"_qs);
    QCOMPARE(over->GeometryPx(), centre->GeometryPx());
}

void tst_StickerToastWindow::neverTakesFocusOrPointer()
{
    StickerToastWindow* toast = StickerToastWindow::ShowAtTop(u"提示"_qs);
    QVERIFY(toast->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    QVERIFY(toast->windowFlags() & Qt::WindowTransparentForInput);
    QVERIFY(toast->testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(toast->windowTitle(), u"StickerToast"_qs);
    QVERIFY(toast->findChild<QWidget*>(u"TxtMessage"_qs));
}

QTEST_MAIN(tst_StickerToastWindow)
#include "tst_StickerToastWindow.moc"
