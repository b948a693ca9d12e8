#include "services/sticker/StickerFittedWindowRect.h"

#include <QTest>

#include <limits>

using Ostrane::Services::StickerFitInput;
using Ostrane::Services::StickerFittedWindowRect;

class tst_StickerFittedWindowRect : public QObject
{
    Q_OBJECT

private slots:
    void compute_data();
    void compute();
};

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

StickerFitInput ZoomGesture()
{
    StickerFitInput in;
    in.Scaling = 1.0;
    in.Content = QRectF(0, 0, 1000, 800);
    in.Viewport = QRectF(100, 100, 600, 400);
    in.Anchor = QPointF(500, 400);
    in.EnvelopeActive = true;
    in.GestureOpen = true;
    in.Displays = {QRect(0, 0, 1920, 1040)};
    return in;
}

} // namespace

Q_DECLARE_METATYPE(StickerFitInput)

void tst_StickerFittedWindowRect::compute_data()
{
    QTest::addColumn<StickerFitInput>("input");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<bool>("clamped");

    QTest::newRow("open gesture grows a quarter around the anchor")
        << ZoomGesture() << QRect(-141, -116, 1282, 1032) << false;

    StickerFitInput layered = ZoomGesture();
    layered.LayeredActive = true;
    QTest::newRow("layered surface: union of content and viewport") << layered << QRect(-16, -16, 1032, 832) << false;

    StickerFitInput noAnchor = ZoomGesture();
    noAnchor.Anchor = QPointF(NaN, NaN);
    QTest::newRow("no anchor acts as the centre") << noAnchor << QRect(-141, -116, 1282, 1032) << false;

    StickerFitInput fits = ZoomGesture();
    fits.Content = QRectF(150, 150, 500, 300);
    QTest::newRow("content inside the viewport keeps the window") << fits << QRect(84, 84, 632, 432) << false;

    StickerFitInput committed = ZoomGesture();
    committed.GestureOpen = false;
    committed.Content = QRectF(-500, 100, 3000, 500);
    committed.Viewport = QRectF(100, 100, 1000, 500);
    QTest::newRow("after a commit only the part inside the work area") << committed << QRect(0, 84, 1920, 532) << false;

    StickerFitInput image;
    image.Content = QRectF(-1000, -1000, 5000, 4000);
    image.UsesImageViewport = true;
    image.Displays = {QRect(0, 0, 1920, 1080)};
    QTest::newRow("image viewport never exceeds the monitors") << image << QRect(0, 0, 1920, 1080) << false;

    StickerFitInput offScreen = image;
    offScreen.Content = QRectF(3000, 100, 400, 300);
    QTest::newRow("image pulled back onto the display") << offScreen << QRect(1872, 84, 432, 332) << true;

    StickerFitInput west;
    west.Content = QRectF(-300, 100, 2300, 400);
    west.EdgeResizeActive = true;
    west.EdgeResizeReflow = true;
    west.EdgeWest = true;
    west.Displays = {QRect(0, 0, 1920, 1040)};
    QTest::newRow("reflow from the west keeps the right edge") << west << QRect(96, 84, 1920, 432) << false;

    StickerFitInput east = west;
    east.EdgeWest = false;
    QTest::newRow("reflow from the east keeps the left edge") << east << QRect(-316, 84, 1920, 432) << false;
}

void tst_StickerFittedWindowRect::compute()
{
    QFETCH(StickerFitInput, input);
    QFETCH(QRect, window);
    QFETCH(bool, clamped);
    const auto result = StickerFittedWindowRect::Compute(input);
    QCOMPARE(result.Window, window);
    QCOMPARE(result.Clamped, clamped);
    if (!clamped)
        QCOMPARE(result.Shift, QPointF());
}

QTEST_APPLESS_MAIN(tst_StickerFittedWindowRect)
#include "tst_StickerFittedWindowRect.moc"
