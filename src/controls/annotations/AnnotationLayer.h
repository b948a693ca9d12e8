#pragma once

#include "core/capture/annotations/AnnotationDipMapping.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/AnnotationEnums.h"
#include "core/capture/annotations/ArrowPart.h"
#include "core/capture/annotations/ErasureClipCache.h"
#include "core/capture/annotations/LruImageCache.h"
#include "core/capture/annotations/StrokeViewCache.h"
#include "core/capture/selection/WatermarkConfig.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRegion>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace Ostrane::Core::Capture::Annotations {
class BlurShape;
class SpotlightShape;
class StrokeShape;
} // namespace Ostrane::Core::Capture::Annotations

namespace Ostrane::Controls {

class PointerFootprintVisual;

// Shows an annotation document over the frozen image of its host (capture
// overlay, sticker, recording overlay): every shape in its layer of the
// drawing order, blur, mosaic and spotlight previews, the watermark preview,
// automatic-mosaic highlights, the selected shape's handles, the eraser
// rectangle and the pointer circle. Erasers cut their targets by clipping.
//
// A transparent child makes its parent repaint beneath it on every update,
// so the shapes are kept drawn in device-pixel images and a paint only
// copies its region from them. While one shape is dragged or created, the
// images hold the shapes below it and those above it apart, and the live
// shape is drawn between them; every change repaints only the areas it
// touches. UI thread.
class AnnotationLayer : public QWidget
{
    Q_OBJECT

public:
    using Document = Core::Capture::Annotations::AnnotationDocument;
    using ShapePtr = Core::Capture::Annotations::AnnotationShapePtr;
    using FloatRect = Core::Capture::Annotations::FloatRect;
    using FloatPoint = Core::Capture::Annotations::FloatPoint;

    // Process-wide timing of renders and erasure clipping, in nanoseconds.
    struct EraserProbe
    {
        qint64 RenderTicksTotal = 0;
        qint64 RenderTicksMax = 0;
        qint64 RenderCount = 0;
        qint64 ClipTicksTotal = 0;
        qint64 ClipLookupTicks = 0;
        qint64 ClipPushTicks = 0;
        qint64 ClipCount = 0;
    };
    static constexpr qint64 ProbeTicksPerSecond = 1'000'000'000;
    static constexpr int DownscaleCacheEntries = 4;
    static constexpr int MaxClipKeys = 64;

    explicit AnnotationLayer(QWidget* parent = nullptr);
    ~AnnotationLayer() override;

    // Not owned; the host keeps it alive while it is set.
    Document* GetDocument() const { return m_document; }
    void SetDocument(Document* document);
    const QImage& SourceBitmap() const { return m_sourceBitmap; }
    void SetSourceBitmap(const QImage& bitmap);
    QRect SourceScreenRect() const { return m_sourceScreenRect; }
    void SetSourceScreenRect(const QRect& rect);
    const std::optional<FloatRect>& SpotlightBoundsScreenRect() const { return m_spotlightBounds; }
    void SetSpotlightBoundsScreenRect(const std::optional<FloatRect>& rect);
    QPoint ScreenOrigin() const { return m_mapping.Origin; }
    void SetScreenOrigin(QPoint origin);
    double ScreenToDipScale() const { return m_mapping.Scale; }
    void SetScreenToDipScale(double scale);
    const ShapePtr& PreviewShape() const { return m_previewShape; }
    // A host that clears the preview also calls ReleaseLiveStroke.
    void SetPreviewShape(const ShapePtr& shape);
    const std::optional<QUuid>& SelectedShapeId() const { return m_selectedShapeId; }
    void SetSelectedShapeId(const std::optional<QUuid>& id);
    const std::optional<FloatRect>& EraserRectanglePreview() const { return m_eraserRectangle; }
    void SetEraserRectanglePreview(const std::optional<FloatRect>& rect);
    const QList<FloatRect>& AutoMosaicHighlights() const { return m_highlights; }
    void SetAutoMosaicHighlights(const QList<FloatRect>& highlights);
    const std::optional<FloatRect>& HoveredAutoMosaicHighlight() const { return m_hoveredHighlight; }
    void SetHoveredAutoMosaicHighlight(const std::optional<FloatRect>& rect);
    const std::optional<Core::Capture::WatermarkConfig>& WatermarkPreview() const { return m_watermark; }
    void SetWatermarkPreview(const std::optional<Core::Capture::WatermarkConfig>& watermark);
    QRectF WatermarkPreviewBounds() const { return m_watermarkBounds; }
    void SetWatermarkPreviewBounds(const QRectF& bounds);

    bool IsInkPixelPerfect() const;
    // The last paint or render, cache rebuilds included.
    double LastRenderMs() const { return m_lastRenderMs; }

    // A fresh full render of the current state, without the retained images.
    // Throws std::invalid_argument without a context.
    void Render(QPainter* context);
    void ClearEffectCaches();
    void ClearAutoMosaicHighlights();
    void ReleaseLiveStroke();

    QPointF ToDip(FloatPoint point) const { return m_mapping.ToDip(point); }
    QRectF ToDip(const FloatRect& rect) const { return m_mapping.ToDip(rect); }
    const Core::Capture::Annotations::AnnotationDipMapping& Mapping() const { return m_mapping; }

    // The selected shape as it is drawn now (the preview while it is dragged).
    ShapePtr GetSelectedShapeForOverlay() const;

    // point in layer coordinates; none hides the circle.
    void SetPointerFootprint(const std::optional<QPointF>& point, double diameter);
    void DrawPointerFootprint(QPainter& context) const;
    PointerFootprintVisual* FootprintVisual() const { return m_footprint; }

    static void DrawArrowGeometry(QPainter& context, const QColor& color, QPointF start, QPointF end, QPointF control,
                                  double thickness, Core::Capture::Annotations::ArrowAnnotationStyle style,
                                  double headScale, double bendThreshold, bool useLegacyHeads, bool allowDoubleHead);
    static void DrawArrowPart(QPainter& context, const QColor& color,
                              const Core::Capture::Annotations::ArrowPart& part);

    static EraserProbe Probe();
    static void ResetEraserProbe();

    const Core::Capture::Annotations::StrokeViewCache& StrokeViews() const { return m_strokeViews; }
    const Core::Capture::Annotations::ErasureClipCache& ErasureClips() const { return m_erasureClips; }
    int CachedClipKeyCount() const { return static_cast<int>(m_clipsByShape.size()); }
    int MosaicDownscaleCount() const { return m_mosaicDownscales.Count(); }
    int BlurDownscaleCount() const { return m_blurDownscales.Count(); }

signals:
    // The selected shape or its geometry may have changed.
    void SelectionGeometryChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct ErasureClipKey
    {
        QUuid ShapeId;
        float Left = 0;
        float Top = 0;
        float Right = 0;
        float Bottom = 0;

        bool operator==(const ErasureClipKey& other) const;
    };
    friend size_t qHash(const ErasureClipKey& key, size_t seed);

    struct RenderItem;
    struct RenderPlan;

    // Render order and its drawing.
    RenderPlan BuildPlan(const std::optional<QUuid>& liveId) const;
    void DrawItems(QPainter& context, const RenderPlan& plan, qsizetype from, qsizetype to);
    void DrawItem(QPainter& context, const RenderPlan& plan, const RenderItem& item);
    void DrawOverlays(QPainter& context);
    void DrawShape(QPainter& context, const ShapePtr& shape);
    void DrawStroke(QPainter& context, const std::shared_ptr<const Core::Capture::Annotations::StrokeShape>& stroke);
    void DrawAnnotationRectangle(QPainter& context, const Core::Capture::Annotations::AnnotationShape& shape) const;
    void DrawArrow(QPainter& context, const Core::Capture::Annotations::AnnotationShape& shape) const;
    void DrawAutoMosaicHighlights(QPainter& context) const;
    void DrawWatermarkPreview(QPainter& context) const;
    bool ShowsWatermark() const;
    void DrawEraserRectanglePreview(QPainter& context) const;

    // Effect previews.
    void DrawBlurPreview(QPainter& context, const Core::Capture::Annotations::BlurShape& shape);
    void DrawMosaicPreview(QPainter& context, const Core::Capture::Annotations::BlurShape& shape);
    void DrawBlurApproxPreview(QPainter& context, const Core::Capture::Annotations::BlurShape& shape);
    static void DrawEffectFallback(QPainter& context, const QRectF& rect);
    void
    DrawSpotlightMask(QPainter& context,
                      const QList<std::shared_ptr<const Core::Capture::Annotations::SpotlightShape>>& spotlights) const;
    void
    DrawSpotlightBorders(QPainter& context,
                         const QList<std::shared_ptr<const Core::Capture::Annotations::SpotlightShape>>& spotlights);
    FloatRect SpotlightDimmingBounds() const;

    // Erasure clips.
    Core::Capture::Annotations::ClipScope PushErasureClip(QPainter& context,
                                                          const Core::Capture::Annotations::AnnotationShape& shape);
    Core::Capture::Annotations::ClipScope
    PushErasureClip(QPainter& context,
                    const QList<std::shared_ptr<const Core::Capture::Annotations::SpotlightShape>>& spotlights);
    void EnsureErasureClipCacheCurrent();
    bool IsErasureRevealed(const Core::Capture::Annotations::AnnotationShape& shape) const;
    bool IsErased(const Core::Capture::Annotations::AnnotationShape& shape) const;
    void ResetErasureState();

    // Retained images and repaint areas.
    void InvalidateCache();
    void InvalidateCacheArea(const QRectF& area);
    void InvalidateCacheAreas(const QList<QRectF>& areas);
    void UpdateArea(const QRectF& area);
    QRectF ShapeArea(const ShapePtr& shape) const;
    QRectF HandlesArea(const ShapePtr& shape) const;
    ShapePtr DrawnVersion(const QUuid& id) const;
    // False when the images cannot be allocated.
    bool EnsureRetainedImages(const RenderPlan& plan);
    void RenderIntoImage(QImage& image, const QRegion& region, const RenderPlan& plan, qsizetype from, qsizetype to);
    void OnDocumentChanged();
    QList<QRectF> ChangedMarkAreas(const QList<Core::Capture::Annotations::ErasureMark>& before,
                                   const QList<Core::Capture::Annotations::ErasureMark>& after) const;
    void PaintRetained(const QPaintEvent& event);
    void RememberDocumentShapes();

    Document* m_document = nullptr;
    Document::Subscription m_subscription = 0;
    QImage m_sourceBitmap;
    QRect m_sourceScreenRect;
    std::optional<FloatRect> m_spotlightBounds;
    Core::Capture::Annotations::AnnotationDipMapping m_mapping;
    ShapePtr m_previewShape;
    std::optional<QUuid> m_selectedShapeId;
    std::optional<FloatRect> m_eraserRectangle;
    QList<FloatRect> m_highlights;
    std::optional<FloatRect> m_hoveredHighlight;
    std::optional<Core::Capture::WatermarkConfig> m_watermark;
    QRectF m_watermarkBounds;
    double m_lastRenderMs = 0;

    std::optional<QPointF> m_footprintPoint;
    double m_footprintDiameter = 0;
    PointerFootprintVisual* m_footprint = nullptr;

    // Caches of the drawing.
    Core::Capture::Annotations::LruImageCache m_mosaicDownscales{DownscaleCacheEntries};
    Core::Capture::Annotations::LruImageCache m_blurDownscales{DownscaleCacheEntries};
    Core::Capture::Annotations::StrokeViewCache m_strokeViews;
    Core::Capture::Annotations::ErasureClipCache m_erasureClips;
    QHash<ErasureClipKey, QList<Core::Capture::Annotations::ErasureClip>> m_clipsByShape;
    Core::Capture::Annotations::ErasureClipCache::ErasureList m_erasers;
    std::int64_t m_seenVersion = -1;
    Core::Capture::Annotations::AnnotationDipMapping m_seenMapping;
    QSize m_seenSize;
    ShapePtr m_revealed; // the selected shape of the pass being drawn

    // Retained images: below the live shape, and above it while one is live.
    QImage m_below;
    QImage m_above;
    std::optional<QUuid> m_liveId;
    std::optional<QUuid> m_imagesLiveId;
    bool m_imagesPixelPerfect = false;
    bool m_imagesStale = true;
    QRegion m_staleRegion;
    QList<ShapePtr> m_documentShapes; // as last drawn, to find what a change touched
};

} // namespace Ostrane::Controls
