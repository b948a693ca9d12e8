// The overlay on a real X server at 144 dpi (s = 1.5) with two monitors side
// by side: exact placement in physical pixels, 1:1 pixels, input in DIPs.

#include "controls/SelectionLayer.h"
#include "core/capture/ScreenCapturer.h"
#include "core/settings/AppSettings.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "platform/x11/X11WindowOps.h"
#include "windows/capture/CaptureWindow.h"
#include "windows/capture/FrozenScreenImage.h"
#include "windows/capture/OverlayClock.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QCoroTask>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>

using Ostrane::Platform::NativeMethods;
using Ostrane::Platform::X11::X11WindowOps;
using Ostrane::Windows::CaptureWindow;
using Tamrix::Test::LogWatch;

namespace {

const QRect VirtualScreen(0, 0, 2560, 1440);

// The overlay's warm-up and first-frame deadlines never come: these tests
// wait for its real frames, however long a loaded machine takes to paint
// them (the deadlines have their own tests on a fake clock). Shorter delays
// run as usual.
class FramesOnlyClock final : public Ostrane::Windows::OverlayClock
{
public:
    std::unique_ptr<QObject> After(int ms, std::function<void()> fn) override
    {
        if (ms == CaptureWindow::PreparationFallbackMs || ms == CaptureWindow::FirstFrameLimitMs)
            return std::make_unique<QObject>();
        return m_system->After(ms, std::move(fn));
    }

private:
    const std::shared_ptr<OverlayClock> m_system = OverlayClock::System();
};

std::shared_ptr<Ostrane::Windows::OverlayClock> FramesOnly()
{
    return std::make_shared<FramesOnlyClock>();
}

bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Before the toolkit connects: it reads the dpi and the monitors once.
bool SetUpDisplay()
{
    QTemporaryFile resources;
    if (!resources.open())
        return false;
    resources.write("Xft.dpi: 144\n");
    resources.close();
    return Run(QStringLiteral("xrdb"), {QStringLiteral("-nocpp"), QStringLiteral("-merge"), resources.fileName()}) &&
           Run(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("Left"),
                                          QStringLiteral("1280/339x1440/381+0+0"), QStringLiteral("screen")}) &&
           Run(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("*Right"),
                                          QStringLiteral("1280/339x1440/381+1280+0"), QStringLiteral("none")});
}

// Every pixel its own value, so a scaled or shifted copy shows.
QImage Pattern(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = 0xFF000000u | (static_cast<quint32>(x * 7 + y * 3) & 0xFFFFFFu);
    }
    return image;
}

QRect RootGeometry(const CaptureWindow& window)
{
    return X11WindowOps::RootGeometry(*NativeMethods::ThreadConnection(),
                                      static_cast<xcb_window_t>(window.GetWindowHwnd()));
}

// Counts the paints of a widget that cover all of it.
class WholePaints final : public QObject
{
public:
    explicit WholePaints(QWidget* widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint &&
            static_cast<QPaintEvent*>(event)->region().contains(m_widget->rect()))
            ++m_count;
        return false;
    }

private:
    QWidget* m_widget;
    int m_count = 0;
};

// The error text, or empty when the task finished (waitFor would hang on a throw).
QString Await(QCoro::Task<void> task)
{
    return QCoro::waitFor([](QCoro::Task<void> inner) -> QCoro::Task<QString> {
        try {
            co_await std::move(inner);
            co_return QString();
        } catch (const std::exception& error) {
            co_return QString::fromUtf8(error.what());
        }
    }(std::move(task)));
}

} // namespace

class tst_CaptureWindowOnScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.5);
    }

    void warmUpPaintsOffTheRoot()
    {
        CaptureWindow window(FramesOnly());
        const LogWatch log;
        QCoro::Task<void> warmUp =
            window.PrepareForFirstCaptureAsync(QImage(VirtualScreen.size(), QImage::Format_RGB32));
        QVERIFY(window.IsPreparingFirstCapture());
        QCOMPARE(RootGeometry(window), QRect(2560 + 64, 0, 2560, 1440));
        // Shown, but not yet the overlay of a capture: no topmost guard.
        QVERIFY(window.isVisible());
        QVERIFY(!Ostrane::Platform::WindowHelper::IsEnforceTopmostActive(window.GetWindowHwnd()));

        QCOMPARE(Await(std::move(warmUp)), QString());
        // Ended by its frames, not by the fallback: the window painted where
        // nobody sees it.
        QVERIFY(
            log.Contains(QStringLiteral("DEBUG"), QStringLiteral("CaptureWindow: 首次截图准备结束，原因=显示帧回调")));
        QVERIFY(!window.isVisible());
        QVERIFY(window.Topmost() && window.ShowActivated() && window.IsHitTestVisible());
    }

    void coversTheVirtualScreenPixelForPixel()
    {
        const QImage frame = Pattern(VirtualScreen.size());
        // The frozen screen alone: no shortcut hints over it.
        Ostrane::Core::AppSettings::Current()->ShowCaptureHints = false;
        CaptureWindow window(FramesOnly());
        QCoro::waitFor(window.PrepareForFirstCaptureAsync(QImage(VirtualScreen.size(), QImage::Format_RGB32)));

        window.PreLayoutVirtualScreen(VirtualScreen, 1.5);
        window.SetFrozenScreenImage(frame);
        // The frozen screen itself, without the dimming above it.
        window.SelectionLayerElement()->SetShowMask(false);
        QCOMPARE(Await(window.ShowCaptureAsync()), QString());

        QCOMPARE(RootGeometry(window), VirtualScreen);
        QCOMPARE(window.SafeScaling(), 1.5);
        QVERIFY(Ostrane::Platform::WindowHelper::IsEnforceTopmostActive(window.GetWindowHwnd()));
        QCOMPARE(CaptureWindow::ActiveOverlayHwnd(), window.GetWindowHwnd());
        QVERIFY(window.HasKeyboard());
        Ostrane::Core::Capture::CapturedFrame grabbed = Ostrane::Core::Capture::ScreenCapturer().CaptureVirtualScreen();
        QCOMPARE(grabbed.FullScreen().convertToFormat(QImage::Format_RGB32), frame);

        window.hide();
        QVERIFY(!window.HasKeyboard());
        QCOMPARE(CaptureWindow::ActiveOverlayHwnd(), Ostrane::Platform::NativeHandle(0));
    }

    void showsTheScreenInOneWholePaint()
    {
        CaptureWindow window(FramesOnly());
        QCOMPARE(Await(window.PrepareForFirstCaptureAsync(QImage(VirtualScreen.size(), QImage::Format_RGB32))),
                 QString());
        window.PreLayoutVirtualScreen(VirtualScreen, 1.5);
        window.SetFrozenScreenImage(Pattern(VirtualScreen.size()));
        const WholePaints paints(window.FrozenScreenImageElement());
        QCOMPARE(Await(window.ShowCaptureAsync()), QString());
        QCOMPARE(paints.Count(), 1);

        // Neither what the show left queued nor the focus coming and going
        // (the activation after the first frame, a dialog over the overlay)
        // paints the whole screen again.
        QTRY_VERIFY(window.isActiveWindow());
        QWidget* canvas = window.OverlayCanvasElement();
        canvas->clearFocus();
        canvas->setFocus(Qt::ActiveWindowFocusReason);
        QVERIFY(canvas->hasFocus());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(paints.Count(), 1);
    }

    void clickArrivesInWindowDips()
    {
        // A warmed-up window: clicks passed through it while it warmed up.
        CaptureWindow window(FramesOnly());
        QCOMPARE(Await(window.PrepareForFirstCaptureAsync(QImage(VirtualScreen.size(), QImage::Format_RGB32))),
                 QString());
        window.PreLayoutVirtualScreen(VirtualScreen, 1.5);
        window.SetFrozenScreenImage(Pattern(VirtualScreen.size()));
        QCOMPARE(Await(window.ShowCaptureAsync()), QString());
        QSignalSpy released(&window, &CaptureWindow::OverlayPointerReleased);

        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("1500"), QStringLiteral("300"),
                                          QStringLiteral("click"), QStringLiteral("1")}));

        QVERIFY(released.wait(5000) || released.size() == 1);
        const QPointF dip = released.first().first().toPointF();
        QCOMPARE(dip, QPointF(1000, 200));
        QCOMPARE(window.WindowDipToScreenPoint(dip), QPoint(1500, 300));
        QCOMPARE(window.ScreenRectToWindowDip(QRect(1500, 300, 3, 3)), QRectF(1000, 200, 2, 2));
    }
};

int main(int argc, char* argv[])
{
    if (!SetUpDisplay()) {
        std::fprintf(stderr, "tst_CaptureWindowOnScreen: the test display could not be set up\n");
        return 1;
    }
    QApplication app(argc, argv);
    tst_CaptureWindowOnScreen test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CaptureWindowOnScreen.moc"
