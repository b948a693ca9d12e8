#include "services/annotation/StickerAnnotationSession.h"

#include "base/util/ObjectDisposedError.h"

#include <stdexcept>

namespace Ostrane::Services {

StickerAnnotationSession::StickerAnnotationSession(CaptureSource captureSource, Render render)
    : m_captureSource(std::move(captureSource))
    , m_render(std::move(render))
{
    if (!m_captureSource)
        throw std::invalid_argument("captureSource");
    if (!m_render)
        throw std::invalid_argument("render");
    m_history = std::make_unique<AnnotationEditHistory>([this] { Rebuild(); });
}

void StickerAnnotationSession::ThrowIfDisposed() const
{
    if (m_disposed)
        throw Core::ObjectDisposedError("StickerAnnotationSession");
}

AnnotationEditHistory& StickerAnnotationSession::History()
{
    ThrowIfDisposed();
    return *m_history;
}

const QImage& StickerAnnotationSession::Composite() const
{
    ThrowIfDisposed();
    return m_composite;
}

void StickerAnnotationSession::Rebuild()
{
    ThrowIfDisposed();
    QImage bitmap = m_captureSource();
    if (bitmap.isNull())
        throw std::runtime_error("clean source is empty");
    // A copy of its own: the render draws on it, never on the source.
    bitmap.detach();
    m_render(bitmap, m_history->Document(), m_history->Texts());
    m_composite = std::move(bitmap);
    ++m_rebuilds;
}

QImage StickerAnnotationSession::CopyComposite() const
{
    ThrowIfDisposed();
    if (m_composite.isNull())
        return {};
    QImage copy = m_composite.convertToFormat(QImage::Format_ARGB32);
    if (copy.cacheKey() == m_composite.cacheKey())
        copy = m_composite.copy();
    return copy;
}

void StickerAnnotationSession::Dispose()
{
    if (m_disposed)
        return;
    m_composite = QImage();
    m_history->Document().Clear();
    m_history->SetTexts({});
    m_disposed = true;
}

} // namespace Ostrane::Services
