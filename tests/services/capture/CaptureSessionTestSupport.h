#pragma once

#include "app/capture/CaptureStickerPinner.h"
#include "core/capture/CapturedFrame.h"
#include "core/capture/ScreenCapturer.h"
#include "core/settings/AppSettings.h"
#include "services/capture/CaptureSession.h"
#include "services/capture/CaptureSessionHost.h"
#include "windows/capture/CaptureWindow.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTest>

#include <QCoroTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

namespace Tamrix::Test {

// An overlay that does nothing: fakes override only what they watch.
class NullCaptureOverlay : public Ostrane::Services::CaptureOverlay
{
public:
    void InitTextToolControls() override {}
    QCoro::Task<void> PrepareForFirstCaptureAsync(QImage) override { co_return; }
    void FlushConstructionDiagnostics(const QString&) override {}
    void RefreshPreparedCaptureSettings() override {}
    void FinishFirstCapturePreparation(const QString&) override {}
    void ApplyAnnotationDefaults(const Ostrane::Core::AppSettings&) override {}
    void CaptureAnnotationDefaults(Ostrane::Core::AppSettings&) override {}
    void BeginCaptureDiagnostics(qint64, bool) override {}
    void FlushOpenedDiagnostics() override {}
    void PreLayoutVirtualScreen(const QRect&, double) override {}
    void SetFrozenScreenImage(QImage) override {}
    void SetEvents(Ostrane::Services::CaptureOverlayEvents) override {}
    QCoro::Task<void> ShowCaptureAsync() override { co_return; }
    bool IsOverlayVisible() const override { return false; }
    void RaiseStickerRequested() override {}
    void HideOverlay() override {}
    void ShowOverlay() override {}
    void SetClickThrough() override {}
    QObject* LifetimeObject() override { return nullptr; }
    quintptr NativeHandle() const override { return 0; }
    double RenderScaling() const override { return 1.0; }
    std::optional<Ostrane::Core::Capture::WatermarkConfig> CurrentWatermark() const override { return std::nullopt; }
    QCoro::Task<std::optional<QString>> PickSaveFileAsync(Ostrane::Services::SaveFileRequest) override
    {
        co_return std::nullopt;
    }

protected:
    void Dispose() override {}
};

// Frames of a fixed picture whose pixels tell their own coordinates.
class SyntheticCapturer final : public Ostrane::Core::Capture::ScreenCapturer
{
public:
    enum class Outcome
    {
        Frame,
        NoFrame,
        Failure,
    };

    explicit SyntheticCapturer(QRect virtualRect, double dpiScale = 1.0, Outcome outcome = Outcome::Frame)
        : m_rect(virtualRect)
        , m_dpiScale(dpiScale)
        , m_outcome(outcome)
    {}

    static QRgb PixelAt(int x, int y) { return qRgb(x % 251, y % 241, (x * 7 + y * 3) % 239); }

    static QImage Picture(const QSize& size, QImage::Format format = QImage::Format_RGB32)
    {
        QImage image(size, format);
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = PixelAt(x, y);
        }
        return image;
    }

    // Set by the test; read on the grabbing thread.
    std::atomic_bool* GrabbedAfter = nullptr;
    mutable std::atomic_bool SawFlagSet{false};
    // The layout of the pictures; any 32-bit format whose pixels are opaque.
    QImage::Format PictureFormat = QImage::Format_RGB32;
    // The picture of the latest frame, sharing its pixels; read once the grab is awaited.
    mutable QImage LastPicture;

    Ostrane::Core::Capture::CapturedFrame CaptureVirtualScreen() const override
    {
        if (GrabbedAfter)
            SawFlagSet = GrabbedAfter->load();
        if (m_outcome == Outcome::Failure)
            throw std::runtime_error("屏幕截图失败：no display");
        LastPicture = Picture(m_rect.size(), PictureFormat);
        Ostrane::Core::Capture::CapturedFrame frame(LastPicture, m_rect, m_dpiScale);
        if (m_outcome == Outcome::NoFrame)
            frame.Dispose();
        return frame;
    }

private:
    QRect m_rect;
    double m_dpiScale;
    Outcome m_outcome;
};

// A shell with real overlay windows and real stickers, noting its toasts.
class TestHost final : public Ostrane::Services::CaptureSessionHost
{
public:
    QStringList Toasts;
    QPointer<Ostrane::Windows::CaptureWindow> LastWindow;
    bool Recording = false;

    // A warm-up that ends with a failure after a moment; WarmupEnded is set as it ends.
    bool WarmupFails = false;
    std::atomic_bool WarmupEnded{false};

    QCoro::Task<void> StopCapturePipelineWarmup() override
    {
        if (!WarmupFails)
            co_return;
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        WarmupEnded = true;
        throw std::runtime_error("warm-up grab failed");
    }
    Ostrane::Services::CaptureOverlayPtr TakePreparedCaptureWindow() override { return {}; }
    Ostrane::Services::CaptureOverlayPtr CreateCaptureWindow() override
    {
        auto* window = new Ostrane::Windows::CaptureWindow();
        LastWindow = window;
        Ostrane::Services::CaptureOverlayPtr overlay(window);
        return WrapWindow ? WrapWindow(std::move(overlay)) : std::move(overlay);
    }
    bool IsRecordingRunning() const override { return Recording; }
    bool HotkeysSuspended() const override { return ShellHotkeysSuspended; }

    // Puts a layer of the test's own over each new window.
    std::function<Ostrane::Services::CaptureOverlayPtr(Ostrane::Services::CaptureOverlayPtr)> WrapWindow;
    bool ShellHotkeysSuspended = false;
    void ShowTopToast(const QString& text) override { Toasts.append(text); }
    void ShowToast(const QString& text, Ostrane::Services::CaptureOverlay*) override { Toasts.append(text); }
    void ClosePendingTopToast() override {}
    Ostrane::Services::StickerPinner& Stickers() override { return m_stickers; }

private:
    Ostrane::App::CaptureStickerPinner m_stickers;
};

using RunTask = QCoro::Task<std::optional<Ostrane::Services::CaptureSessionResult>>;

// Starts the run and waits until its overlay is up and listening.
inline bool StartAndWaitShown(Ostrane::Services::CaptureSession& session, std::optional<RunTask>& run)
{
    run.emplace(session.RunAsync());
    return QTest::qWaitFor([&] { return session.Window() && session.Window()->IsOverlayVisible(); }, 10000);
}

} // namespace Tamrix::Test
