#include "StickerDesktop.h"

#include "platform/native/NativeMethods.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <xcb/xcb.h>

#include <cstring>

using Ostrane::Platform::NativeMethods;
using Ostrane::Windows::StickerWindow;

namespace {

const QColor Ink(0x20, 0x90, 0xE0);

} // namespace

class tst_StickerWindowHighDpi : public QObject
{
    Q_OBJECT

private slots:
    void windowIsWholeStablePixels_data();
    void windowIsWholeStablePixels();
    void toastIsWholePixels();
};

void tst_StickerWindowHighDpi::windowIsWholeStablePixels_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("window");
    QTest::newRow("300 px source") << QSize(300, 200) << QSize(348, 248);
    // 349 px is no whole number of logical pixels at 1.5.
    QTest::newRow("301 px source") << QSize(301, 150) << QSize(349, 198);
}

void tst_StickerWindowHighDpi::windowIsWholeStablePixels()
{
    QFETCH(QSize, source);
    QFETCH(QSize, window);
    QImage image(source, QImage::Format_ARGB32_Premultiplied);
    image.fill(Ink);
    auto* sticker = new StickerWindow(image);
    QCOMPARE(sticker->devicePixelRatioF(), 1.5);
    QSignalSpy opened(sticker, &StickerWindow::Opened);
    sticker->SetStickerScreenPosition(QPoint(100, 100));
    sticker->show();
    QVERIFY(opened.wait(5000));
    QCOMPARE(StickerDesktop::WindowInfo(sticker->winId(), u"Width"_qs), window.width());
    QCOMPARE(StickerDesktop::WindowInfo(sticker->winId(), u"Height"_qs), window.height());
    QRect rect;
    QVERIFY(NativeMethods::GetWindowRect(sticker->winId(), rect));
    QCOMPARE(rect.topLeft(), QPoint(76, 76));
    // The content starts 24 px in and shows one source pixel per screen pixel.
    const auto pixel = [](int x, int y) {
        return QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, -1, -1).toImage().pixelColor(x, y);
    };
    QTRY_COMPARE(pixel(100, 100), Ink);
    QCOMPARE(pixel(100 + source.width() - 1, 100 + source.height() - 1), Ink);
    QVERIFY(pixel(100 + source.width(), 100) != Ink);
    QVERIFY(pixel(99, 100) != Ink);
    sticker->close();
}

void tst_StickerWindowHighDpi::toastIsWholePixels()
{
    for (const QString& text : {u"已贴到屏幕"_qs, u"这张已贴过，已定位"_qs, u"i"_qs}) {
        auto* toast = Ostrane::Windows::StickerToastWindow::ShowAtTop(text);
        QVERIFY(toast);
        QTRY_VERIFY(toast->isVisible());
        const QRect px = toast->GeometryPx();
        QCOMPARE(StickerDesktop::WindowInfo(toast->winId(), u"Width"_qs), px.width());
        QCOMPARE(StickerDesktop::WindowInfo(toast->winId(), u"Height"_qs), px.height());
        // Top centre of the 1280 x 800 screen, 15 % down.
        QCOMPARE(px.y(), 120);
        QVERIFY(std::abs(px.x() + px.width() / 2 - 640) <= 1);
        toast->close();
    }
}

int main(int argc, char* argv[])
{
    StickerDesktop::SetXftDpi("Xft.dpi:\t144\n");
    QApplication app(argc, argv);
    tst_StickerWindowHighDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_StickerWindowHighDpi.moc"
