#include "core/capture/selection/LastCaptureMemory.h"

namespace Ostrane::Core::Capture {

namespace {

struct LastCapture
{
    bool HasValue = false;
    QSize ImageSize;
    QPoint TopLeft;
    double DpiScale = 1.0;
    CardGeometry Card;
    QDateTime RecordedAtUtc;
    LastCaptureMemory::Clock Clock;
};

LastCapture& LastCaptureState()
{
    static LastCapture memory;
    return memory;
}

QDateTime NowUtc()
{
    const LastCapture& memory = LastCaptureState();
    return memory.Clock ? memory.Clock() : QDateTime::currentDateTimeUtc();
}

} // namespace

void LastCaptureMemory::Record(const QPoint& topLeft, const QSize& size, double dpiScale,
                               const CardGeometry& cardGeometry)
{
    LastCapture& memory = LastCaptureState();
    memory.HasValue = true;
    memory.ImageSize = size;
    memory.TopLeft = topLeft;
    memory.DpiScale = dpiScale > 0 ? dpiScale : 1.0;
    memory.Card = cardGeometry;
    memory.RecordedAtUtc = NowUtc();
}

std::optional<QPoint> LastCaptureMemory::TryMatch(int width, int height)
{
    const LastCapture& memory = LastCaptureState();
    if (!memory.HasValue || memory.RecordedAtUtc.msecsTo(NowUtc()) > MatchWindowMs)
        return std::nullopt;
    if (memory.ImageSize.width() != width || memory.ImageSize.height() != height)
        return std::nullopt;
    return memory.TopLeft;
}

std::optional<QSize> LastCaptureMemory::LastImageSize()
{
    const LastCapture& memory = LastCaptureState();
    return memory.HasValue ? std::optional<QSize>(memory.ImageSize) : std::nullopt;
}

QPoint LastCaptureMemory::LastTopLeft()
{
    return LastCaptureState().TopLeft;
}

double LastCaptureMemory::LastDpiScale()
{
    return LastCaptureState().DpiScale;
}

CardGeometry LastCaptureMemory::LastCardGeometry()
{
    return LastCaptureState().Card;
}

void LastCaptureMemory::SetClock(Clock clock)
{
    LastCaptureState().Clock = std::move(clock);
}

} // namespace Ostrane::Core::Capture
