#include "StickerDesktop.h"
#include "StickerTestWindows.h"
#include "support/TestSupport.h"

#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

using Ostrane::Windows::StickerWindow;

using StickerDesktop::MouseTo;
using StickerDesktop::Settle;

namespace {

QImage Screen(const QRect& area)
{
    // The whole screen in device pixels, then the area of it.
    QImage all = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, -1, -1).toImage();
    all.setDevicePixelRatio(1);
    return all.copy(area).convertToFormat(QImage::Format_RGB32);
}

QImage Gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 60 + (y / 256) * 120));
    return image;
}

} // namespace

// At a scale of 1.5 the thumbnail's window lands on whole pixels and its
// viewport offset takes up the rest, so not one pixel of the picture moves.
class tst_StickerThumbnailHighDpi : public QObject
{
    Q_OBJECT

private slots:
    void thumbnailAtScaleOneAndAHalfDoesNotMoveThePicture();
};

void tst_StickerThumbnailHighDpi::thumbnailAtScaleOneAndAHalfDoesNotMoveThePicture()
{
    const QPointer<StickerWindow> sticker = StickerDesktop::OpenSticker(Gradient(601, 403), QPoint(151, 149));
    QVERIFY(sticker);
    QCOMPARE(sticker->SafeScaling(), 1.5);
    Settle();
    const QRect window = sticker->WindowRectPx();
    const QRect content = window.adjusted(24, 24, -24, -24);
    QTRY_COMPARE(Screen(content.adjusted(10, 10, -10, -10)).pixel(0, 0), Gradient(601, 403).pixel(10, 10));
    const QImage before = Screen(content);

    // Off-centre, so that the offset is not a whole pixel count.
    QVERIFY(MouseTo(content.x() + 377, content.y() + 131));
    Settle();
    sticker->ToggleThumbnailMode();
    QTRY_VERIFY(sticker->IsThumbnailMode() && !sticker->IsThumbnailApplyPending());
    const QRect thumb = sticker->WindowRectPx();
    QVERIFY2(thumb.width() <= 150 * 1.5 + 48 + 1 && thumb.height() <= 150 * 1.5 + 48 + 1,
             qPrintable(QStringLiteral("%1x%2").arg(thumb.width()).arg(thumb.height())));
    // Inside the 6 DIP frame the thumbnail shows the very same pixels.
    const QRect inner = thumb.adjusted(24 + 10, 24 + 10, -24 - 10, -24 - 10);
    QTRY_COMPARE(Screen(inner), before.copy(inner.translated(-content.topLeft())));

    sticker->ToggleThumbnailMode();
    QTRY_VERIFY(!sticker->IsThumbnailMode() && !sticker->IsThumbnailApplyPending());
    QCOMPARE(sticker->WindowRectPx(), window);
    QTRY_COMPARE(Screen(content), before);
}

int main(int argc, char* argv[])
{
    StickerDesktop::SetXftDpi("Xft.dpi:\t144\n");
    QApplication app(argc, argv);
    tst_StickerThumbnailHighDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_StickerThumbnailHighDpi.moc"
