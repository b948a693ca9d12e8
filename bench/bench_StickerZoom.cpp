// Frame repaint of a 3840 x 2160 image sticker at every wheel notch from
// scale 0.2 to the largest (5, or 16000 px per side) against one plain QPainter::drawImage of the same image
// into the same target rectangle on a same-size premultiplied image with
// the same filtering, measured in the same run. Under a compositor the
// layered surface draws the picture: its draw time per notch against the
// same plain QPainter draw into a buffer of the surface's size (the two
// taken in turn), and its present time beside a raw xcb_shm_put_image of
// that size. Then a Markdown answer sticker zoomed notch by notch: notch and
// repaint times, and whether its text grows with the zoom. Needs an X server (the window is sized natively):
//   tests/support/run-test --x11 --wm --compositor -- build/bench/bench_StickerZoom [repeats]

#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "controls/text/SelectableDocumentBlock.h"
#include "platform/x11/X11LayeredWindow.h"
#include "windows/sticker/LayeredPinSurface.h"
#include "windows/sticker/PinSurfacePlan.h"
#include "windows/sticker/StickerFrameScheduler.h"
#include "windows/sticker/StickerPinSync.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using Ostrane::Platform::X11::X11LayeredWindow;
using Ostrane::Windows::LayeredPinSurface;
using Ostrane::Windows::PinFrame;
using Ostrane::Windows::PinLayout;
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

QString AnswerMarkdown()
{
    QString markdown = QStringLiteral("# Answer\n\n");
    for (int i = 0; i < 6; ++i) {
        markdown += QStringLiteral("## Part %1\n\nA paragraph with **bold**, `code` and [a link](https://example.com) "
                                   "that wraps over a few lines of the sticker.\n\n- one\n- two\n\n"
                                   "```cpp\nint main() { return %1; }\n```\n\n| a | b |\n|---|---|\n| %1 | 2 |\n\n")
                        .arg(i);
    }
    return markdown;
}

void SendNotch(StickerWindow* sticker)
{
    const QPointF at(sticker->width() / 2.0, sticker->height() / 2.0);
    QWheelEvent wheel(at, sticker->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(sticker, &wheel);
}

// A Markdown answer sticker zoomed notch by notch: the time a notch takes to
// lay out and ease, the repaint of its window, and the drawn text's size
// against the zoom (1.00: the text follows the zoom).
void BenchMarkdownSticker(int repeats)
{
    auto* sticker = StickerWindow::FromMarkdown(AnswerMarkdown(), 420);
    bool opened = false;
    QObject::connect(sticker, &StickerWindow::Opened, sticker, [&opened] { opened = true; });
    sticker->show();
    for (int i = 0; i < 500 && !opened; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The height is measured once more after the window opened.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    Ostrane::Controls::SelectableMarkdownTextBlock* viewer = sticker->MarkdownViewer();
    const auto glyph = [viewer] {
        const QList<Ostrane::Controls::SelectableDocumentBlock*> texts = viewer->TextBlocks();
        return texts.size() > 1 ? texts.at(1)->RangeRects(0, 1).value(0).height() : 0.0;
    };
    const double glyphAtOne = glyph();
    std::printf("\nMarkdown sticker (%lld blocks)\nnotch  scale   notch ms  repaint ms  text/zoom  window\n",
                static_cast<long long>(viewer->BlockControls().size()));
    for (int notch = 0; notch < 12; ++notch) {
        const double previous = sticker->Scale();
        double notchMs = 0;
        if (notch > 0) {
            QElapsedTimer timer;
            timer.start();
            SendNotch(sticker);
            sticker->Frames().RunFrame();
            for (int i = 0; i < 50 && sticker->ZoomEaseValue() != sticker->ZoomEaseTarget(); ++i)
                sticker->Frames().RunFrame();
            notchMs = timer.nsecsElapsed() / 1e6;
            if (sticker->Scale() == previous)
                break;
        }
        const double dpr = sticker->devicePixelRatioF();
        QImage target(sticker->size() * dpr, QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(dpr);
        const double repaintMs =
            MedianMs(repeats, [&] { sticker->render(&target, QPoint(), QRegion(), QWidget::DrawChildren); });
        const double followed = glyphAtOne > 0 ? glyph() / glyphAtOne / sticker->Scale() : 0;
        std::printf("%5d  %5.3f  %9.3f  %10.3f  %9.2f  %dx%d\n", notch, sticker->Scale(), notchMs, repaintMs, followed,
                    sticker->width(), sticker->height());
    }
    sticker->close();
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

    // The sticker's own layers draw nothing while the surface has them.
    for (int i = 0; i < 200 && !sticker->IsPinActive(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const bool layered = sticker->IsPinActive();
    QString error;
    std::unique_ptr<X11LayeredWindow> raw =
        layered ? X11LayeredWindow::Create("Tamrix_BenchRawPut", QRect(0, 0, 1, 1), error) : nullptr;
    std::printf("layered surface: %s\n", layered ? "active" : "not active (no compositor?)");
    std::printf("notch  scale   sticker ms  drawImage ms  ratio | surface draw ms  plain ms  ratio | present ms  "
                "raw shm put ms  surface\n");
    double worst = 0;
    double worstSurface = 0;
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
        std::printf("%5d  %5.3f  %10.3f  %12.3f  %5.2f", notch, sticker->Scale(), stickerMs, plainMs, ratio);
        LayeredPinSurface* surface = sticker->PinSync() ? sticker->PinSync()->Surface() : nullptr;
        PinFrame frame;
        QString reason;
        if (layered && surface && sticker->TryBuildPinFrame(frame, reason)) {
            surface->ClearCommitted();
            surface->Commit(frame);
            const PinLayout& plan = surface->CommittedLayout();
            QImage buffer(plan.SurfaceW, plan.SurfaceH, QImage::Format_ARGB32_Premultiplied);
            const QRectF at = plan.ImageRect.ToSk().translated(-plan.SurfaceL, -plan.SurfaceT);
            // Turn about, so that both see the same load of a shared machine.
            std::vector<double> draws, presents, plains;
            for (int i = 0; i < repeats; ++i) {
                surface->ClearCommitted();
                surface->Commit(frame);
                draws.push_back(surface->LastDrawMs());
                presents.push_back(surface->LastPresentMs());
                plains.push_back(MedianMs(1, [&] {
                    QPainter painter(&buffer);
                    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
                    painter.drawImage(at, image);
                }));
            }
            std::sort(draws.begin(), draws.end());
            std::sort(presents.begin(), presents.end());
            std::sort(plains.begin(), plains.end());
            const double surfacePlainMs = plains[plains.size() / 2];
            double rawMs = 0;
            if (raw && raw->AllocateBuffer(plan.SurfaceW, plan.SurfaceH)) {
                raw->Show();
                const QRect rect(0, 0, plan.SurfaceW, plan.SurfaceH);
                rawMs = MedianMs(repeats, [&] { raw->Present(rect); });
            }
            const double drawMs = draws[draws.size() / 2];
            const double surfaceRatio = surfacePlainMs > 0 ? drawMs / surfacePlainMs : 0;
            worstSurface = std::max(worstSurface, surfaceRatio);
            std::printf(" | %15.3f  %8.3f  %5.2f | %10.3f  %14.3f  %dx%d", drawMs, surfacePlainMs, surfaceRatio,
                        presents[presents.size() / 2], rawMs, plan.SurfaceW, plan.SurfaceH);
        }
        std::printf("  window %dx%d\n", target.width(), target.height());
    }
    std::printf("worst ratio %.2f (target at most 1.30)\n", worst);
    if (layered)
        std::printf("worst surface draw ratio %.2f (target at most 1.30)\n", worstSurface);
    sticker->close();
    BenchMarkdownSticker(repeats);
    return 0;
}
