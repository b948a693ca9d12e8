// Hotkey-to-overlay time: how long the capture overlay takes from
// ShowCaptureAsync to its first frame painted, flushed and taken by the
// server, for a prepared (warmed-up, handed over) window and for a fresh
// one, each beside a plain copy of the frozen frame. Then drag frames: a
// selection outline moved 4 px over the frozen frame, each repaint beside a
// copy of the bytes it dirties. The selection and annotation layers are not
// part of the overlay yet, so a drag frame is the frozen frame under a moving
// outline only. Needs an X display of the size to measure:
//   TAMRIX_TEST_SCREEN=3840x2160x24 tests/support/run-test --x11 -- build/bench/bench_CaptureOverlay [runs]

#include "platform/monitors/MonitorHelper.h"
#include "windows/capture/CaptureWindow.h"
#include "windows/capture/FrozenScreenImage.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QPainter>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <vector>

using Ostrane::Windows::CaptureWindow;

namespace {

double Ms(qint64 ns)
{
    return static_cast<double>(ns) / 1e6;
}

std::size_t HeapInUse()
{
    const struct mallinfo2 heap = ::mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

struct Stats
{
    double Median = 0;
    double P95 = 0;
    double Max = 0;
};

Stats Summarize(std::vector<double> samples)
{
    if (samples.empty())
        return {};
    std::sort(samples.begin(), samples.end());
    const auto at = [&samples](double q) {
        return samples[std::min(samples.size() - 1, static_cast<size_t>(q * static_cast<double>(samples.size())))];
    };
    return {at(0.5), at(0.95), samples.back()};
}

QImage Pattern(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = 0xFF000000u | (static_cast<quint32>(x * 7 + y * 13) & 0xFFFFFFu);
    }
    return image;
}

// Runs a task to its end; false when it threw.
bool Finish(QCoro::Task<void> task)
{
    return QCoro::waitFor([](QCoro::Task<void> inner) -> QCoro::Task<bool> {
        try {
            co_await std::move(inner);
            co_return true;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "bench_CaptureOverlay: %s\n", error.what());
            co_return false;
        }
    }(std::move(task)));
}

struct ShowSample
{
    double ConstructMs = 0;
    double LayoutMs = 0;
    double ShowMs = 0;     // ShowCaptureAsync to first frame flushed + sync
    double ShowCallMs = 0; // inside show()
    double ExposeMs = 0;   // ShowCaptureAsync to the server's expose
    double PaintMs = 0;    // ShowCaptureAsync to the first paint of the frozen frame
    double HeapMb = 0;     // heap grown during layout and show
    bool PaintedInShow = false;
};

// Notes when the first expose and the first paint arrive.
class Stamps final : public QObject
{
public:
    explicit Stamps(const QElapsedTimer& clock)
        : m_clock(clock)
    {}
    qint64 Expose = -1;
    qint64 Paint = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && Expose < 0)
            Expose = m_clock.nsecsElapsed();
        if (event->type() == QEvent::Paint && Paint < 0 && watched->isWidgetType())
            Paint = m_clock.nsecsElapsed();
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& m_clock;
};

// One capture's overlay: laid out, given the frame, shown, then hidden and
// closed as the session does at its end.
ShowSample ShowOnce(CaptureWindow& window, const QImage& frame, const QRect& screen)
{
    ShowSample sample;
    const std::size_t heapBefore = HeapInUse();
    QElapsedTimer timer;
    timer.start();
    window.PreLayoutVirtualScreen(screen, window.SafeScaling());
    window.SetFrozenScreenImage(frame);
    sample.LayoutMs = Ms(timer.nsecsElapsed());
    const quint64 painted = window.FramesPainted();
    Stamps stamps(timer);
    window.FrozenScreenImageElement()->installEventFilter(&stamps);
    window.windowHandle()->installEventFilter(&stamps);
    timer.restart();
    QCoro::Task<void> show = window.ShowCaptureAsync();
    sample.ShowCallMs = Ms(timer.nsecsElapsed());
    sample.PaintedInShow = window.FramesPainted() > painted;
    if (!Finish(std::move(show)))
        std::exit(1);
    sample.ShowMs = Ms(timer.nsecsElapsed());
    sample.ExposeMs = Ms(stamps.Expose);
    sample.PaintMs = Ms(stamps.Paint);
    window.FrozenScreenImageElement()->removeEventFilter(&stamps);
    window.windowHandle()->removeEventFilter(&stamps);
    sample.HeapMb = static_cast<double>(HeapInUse()) / 1048576.0 - static_cast<double>(heapBefore) / 1048576.0;
    return sample;
}

void Close(CaptureWindow* window)
{
    window->hide();
    window->close();
    delete window;
    QCoreApplication::processEvents();
}

void PrintShow(const char* name, const std::vector<ShowSample>& samples, double copyMs)
{
    std::vector<double> show, construct, layout, heap, call, expose, paint;
    int paintedInShow = 0;
    for (const ShowSample& sample : samples) {
        call.push_back(sample.ShowCallMs);
        expose.push_back(sample.ExposeMs);
        paint.push_back(sample.PaintMs);
        show.push_back(sample.ShowMs);
        construct.push_back(sample.ConstructMs);
        layout.push_back(sample.LayoutMs);
        heap.push_back(sample.HeapMb);
        paintedInShow += sample.PaintedInShow ? 1 : 0;
    }
    const Stats s = Summarize(show);
    const Stats c = Summarize(construct);
    const Stats l = Summarize(layout);
    const Stats h = Summarize(heap);
    std::printf("%-7s show median %7.2f ms  p95 %7.2f ms  max %7.2f ms   x%.1f of the frame copy\n", name, s.Median,
                s.P95, s.Max, copyMs > 0 ? s.Median / copyMs : 0.0);
    std::printf("        phases: construct %.2f ms (p95 %.2f), layout %.2f ms (p95 %.2f); first frame painted inside "
                "show() %d/%zu; heap +%.1f MB median\n",
                c.Median, c.P95, l.Median, l.P95, paintedInShow, samples.size(), h.Median);
    std::printf("        from ShowCaptureAsync (medians): show() returns %.2f ms, expose %.2f ms, first paint "
                "starts %.2f ms, painted + flushed + synced %.2f ms\n",
                Summarize(call).Median, Summarize(expose).Median, Summarize(paint).Median, s.Median);
}

// The bench's stand-in for the selection outline: a 2-pixel frame, clear
// inside, on the overlay's canvas.
class Outline final : public QWidget
{
public:
    explicit Outline(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QPen(QColor(0x1E, 0x90, 0xFF), 2));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
};

void BenchDrag(const QImage& frame, const QRect& screen, int frames)
{
    auto* window = new CaptureWindow();
    window->PreLayoutVirtualScreen(screen, window->SafeScaling());
    window->SetFrozenScreenImage(frame);
    if (!Finish(window->ShowCaptureAsync()))
        std::exit(1);
    const double s = window->SafeScaling();
    auto* outline = new Outline(window->OverlayCanvasElement());
    const QRect start(static_cast<int>(screen.width() / s * 0.2), static_cast<int>(screen.height() / s * 0.2),
                      static_cast<int>(screen.width() / s * 0.4), static_cast<int>(screen.height() / s * 0.4));
    outline->setGeometry(start);
    outline->show();
    window->repaint();
    QGuiApplication::sync();

    std::vector<uchar> scratch(static_cast<size_t>(frame.sizeInBytes()));
    std::vector<double> repaint, copy;
    for (int i = 0; i < frames; ++i) {
        const QRect before = outline->geometry();
        const QRect after = before.translated((i / 25) % 2 == 0 ? 4 : -4, 2 * ((i / 50) % 2 == 0 ? 1 : -1));
        const QRect dirty = before.united(after);
        QElapsedTimer timer;
        timer.start();
        outline->setGeometry(after);
        window->repaint(dirty);
        QGuiApplication::sync();
        repaint.push_back(Ms(timer.nsecsElapsed()));

        const QRect device =
            QRect(QPoint(static_cast<int>(dirty.left() * s), static_cast<int>(dirty.top() * s)),
                  QSize(static_cast<int>(dirty.width() * s) + 1, static_cast<int>(dirty.height() * s) + 1)) &
            frame.rect();
        timer.restart();
        for (int y = device.top(); y <= device.bottom(); ++y)
            std::memcpy(scratch.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.bytesPerLine()) +
                            static_cast<size_t>(device.left()) * 4,
                        frame.constScanLine(y) + static_cast<size_t>(device.left()) * 4,
                        static_cast<size_t>(device.width()) * 4);
        copy.push_back(Ms(timer.nsecsElapsed()));
    }
    const Stats r = Summarize(repaint);
    const Stats c = Summarize(copy);
    std::printf("drag    %d frames, outline %dx%d DIP moved 4 px: median %.2f ms  p95 %.2f ms  max %.2f ms; copy of "
                "the dirty bytes median %.2f ms  p95 %.2f ms; x%.1f\n",
                frames, start.width(), start.height(), r.Median, r.P95, r.Max, c.Median, c.P95,
                c.Median > 0 ? r.Median / c.Median : 0.0);
    Close(window);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const QRect screen = Ostrane::Platform::MonitorHelper::GetVirtualScreenRect();
    const QImage frame = Pattern(screen.size());
    std::printf("screen %dx%d, scale %.2f, %d runs each\n", screen.width(), screen.height(), qApp->devicePixelRatio(),
                runs);

    // In-run baseline: one copy of the frozen frame.
    std::vector<uchar> scratch(static_cast<size_t>(frame.sizeInBytes()));
    std::vector<double> copies;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer timer;
        timer.start();
        std::memcpy(scratch.data(), frame.constBits(), scratch.size());
        copies.push_back(Ms(timer.nsecsElapsed()));
    }
    const Stats copy = Summarize(copies);
    std::printf("frame copy (%.1f MB) median %.2f ms  p95 %.2f ms\n", static_cast<double>(scratch.size()) / 1048576.0,
                copy.Median, copy.P95);

    // One untimed round first, as the program's start-up does.
    {
        auto* window = new CaptureWindow();
        Finish(window->PrepareForFirstCaptureAsync(QImage(screen.size(), QImage::Format_RGB32)));
        window->FinishFirstCapturePreparation(QStringLiteral("首用接手"));
        ShowOnce(*window, frame, screen);
        Close(window);
    }

    std::vector<ShowSample> warmed;
    for (int i = 0; i < runs; ++i) {
        // Prepared in the background after the previous capture: untimed.
        auto* window = new CaptureWindow();
        QImage placeholder(screen.size(), QImage::Format_RGB32);
        placeholder.fill(0);
        Finish(window->PrepareForFirstCaptureAsync(std::move(placeholder)));
        QElapsedTimer handOver;
        handOver.start();
        window->FinishFirstCapturePreparation(QStringLiteral("首用接手"));
        window->RefreshPreparedCaptureSettings();
        ShowSample sample = ShowOnce(*window, frame, screen);
        sample.ConstructMs = Ms(handOver.nsecsElapsed()) - sample.ShowMs - sample.LayoutMs;
        warmed.push_back(sample);
        Close(window);
    }

    std::vector<ShowSample> fresh;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer construct;
        construct.start();
        auto* window = new CaptureWindow();
        window->InitTextToolControls();
        const double constructMs = Ms(construct.nsecsElapsed());
        ShowSample sample = ShowOnce(*window, frame, screen);
        sample.ConstructMs = constructMs;
        fresh.push_back(sample);
        Close(window);
    }

    PrintShow("warmed", warmed, copy.Median);
    std::vector<double> firstTen;
    for (size_t i = 0; i < std::min<size_t>(10, warmed.size()); ++i)
        firstTen.push_back(warmed[i].ShowMs);
    std::printf("        ten captures in a row: max %.2f ms\n", Summarize(firstTen).Max);
    PrintShow("fresh", fresh, copy.Median);
    BenchDrag(frame, screen, 200);
    return 0;
}
