// Time from CaptureSession::RunAsync to the overlay's first painted frame,
// with the overlay prepared ahead and built fresh, next to the same grab and
// show done one after the other without the session. Needs an X display:
//   Xvfb :97 -noreset -screen 0 2560x1440x24 & DISPLAY=:97 build/bench/bench_CaptureSessionStart [rounds]

#include "app/capture/CaptureStickerPinner.h"
#include "core/capture/BitmapConversion.h"
#include "core/capture/ScreenCapturer.h"
#include "core/settings/AppSettings.h"
#include "services/capture/CaptureSession.h"
#include "services/capture/CaptureSessionHost.h"
#include "windows/capture/CaptureWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using Ostrane::Core::AppSettings;
using Ostrane::Core::Capture::ScreenCapturer;
using Ostrane::Services::CaptureOverlayPtr;
using Ostrane::Services::CaptureSession;
using Ostrane::Windows::CaptureWindow;

namespace {

// Ends a wait at the overlay's first paint after it was shown. The overlay's
// layers are children that cover it, so the paint lands on one of them.
class FirstPaint final : public QObject
{
public:
    explicit FirstPaint(QEventLoop& loop)
        : m_loop(loop)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        if (!m_painted && qobject_cast<const CaptureWindow*>(window) && window->isVisible()) {
            m_painted = true;
            QTimer::singleShot(0, &m_loop, &QEventLoop::quit);
        }
        return false;
    }
    bool Painted() const { return m_painted; }

private:
    QEventLoop& m_loop;
    bool m_painted = false;
};

class BenchHost final : public Ostrane::Services::CaptureSessionHost
{
public:
    std::function<CaptureWindow*()> MakeWindow;
    CaptureOverlayPtr Prepared;

    QCoro::Task<void> StopCapturePipelineWarmup() override { co_return; }
    CaptureOverlayPtr TakePreparedCaptureWindow() override { return std::move(Prepared); }
    CaptureOverlayPtr CreateCaptureWindow() override { return CaptureOverlayPtr(MakeWindow()); }
    bool IsRecordingRunning() const override { return false; }
    void ShowTopToast(const QString&) override {}
    void ShowToast(const QString&, Ostrane::Services::CaptureOverlay*) override {}
    void ClosePendingTopToast() override {}
    Ostrane::Services::StickerPinner& Stickers() override { return m_stickers; }

private:
    Ostrane::App::CaptureStickerPinner m_stickers;
};

double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

void Settle()
{
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
}

double SessionToReady(bool prepared)
{
    QEventLoop loop;
    FirstPaint watch(loop);
    BenchHost host;
    host.MakeWindow = [] { return new CaptureWindow(); };
    if (prepared) {
        CaptureWindow* window = host.MakeWindow();
        window->InitTextToolControls();
        host.Prepared = CaptureOverlayPtr(window);
    }
    CaptureSession session(std::make_shared<AppSettings>(), nullptr, {}, host);
    QElapsedTimer timer;
    timer.start();
    auto run = session.RunAsync();
    if (!watch.Painted())
        loop.exec();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    session.CancelCapture();
    QCoro::waitFor(std::move(run));
    Settle();
    return ms;
}

double GrabThenShow(bool prepared)
{
    QEventLoop loop;
    FirstPaint watch(loop);
    QPointer<CaptureWindow> window;
    if (prepared)
        window = new CaptureWindow();
    QElapsedTimer timer;
    timer.start();
    auto frame = ScreenCapturer().CaptureVirtualScreen();
    QImage bitmap = Ostrane::Core::Capture::BitmapConversion::ToAvaloniaCaptureBitmap(frame);
    if (!prepared)
        window = new CaptureWindow();
    window->InitTextToolControls();
    window->PreLayoutVirtualScreen(frame.VirtualRect(), frame.DpiScale());
    window->SetFrozenScreenImage(std::move(bitmap));
    QCoro::waitFor(window->ShowCaptureAsync());
    if (!watch.Painted())
        loop.exec();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    CaptureOverlayPtr owner(window.data());
    owner.reset();
    frame.Dispose();
    Settle();
    return ms;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const QRect screen = ScreenCapturer().CaptureVirtualScreen().VirtualRect();
    std::printf("screen %dx%d, %d rounds each, median ms\n", screen.width(), screen.height(), rounds);

    // Warm-up: connections, fonts, first page faults.
    SessionToReady(false);
    GrabThenShow(false);

    for (const bool prepared : {true, false}) {
        std::vector<double> session;
        std::vector<double> alone;
        for (int i = 0; i < rounds; ++i) {
            session.push_back(SessionToReady(prepared));
            alone.push_back(GrabThenShow(prepared));
        }
        const double sessionMs = Median(session);
        const double aloneMs = Median(alone);
        std::printf("%-9s RunAsync to first frame %8.2f   grab + show alone %8.2f   ratio %.2f\n",
                    prepared ? "prepared" : "fresh", sessionMs, aloneMs, sessionMs / aloneMs);
    }
    return 0;
}
