#include "services/annotation/AnnotationInteractionController.h"

#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/AnnotationGeometry.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/CounterStyleSettings.h"
#include "core/capture/annotations/ErasureShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"
#include "services/annotation/AnnotationToolNumber.h"
#include "services/annotation/IAnnotationEditHost.h"
#include "services/annotation/IAnnotationLayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace Ostrane::Services {

using namespace Core::Capture::Annotations;

namespace {

constexpr double MinVelocityScale = 0.0001;
constexpr double FastLayerMs = 8.0;
constexpr double FastPublishGateMs = 16.0;
constexpr double MaxPublishGateMs = 80.0;
constexpr double PublishGatePerRenderMs = 1.6;
constexpr float MinEraserRectangleSide = 1.0f;
constexpr float MinBrushEraserSpacing = 2.0f;

bool IsRectangleTool(int tool)
{
    return tool == AnnotationToolNumber::Rectangle || tool == AnnotationToolNumber::Mosaic ||
           tool == AnnotationToolNumber::Spotlight;
}

} // namespace

AnnotationInteractionController::AnnotationInteractionController(IAnnotationEditHost* host, Clock clock)
    : m_host(host)
    , m_clock(clock ? std::move(clock) : Clock(&SteadyNowMs))
{
    if (!m_host)
        throw std::invalid_argument("host");
}

AnnotationInteractionController::~AnnotationInteractionController() = default;

double AnnotationInteractionController::SteadyNowMs()
{
    using Ms = std::chrono::duration<double, std::milli>;
    return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double AnnotationInteractionController::PublishGateMs(double renderMs)
{
    if (renderMs > FastLayerMs)
        return std::min(MaxPublishGateMs, PublishGatePerRenderMs * renderMs);
    return FastPublishGateMs;
}

std::shared_ptr<const StrokeShape>
AnnotationInteractionController::CreateStroke(const QList<StrokePoint>& points, QRgb color, float thickness,
                                              const std::optional<BrushProfile>& profile, AnnotationLineStyle lineStyle)
{
    return std::make_shared<const StrokeShape>(points, color, thickness, profile.value_or(BrushProfile{}), lineStyle);
}

bool AnnotationInteractionController::TailIfDragged(FloatPoint point) const
{
    return std::abs(point.X - m_start.X) >= MinKeptLength || std::abs(point.Y - m_start.Y) >= MinKeptLength;
}

bool AnnotationInteractionController::IsErasing() const
{
    return m_tool == AnnotationToolNumber::Eraser;
}

double AnnotationInteractionController::SampleTime() const
{
    return m_strokeStart + (m_clock() - m_strokeStart) / m_velocityScale;
}

bool AnnotationInteractionController::Begin(QPointF hostPoint, const AnnotationGestureSettings& settings)
{
    if (m_settings)
        return false;
    const std::optional<FloatPoint> point = m_host->TryGetAnnotationPoint(hostPoint);
    if (!point)
        return false;
    const int tool = m_host->CurrentTool();
    if (tool == AnnotationToolNumber::None)
        return false;
    m_tool = tool;
    m_start = *point;
    m_current = *point;

    if (tool == AnnotationToolNumber::Text) {
        if (m_textRequested)
            m_textRequested(*point);
        return true;
    }

    m_settings = settings;
    m_strokeStart = m_clock();
    m_velocityScale = settings.VelocityScale() > MinVelocityScale ? settings.VelocityScale() : 1.0;
    m_lastPreview.reset();
    m_constrained = false;
    m_smoother.Reset();
    m_samples.clear();
    AddSample(*point);

    if (IsErasing()) {
        // Shapes drawn after this press are never erased by this gesture.
        QList<QUuid> targets;
        if (const AnnotationDocument* document = m_host->AnnotationDocument()) {
            for (const AnnotationShapePtr& shape : document->Shapes()) {
                if (shape->Kind() != AnnotationShapeKind::Erasure)
                    targets.append(shape->Id());
            }
        }
        m_erasure = std::make_shared<const ErasureShape>(targets, m_host->AnnotationTextIds(), QList<ErasureMark>{});
        m_marks.clear();
        m_lastPublish.reset();
        m_publishPending = false;
        if (settings.EraserMode() == EraserGestureMode::Brush) {
            const float d = settings.EraserDiameter();
            m_marks.append({FloatRect(m_start.X - d / 2, m_start.Y - d / 2, d, d), true});
            PublishErasure(false);
        }
    }

    UpdatePreview();
    return true;
}

void AnnotationInteractionController::Move(QPointF hostPoint, bool constrained)
{
    m_constrained = constrained;
    if (!m_settings)
        return;
    const std::optional<FloatPoint> point = m_host->TryGetAnnotationPoint(hostPoint);
    if (!point)
        return;
    if (IsErasing()) {
        if (m_settings->EraserMode() == EraserGestureMode::Brush)
            MoveBrushEraser(*point);
        else
            MoveRectangleEraser(*point);
        return;
    }
    if (m_tool == AnnotationToolNumber::Brush) {
        AppendBrushSample(*point);
        return;
    }
    if (*point == m_current)
        return;
    m_current = *point;
    UpdatePreview();
}

void AnnotationInteractionController::MoveBrushEraser(FloatPoint point)
{
    const float d = m_settings->EraserDiameter();
    const float spacing = std::max(MinBrushEraserSpacing, d / 4);
    const FloatPoint from = m_current;
    const double length = Distance(from, point);
    const int count = std::max(1, static_cast<int>(std::ceil(length / spacing)));
    for (int i = 1; i <= count; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(count);
        const FloatPoint center = from + (point - from) * f;
        m_marks.append({FloatRect(center.X - d / 2, center.Y - d / 2, d, d), true});
    }
    PublishErasure(false);
    m_current = point;
}

void AnnotationInteractionController::MoveRectangleEraser(FloatPoint point)
{
    m_current = point;
    const FloatRect rect = AnnotationGeometry::NormalizeRect(m_start, m_current);
    if (IAnnotationLayer* layer = m_host->Layer())
        layer->SetEraserRectanglePreview(rect);
    if (rect.Width >= MinEraserRectangleSide && rect.Height >= MinEraserRectangleSide) {
        m_marks = {ErasureMark{rect, false}};
        PublishErasure(false);
        return;
    }
    m_marks.clear();
    if (m_erasure) {
        if (AnnotationDocument* document = m_host->AnnotationDocument())
            document->RemoveShape(m_erasure->Id());
        // The withdrawn marks must not count as erased at release.
        m_erasure = std::make_shared<const ErasureShape>(m_erasure->TargetShapeIds(), m_erasure->TargetTextIds(),
                                                         QList<ErasureMark>{}, m_erasure->Id());
    }
    Invalidate();
}

void AnnotationInteractionController::PublishErasure(bool force)
{
    if (!m_erasure)
        return;
    const double now = m_clock();
    if (!force && m_lastPublish) {
        const IAnnotationLayer* layer = m_host->Layer();
        const double gate = PublishGateMs(layer ? layer->LastRenderMs() : 0.0);
        if (now - *m_lastPublish < gate) {
            m_publishPending = true;
            return;
        }
    }
    m_lastPublish = now;
    m_publishPending = false;
    m_erasure = std::make_shared<const ErasureShape>(m_erasure->TargetShapeIds(), m_erasure->TargetTextIds(), m_marks,
                                                     m_erasure->Id());
    if (AnnotationDocument* document = m_host->AnnotationDocument()) {
        if (!document->ReplaceShape(m_erasure))
            document->AddShape(m_erasure);
    }
    Invalidate();
}

void AnnotationInteractionController::AddSample(FloatPoint point)
{
    m_samples.append({point.X, point.Y, SampleTime()});
}

void AnnotationInteractionController::AppendBrushSample(FloatPoint point)
{
    const double time = SampleTime();
    const FloatPoint smoothed = m_smoother.Push(point, time, m_settings->Brush().Smoothing);
    if (!BrushInputSmoother::ShouldAddPoint(m_samples, smoothed, MinSampleDistance))
        return;
    m_samples.append({smoothed.X, smoothed.Y, time});
    m_current = smoothed;
    const double now = m_clock();
    if (m_lastPreview && now - *m_lastPreview < BrushPreviewIntervalMs)
        return;
    m_lastPreview = now;
    UpdatePreview();
}

void AnnotationInteractionController::FinishBrushSample(std::optional<FloatPoint> point)
{
    // The release point itself, unsmoothed, so the stroke ends where the pointer did.
    if (point && BrushInputSmoother::ShouldAddPoint(m_samples, *point, MinSampleDistance)) {
        AddSample(*point);
        m_current = *point;
    }
    UpdatePreview();
}

void AnnotationInteractionController::UpdatePreview()
{
    if (!m_settings)
        return;
    m_preview = BuildPreview();
    Invalidate();
}

AnnotationShapePtr AnnotationInteractionController::BuildPreview() const
{
    const AnnotationGestureSettings& s = *m_settings;
    const bool square = m_constrained && IsRectangleTool(m_tool);
    const bool snap =
        m_constrained && (m_tool == AnnotationToolNumber::Arrow || m_tool == AnnotationToolNumber::Counter);
    const FloatPoint end = snap ? AnnotationGeometry::SnapStraightLine(m_start, m_current) : m_current;
    const FloatRect rect = square ? AnnotationGeometry::SquareFromDrag(m_start, m_current)
                                  : AnnotationGeometry::NormalizeRect(m_start, m_current);
    switch (m_tool) {
    case AnnotationToolNumber::Brush:
        return CreateStroke(m_samples, s.Color(), s.Thickness(), s.Brush(), s.BrushLineStyle());
    case AnnotationToolNumber::Arrow:
        return std::make_shared<const ArrowShape>(
            m_start, end, Midpoint(m_start, end), s.Color(), std::max(1.0f, s.Thickness()),
            std::clamp(s.ArrowScale(), ArrowShape::MinScale, ArrowShape::MaxScale), s.ArrowStyle());
    case AnnotationToolNumber::Rectangle:
        return std::make_shared<const RectangleShape>(rect, s.Color(), s.Thickness(), s.ShapeKind(), s.ShapeLineStyle(),
                                                      s.CornerRadius(), s.ShapeFillOpacity());
    case AnnotationToolNumber::Mosaic:
        return std::make_shared<const BlurShape>(rect, s.BlurMode(), s.BlurLevel());
    case AnnotationToolNumber::Spotlight:
        return std::make_shared<const SpotlightShape>(rect, s.Darkness(), s.SpotlightKind(), s.Color(),
                                                      s.SpotlightThickness(), s.CornerRadius());
    case AnnotationToolNumber::Counter: {
        const CounterStyleSettings counter = s.Counter().value_or(CounterStyleSettings{});
        // Worked out on every update: another host action may have added a counter.
        const AnnotationDocument* document = m_host->AnnotationDocument();
        const int number = document ? document->NextCounterNumber(counter.StartValue) : std::max(1, counter.StartValue);
        const std::optional<FloatPoint> tail = TailIfDragged(end) ? std::optional(end) : std::nullopt;
        return counter.NewShape(m_start, number, s.CounterRadius(), s.Color(), tail);
    }
    default:
        return nullptr;
    }
}

bool AnnotationInteractionController::ShouldKeep() const
{
    if (!m_preview)
        return false;
    // The raw drag decides, not the snapped or squared shape.
    switch (m_tool) {
    case AnnotationToolNumber::Brush:
    case AnnotationToolNumber::Counter:
        return true;
    case AnnotationToolNumber::Arrow:
        return Distance(m_start, m_current) >= MinKeptLength;
    case AnnotationToolNumber::Rectangle:
    case AnnotationToolNumber::Mosaic:
    case AnnotationToolNumber::Spotlight:
        return std::abs(m_current.X - m_start.X) >= MinKeptLength && std::abs(m_current.Y - m_start.Y) >= MinKeptLength;
    default:
        return false;
    }
}

AnnotationInteractionController::ShapePtr AnnotationInteractionController::End(QPointF hostPoint, bool constrained)
{
    if (!m_settings)
        return nullptr;
    if (IsErasing()) {
        Move(hostPoint, constrained);
        EndErasure();
        return nullptr;
    }
    if (m_tool == AnnotationToolNumber::Brush) {
        m_constrained = constrained;
        FinishBrushSample(m_host->TryGetAnnotationPoint(hostPoint));
    } else {
        Move(hostPoint, constrained);
    }
    const bool keep = ShouldKeep();
    const ShapePtr shape = m_preview;
    Cancel();
    if (!keep)
        return nullptr;

    AnnotationDocument* document = m_host->AnnotationDocument();
    if (!document)
        return nullptr;
    const QList<AnnotationShapePtr> before = document->Shapes();
    try {
        document->AddShape(shape);
        m_host->CommitAnnotationChange();
    } catch (...) {
        document->ReplaceAll(before);
        Invalidate();
        throw;
    }
    return shape;
}

void AnnotationInteractionController::EndErasure()
{
    if (m_publishPending && !m_marks.isEmpty())
        PublishErasure(true);
    if (m_erasure && !m_erasure->Marks().isEmpty()) {
        try {
            m_host->CommitAnnotationChange();
        } catch (...) {
            // Still provisional: Cancel takes it out of the document again.
            Cancel();
            throw;
        }
    }
    m_erasure.reset();
    Cancel();
}

void AnnotationInteractionController::Cancel()
{
    if (m_erasure) {
        if (AnnotationDocument* document = m_host->AnnotationDocument())
            document->RemoveShape(m_erasure->Id());
        m_erasure.reset();
    }
    m_marks.clear();
    m_lastPublish.reset();
    m_publishPending = false;
    ClearEraserPreview();
    m_settings.reset();
    m_samples.clear();
    m_preview.reset();
    Invalidate();
}

void AnnotationInteractionController::ClearEraserPreview()
{
    if (IAnnotationLayer* layer = m_host->Layer())
        layer->SetEraserRectanglePreview(std::nullopt);
}

void AnnotationInteractionController::Invalidate()
{
    m_host->InvalidateAnnotationPreview();
}

} // namespace Ostrane::Services
