#pragma once

#include "services/capture/CaptureOverlay.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRgb>
#include <QSizeF>
#include <QString>

#include <functional>

namespace Ostrane::Core::Capture {
class CapturedFrame;
}

namespace Ostrane::Services {

// The magnifier of one capture: a 17 x 17 patch of the frozen screen around
// the pointer, its centre colour as text and the screen position. The pixels
// are copied at most every RefreshMs; between refreshes the host only moves.
// UI thread.
class CaptureMagnifier
{
public:
    static constexpr int PatchSize = 17;
    static constexpr int HostSize = 152;
    static constexpr int HostOffset = 10;
    static constexpr qint64 RefreshMs = 15;
    static constexpr QRgb LightBackgroundCross = 0xFF3A3A3A;
    static constexpr QRgb DarkBackgroundCross = 0xFFFFFFFF;

    // Milliseconds of a steady clock.
    using Clock = std::function<qint64()>;

    explicit CaptureMagnifier(Clock clock = {});

    // Position in window DIPs.
    void UpdateMagnifier(CaptureOverlay& window, const QPointF& position, const Core::Capture::CapturedFrame* frame);
    void Hide(CaptureOverlay& window);
    // The Shift tap: the other colour format, shown at once when visible.
    void ToggleColorFormat(CaptureOverlay& window);

    // "#RRGGBB" or "R, G, B".
    static QString ColorText(QRgb color, bool hex);
    static bool IsDarkBackground(QRgb color);
    // The host's top-left: beside the pointer, on the other side near the
    // canvas' right or bottom edge, never above or left of 0.
    static QPointF HostPosition(const QPointF& position, const QSizeF& canvas);

    bool ColorTextAsHex = true;
    QRgb LastMagnifierColor = 0xFF000000;
    QString LastColorText;
    bool MagnifierOnLightBackground = false;
    qint64 MagnifierRefreshTick = 0;
    const QImage& MagnifierBitmap() const { return m_bitmap; }
    const QByteArray& MagnifierPixels() const { return m_pixels; }

private:
    bool RefreshPixels(CaptureOverlay& window, const QPointF& position, const Core::Capture::CapturedFrame& frame);

    Clock m_clock;
    QImage m_bitmap;
    QByteArray m_pixels;
    CaptureMagnifierView m_view;
    bool m_refreshed = false;
};

} // namespace Ostrane::Services
