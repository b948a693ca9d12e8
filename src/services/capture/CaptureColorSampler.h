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
// goes to the clipboard as text, in the magnifier's current form ("#RRGGBB",
// or "R, G, B" after a lone Shift tap), and settles the capture as a colour
// pick. UI thread.
class CaptureColorSampler
{
public:
    CaptureColorSampler(CaptureSession& session, const Core::Capture::CapturedFrame* frame);

    // "#" and red, green and blue as two upper-case hexadecimal digits each.
    static QString FormatHex(QRgb color);
    // In the form the capture shows now.
    QString FormatColor(QRgb color) const;

    // The grabbed pixel at a screen point, none outside the frame.
    std::optional<QRgb> TrySampleColor(const QPoint& point) const;
    // True when a colour was copied and the capture settled.
    bool CopyPointerColor(const QPoint& point);

private:
    CaptureSession& m_session;
    const Core::Capture::CapturedFrame* m_frame;
};

} // namespace Ostrane::Services
