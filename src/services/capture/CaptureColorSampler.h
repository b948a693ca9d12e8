#pragma once

#include <QPoint>
#include <QRgb>
#include <QString>

#include <optional>

namespace Ostrane::Core::Capture {
class CapturedFrame;
}

namespace Ostrane::Services {

class CaptureSession;

// The colour key of the capture overlay: the grabbed pixel under the pointer
// goes to the clipboard as text and settles the capture as a colour pick. A
// lone Shift tap switches between "#RRGGBB" and "R, G, B" for this capture.
// UI thread.
class CaptureColorSampler
{
public:
    CaptureColorSampler(CaptureSession& session, const Core::Capture::CapturedFrame* frame);

    // "#" and red, green and blue as two upper-case hexadecimal digits each.
    static QString FormatHex(QRgb color);
    // "R, G, B" in decimal.
    static QString FormatDecimal(QRgb color);
    QString FormatColor(QRgb color) const { return ColorTextAsHex ? FormatHex(color) : FormatDecimal(color); }

    // The grabbed pixel at a screen point, none outside the frame.
    std::optional<QRgb> TrySampleColor(const QPoint& point) const;
    // True when a colour was copied and the capture settled.
    bool CopyPointerColor(const QPoint& point);
    void ToggleTextForm() { ColorTextAsHex = !ColorTextAsHex; }

    bool ColorTextAsHex = true;

private:
    CaptureSession& m_session;
    const Core::Capture::CapturedFrame* m_frame;
};

} // namespace Ostrane::Services
