#include "services/annotation/TextLayerRenderer.h"

#include "base/logging/AppLogger.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/AnnotationRenderOptions.h"
#include "core/capture/annotations/ErasureShape.h"
#include "services/annotation/TextLayerEditor.h"
#include "services/annotation/TextLayerInfo.h"
#include "services/annotation/TextLayerLayout.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace Ostrane::Services {

using Core::AppLogger;
using Core::Capture::Annotations::AnnotationDocument;
using Core::Capture::Annotations::AnnotationRenderOptions;
using Core::Capture::Annotations::AnnotationShapeKind;
using Core::Capture::Annotations::AnnotationShapePtr;
using Core::Capture::Annotations::ErasureMark;
using Core::Capture::Annotations::ErasureShape;

namespace {

// The marks of every eraser aimed at the layer, in output pixels.
QPainterPath ErasurePath(const AnnotationDocument& document, const TextLayerSnapshot& layer,
                         const TextBakeContext& context, const QRectF& box)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const bool boxed = box.width() > 1 && box.height() > 1;
    for (const AnnotationShapePtr& shape : document.Shapes()) {
        if (shape->Kind() != AnnotationShapeKind::Erasure)
            continue;
        const auto& eraser = static_cast<const ErasureShape&>(*shape);
        if (!eraser.TargetTextIds().contains(layer.Id))
            continue;
        for (const ErasureMark& mark : eraser.Marks()) {
            const QRectF rect((mark.Bounds.X - context.SelectionX) * context.ScaleX,
                              (mark.Bounds.Y - context.SelectionY) * context.ScaleY,
                              static_cast<double>(mark.Bounds.Width) * context.ScaleX,
                              static_cast<double>(mark.Bounds.Height) * context.ScaleY);
            if (rect.width() <= 0 || rect.height() <= 0)
                continue;
            if (boxed) {
                const double m = std::max(rect.width(), rect.height());
                if (!rect.intersects(box.adjusted(-m, -m, m, m)))
                    continue;
            }
            if (mark.IsCircle)
                path.addEllipse(rect);
            else
                path.addRect(rect);
        }
    }
    return path;
}

// The layer's own frame (DIPs, unrotated, origin at its top-left) to bitmap
// pixels: the transform the text canvas gives the layer's container.
QTransform LayerTransform(const TextLayerSnapshot& layer, const TextBakeContext& context)
{
    QTransform rotation;
    if (std::abs(layer.RotationAngle) > TextLayerLayout::RotationEpsilon) {
        const double w = std::max(1.0, layer.MeasuredWidth);
        const double h = std::max(1.0, layer.MeasuredHeight);
        rotation.translate(w / 2, h / 2);
        rotation.rotate(layer.RotationAngle);
        rotation.translate(-w / 2, -h / 2);
    }
    return rotation * QTransform::fromTranslate(layer.Left, layer.Top) * context.SurfaceToBitmap();
}

void RenderLayer(QPainter& painter, const QRect& bitmapRect, const TextLayerSnapshot& layer,
                 const TextBakeContext& context, const AnnotationDocument* document)
{
    const double x = context.ToBitmapX(layer.Left);
    const double y = context.ToBitmapY(layer.Top);
    if (layer.MeasuredWidth <= 0 || layer.MeasuredHeight <= 0) {
        const QLocale locale;
        AppLogger::Warn(QStringLiteral("TextLayerRenderer: 文字层实测宽高为 ") +
                        locale.toString(layer.MeasuredWidth, 'f', 1) + QStringLiteral("×") +
                        locale.toString(layer.MeasuredHeight, 'f', 1) + QStringLiteral("（未布局就被烘焙），字数=") +
                        QString::number(layer.Text.size()) + QStringLiteral(" 首字=") + layer.Text.left(1));
    }
    const double w = std::max(1.0, layer.MeasuredWidth * context.SizeScaleX);
    const double h = std::max(1.0, layer.MeasuredHeight * context.SizeScaleY);

    painter.save();
    if (document != nullptr) {
        // Cut in image space, before the rotation: erased pixels stay where
        // they are on the image whatever the layer's angle.
        const QPainterPath marks = ErasurePath(*document, layer, context, QRectF(x, y, w, h));
        if (!marks.isEmpty()) {
            QPainterPath kept;
            kept.addRect(bitmapRect);
            painter.setClipPath(kept.subtracted(marks));
        }
    }

    const QTransform frame = LayerTransform(layer, context);
    const QSizeF plate(std::max(1.0 / context.SizeScaleX, layer.MeasuredWidth),
                       std::max(1.0 / context.SizeScaleY, layer.MeasuredHeight));
    if (layer.HasBackground) {
        QColor fill = QColor::fromRgba(layer.FillColor);
        fill.setAlpha(TextLayerLayout::PlateAlpha(layer.FillOpacity));
        painter.setWorldTransform(frame);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(TextLayerLayout::PlatePath(QRectF(QPointF(0, 0), plate), layer.FillCornerRadius));
    }

    QTextDocument text;
    text.setUndoRedoEnabled(false);
    text.setDocumentMargin(0);
    text.setPlainText(layer.Text);
    const double lineHeight = layer.LineHeight > 0 ? layer.LineHeight : TextLayerLayout::LineHeightFor(layer.FontSize);
    TextLayerLayout::Configure(
        text, TextLayerLayout::MakeFont(layer.FontFamily, layer.FontSize, layer.IsBold, layer.IsItalic), lineHeight,
        layer.MaxWidth, TextLayerLayout::PaddingRight(layer.IsItalic));
    const double pad = layer.HasBackground ? layer.FillPadding : 0;
    const QTransform textFrame = QTransform::fromTranslate(pad, pad) * frame;

    if (layer.HasStroke) {
        QPen pen(QColor::fromRgba(layer.StrokeColor),
                 AnnotationRenderOptions::GetTextStrokeRenderThickness(layer.StrokeThickness, layer.FontSize));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setWorldTransform(textFrame);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(TextLayerLayout::OutlinePath(text, QPointF(0, 0)));
    }

    painter.setWorldTransform(textFrame);
    painter.setClipRect(TextLayerLayout::InkRect(text, lineHeight), Qt::IntersectClip);
    TextLayerLayout::DrawGlyphs(painter, text, QPointF(0, 0), QColor::fromRgba(layer.Color));
    painter.restore();
}

} // namespace

void TextLayerRenderer::RenderToBitmap(QImage& bitmap, const QList<TextLayerSnapshot>& layers,
                                       const TextBakeContext& context, const AnnotationDocument* document)
{
    if (bitmap.isNull() || layers.isEmpty())
        return;
    const bool anyText =
        std::any_of(layers.begin(), layers.end(), [](const TextLayerSnapshot& layer) { return !layer.Text.isEmpty(); });
    if (!anyText)
        return;
    // The canvas draws premultiplied. Other 32-bit bitmaps are drawn in place:
    // a round trip through premultiplied alpha would change their
    // half-transparent pixels.
    const QImage::Format format = bitmap.format();
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_ARGB32 &&
        format != QImage::Format_RGB32)
        bitmap.convertTo(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QRect bitmapRect = bitmap.rect();
    for (const TextLayerSnapshot& layer : layers) {
        if (!layer.Text.isEmpty())
            RenderLayer(painter, bitmapRect, layer, context, document);
    }
}

void TextLayerRenderer::RenderTextLayersToBitmap(QImage& bitmap, const QRect& selection,
                                                 const std::vector<std::unique_ptr<TextLayerInfo>>& layers,
                                                 double dipScale, const QRect& virtualScreen,
                                                 const AnnotationDocument* document)
{
    if (layers.empty())
        return;
    QList<TextLayerSnapshot> snapshots;
    for (const auto& layer : layers) {
        if (layer && layer->Container && layer->Editor != nullptr)
            snapshots.append(TextLayerSnapshot::FromLayer(*layer));
    }
    RenderToBitmap(bitmap, snapshots,
                   TextBakeContext::CreateCaptureContext(bitmap, selection, dipScale, virtualScreen.topLeft()),
                   document);
}

} // namespace Ostrane::Services
