// The longest stall of the UI thread after a pinned capture is let go: a
// 3840 x 2160 capture sticker (picture and clean copy, recorded in the
// history) is dragged with real pointer input and released ten times; a
// 1 ms heartbeat on the UI thread measures the longest gap from each release
// until the window has been quiet for 500 ms. The figure is that gap against
// one frame (16.7 ms). Needs an X server:
//   TAMRIX_TEST_SCREEN=3840x2160x24 tests/support/run-test --x11 --wm -- build/bench/bench_StickerDragStall

#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"
#include "platform/x11/XcbConnection.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <xcb/xtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using Ostrane::Core::CaptureHistoryStore;
using Ostrane::Platform::X11::XcbConnection;
using Ostrane::Windows::StickerWindow;

namespace {

constexpr double FrameMs = 1000.0 / 60.0;

QImage Picture(int seed)
{
    QImage image(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb((x * 3 + seed) & 255, (y * 5) & 255, (x ^ y) & 255);
    }
    return image;
}

// The longest gap between two ticks of a 1 ms timer on this thread.
class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_timer.start();
    }
    void Reset()
    {
        Tick();
        m_longestNs = 0;
    }
    double LongestMs() const { return m_longestNs / 1e6; }

private:
    void Tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longestNs = std::max(m_longestNs, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longestNs = 0;
};

// Pointer input on a connection of our own, as the user's would come.
class Pointer
{
public:
    explicit Pointer(XcbConnection& connection)
        : m_connection(connection)
    {}
    void MoveTo(const QPoint& at) { Fake(XCB_MOTION_NOTIFY, 0, at); }
    void Press() { Fake(XCB_BUTTON_PRESS, 1, {}); }
    void Release() { Fake(XCB_BUTTON_RELEASE, 1, {}); }

private:
    void Fake(uint8_t type, uint8_t detail, const QPoint& at)
    {
        xcb_test_fake_input(m_connection.Raw(), type, detail, XCB_CURRENT_TIME, m_connection.Root(),
                            static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()), 0);
        xcb_flush(m_connection.Raw());
    }
    XcbConnection& m_connection;
};

// Lets the event loop run for ms.
void Spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    quint32 error = 0;
    const std::unique_ptr<XcbConnection> connection = XcbConnection::Open(error);
    if (!connection) {
        std::printf("no X server (error %u)\n", error);
        return 1;
    }
    Pointer pointer(*connection);
    // The history keeps the sticker: every snapshot writes into its item.
    Ostrane::Core::AppSettings::Current()->CaptureHistoryMode = QStringLiteral("On");

    // A capture with annotations: the picture shown and its clean copy.
    auto* sticker = new StickerWindow(Picture(0), std::nullopt, std::nullopt, Picture(1), {}, 1.0);
    sticker->SetStickerScreenPosition(QPoint(100, 100));
    sticker->show();
    for (int i = 0; i < 500 && !(sticker->IsOpened() && !sticker->HistoryId().isEmpty()); ++i)
        Spin(10);
    if (!sticker->IsOpened()) {
        std::printf("the sticker did not open\n");
        return 1;
    }
    Spin(500);
    CaptureHistoryStore::WaitForPendingWrites();
    std::printf("sticker %dx%d, history id %s\n", sticker->width(), sticker->height(),
                qPrintable(sticker->HistoryId()));

    Heartbeat heartbeat;
    std::vector<double> stalls;
    std::printf("release  longest stall ms  / frame\n");
    for (int round = 0; round < 10; ++round) {
        const QPoint start = sticker->geometry().center();
        pointer.MoveTo(start);
        Spin(100);
        pointer.Press();
        Spin(50);
        const int step = round % 2 == 0 ? 8 : -8;
        for (int i = 1; i <= 10; ++i) {
            pointer.MoveTo(start + QPoint(step * i, step * i / 2));
            Spin(16);
        }
        Spin(50);
        heartbeat.Reset();
        pointer.Release();
        Spin(500);
        const double stall = heartbeat.LongestMs();
        stalls.push_back(stall);
        std::printf("%7d  %16.1f  %6.2f\n", round + 1, stall, stall / FrameMs);
        CaptureHistoryStore::WaitForPendingWrites();
        Spin(100);
    }
    const double worst = *std::max_element(stalls.cbegin(), stalls.cend());
    std::printf("longest stall after a release %.1f ms = %.2f frames (target at most 1.0)\n", worst, worst / FrameMs);
    sticker->close();
    Spin(100);
    return 0;
}
