#include "services/capture/CaptureMagnifier.h"

#include "core/capture/CapturedFrame.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstring>

namespace Ostrane::Services {

namespace {

qint64 SteadyMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

QString Hex2(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

CaptureMagnifier::CaptureMagnifier(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(&SteadyMs))
{}

QString CaptureMagnifier::ColorText(QRgb color, bool hex)
{
    if (hex)
        return QLatin1Char('#') + Hex2(qRed(color)) + Hex2(qGreen(color)) + Hex2(qBlue(color));
    return QString::number(qRed(color)) + QStringLiteral(", ") + QString::number(qGreen(color)) + QStringLiteral(", ") +
           QString::number(qBlue(color));
}

bool CaptureMagnifier::IsDarkBackground(QRgb color)
{
    return (1063 * qRed(color) + 3576 * qGreen(color) + 361 * qBlue(color)) / 5000 < 200;
}

QPointF CaptureMagnifier::HostPosition(const QPointF& position, const QSizeF& canvas)
{
    double left = position.x() + HostOffset;
    double top = position.y() + HostOffset;
    if (canvas.width() > 0 && left + HostSize > canvas.width())
        left = position.x() - HostSize - HostOffset;
    if (canvas.height() > 0 && top + HostSize > canvas.height())
        top = position.y() - HostSize - HostOffset;
    return {std::max(0.0, left), std::max(0.0, top)};
}

void CaptureMagnifier::UpdateMagnifier(CaptureOverlay& window, const QPointF& position,
                                       const Core::Capture::CapturedFrame* frame)
{
    if (window.IsOverlayPoint(position)) {
        Hide(window);
        return;
    }
    if (!frame || frame->IsDisposed() || frame->FullScreen().isNull())
        return;
    m_view.TopLeft = HostPosition(position, window.DipSize());
    const qint64 now = m_clock();
    if (!m_refreshed || now - MagnifierRefreshTick >= RefreshMs) {
        if (RefreshPixels(window, position, *frame)) {
            MagnifierRefreshTick = now;
            m_refreshed = true;
        }
    }
    window.ShowMagnifier(m_view);
}

bool CaptureMagnifier::RefreshPixels(CaptureOverlay& window, const QPointF& position,
                                     const Core::Capture::CapturedFrame& frame)
{
    const QImage& source = frame.FullScreen();
    const int width = source.width();
    const int height = source.height();
    if (width < PatchSize || height < PatchSize)
        return false;
    const QPoint screen = window.WindowDipToScreenPoint(position);
    const QRect frameRect = frame.VirtualRect();
    const int px = std::min(std::max(0, screen.x() - frameRect.left() - PatchSize / 2), width - PatchSize);
    const int py = std::min(std::max(0, screen.y() - frameRect.top() - PatchSize / 2), height - PatchSize);

    if (m_bitmap.isNull() || m_bitmap.width() != PatchSize) {
        m_bitmap = QImage(PatchSize, PatchSize, QImage::Format_ARGB32_Premultiplied);
        m_bitmap.setDotsPerMeterX(3780);
        m_bitmap.setDotsPerMeterY(3780);
        m_pixels = QByteArray(PatchSize * PatchSize * 4, '\0');
    }
    const QImage pixels = source.depth() == 32 ? source : source.convertToFormat(QImage::Format_RGB32);
    constexpr int rowBytes = PatchSize * 4;
    for (int row = 0; row < PatchSize; ++row) {
        const uchar* from = pixels.constScanLine(py + row) + px * 4;
        std::memcpy(m_pixels.data() + row * rowBytes, from, rowBytes);
        // The frame is opaque: its fourth byte stands for full alpha.
        std::memcpy(m_bitmap.scanLine(row), from, rowBytes);
        auto* line = reinterpret_cast<QRgb*>(m_bitmap.scanLine(row));
        for (int x = 0; x < PatchSize; ++x)
            line[x] |= 0xFF000000u;
    }
    const auto* centre = reinterpret_cast<const uchar*>(m_pixels.constData()) + (8 * PatchSize + 8) * 4;
    LastMagnifierColor = qRgb(centre[2], centre[1], centre[0]);

    const bool light = !IsDarkBackground(LastMagnifierColor);
    if (light != MagnifierOnLightBackground) {
        m_view.CrossLineColor = light ? LightBackgroundCross : DarkBackgroundCross;
        MagnifierOnLightBackground = light;
    }
    LastColorText = ColorText(LastMagnifierColor, ColorTextAsHex);
    m_view.Patch = m_bitmap.copy();
    m_view.CoordText =
        QStringLiteral("X:") + QString::number(screen.x()) + QStringLiteral("  Y:") + QString::number(screen.y());
    m_view.ColorText = LastColorText;
    m_view.Color = LastMagnifierColor;
    return true;
}

void CaptureMagnifier::Hide(CaptureOverlay& window)
{
    if (window.IsMagnifierVisible())
        window.HideMagnifier();
}

void CaptureMagnifier::ToggleColorFormat(CaptureOverlay& window)
{
    ColorTextAsHex = !ColorTextAsHex;
    if (!window.IsMagnifierVisible())
        return;
    LastColorText = ColorText(LastMagnifierColor, ColorTextAsHex);
    m_view.ColorText = LastColorText;
    window.ShowMagnifier(m_view);
}

} // namespace Ostrane::Services
