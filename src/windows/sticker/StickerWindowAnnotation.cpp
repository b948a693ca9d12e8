// StickerWindow: annotation mode, handed to the sticker's annotation
// controller.

#include "windows/sticker/StickerWindow.h"

namespace Ostrane::Windows {

void StickerWindow::EnterAnnotationMode()
{}

void StickerWindow::ExitAnnotationMode(const QString&)
{
    m_annotationMode = false;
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
    return false;
}

QImage StickerWindow::AcquireAnnotationCompositeForExport()
{
    return {};
}

bool StickerWindow::IsAnnotationTextToolCurrent() const
{
    return false;
}

bool StickerWindow::HandleAnnotationKey(QKeyEvent&)
{
    return false;
}

} // namespace Ostrane::Windows
