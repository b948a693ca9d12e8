#pragma once

#include "core/capture/selection/HoverGlide.h"
#include "core/capture/selection/SelectionShadowField.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QVector>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QTimer;

namespace Ostrane::Controls {

// The layer of the capture overlay that draws what belongs to the selection,
// above the frozen screen and below the annotations: the dimmed mask with
// the selection's (rounded) hole, its border, the hover rectangle that
// glides to the window under the pointer, guidelines, crosshair, aim cursor,
// a live preview of the capture's stroke and shadow, and a free-form
// selection handed over as geometries. It holds no selection logic: the
// session sets its properties. Units are the layer's logical pixels (DIP).
//
// Every change reports only the region it changed (Invalidated, and the
// widget repaints just that), and renders draw from caches keyed by size,
// radius, scale and pen. UI thread only.
class SelectionLayer : public QWidget
{
    Q_OBJECT

public:
    static constexpr QRgb AccentArgb = 0xFF4219F2;
    static constexpr double HoverPenWidth = 2;
    static constexpr double GuidePenWidth = 1.6;
    static constexpr double CrosshairSegment = 32;
    static constexpr QRgb DefaultStrokeArgb = 0xFF4219F2;
    // The shadow image grows in steps, so that a selection resized by a few
    // pixels keeps it.
    static constexpr int ShadowAllocationStep = 64;

    // Milliseconds of a monotonic clock.
    using Clock = std::function<double()>;

    explicit SelectionLayer(QWidget* parent = nullptr, Clock clock = {});
    ~SelectionLayer() override;

    QRectF Region() const { return m_region; }
    void SetRegion(const QRectF& region);
    bool ShowBorderAndHandles() const { return m_showBorder; }
    void SetShowBorderAndHandles(bool show);
    bool ShowMask() const { return m_showMask; }
    void SetShowMask(bool show);
    QRectF AutoHoverRegion() const { return m_autoHoverRegion; }
    void SetAutoHoverRegion(const QRectF& region);
    // Kept for the session; drawing never reads it and it repaints nothing.
    std::optional<QPointF> MousePosition() const { return m_mousePosition; }
    void SetMousePosition(const std::optional<QPointF>& position) { m_mousePosition = position; }
    QVector<double> GuidelineVerticals() const { return m_guideVerticals; }
    void SetGuidelineVerticals(const QVector<double>& xs);
    QVector<double> GuidelineHorizontals() const { return m_guideHorizontals; }
    void SetGuidelineHorizontals(const QVector<double>& ys);
    std::optional<QPointF> Crosshair() const { return m_crosshair; }
    void SetCrosshair(const std::optional<QPointF>& centre);
    // Colour index (0 black, 1 white, 2 accent) of each 32-DIP segment.
    std::optional<QByteArray> CrosshairSegmentsV() const { return m_segmentsV; }
    void SetCrosshairSegmentsV(const std::optional<QByteArray>& segments);
    std::optional<QByteArray> CrosshairSegmentsH() const { return m_segmentsH; }
    void SetCrosshairSegmentsH(const std::optional<QByteArray>& segments);
    std::optional<QPointF> AimCursor() const { return m_aimCursor; }
    void SetAimCursor(const std::optional<QPointF>& centre);
    int EffectRadiusPx() const { return m_effectRadiusPx; }
    void SetEffectRadiusPx(int radius);
    bool EffectShadow() const { return m_effectShadow; }
    void SetEffectShadow(bool shadow);
    int EffectStrokePx() const { return m_effectStrokePx; }
    void SetEffectStrokePx(int stroke);
    QRgb EffectStrokeArgb() const { return m_effectStrokeArgb; }
    void SetEffectStrokeArgb(QRgb argb);
    bool EffectsVisible() const { return m_effectsVisible; }
    void SetEffectsVisible(bool visible);
    double ScreenToDipScale() const { return m_screenToDip; }
    void SetScreenToDipScale(double scale);
    // "Solid" in any letter case draws solid, anything else (a null text
    // too) dashed.
    QString SelectionBorderStyle() const { return m_borderStyle; }
    void SetSelectionBorderStyle(const QString& style);
    qint32 SelectionBorderColorArgb() const { return m_borderArgb; }
    void SetSelectionBorderColorArgb(qint32 argb);
    int SelectionBorderThickness() const { return m_borderThickness; }
    void SetSelectionBorderThickness(int thickness);

    // The free-form selection. Setting these repaints nothing: the session
    // repaints after it set both.
    const std::optional<QPainterPath>& PathOutline() const { return m_pathOutline; }
    void SetPathOutline(std::optional<QPainterPath> outline) { m_pathOutline = std::move(outline); }
    const std::optional<QPainterPath>& PathMask() const { return m_pathMask; }
    void SetPathMask(std::optional<QPainterPath> mask) { m_pathMask = std::move(mask); }

    // Draws the layer; throws std::invalid_argument ("context") for a painter
    // that is not active.
    void Render(QPainter& painter);

    // The plain mask of a frame can be laid under the layer beforehand (in
    // device pixels at a ratio of 1): every pixel outside the returned box
    // dimmed once with the mask's colour, an empty box for the whole layer.
    // Nothing when the layer draws no plain mask now (none, a free-form one).
    std::optional<QRect> PlainMaskBox() const;
    // Says, from inside a paint of the window, that the plain mask outside
    // box is under the layer already: the layer's own paint in that same
    // frame leaves it out if it paints the whole layer and the box stands.
    void SetPlainMaskLaid(const QRect& box);

    // How far the border's outer edge lies outside the selection.
    static double GetSelectionOuterOffset(int thickness);

    void BeginRenderDiagnostics(qint64 sessionStartNs, const QString& entry);
    void FinishRenderDiagnostics();

    // DIP per screen pixel, with values <= 0 as 1.
    double DipScale() const;
    double EffectRadiusDip(double width, double height) const;
    QRectF NormalizeRegion(const QRectF& rect) const;

    // The hover rectangle as drawn now.
    QRectF CurrentHoverRect() const { return m_glide.Current(); }
    bool IsAnimating() const;
    // 0 until the glide first ran.
    int AnimationIntervalMs() const;
    void OnAnimationTick();

    // Effect preview rebuilds so far, and the shadow field they keep (its
    // image at least the layout's bitmap size).
    int EffectBuildCount() const { return m_effectBuilds; }
    const QImage& ShadowImage() const { return m_shape.ShadowBitmap; }
    const Core::Capture::SelectionShadowField::Layout& ShadowLayout() const { return m_shape.Shadow; }
    qsizetype RetiredShadowCount() const { return static_cast<qsizetype>(m_shape.Retired.size()); }

signals:
    // The part of the layer (DIP) a change made stale.
    void Invalidated(const QRegion& region);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct ShapeCache
    {
        double Width = -1;
        double Height = -1;
        double Radius = -1;
        double Scale = -1;
        QPolygonF Outline;
        QPainterPath BorderOutline;

        // Border and hover pens stroked once per shape.
        std::optional<QPainterPath> BorderStroke;
        QPen BorderStrokePen;
        std::optional<QPainterPath> HoverStroke;

        bool EffectValid = false;
        double EffectStrokeDip = -1;
        QRgb EffectArgb = 0;
        bool EffectShadow = false;
        std::optional<QPainterPath> Ring;
        QBrush RingBrush;
        QImage ShadowBitmap;
        Core::Capture::SelectionShadowField::Layout Shadow;
        // Outlives shape rebuilds: a resize keeps the radius and stroke.
        Core::Capture::SelectionShadowField::CornerMemo ShadowCorners;
        std::deque<QImage> Retired;

        bool Matches(double w, double h, double r, double scale) const
        {
            return Width == w && Height == h && Radius == r && Scale == scale;
        }
        void RetireShadow();
        void FlushRetiredShadows();
    };

    // What the drawing depends on, to find what a change made stale.
    struct VisualState
    {
        bool PathMode = false;
        bool MaskDrawn = false;
        bool WholeMask = false;
        QRectF Displayed;
        bool HasRegion = false;
        double Radius = 0;
        double OuterReach = 0;
        double InnerReach = 0;
        QString OutlineKey;
        std::optional<QPointF> Aim;
        QVector<double> Verticals;
        QVector<double> Horizontals;
        std::optional<QPointF> Cross;
        QByteArray SegmentsV;
        QByteArray SegmentsH;
    };

    VisualState Capture() const;
    static std::optional<QRect> PlainMaskBoxOf(const VisualState& state, const QRect& bounds);
    QRegion Difference(const VisualState& before, const VisualState& after) const;
    static QRegion RectRing(const VisualState& state);
    void Report(const QRegion& region);
    void ReportFull();
    template<typename T> void Assign(T& field, const T& value);

    void RenderCore(QPainter& painter);
    // clip: the painter's clip region, none when it does not clip.
    void DrawMask(QPainter& painter, const ShapeCache& shape, const QRectF& displayed,
                  const std::optional<QRegion>& clip);
    std::optional<QPen> GetBorderPen();
    ShapeCache& EnsureShape(double w, double h, double r);
    static QPainterPath BuildClosedGeometry(const QPolygonF& points);
    void DrawGuidelines(QPainter& painter, double w, double h) const;
    void DrawAimCursor(QPainter& painter, double w, double h) const;
    void StartAnimationTimer();
    double Now() const;

    // The effect preview.
    void EnsureEffects(ShapeCache& shape, double w, double h, double r);
    void DrawShadowBands(QPainter& painter, const ShapeCache& shape) const;
    static QPainterPath BuildRingGeometry(const QPolygonF& outer, const QPolygonF& inner);
    static QColor ArgbToColor(QRgb argb) { return QColor::fromRgba(argb); }

    QRectF m_region;
    bool m_showBorder = true;
    bool m_showMask = true;
    std::optional<QRect> m_plainMaskLaid;
    // Set while a paint finds the plain mask laid under it.
    bool m_skipPlainMask = false;
    QRectF m_autoHoverRegion;
    std::optional<QPointF> m_mousePosition;
    QVector<double> m_guideVerticals;
    QVector<double> m_guideHorizontals;
    std::optional<QPointF> m_crosshair;
    std::optional<QByteArray> m_segmentsV;
    std::optional<QByteArray> m_segmentsH;
    std::optional<QPointF> m_aimCursor;
    int m_effectRadiusPx = 0;
    bool m_effectShadow = false;
    int m_effectStrokePx = 0;
    QRgb m_effectStrokeArgb = DefaultStrokeArgb;
    bool m_effectsVisible = false;
    double m_screenToDip = 1;
    QString m_borderStyle = QStringLiteral("Dashed");
    qint32 m_borderArgb = -1;
    int m_borderThickness = 2;
    std::optional<QPainterPath> m_pathOutline;
    std::optional<QPainterPath> m_pathMask;

    // Border pen and what it was built for.
    std::optional<QPen> m_borderPen;
    bool m_borderPenBuilt = false;
    int m_borderPenThickness = 0;
    qint32 m_borderPenArgb = 0;
    QString m_borderPenStyle;

    Core::Capture::HoverGlide m_glide;
    QTimer* m_animationTimer = nullptr;
    std::optional<double> m_lastTick;
    Clock m_clock;
    QElapsedTimer m_monotonic;

    ShapeCache m_shape;
    int m_effectBuilds = 0;

    struct Diagnostics
    {
        bool On = false;
        qint64 SessionStartNs = 0;
        QString Entry;
        int Renders = 0;
        double RenderTotalMs = 0;
        double RenderMaxMs = 0;
        int GeometryBuilds = 0;
        double GeometryTotalMs = 0;
        double GeometryMaxMs = 0;
        bool RegionReported = false;
        QString FirstPending;
        QString SecondPending;
    } m_diagnostics;
};

} // namespace Ostrane::Controls
