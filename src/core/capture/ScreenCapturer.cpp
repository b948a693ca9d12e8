#include "core/capture/ScreenCapturer.h"

#include "core/capture/HdrScreenCapture.h"
#include "base/logging/AppLogger.h"
#include "base/logging/PerformanceTimer.h"
#include "platform/x11/X11ScreenGrabber.h"

#include <exception>
#include <optional>
#include <stdexcept>

namespace Ostrane::Core::Capture {
namespace {

[[noreturn]] void FailGrab(const std::exception& cause)
{
    AppLogger::Error(QStringLiteral("ScreenCapturer.CaptureVirtualScreen 失败"), cause);
    const QString message = QStringLiteral("屏幕截图失败：") + QString::fromUtf8(cause.what());
    std::throw_with_nested(std::runtime_error(message.toStdString()));
}

} // namespace

CapturedFrame ScreenCapturer::CaptureVirtualScreen() const
{
    const auto scope = PerformanceTimer::Measure(QStringLiteral("ScreenCapturer.CaptureVirtualScreen"));

    std::optional<Platform::X11ScreenGrabber> grabber;
    QRect rect;
    try {
        grabber.emplace();
        rect = grabber->VirtualScreenRect();
    } catch (const std::exception& error) {
        FailGrab(error);
    }
    if (rect.width() < 1 || rect.height() < 1) {
        const QString message = QStringLiteral("虚拟屏幕尺寸非法: ") + QString::number(rect.width()) + u'x' +
                                QString::number(rect.height());
        throw std::runtime_error(message.toStdString());
    }

    try {
        const double dpiScale = grabber->DpiScale();
        {
            const auto createScope = PerformanceTimer::Measure(QStringLiteral("ScreenCapturer.CreateDib"));
            grabber->PrepareBuffer(rect.size());
        }
        QImage pixels;
        {
            const auto readScope = PerformanceTimer::Measure(QStringLiteral("ScreenCapturer.BitBlt"));
            pixels = grabber->ReadRoot(rect);
        }
        // bits() does not copy: the picture is the only owner of its memory.
        HdrScreenCapture::CopySnapshot(rect, pixels.bits(), pixels.bytesPerLine());
        return CapturedFrame(std::move(pixels), rect, dpiScale);
    } catch (const std::exception& error) {
        FailGrab(error);
    }
}

} // namespace Ostrane::Core::Capture
