// First paint of the long-scroll control bar, laid out and shown as a run
// shows it, and of the live preview with its first frame, each against the
// first paint of a plain widget of the same size, sampled in turn with it
// (target: at most 2 times). Then one preview render of a 1920 x 20000 page
// of 300 strips against a plain QPainter draw of the same thumbnails into an
// image of the same size (target: at most 1.5 times). On an X server, the
// overlay's show (four masks and the frame mapped; a compositor is needed for
// the masks) against a plain widget of the region's size shown in the same
// run (target: at most 2 times).
//   QT_QPA_PLATFORM=offscreen build/bench/bench_LongScrollWindows [rounds]
//   tests/support/run-test --x11 --compositor -- build/bench/bench_LongScrollWindows

#include "FirstPaintTiming.h"
#include "ProgramLook.h"
#include "longscroll/windows/LongScrollPreviewWindow.h"
#include "longscroll/windows/NativeLongScrollOverlay.h"
#include "windows/longscroll/LongScrollControlWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Ostrane::LongScroll;
using Ostrane::Windows::LongScrollControlWindow;
using Tamrix::Bench::AlternatingMedians;
using Tamrix::Bench::FirstPaint;
using Tamrix::Bench::Median;
using Tamrix::Bench::PaintWatch;

namespace {

LongScrollPreviewWindow::Environment Desktop()
{
    LongScrollPreviewWindow::Environment environment;
    environment.MonitorRects = [] { return QList<QRect>{QRect(0, 0, 1920, 1080)}; };
    environment.VirtualScreen = [] { return QRect(0, 0, 1920, 1080); };
    environment.DisplayScale = [] { return 1.0; };
    return environment;
}

PreviewRenderFrame SolidFrame(const QSize& bitmap)
{
    PreviewRenderFrame frame;
    frame.BitmapWidth = bitmap.width();
    frame.BitmapHeight = bitmap.height();
    frame.Stride = bitmap.width() * 4;
    frame.Pixels = QByteArray(frame.Stride * bitmap.height(), char(0x7f));
    frame.WindowX = 700;
    frame.WindowY = 100;
    frame.WindowWidth = bitmap.width() + 4;
    frame.WindowHeight = bitmap.height() + 4;
    frame.CanvasWidth = frame.WindowWidth;
    frame.CanvasHeight = frame.WindowHeight;
    frame.FrameWidth = frame.WindowWidth;
    frame.FrameHeight = frame.WindowHeight;
    return frame;
}

// Show with the first frame until its first paint has run.
double PreviewFirstPaint(const PreviewRenderFrame& frame)
{
    LongScrollPreviewWindow preview(QRect(200, 100, 480, 600), ScrollAxis::Vertical, Desktop());
    PaintWatch watch;
    preview.Window()->installEventFilter(&watch);
    QElapsedTimer timer;
    timer.start();
    preview.Show();
    preview.PresentPreviewFrame(frame);
    while (!watch.Painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    preview.Window()->removeEventFilter(&watch);
    return ms;
}

double Ms(QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Tamrix::Bench::UseProgramLook();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QSize barSize; // set by each bar sample before its plain one
    const auto [bar, plain] = AlternatingMedians(
        rounds,
        [&] {
            LongScrollControlWindow window;
            window.SetRegionInfo(QRect(200, 100, 1280, 720));
            window.UpdateMetrics(5400);
            window.SetAutoScrollIntervalMs(70);
            const double ms = FirstPaint(window);
            barSize = window.size();
            return ms;
        },
        [&] { return Tamrix::Bench::PlainFirstPaint(barSize); });
    std::printf("LongScrollControlWindow first paint (%dx%d): %.2f ms, plain QWidget: %.2f ms, ratio %.2f "
                "(target <= 2)\n",
                barSize.width(), barSize.height(), bar, plain, bar / std::max(plain, 1e-6));

    const PreviewRenderFrame firstFrame = SolidFrame(QSize(188, 596));
    const auto [preview, previewPlain] = AlternatingMedians(
        rounds, [&] { return PreviewFirstPaint(firstFrame); },
        [&] { return Tamrix::Bench::PlainFirstPaint(QSize(firstFrame.WindowWidth, firstFrame.WindowHeight)); });
    std::printf("LongScrollPreviewWindow first paint (%dx%d): %.2f ms, plain QWidget: %.2f ms, ratio %.2f "
                "(target <= 2)\n",
                firstFrame.WindowWidth, firstFrame.WindowHeight, preview, previewPlain,
                preview / std::max(previewPlain, 1e-6));

    // 300 strips of a 1920 x 20000 page.
    RenderInput input;
    constexpr int Strips = 300;
    constexpr int Page = 20000;
    for (int i = 0; i < Strips; ++i) {
        const int from = Page * i / Strips;
        const int along = Page * (i + 1) / Strips - from;
        auto bitmap = std::make_shared<QImage>(1920, along, QImage::Format_ARGB32_Premultiplied);
        bitmap->fill(QColor::fromHsv(i % 360, 160, 220));
        input.Strips.push_back(
            std::make_shared<StitchedStrip>(bitmap, from, 1920, along, 0, ScrollAxis::Vertical, true));
    }
    input.Total = Page;
    input.GrowthDirection = 1;
    input.Anchor = QRect(0, 0, 1920, 1080);
    LongScrollPreviewWindow window(input.Anchor, ScrollAxis::Vertical, Desktop());
    const std::optional<FrameGeometry> plan = window.PlanVerticalGeometry(input);
    if (!plan) {
        std::printf("no plan for the page\n");
        return 1;
    }
    const double render = Median(rounds, [&] {
        QElapsedTimer timer;
        timer.start();
        std::optional<PreviewRenderFrame> frame = window.RenderPreviewFrame(input);
        const double ms = Ms(timer);
        if (frame)
            LongScrollPreviewWindow::ReleasePreviewRenderFrame(*frame);
        return ms;
    });
    const double plainDraw = Median(rounds, [&] {
        QElapsedTimer timer;
        timer.start();
        QImage target(plan->BitmapWidth, plan->BitmapHeight, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        QPainter painter(&target);
        for (const auto& strip : input.Strips) {
            const double p0 = strip->AlongOffset() - plan->SourceOffset;
            const int a = int(std::floor(p0 * plan->Scale));
            const int length = std::max(1, int(std::ceil((p0 + strip->AlongLength()) * plan->Scale)) - a);
            if (a >= plan->BitmapHeight || a + length <= 0)
                continue;
            const StripBitmap thumbnail = strip->GetThumbnailBitmap(plan->BitmapWidth);
            painter.drawImage(QRect(0, a, plan->BitmapWidth, length), *thumbnail);
        }
        painter.end();
        return Ms(timer);
    });
    std::printf("LongScrollPreviewWindow render (%d strips, 1920x%d page, %dx%d bitmap): %.2f ms, plain QPainter "
                "draw: %.2f ms, ratio %.2f (target <= 1.5)\n",
                Strips, Page, plan->BitmapWidth, plan->BitmapHeight, render, plainDraw,
                render / std::max(plainDraw, 1e-6));

    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return 0;
    const QRect region(320, 200, 640, 400);
    int windows = 0;
    // A run makes the overlay early and shows it once its other parts are
    // up: the thread's connection is open by then.
    const double overlayStart = Median(rounds, [&] {
        QElapsedTimer timer;
        timer.start();
        NativeLongScrollOverlay started(region, ScrollAxis::Vertical);
        started.WaitUntilReady(NativeLongScrollOverlay::ReadyTimeoutMs);
        return Ms(timer);
    });
    const auto [overlay, overlayPlain] = AlternatingMedians(
        rounds,
        [&] {
            NativeLongScrollOverlay shown(region, ScrollAxis::Vertical);
            shown.WaitUntilReady(NativeLongScrollOverlay::ReadyTimeoutMs);
            QElapsedTimer timer;
            timer.start();
            // Returns once the server has mapped the windows.
            shown.Show();
            const double ms = Ms(timer);
            windows = static_cast<int>(shown.WindowIds().size());
            return ms;
        },
        [&] {
            QWidget widget;
            widget.setGeometry(region);
            return FirstPaint(widget);
        });
    std::printf("NativeLongScrollOverlay show (%d windows, region %dx%d): %.2f ms, plain QWidget: %.2f ms, "
                "ratio %.2f (target <= 2); its thread and connection before: %.2f ms\n",
                windows, region.width(), region.height(), overlay, overlayPlain, overlay / std::max(overlayPlain, 1e-6),
                overlayStart);
    return 0;
}
