// StickerWindow: annotation mode, handed to the sticker's annotation
// controller.

#include "windows/sticker/StickerWindow.h"

#include "windows/sticker/StickerAnnotationController.h"
#include "windows/sticker/StickerCanvasController.h"
#include "windows/sticker/StickerTextSelectionController.h"

namespace Ostrane::Windows {

void StickerWindow::EnterAnnotationMode()
{
    // A locked or click-through sticker keeps its canvas.
    if (m_annotationMode || m_locked || m_clickThrough)
        return;
    // Annotations go on the merged board; the kept pictures no longer match.
    m_canvas->ExitCanvasMode();
    if (m_canvasMode)
        return;
    m_canvas->DisposeCanvasPictures();
    m_annotation->EnterAnnotationMode();
    if (m_annotationMode)
        m_textSelection->HideFloatElements();
}

void StickerWindow::ExitAnnotationMode(const QString& reason)
{
    m_annotation->ExitAnnotationMode(reason);
}

void StickerWindow::ToggleAnnotationMode()
{
    if (m_annotationMode)
        ExitAnnotationMode(QStringLiteral("ToggleAnnotationMode"));
    else
        EnterAnnotationMode();
}

void StickerWindow::FinalizeAnnotationForGeometryChange(const QString& reason)
{
    if (m_annotationMode)
        ExitAnnotationMode(QStringLiteral("自动定稿(") + reason + u')');
}

bool StickerWindow::HasAnyAnnotationContent() const
{
    return m_annotation->HasAnyAnnotationContent();
}

QImage StickerWindow::AcquireAnnotationCompositeForExport()
{
    // Copy, save and drag-out of a canvas take its merged board.
    if (m_canvasMode)
        return m_canvas->SnapshotCanvas();
    return m_annotation->AcquireAnnotationCompositeForExport();
}

bool StickerWindow::IsAnnotationTextToolCurrent() const
{
    return m_annotationMode && m_annotation->IsTextToolCurrent();
}

bool StickerWindow::HandleAnnotationKey(QKeyEvent& event)
{
    return m_annotation->KeyPressed(event);
}

} // namespace Ostrane::Windows
