#pragma once

#include "services/annotation/AnnotationEditHistory.h"

#include <QImage>

#include <functional>
#include <memory>

namespace Ostrane::Services {

// The annotations of one sticker: its history (document and text layers)
// and the composite picture rebuilt from a fresh copy of the clean source
// after every commit, undo and redo. UI thread.
class StickerAnnotationSession
{
public:
    // A new bitmap of the clean source, each call.
    using CaptureSource = std::function<QImage()>;
    // Draws the shapes and the text layers onto the bitmap.
    using Render = std::function<void(QImage& bitmap, const Core::Capture::Annotations::AnnotationDocument& document,
                                      const QList<TextLayerSnapshot>& texts)>;

    // Throws std::invalid_argument("captureSource") or ("render") for a
    // missing function.
    StickerAnnotationSession(CaptureSource captureSource, Render render);
    StickerAnnotationSession(const StickerAnnotationSession&) = delete;
    StickerAnnotationSession& operator=(const StickerAnnotationSession&) = delete;

    // Every member but Dispose and IsDisposed throws ObjectDisposedError
    // after Dispose.
    AnnotationEditHistory& History();
    const QImage& Composite() const;
    qint64 RebuildCount() const { return m_rebuilds; }
    bool IsDisposed() const { return m_disposed; }

    // Renders onto a fresh source copy; on failure the previous composite
    // stays and the error propagates.
    void Rebuild();
    // A Format_ARGB32 copy of the composite; null without one.
    QImage CopyComposite() const;
    void Dispose();

private:
    void ThrowIfDisposed() const;

    CaptureSource m_captureSource;
    Render m_render;
    std::unique_ptr<AnnotationEditHistory> m_history;
    QImage m_composite;
    qint64 m_rebuilds = 0;
    bool m_disposed = false;
};

} // namespace Ostrane::Services
