#include "services/capture/CaptureColorSampler.h"

#include "base/logging/AppLogger.h"
#include "core/capture/CapturedFrame.h"
#include "services/capture/CaptureCompletion.h"
#include "services/capture/CaptureMagnifier.h"
#include "services/capture/CaptureSession.h"

namespace Ostrane::Services {

CaptureColorSampler::CaptureColorSampler(CaptureSession& session, const Core::Capture::CapturedFrame* frame)
    : m_session(session)
    , m_frame(frame)
{}

QString CaptureColorSampler::FormatHex(QRgb color)
{
    return CaptureMagnifier::ColorText(color, true);
}

QString CaptureColorSampler::FormatColor(QRgb color) const
{
    return CaptureMagnifier::ColorText(color, m_session.Magnifier().ColorTextAsHex);
}

std::optional<QRgb> CaptureColorSampler::TrySampleColor(const QPoint& point) const
{
    if (!m_frame || m_frame->IsDisposed() || m_frame->FullScreen().isNull())
        return std::nullopt;
    const QPoint local = point - m_frame->VirtualRect().topLeft();
    const QImage& image = m_frame->FullScreen();
    if (!image.rect().contains(local))
        return std::nullopt;
    return image.pixel(local);
}

bool CaptureColorSampler::CopyPointerColor(const QPoint& point)
{
    const std::optional<QRgb> color = TrySampleColor(point);
    if (!color)
        return false;
    const QString text = FormatColor(*color);
    CaptureSession::HideCaptureWindowForCompletion(m_session.Window());
    if (const CaptureSession::TextWriter& writer = m_session.ClipboardTextWriter())
        writer(text);
    Core::AppLogger::Debug(QStringLiteral("CaptureSession.CopyPointerColor: 已复制颜色 ") + text);
    CaptureCompletion completion;
    completion.Action = CaptureCompletionAction::ColorPick;
    completion.Text = text;
    completion.Region = m_session.ResolveFinalRect().value_or(QRect());
    m_session.SettleSuccess(std::move(completion));
    return true;
}

} // namespace Ostrane::Services
