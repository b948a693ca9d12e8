#pragma once

#include "services/annotation/TextBakeContext.h"
#include "services/annotation/TextLayerSnapshot.h"

#include <QImage>
#include <QList>
#include <QRect>

#include <memory>
#include <vector>

namespace Ostrane::Core::Capture::Annotations {
class AnnotationDocument;
}

namespace Ostrane::Services {

struct TextLayerInfo;

// Draws text layers into an output bitmap with the pixels the text canvas
// showed: the same layout, glyph runs, outline and plate, on a painter
// scaled from canvas DIPs to bitmap pixels. Keeps no state.
class TextLayerRenderer
{
public:
    TextLayerRenderer() = delete;

    // In list order, later layers on top. Eraser marks aimed at a layer cut
    // it in image space; without a document nothing is erased.
    static void RenderToBitmap(QImage& bitmap, const QList<TextLayerSnapshot>& layers, const TextBakeContext& context,
                               const Core::Capture::Annotations::AnnotationDocument* document);

    // The capture session's bake of its live layers into the cropped result.
    static void RenderTextLayersToBitmap(QImage& bitmap, const QRect& selection,
                                         const std::vector<std::unique_ptr<TextLayerInfo>>& layers, double dipScale,
                                         const QRect& virtualScreen,
                                         const Core::Capture::Annotations::AnnotationDocument* document);
};

} // namespace Ostrane::Services
