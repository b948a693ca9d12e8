// Frame repaint of a 3840 x 2160 image sticker at every wheel notch from
// scale 0.2 to the largest (5, or 16000 px per side) against one plain QPainter::drawImage of the same image
// into the same target rectangle on a same-size premultiplied image with
// the same filtering, measured in the same run. Needs an X server (the window is sized natively):
//   tests/support/run-test --x11 --wm --compositor -- build/bench/bench_StickerZoom [repeats]

#include "windows/sticker/StickerFrameScheduler.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using Ostrane::Windows::StickerWindow;

namespace {

QImage Picture()
{
    QImage image(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb((x * 3) & 255, (y * 5) & 255, (x ^ y) & 255);
    }
    return image;
}

template<typename F> double MedianMs(int repeats, F&& work)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QImage image = Picture();
    auto* sticker = new StickerWindow(image);
    sticker->show();
    QCoreApplication::processEvents();
    sticker->ApplyStickerScaleAnchored(0.2, QStringLiteral("大小预设"));
    QCoreApplication::processEvents();

    std::printf("notch  scale   sticker ms  drawImage ms  ratio\n");
    double worst = 0;
    // The largest scale is 5, or less where 16000 px caps the window.
    for (int notch = 0; notch < 60; ++notch) {
        const double previous = sticker->Scale();
        if (notch > 0) {
            const QPointF at(sticker->width() / 2.0, sticker->height() / 2.0);
            QWheelEvent wheel(at, sticker->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(sticker, &wheel);
            sticker->Frames().RunFrame();
            // The ease is at rest: the frame shows the final visual.
            for (int i = 0; i < 50 && sticker->ZoomEaseValue() != sticker->ZoomEaseTarget(); ++i)
                sticker->Frames().RunFrame();
            if (sticker->Scale() == previous)
                break;
        }
        const double dpr = sticker->devicePixelRatioF();
        QImage target(sticker->size() * dpr, QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(dpr);
        // As the backing store does: the translucent window is cleared, not filled.
        const double stickerMs =
            MedianMs(repeats, [&] { sticker->render(&target, QPoint(), QRegion(), QWidget::DrawChildren); });
        const QRectF content =
            sticker->GetContentRectPx(sticker->GetViewportRectPx()).translated(-QPointF(sticker->GetWindowOriginPx()));
        QImage plain(target.size(), QImage::Format_ARGB32_Premultiplied);
        const double plainMs = MedianMs(repeats, [&] {
            QPainter painter(&plain);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(content, image);
        });
        const double ratio = plainMs > 0 ? stickerMs / plainMs : 0;
        worst = std::max(worst, ratio);
        std::printf("%5d  %5.3f  %10.3f  %12.3f  %5.2f  window %dx%d\n", notch, sticker->Scale(), stickerMs, plainMs,
                    ratio, target.width(), target.height());
    }
    std::printf("worst ratio %.2f (target at most 1.30)\n", worst);
    sticker->close();
    return 0;
}
