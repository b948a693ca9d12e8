#include "longscroll/windows/LongScrollPreviewWindow.h"

#include "base/logging/AppLogger.h"
#include "longscroll/stitching/ByteArrayPool.h"
#include "longscroll/windows/PreviewSurface.h"
#include "platform/messaging/UiDispatcher.h"

#include <QApplication>
#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

using namespace Ostrane::LongScroll;
using Ostrane::Core::AppLogger;

namespace {

const QRect Region(100, 100, 400, 600);

LongScrollPreviewWindow::Environment Desktop(double scale = 1.0)
{
    LongScrollPreviewWindow::Environment environment;
    environment.MonitorRects = [] { return QList<QRect>{QRect(0, 0, 1920, 1080)}; };
    environment.VirtualScreen = [] { return QRect(0, 0, 1920, 1080); };
    environment.DisplayScale = [scale] { return scale; };
    return environment;
}

StripBitmap Bitmap(int width, int height, QColor colour)
{
    auto bitmap = std::make_shared<QImage>(width, height, QImage::Format_ARGB32_Premultiplied);
    bitmap->fill(colour);
    return bitmap;
}

std::unique_ptr<StitchedStrip> Strip(int offset, int along, QColor colour = Qt::red, int cross = 400)
{
    return std::make_unique<StitchedStrip>(Bitmap(cross, along, colour), offset, cross, along, 0, ScrollAxis::Vertical,
                                           true);
}

RenderInput Request(int total, int growth = 1)
{
    RenderInput input;
    input.Strips.push_back(std::shared_ptr<StitchedStrip>(Strip(0, total)));
    input.Total = total;
    input.GrowthDirection = growth;
    input.Anchor = Region;
    return input;
}

std::vector<const StitchedStrip*> Pointers(const std::vector<std::unique_ptr<StitchedStrip>>& strips)
{
    std::vector<const StitchedStrip*> out;
    for (const auto& strip : strips)
        out.push_back(strip.get());
    return out;
}

PreviewRenderFrame Frame(int width, int height, int stride, double scale = 1.0)
{
    PreviewRenderFrame frame;
    frame.BitmapWidth = width;
    frame.BitmapHeight = height;
    frame.Stride = stride;
    frame.DisplayScale = scale;
    frame.Pixels = QByteArray(stride * height, '\0');
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            auto* pixel = reinterpret_cast<quint32*>(frame.Pixels.data() + row * stride + col * 4);
            *pixel = qPremultiply(qRgba(row % 256, col % 256, 77, 255));
        }
    frame.WindowX = 520;
    frame.WindowY = 100;
    frame.WindowWidth = width + 4;
    frame.WindowHeight = height + 4;
    frame.CanvasWidth = frame.WindowWidth;
    frame.CanvasHeight = frame.WindowHeight;
    frame.FrameWidth = frame.WindowWidth;
    frame.FrameHeight = frame.WindowHeight;
    return frame;
}

int PerfLines()
{
    int count = 0;
    for (const auto& entry : AppLogger::GetSnapshot())
        if (entry.Message.contains(QStringLiteral("LongScroll.PreviewPerf requests=")))
            ++count;
    return count;
}

} // namespace

class tst_LongScrollPreviewWindow : public QObject
{
    Q_OBJECT

private slots:
    void fittingPageSitsAtTheBottom();
    void longPageShowsTheStretch_data();
    void longPageShowsTheStretch();
    void narrowCaptureGivesSixtyPixels();
    void nothingToShowGivesNoPlan();
    void updateFrameClamps();
    void unchangedStripsReuseReferences();
    void axisChangeDropsReuseAndReplaces();

    void updatesDuringARenderCollapse();
    void shutdownDuringARender();
    void throwingRenderIsRetriedOnce();
    void suppressedUpdatesGiveNoFrames();
    void stripsOutsideTheStretchAreSkipped();
    void failedCacheGivesNoFrame();

    void sameSizeFramesReuseTheBitmap();
    void widerStrideCopiesRowByRow();
    void fractionalScaleLaysOutInUnits();
    void hiddenWhileOnlyTheRegionIsLeft();
};

void tst_LongScrollPreviewWindow::fittingPageSitsAtTheBottom()
{
    LongScrollPreviewWindow window(Region, ScrollAxis::Vertical, Desktop());
    const std::optional<FrameGeometry> g = window.PlanVerticalGeometry(Request(300));
    QVERIFY(g);
    QCOMPARE(g->SourceOffset, 0.0);
    QCOMPARE(g->BitmapHeight, int(std::ceil(300 * g->Scale)));
    QCOMPARE(g->FrameTop + g->FrameHeight, g->WindowHeight);
    QCOMPARE(g->WindowHeight, 600 + 4);
    // Beside the region, bottoms aligned.
    QCOMPARE(g->WindowX, Region.x() + Region.width() + 10);
    QCOMPARE(g->WindowY + g->WindowHeight, Region.y() + Region.height());
}

void tst_LongScrollPreviewWindow::longPageShowsTheStretch_data()
{
    QTest::addColumn<int>("growth");
    QTest::addColumn<bool>("viewport");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("expect");
    QTest::newRow("growing end shows the newest") << 1 << false << 0 << "spare";
    QTest::newRow("growing start shows the start") << -1 << false << 0 << "zero";
    QTest::newRow("viewport in the middle is centred") << 1 << true << 5000 << "centre";
    QTest::newRow("viewport at the start clamps") << 1 << true << 0 << "zero";
    QTest::newRow("viewport at the end clamps") << -1 << true << 9800 << "spare";
}

void tst_LongScrollPreviewWindow::longPageShowsTheStretch()
{
    QFETCH(int, growth);
    QFETCH(bool, viewport);
    QFETCH(int, start);
    QFETCH(QString, expect);
    LongScrollPreviewWindow window(Region, ScrollAxis::Vertical, Desktop());
    RenderInput input = Request(10000, growth);
    input.HasViewport = viewport;
    input.ViewportStart = start;
    input.ViewportLength = 600;
    const std::optional<FrameGeometry> g = window.PlanVerticalGeometry(input);
    QVERIFY(g);
    const double shownSource = 600.0 / g->Scale;
    const double spare = 10000 - shownSource;
    QCOMPARE(g->BitmapHeight, 600);
    if (expect == QLatin1String("spare"))
        QCOMPARE(g->SourceOffset, spare);
    else if (expect == QLatin1String("zero"))
        QCOMPARE(g->SourceOffset, 0.0);
    else
        QCOMPARE(g->SourceOffset, start + 300 - shownSource / 2);
}

void tst_LongScrollPreviewWindow::narrowCaptureGivesSixtyPixels()
{
    const QRect narrow(100, 100, 40, 600);
    LongScrollPreviewWindow window(narrow, ScrollAxis::Vertical, Desktop());
    RenderInput input;
    input.Strips.push_back(std::shared_ptr<StitchedStrip>(Strip(0, 200, Qt::red, 40)));
    input.Total = 200;
    input.Anchor = narrow;
    const std::optional<FrameGeometry> g = window.PlanVerticalGeometry(input);
    QVERIFY(g);
    QCOMPARE(g->WindowWidth, 60);
}

void tst_LongScrollPreviewWindow::nothingToShowGivesNoPlan()
{
    LongScrollPreviewWindow window(Region, ScrollAxis::Vertical, Desktop());
    RenderInput bare = Request(300);
    bare.Strips = {nullptr};
    QVERIFY(!window.PlanVerticalGeometry(bare));
    // The region's bottom 3 px below the monitor's top: no room.
    RenderInput high = Request(300);
    high.Anchor = QRect(100, -597, 400, 600);
    QVERIFY(!window.PlanVerticalGeometry(high));
}

void tst_LongScrollPreviewWindow::updateFrameClamps()
{
    LongScrollPreviewWindow window(Region, ScrollAxis::Vertical, Desktop());
    window.UpdateFrame(10, 0);
    QCOMPARE(window.PeekRequest().MaxFrameWidth, 60);
    QCOMPARE(window.PeekRequest().MaxFrameHeight, 1);
}

void tst_LongScrollPreviewWindow::unchangedStripsReuseReferences()
{
    LongScrollPreviewWindow window(Region, ScrollAxis::Vertical, Desktop());
    std::vector<std::unique_ptr<StitchedStrip>> strips;
    strips.push_back(Strip(0, 300));
    strips.push_back(Strip(300, 200));
    window.UpdateStrips(ScrollAxis::Vertical, Pointers(strips), 500, nullptr, nullptr);
    const RenderInput first = window.PeekRequest();
    window.UpdateStrips(ScrollAxis::Vertical, Pointers(strips), 500, nullptr, nullptr);
    const RenderInput second = window.PeekRequest();
    QCOMPARE(second.Strips.size(), size_t(2));
    QCOMPARE(second.Strips[0].get(), first.Strips[0].get());
    QCOMPARE(second.Strips[1].get(), first.Strips[1].get());
    strips[1]->ShiftAlongOffset(40);
    window.UpdateStrips(ScrollAxis::Vertical, Pointers(strips), 540, nullptr, nullptr);
    const RenderInput moved = window.PeekRequest();
    QCOMPARE(moved.Strips[0].get(), first.Strips[0].get());
    QVERIFY(moved.Strips[1].get() != first.Strips[1].get());
    QCOMPARE(moved.Strips[1]->AlongOffset(), 340);
    window.ShutdownRendering();
}

void tst_LongScrollPreviewWindow::axisChangeDropsReuseAndReplaces()
{
    LongScrollPreviewWindow window(Region, ScrollAxis::Vertical, Desktop());
    window.Show();
    const int placed = window.Placements();
    std::vector<std::unique_ptr<StitchedStrip>> strips;
    strips.push_back(Strip(0, 300));
    window.UpdateStrips(ScrollAxis::Vertical, Pointers(strips), 300, nullptr, nullptr);
    const RenderInput before = window.PeekRequest();
    QTRY_VERIFY(!window.IsPresentScheduled() && !window.IsRendering());
    window.ConfigureAxis(ScrollAxis::Horizontal);
    QVERIFY(window.IsPresentScheduled());
    QVERIFY(window.GetHostScreenRect().isEmpty());
    QTRY_COMPARE(window.Placements(), placed + 1);
    window.UpdateStrips(ScrollAxis::Vertical, Pointers(strips), 300, nullptr, nullptr);
    QVERIFY(window.PeekRequest().Strips.front().get() != before.Strips.front().get());
    window.ShutdownRendering();
}

void tst_LongScrollPreviewWindow::updatesDuringARenderCollapse()
{
    QSemaphore gate;
    std::mutex lock;
    std::vector<size_t> rendered;
    std::atomic<int> inFlight{0};
    std::atomic<int> overlapped{0};
    std::atomic<bool> onUi{false};
    std::atomic<int> started{0};
    LongScrollPreviewWindow::Environment environment = Desktop();
    environment.BeforeRender = [&](const RenderInput& input) {
        if (inFlight.fetch_add(1) > 0)
            overlapped = 1;
        if (Ostrane::Platform::UiDispatcher::IsUiThread())
            onUi = true;
        size_t count = 0;
        {
            const std::lock_guard guard(lock);
            rendered.push_back(input.Strips.size());
            count = rendered.size();
        }
        started = int(count);
        if (count == 1)
            gate.acquire();
        inFlight.fetch_sub(1);
    };
    LongScrollPreviewWindow window(Region, ScrollAxis::Vertical, environment);
    window.Show();
    std::vector<std::unique_ptr<StitchedStrip>> strips;
    for (int i = 0; i < 4; ++i)
        strips.push_back(Strip(i * 100, 100, QColor::fromHsv(i * 60, 200, 200)));
    const std::vector<const StitchedStrip*> all = Pointers(strips);
    const auto first = [&](int n) { return std::vector<const StitchedStrip*>(all.begin(), all.begin() + n); };
    window.UpdateStrips(ScrollAxis::Vertical, first(1), 100, nullptr, nullptr);
    QTRY_VERIFY(started.load() == 1);
    QVERIFY(window.IsRendering());
    window.UpdateStrips(ScrollAxis::Vertical, first(2), 200, nullptr, nullptr);
    window.UpdateStrips(ScrollAxis::Vertical, first(3), 300, nullptr, nullptr);
    window.UpdateStrips(ScrollAxis::Vertical, first(4), 400, nullptr, nullptr);
    gate.release();
    QTRY_COMPARE(window.GetCounters().Presents, qint64(2));
    QTRY_VERIFY(!window.IsRendering() && !window.IsPresentScheduled());
    QCOMPARE(window.GetCounters().Renders, qint64(2));
    const std::lock_guard guard(lock);
    QCOMPARE(rendered, (std::vector<size_t>{1, 4}));
    QCOMPARE(overlapped.load(), 0);
    QVERIFY(!onUi.load());
    QVERIFY(window.Window()->isVisible());
}

void tst_LongScrollPreviewWindow::shutdownDuringARender()
{
    QSemaphore gate;
    std::optional<RenderInput> seen;
    LongScrollPreviewWindow::Environment environment = Desktop();
    environment.BeforeRender = [&](const RenderInput& input) {
        seen = input;
        gate.acquire();
    };
    auto window = std::make_unique<LongScrollPreviewWindow>(Region, ScrollAxis::Vertical, environment);
    window->Show();
    std::vector<std::unique_ptr<StitchedStrip>> strips;
    strips.push_back(Strip(0, 333));
    window->UpdateStrips(ScrollAxis::Vertical, Pointers(strips), 333, nullptr, nullptr);
    QTRY_VERIFY(window->IsRendering() && seen.has_value());
    const std::optional<FrameGeometry> g = window->PlanVerticalGeometry(*seen);
    QVERIFY(g);
    const int length = g->BitmapWidth * 4 * g->BitmapHeight;
    const int pooled = ByteArrayPool::Pooled(length);
    const int perf = PerfLines();
    std::thread release([&] {
        while (!window->IsShuttingDown())
            std::this_thread::yield();
        gate.release();
    });
    window->ShutdownRendering();
    release.join();
    QVERIFY(!window->IsRendering());
    QCOMPARE(window->GetCounters().Pixels, qint64(1));
    QCOMPARE(window->GetCounters().Presents, qint64(0));
    QCOMPARE(window->GetCounters().CacheDisposals, qint64(1));
    QCOMPARE(ByteArrayPool::Pooled(length), pooled + 1);
    QCOMPARE(PerfLines(), perf + 1);
    window->ShutdownRendering();
    window->Close();
    QCOMPARE(PerfLines(), perf + 1);
    QCOMPARE(window->GetCounters().CacheDisposals, qint64(1));
}

void tst_LongScrollPreviewWindow::throwingRenderIsRetriedOnce()
{
    std::atomic<int> calls{0};
    LongScrollPreviewWindow::Environment environment = Desktop();
    environment.BeforeRender = [&](const RenderInput&) {
        if (calls.fetch_add(1) == 0)
            throw std::runtime_error("first render fails");
    };
    LongScrollPreviewWindow window(Region, ScrollAxis::Vertical, environment);
    window.Show();
    std::vector<std::unique_ptr<StitchedStrip>> strips;
    strips.push_back(Strip(0, 300));
    window.UpdateStrips(ScrollAxis::Vertical, Pointers(strips), 300, nullptr, nullptr);
    QTRY_COMPARE(window.GetCounters().Presents, qint64(1));
    const LongScrollPreviewWindow::Counters counters = window.GetCounters();
    QCOMPARE(counters.Failures, qint64(1));
    QCOMPARE(counters.Retries, qint64(1));
    QCOMPARE(counters.Renders, qint64(1));
    QCOMPARE(calls.load(), 2);
    QVERIFY(!window.DisplayedBitmap().isNull());
}

void tst_LongScrollPreviewWindow::suppressedUpdatesGiveNoFrames()
{
    LongScrollPreviewWindow window(Region, ScrollAxis::Vertical, Desktop());
    window.Show();
    window.SetSuppressedForSelectionDrag(true);
    std::vector<std::unique_ptr<StitchedStrip>> strips;
    strips.push_back(Strip(0, 300));
    window.UpdateStrips(ScrollAxis::Vertical, Pointers(strips), 300, nullptr, nullptr);
    QTRY_COMPARE(window.GetCounters().Renders, qint64(1));
    QTRY_VERIFY(!window.IsRendering() && !window.IsPresentScheduled());
    QCOMPARE(window.GetCounters().Pixels, qint64(0));
    QVERIFY(window.PeekRequest().Strips.empty());
    QVERIFY(!window.Window()->isVisible());
}

void tst_LongScrollPreviewWindow::stripsOutsideTheStretchAreSkipped()
{
    LongScrollPreviewWindow window(Region, ScrollAxis::Vertical, Desktop());
    RenderInput input;
    input.Strips.push_back(std::shared_ptr<StitchedStrip>(Strip(0, 5, Qt::red)));
    input.Strips.push_back(std::shared_ptr<StitchedStrip>(Strip(1000, 100, Qt::green)));
    FrameGeometry g;
    g.Scale = 0.1;
    g.BitmapWidth = 40;
    g.BitmapHeight = 20;
    g.BitmapCrossSize = 40;
    g.ContentWidth = 400;
    g.ContentHeight = 1100;
    g.WindowWidth = 44;
    g.WindowHeight = 24;
    const std::optional<PreviewRenderFrame> frame = window.RenderFrameFromGeometry(input, g);
    QVERIFY(frame);
    const QImage image(reinterpret_cast<const uchar*>(frame->Pixels.constData()), 40, 20, frame->Stride,
                       QImage::Format_ARGB32_Premultiplied);
    // Half a display pixel still shows as one row.
    QCOMPARE(image.pixelColor(10, 0), QColor(Qt::red));
    QCOMPARE(qAlpha(image.pixel(10, 1)), 0);
    QVERIFY(StripBitmapCompanion::For(input.Strips[0]->Bitmap())->Thumbnails.contains(40));
    QVERIFY(StripBitmapCompanion::For(input.Strips[1]->Bitmap())->Thumbnails.isEmpty());
    PreviewRenderFrame done = *frame;
    LongScrollPreviewWindow::ReleasePreviewRenderFrame(done);
}

void tst_LongScrollPreviewWindow::failedCacheGivesNoFrame()
{
    LongScrollPreviewWindow window(Region, ScrollAxis::Vertical, Desktop());
    window.PresentPreviewFrame(Frame(40, 30, 160));
    const QImage shown = window.DisplayedBitmap();
    FrameGeometry g;
    g.BitmapWidth = 1 << 20;
    g.BitmapHeight = 1 << 20;
    g.BitmapCrossSize = g.BitmapWidth;
    g.Scale = 1;
    QVERIFY(!window.RenderFrameFromGeometry(Request(300), g));
    QCOMPARE(window.GetCounters().Failures, qint64(1));
    QCOMPARE(window.DisplayedBitmap(), shown);
}

void tst_LongScrollPreviewWindow::sameSizeFramesReuseTheBitmap()
{
    LongScrollPreviewWindow window(Region, ScrollAxis::Vertical, Desktop());
    window.Show();
    window.PresentPreviewFrame(Frame(40, 30, 160));
    QCOMPARE(window.LastPresent().RectChanged, true);
    QCOMPARE(window.LastPresent().SourceChanged, true);
    const uchar* bits = window.DisplayedBitmap().constBits();
    const QRect geometry = window.Window()->geometry();
    window.PresentPreviewFrame(Frame(40, 30, 160));
    QCOMPARE(window.LastPresent().RectChanged, false);
    QCOMPARE(window.LastPresent().SourceChanged, false);
    QCOMPARE(window.DisplayedBitmap().constBits(), bits);
    QCOMPARE(window.Window()->geometry(), geometry);
    QCOMPARE(window.GetHostScreenRect(), QRect(520, 100, 44, 34));
}

void tst_LongScrollPreviewWindow::widerStrideCopiesRowByRow()
{
    LongScrollPreviewWindow window(Region, ScrollAxis::Vertical, Desktop());
    const PreviewRenderFrame frame = Frame(37, 25, 37 * 4 + 12);
    window.PresentPreviewFrame(frame);
    const QImage& shown = window.DisplayedBitmap();
    for (int row = 0; row < 25; ++row)
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(shown.constScanLine(row)), 37 * 4),
                 frame.Pixels.mid(row * frame.Stride, 37 * 4));
}

void tst_LongScrollPreviewWindow::fractionalScaleLaysOutInUnits()
{
    LongScrollPreviewWindow window(Region, ScrollAxis::Vertical, Desktop(1.5));
    PreviewRenderFrame frame = Frame(294, 300, 294 * 4, 1.5);
    frame.WindowX = 600;
    frame.WindowY = 300;
    frame.WindowWidth = 300;
    frame.WindowHeight = 600;
    frame.FrameLeft = 0;
    frame.FrameTop = 294;
    frame.FrameWidth = 300;
    frame.FrameHeight = 306;
    window.PresentPreviewFrame(frame);
    const auto* surface = static_cast<const PreviewSurface*>(window.Window());
    QCOMPARE(surface->size(), QSize(200, 400));
    QCOMPARE(surface->ImageBox(), QRectF(0 / 1.5 + 2, 294 / 1.5 + 2, 294 / 1.5, 300 / 1.5));
    QCOMPARE(surface->BorderBox(), QRectF(0 / 1.5 + 1, 294 / 1.5 + 1, 300 / 1.5 - 2, 306 / 1.5 - 2));
}

// The screen grab would take a preview over the region into the capture.
void tst_LongScrollPreviewWindow::hiddenWhileOnlyTheRegionIsLeft()
{
    const QRect whole(0, 0, 1920, 1080);
    LongScrollPreviewWindow window(whole, ScrollAxis::Vertical, Desktop());
    RenderInput input = Request(300);
    input.Anchor = whole;
    const std::optional<FrameGeometry> g = window.PlanVerticalGeometry(input);
    QVERIFY(g);
    QVERIFY(g->OverRegion);
    window.Show();
    PreviewRenderFrame over = Frame(40, 30, 160);
    over.OverRegion = true;
    window.PresentPreviewFrame(over);
    QVERIFY(!window.Window()->isVisible());
    window.PresentPreviewFrame(Frame(40, 30, 160));
    QVERIFY(window.Window()->isVisible());
    window.PresentPreviewFrame(over);
    QVERIFY(!window.Window()->isVisible());

    RenderInput beside = Request(300);
    QVERIFY(!window.PlanVerticalGeometry(beside)->OverRegion);
}

QTEST_MAIN(tst_LongScrollPreviewWindow)
#include "tst_LongScrollPreviewWindow.moc"
