#include "support/TestSupport.h"

#include "platform/x11/ToolkitConnection.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerFrameScheduler.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using Ostrane::Windows::StickerFocusManager;
using Ostrane::Windows::StickerWindow;
using Tamrix::Test::RunXdotool;

// Without a window manager: openbox binds Alt with the wheel itself.
class tst_StickerWindowFineZoom : public QObject
{
    Q_OBJECT

private slots:
    void altWheelZoomsByOnePercent_data();
    void altWheelZoomsByOnePercent();
};

void tst_StickerWindowFineZoom::altWheelZoomsByOnePercent_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("button");
    QTest::addColumn<double>("scale");
    QTest::newRow("Alt, up") << u"alt"_qs << u"4"_qs << 1.01;
    QTest::newRow("Alt, down") << u"alt"_qs << u"5"_qs << 1 / 1.01;
    QTest::newRow("Alt+Shift is a whole notch") << u"alt+shift"_qs << u"4"_qs << 1.1;
}

void tst_StickerWindowFineZoom::altWheelZoomsByOnePercent()
{
    QFETCH(QString, keys);
    QFETCH(QString, button);
    QFETCH(double, scale);
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkCyan);
    QPointer<StickerWindow> sticker = new StickerWindow(image);
    QSignalSpy opened(sticker.data(), &StickerWindow::Opened);
    sticker->SetStickerScreenPosition(QPoint(200, 150));
    sticker->show();
    StickerFocusManager::SetFocus(sticker);
    QVERIFY(opened.wait(5000));
    QVERIFY(RunXdotool({u"mousemove"_qs, u"400"_qs, u"300"_qs}));
    Ostrane::Platform::X11::ToolkitConnection::Sync();
    QCoreApplication::processEvents();
    QVERIFY(RunXdotool({u"keydown"_qs, keys}));
    QVERIFY(RunXdotool({u"click"_qs, button}));
    QVERIFY(RunXdotool({u"keyup"_qs, keys}));
    QTRY_VERIFY2(std::abs(sticker->Scale() - scale) < 1e-9, qPrintable(QString::number(sticker->Scale(), 'g', 12)));
    sticker->close();
}

QTEST_MAIN(tst_StickerWindowFineZoom)
#include "tst_StickerWindowFineZoom.moc"
