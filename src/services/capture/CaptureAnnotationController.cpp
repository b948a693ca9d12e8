#include "services/capture/CaptureAnnotationController.h"

#include "base/logging/AppLogger.h"
#include "base/logging/RectLogText.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/AnnotationGeometry.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"
#include "core/capture/selection/SelectionState.h"
#include "core/settings/AppSettings.h"
#include "services/annotation/AnnotationInteractionController.h"
#include "services/annotation/AnnotationShapeEditor.h"
#include "services/annotation/AnnotationStyleApplier.h"
#include "services/annotation/TextAnnotationController.h"
#include "services/capture/CaptureAnnotationSurface.h"
#include "services/capture/CaptureInteractionState.h"
#include "services/capture/CaptureOverlay.h"

#include <algorithm>
#include <cmath>

namespace Ostrane::Services {

using Core::AppLogger;
namespace Annotations = Core::Capture::Annotations;
using Annotations::AnnotationGeometry;
using Annotations::AnnotationShapeKind;

namespace {

QString ColorText(QRgb color)
{
    return QLatin1Char('#') + QString::number(color, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

template<typename T> std::shared_ptr<const T> As(const Annotations::AnnotationShapePtr& shape)
{
    return std::dynamic_pointer_cast<const T>(shape);
}

QString DeletedKindName(AnnotationShapeKind kind)
{
    switch (kind) {
    case AnnotationShapeKind::Rectangle:
        return QStringLiteral("矩形/椭圆");
    case AnnotationShapeKind::Counter:
        return QStringLiteral("序号");
    case AnnotationShapeKind::Spotlight:
        return QStringLiteral("聚光灯");
    case AnnotationShapeKind::Blur:
        return QStringLiteral("模糊/马赛克");
    case AnnotationShapeKind::Stroke:
        return QStringLiteral("画笔");
    case AnnotationShapeKind::Arrow:
        return QStringLiteral("箭头");
    case AnnotationShapeKind::Erasure:
        break;
    }
    return QStringLiteral("图元");
}

} // namespace

CaptureAnnotationController::CaptureAnnotationController(CaptureInteractionState& interaction,
                                                         Core::Capture::SelectionState& selection,
                                                         Annotations::AnnotationDocument& document,
                                                         CaptureAnnotationSurface& surface, Core::AppSettings& settings,
                                                         CaptureUndoSteps undo, SteadyClock clock)
    : m_interaction(interaction)
    , m_selection(selection)
    , m_document(document)
    , m_surface(surface)
    , m_settings(settings)
    , m_undo(std::move(undo))
    , m_clock(std::move(clock))
{
    m_shapeEditor = std::make_unique<AnnotationShapeEditor>(
        [this](const QUuid& id) -> ShapePtr {
            for (const ShapePtr& shape : m_document.Shapes())
                if (shape->Id() == id)
                    return shape;
            return nullptr;
        },
        [this](const ShapePtr& shape) {
            m_surface.SetPreviewShape(shape);
            if (!shape)
                m_surface.ReleaseLiveStroke();
            m_surface.Redraw();
        },
        [this](const ShapePtr& shape) {
            m_document.ReplaceShape(shape);
            switch (shape->Kind()) {
            case AnnotationShapeKind::Blur:
                SelectBlurShape(shape->Id());
                break;
            case AnnotationShapeKind::Spotlight:
                SelectShape(shape->Id());
                Window().SyncSpotlightToolState(*As<Annotations::SpotlightShape>(shape));
                break;
            case AnnotationShapeKind::Rectangle:
                SelectShape(shape->Id());
                break;
            default:
                m_surface.Redraw();
                break;
            }
        },
        [this] { m_undo.CommitSnapshot(); },
        [this]() -> std::optional<QRect> {
            if (!m_selection.HasSelection())
                return std::nullopt;
            return m_selection.Region();
        });
}

CaptureAnnotationController::~CaptureAnnotationController() = default;

CaptureOverlay& CaptureAnnotationController::Window() const
{
    return m_interaction.Window();
}

CaptureToolOptions CaptureAnnotationController::Options() const
{
    return CaptureToolOptions::Read(Window());
}

// ---- tools ----

void CaptureAnnotationController::SetAnnotationTool(Tool tool)
{
    if (!m_interaction.IsSelectionCommitted())
        return;
    const Tool requested = tool;
    ActiveTool = ActiveTool == tool ? Tool::None : tool;
    ApplyTool(requested, true, QStringLiteral("CaptureSession.SetAnnotationTool: 当前工具="));
}

void CaptureAnnotationController::ForceAnnotationTool(Tool tool)
{
    ActiveTool = tool;
    ApplyTool(tool, false, QStringLiteral("CaptureSession.ForceAnnotationTool: 当前工具="));
}

void CaptureAnnotationController::ApplyTool(Tool requested, bool dropShapeSelection, const QString& logName)
{
    ResetActiveAnnotationGestures();
    BrushPoints.clear();
    BrushSamples.clear();
    BrushStraight = false;
    ReleasePreview();
    if (HideFootprint)
        HideFootprint();
    if (requested != Tool::Mosaic) {
        if (const ShapePtr selected = GetSelectedShape(); selected && selected->Kind() == AnnotationShapeKind::Blur)
            SelectBlurShape(std::nullopt);
        m_surface.SetHoveredAutoMosaicHighlight(std::nullopt);
    }
    if (requested != Tool::Spotlight && dropShapeSelection)
        SelectShape(std::nullopt);
    Window().SetOverlayCursor(std::nullopt);
    const QString key = CaptureAnnotationTools::ToToolKey(ActiveTool);
    Window().SetActiveTool(key.isEmpty() ? std::nullopt : std::optional<QString>(key));
    if (ActiveTool != Tool::Text) {
        if (TextAnnotationController* text = Window().Text())
            text->EndActiveTextEditing(QStringLiteral("ToolDeactivated"));
    }
    AppLogger::Debug(logName + CaptureAnnotationTools::Name(ActiveTool));
    if (ActiveTool != Tool::None)
        RecordLastAnnotationTool(ActiveTool);
}

void CaptureAnnotationController::ResetActiveAnnotationGestures()
{
    CommitShapeGestureMove();
    BrushActive = false;
    BrushStraight = false;
    ArrowDragging = false;
    RectangleDragging = false;
    MosaicDragging = false;
    SpotlightDragging = false;
    CounterTailArmed = false;
    PressMayBeDoubleClick = false;
    DoubleClickCandidate = false;
    BrushSamples.clear();
    if (CancelEraserGesture)
        CancelEraserGesture();
    m_shapeEditor->Clear();
}

void CaptureAnnotationController::RecordLastAnnotationTool(Tool tool)
{
    const QString key = CaptureAnnotationTools::ToToolKey(tool);
    if (!key.isEmpty())
        m_settings.LastAnnotationTool = key;
}

CaptureAnnotationController::Tool CaptureAnnotationController::ResolveLastAnnotationTool() const
{
    return CaptureAnnotationTools::FromToolKey(m_settings.LastAnnotationTool);
}

void CaptureAnnotationController::TryApplyLastAnnotationTool()
{
    if (!m_settings.ReuseLastAnnotationTool || !m_interaction.IsSelectionCommitted())
        return;
    const Tool tool = ResolveLastAnnotationTool();
    if (tool == Tool::None)
        return;
    ForceAnnotationTool(tool);
    AppLogger::Debug(QStringLiteral("CaptureSession: 已自动沿用上次标注工具=") + CaptureAnnotationTools::Name(tool));
}

CaptureAnnotationController::FloatRect CaptureAnnotationController::CreateDrawRect(FloatPoint start, FloatPoint end,
                                                                                   bool square) const
{
    if (!square)
        return AnnotationGeometry::NormalizeRect(start, end);
    return AnnotationGeometry::SquareFromDrag(start, end, SpotlightClampBounds());
}

void CaptureAnnotationController::ReleasePreview()
{
    m_surface.SetPreviewShape(nullptr);
    m_surface.ReleaseLiveStroke();
    m_surface.Redraw();
}

bool CaptureAnnotationController::ShapeGestureInFlight() const
{
    return BrushActive || ArrowDragging || RectangleDragging || MosaicDragging || SpotlightDragging || CounterTailArmed;
}

bool CaptureAnnotationController::ShapeEditInFlight() const
{
    return m_shapeEditor->EditingShape() != nullptr;
}

// ---- pointer gestures ----

void CaptureAnnotationController::BeginToolGesture(FloatPoint point, bool shift)
{
    switch (ActiveTool) {
    case Tool::Brush:
        BrushActive = true;
        BrushPoints.clear();
        BrushSamples.clear();
        BrushSmoother.Reset();
        LastBrushPreviewTick = 0;
        ReleasePreview();
        BrushStart = BrushCurrent = point;
        BrushStartTime = Now();
        if (shift) {
            BrushStraight = true;
            BrushPoints.append({point.X, point.Y, BrushStartTime});
            BrushSamples.append({point.X, point.Y, BrushStartTime});
            UpdateBrushPreview();
        } else {
            BrushStraight = false;
            AppendBrushSample(point);
        }
        break;
    case Tool::Arrow:
        ArrowDragging = true;
        ArrowStart = point;
        ReleasePreview();
        break;
    case Tool::Rectangle:
        RectangleDragging = true;
        RectangleStart = point;
        ReleasePreview();
        break;
    case Tool::Mosaic:
        if (TryTakeAutoMosaicBox && TryTakeAutoMosaicBox(point))
            break;
        if (const ShapePtr selected = GetSelectedShape(); selected && selected->Kind() == AnnotationShapeKind::Blur)
            SelectBlurShape(std::nullopt);
        MosaicDragging = true;
        MosaicStart = point;
        break;
    case Tool::Spotlight:
        SelectShape(std::nullopt);
        SpotlightDragging = true;
        SpotlightStart = point;
        ReleasePreview();
        break;
    case Tool::Counter:
        AddCounter(point);
        break;
    case Tool::None:
    case Tool::Text:
    case Tool::Eraser:
        break;
    }
}

bool CaptureAnnotationController::MoveToolGesture(FloatPoint point, bool shift)
{
    const CaptureToolOptions options = Options();
    if (BrushActive) {
        const QPoint press = m_interaction.LastPressPoint;
        const float dx = point.X - static_cast<float>(press.x());
        const float dy = point.Y - static_cast<float>(press.y());
        if (PressMayBeDoubleClick && dx * dx + dy * dy > BrushClickSlopSquared)
            PressMayBeDoubleClick = false;
        BrushCurrent = point;
        if (shift) {
            BrushStraight = true;
            BrushPoints = StraightLinePoints(point);
        } else if (BrushStraight) {
            // Shift went up without a key event reaching us.
            BrushStraight = false;
            BrushSmoother.Reset();
            BrushPoints = BrushSamples.isEmpty() ? QList<StrokePoint>{{BrushStart.X, BrushStart.Y, BrushStartTime}}
                                                 : BrushSamples;
        }
        if (m_interaction.IsPointInsideManualSelection(
                QPoint(static_cast<int>(std::floor(point.X)), static_cast<int>(std::floor(point.Y)))))
            AppendBrushSample(point);
        if (shift)
            SetBrushPreviewThrottled();
        return true;
    }
    if (ArrowDragging) {
        const FloatPoint end = shift ? AnnotationGeometry::SnapStraightLine(ArrowStart, point) : point;
        if (Distance(ArrowStart, end) > 0) {
            m_surface.SetPreviewShape(std::make_shared<Annotations::ArrowShape>(
                ArrowStart, end, Annotations::Midpoint(ArrowStart, end), options.Color,
                std::max(1.0f, options.SelectedStrokeThickness()),
                std::clamp(ArrowScale, Annotations::ArrowShape::MinScale, Annotations::ArrowShape::MaxScale),
                options.ArrowStyle));
            m_surface.Redraw();
        }
        return true;
    }
    if (RectangleDragging) {
        const FloatRect rect = CreateDrawRect(RectangleStart, point, shift);
        m_surface.SetPreviewShape(std::make_shared<Annotations::RectangleShape>(
            rect, options.Color, options.SelectedStrokeThickness(), options.ShapeKind, options.ShapeLineStyle,
            options.SelectedShapeCornerRadius(), options.ShapeFillOpacity));
        m_surface.Redraw();
        return true;
    }
    if (MosaicDragging) {
        const FloatRect rect = CreateDrawRect(MosaicStart, point, shift);
        m_surface.SetPreviewShape(
            std::make_shared<Annotations::BlurShape>(rect, options.Blur, options.SelectedBlurUiLevel()));
        m_surface.Redraw();
        return true;
    }
    if (SpotlightDragging) {
        const FloatRect rect = ClampSpotlightRect(CreateDrawRect(SpotlightStart, point, shift));
        m_surface.SetPreviewShape(std::make_shared<Annotations::SpotlightShape>(
            rect, options.SelectedSpotlightDarkness(), options.SpotlightKind, options.Color,
            options.SelectedSpotlightStrokeThickness(), options.SelectedSpotlightCornerRadius()));
        m_surface.Redraw();
        return true;
    }
    if (CounterTailArmed) {
        UpdateCounterTailPreview(point, shift);
        return true;
    }
    if (ShapeEditInFlight()) {
        RequestShapeGestureMove(point);
        return true;
    }
    return false;
}

bool CaptureAnnotationController::EndToolGesture(FloatPoint point, bool shift)
{
    if (BrushActive) {
        if (BrushStraight || shift) {
            BrushPoints = StraightLinePoints(point);
        } else if (m_interaction.IsPointInsideManualSelection(
                       QPoint(static_cast<int>(std::floor(point.X)), static_cast<int>(std::floor(point.Y)))) &&
                   Annotations::BrushInputSmoother::ShouldAddPoint(BrushPoints, point, MinSampleDistance)) {
            BrushPoints.append({point.X, point.Y, Now()});
        }
        FinishStroke();
        return true;
    }
    if (ArrowDragging) {
        FinishArrow(point, shift);
        return true;
    }
    if (RectangleDragging) {
        FinishRectangle(point, shift);
        return true;
    }
    if (MosaicDragging) {
        FinishMosaic(point, shift);
        return true;
    }
    if (SpotlightDragging) {
        FinishSpotlight(point, shift);
        return true;
    }
    if (CounterTailArmed) {
        CommitCounterTail(point, shift);
        return true;
    }
    if (ShapeEditInFlight()) {
        FlushShapeGestureMove();
        m_shapeEditor->Commit();
        return true;
    }
    return false;
}

// ---- brush ----

CaptureAnnotationController::FloatPoint CaptureAnnotationController::SmoothBrushInput(FloatPoint point, double time)
{
    return BrushSmoother.Push(point, time, Options().Brush.Smoothing);
}

void CaptureAnnotationController::AppendBrushSample(FloatPoint point)
{
    const double t = Now();
    const FloatPoint smoothed = SmoothBrushInput(point, t);
    if (!Annotations::BrushInputSmoother::ShouldAddPoint(BrushSamples, smoothed, MinSampleDistance))
        return;
    BrushSamples.append({smoothed.X, smoothed.Y, t});
    if (BrushStraight)
        return;
    BrushPoints.append({smoothed.X, smoothed.Y, t});
    SetBrushPreviewThrottled();
}

void CaptureAnnotationController::SetBrushPreviewThrottled()
{
    const double now = Now();
    if (LastBrushPreviewTick != 0 && now - LastBrushPreviewTick < BrushPreviewIntervalMs)
        return;
    LastBrushPreviewTick = now;
    UpdateBrushPreview();
}

void CaptureAnnotationController::UpdateBrushPreview()
{
    if (BrushPoints.isEmpty())
        return;
    const CaptureToolOptions options = Options();
    m_surface.SetPreviewShape(AnnotationInteractionController::CreateStroke(
        BrushPoints, options.Color, options.SelectedStrokeThickness(), options.Brush, options.BrushLineStyle));
    ++BrushPreviewCount;
    m_surface.Redraw();
}

QList<CaptureAnnotationController::StrokePoint> CaptureAnnotationController::StraightLinePoints(FloatPoint end) const
{
    QList<StrokePoint> points{{BrushStart.X, BrushStart.Y, BrushStartTime}};
    if (Distance(BrushStart, end) >= 1) {
        const FloatPoint snapped = AnnotationGeometry::SnapStraightLine(BrushStart, end);
        points.append({snapped.X, snapped.Y, Now()});
    }
    return points;
}

void CaptureAnnotationController::UpdateBrushShiftPreview(bool shiftDown)
{
    if (!BrushActive)
        return;
    if (shiftDown) {
        BrushStraight = true;
        BrushPoints = StraightLinePoints(BrushCurrent);
    } else {
        BrushStraight = false;
        BrushSmoother.Reset();
        BrushPoints =
            BrushSamples.isEmpty() ? QList<StrokePoint>{{BrushStart.X, BrushStart.Y, BrushStartTime}} : BrushSamples;
    }
    UpdateBrushPreview();
}

void CaptureAnnotationController::FinishStroke()
{
    ReleasePreview();
    if (!BrushPoints.isEmpty()) {
        const CaptureToolOptions options = Options();
        m_undo.CommitSnapshot();
        const auto stroke = AnnotationInteractionController::CreateStroke(
            BrushPoints, options.Color, options.SelectedStrokeThickness(), options.Brush, options.BrushLineStyle);
        AddAndSelect(stroke, true);
        AppLogger::Debug(QStringLiteral("CaptureSession.FinishStroke: 已添加并选中画笔，samples=") +
                         QString::number(BrushPoints.size()) + QStringLiteral(", color=") + ColorText(options.Color) +
                         QStringLiteral(", thickness=") + QString::number(options.SelectedStrokeThickness()) +
                         QStringLiteral(", lineStyle=") + Annotations::MemberName(options.BrushLineStyle));
        if (PressMayBeDoubleClick && Now() - static_cast<double>(m_interaction.LastPressTick) <= DoubleClickMs)
            DoubleClickCandidate = true;
    }
    PressMayBeDoubleClick = false;
    BrushStraight = false;
    BrushActive = false;
    BrushPoints.clear();
    BrushSamples.clear();
}

void CaptureAnnotationController::AddAndSelect(const ShapePtr& shape, bool clearText)
{
    m_document.AddShape(shape);
    if (clearText)
        ClearAllSelections();
    SelectShape(shape->Id());
}

// ---- arrows, rectangles, regions, spotlights ----

void CaptureAnnotationController::FinishArrow(FloatPoint point, bool shift)
{
    ReleasePreview();
    ArrowDragging = false;
    const FloatPoint end = shift ? AnnotationGeometry::SnapStraightLine(ArrowStart, point) : point;
    if (Distance(ArrowStart, end) < MinArrowLength)
        return;
    const CaptureToolOptions options = Options();
    m_undo.CommitSnapshot();
    const auto arrow = std::make_shared<Annotations::ArrowShape>(
        ArrowStart, end, Annotations::Midpoint(ArrowStart, end), options.Color,
        std::max(1.0f, options.SelectedStrokeThickness()),
        std::clamp(ArrowScale, Annotations::ArrowShape::MinScale, Annotations::ArrowShape::MaxScale),
        options.ArrowStyle);
    AddAndSelect(arrow, true);
    AppLogger::Debug(QStringLiteral("CaptureSession.FinishArrow: 已添加并选中箭头，start=") +
                     Core::PointLogText(ArrowStart.ToQPointF()) + QStringLiteral(", end=") +
                     Core::PointLogText(end.ToQPointF()) + QStringLiteral(", color=") + ColorText(options.Color) +
                     QStringLiteral(", thickness=") + QString::number(arrow->Thickness()) + QStringLiteral(", style=") +
                     Annotations::MemberName(options.ArrowStyle));
}

void CaptureAnnotationController::FinishRectangle(FloatPoint point, bool shift)
{
    ReleasePreview();
    RectangleDragging = false;
    const FloatRect rect = CreateDrawRect(RectangleStart, point, shift);
    if (rect.Width < MinRectSide || rect.Height < MinRectSide)
        return;
    const CaptureToolOptions options = Options();
    m_undo.CommitSnapshot();
    const auto shape = std::make_shared<Annotations::RectangleShape>(
        rect, options.Color, options.SelectedStrokeThickness(), options.ShapeKind, options.ShapeLineStyle,
        options.SelectedShapeCornerRadius(), options.ShapeFillOpacity);
    AddAndSelect(shape, true);
    AppLogger::Debug(QStringLiteral("CaptureSession.FinishRectangle: 已添加并选中形状，rect=") +
                     Core::RectLogText(rect.ToQRectF()) + QStringLiteral(", color=") + ColorText(options.Color) +
                     QStringLiteral(", thickness=") + QString::number(shape->Thickness()) + QStringLiteral(", kind=") +
                     Annotations::MemberName(options.ShapeKind) + QStringLiteral(", lineStyle=") +
                     Annotations::MemberName(options.ShapeLineStyle) + QStringLiteral(", 记忆圆角=") +
                     QString::number(options.SelectedShapeCornerRadius()) + QStringLiteral(", 落图圆角=") +
                     QString::number(std::round(shape->CornerRadius() * 10) / 10));
}

void CaptureAnnotationController::FinishMosaic(FloatPoint point, bool shift)
{
    ReleasePreview();
    MosaicDragging = false;
    const FloatRect rect = CreateDrawRect(MosaicStart, point, shift);
    if (rect.Width < MinRectSide || rect.Height < MinRectSide)
        return;
    const CaptureToolOptions options = Options();
    m_undo.CommitSnapshot();
    const auto blur = std::make_shared<Annotations::BlurShape>(rect, options.Blur, options.SelectedBlurUiLevel());
    m_document.AddShape(blur);
    SelectBlurShape(blur->Id());
    AppLogger::Debug(
        QStringLiteral("CaptureSession.FinishMosaic: 已添加效果，rect=") + Core::RectLogText(rect.ToQRectF()) +
        QStringLiteral(", mode=") + Annotations::MemberName(options.Blur) + QStringLiteral(", uiLevel=") +
        QString::number(blur->UiLevel()) + QStringLiteral(", blockSize=") + QString::number(blur->MosaicBlockSize()) +
        QStringLiteral(", forceSquare=") + (shift ? QStringLiteral("True") : QStringLiteral("False")));
}

void CaptureAnnotationController::FinishSpotlight(FloatPoint point, bool shift)
{
    const FloatRect rect = ClampSpotlightRect(CreateDrawRect(SpotlightStart, point, shift));
    ReleasePreview();
    SpotlightDragging = false;
    if (rect.Width < MinRectSide || rect.Height < MinRectSide)
        return;
    const CaptureToolOptions options = Options();
    m_undo.CommitSnapshot();
    const auto spotlight = std::make_shared<Annotations::SpotlightShape>(
        rect, options.SelectedSpotlightDarkness(), options.SpotlightKind, options.Color,
        options.SelectedSpotlightStrokeThickness(), options.SelectedSpotlightCornerRadius());
    m_document.AddShape(spotlight);
    SelectShape(spotlight->Id());
    Window().SyncSpotlightToolState(*spotlight);
    AppLogger::Debug(QStringLiteral("CaptureSession.FinishSpotlight: 已添加聚光，rect=") +
                     Core::RectLogText(rect.ToQRectF()) + QStringLiteral(", darkness=") +
                     QString::number(spotlight->Darkness()) + QStringLiteral(", kind=") +
                     Annotations::MemberName(options.SpotlightKind));
}

// ---- counters ----

void CaptureAnnotationController::AddCounter(FloatPoint point)
{
    m_undo.CommitSnapshot();
    const CaptureToolOptions options = Options();
    const Annotations::CounterStyleSettings& style = options.Counter;
    const int number = m_document.NextCounterNumber(style.StartValue);
    const auto counter = style.NewShape(point, number, options.SelectedCounterRadius(), options.Color);
    AddAndSelect(counter, true);
    CounterTailArmed = true;
    PlacedCounterId = counter->Id();
    CounterAnchor = point;
    AppLogger::Debug(QStringLiteral("CaptureSession.AddCounter: 已添加并选中编号，number=") + QString::number(number) +
                     QStringLiteral(", center=") + Core::PointLogText(point.ToQPointF()) + QStringLiteral(", radius=") +
                     QString::number(counter->Radius()) + QStringLiteral(", color=") + ColorText(options.Color) +
                     QStringLiteral(", style=") + Annotations::MemberName(style.Glyph));
    if (Now() - static_cast<double>(m_interaction.LastPressTick) <= DoubleClickMs)
        DoubleClickCandidate = true;
}

bool CaptureAnnotationController::IsCounterTailDragged(FloatPoint point) const
{
    return std::abs(point.X - CounterAnchor.X) >= MinTailDrag || std::abs(point.Y - CounterAnchor.Y) >= MinTailDrag;
}

void CaptureAnnotationController::UpdateCounterTailPreview(FloatPoint point, bool shift)
{
    std::shared_ptr<const Annotations::CounterShape> counter;
    for (const ShapePtr& shape : m_document.Shapes())
        if (shape->Id() == PlacedCounterId)
            counter = As<Annotations::CounterShape>(shape);
    if (!counter) {
        CounterTailArmed = false;
        ReleasePreview();
        return;
    }
    const FloatPoint target = shift ? AnnotationGeometry::SnapStraightLine(CounterAnchor, point) : point;
    if (!IsCounterTailDragged(target))
        return;
    m_surface.SetPreviewShape(counter->WithTail(target)->WithTailShown(true));
    m_surface.Redraw();
}

void CaptureAnnotationController::CommitCounterTail(FloatPoint point, bool shift)
{
    CounterTailArmed = false;
    ReleasePreview();
    std::shared_ptr<const Annotations::CounterShape> counter;
    for (const ShapePtr& shape : m_document.Shapes())
        if (shape->Id() == PlacedCounterId)
            counter = As<Annotations::CounterShape>(shape);
    if (!counter)
        return;
    const FloatPoint target = shift ? AnnotationGeometry::SnapStraightLine(CounterAnchor, point) : point;
    if (!IsCounterTailDragged(target))
        return;
    // The counter's snapshot covers its tail: one undo removes both.
    m_document.ReplaceShape(counter->WithTail(target)->WithTailShown(true));
    m_surface.Redraw();
    AppLogger::Debug(QStringLiteral("CaptureSession.CounterTail: 已为序号挂上引线，anchor=") +
                     Core::PointLogText(CounterAnchor.ToQPointF()) + QStringLiteral(", tail=") +
                     Core::PointLogText(target.ToQPointF()));
}

// ---- double click ----

void CaptureAnnotationController::RevertDoubleClickCandidateAnnotation(FloatPoint point)
{
    BrushActive = false;
    BrushPoints.clear();
    BrushSamples.clear();
    BrushStraight = false;
    ArrowDragging = false;
    RectangleDragging = false;
    MosaicDragging = false;
    SpotlightDragging = false;
    ReleasePreview();
    const QPoint press = m_interaction.LastPressPoint;
    const float dx = point.X - static_cast<float>(press.x());
    const float dy = point.Y - static_cast<float>(press.y());
    if (DoubleClickCandidate && Now() - static_cast<double>(m_interaction.LastPressTick) <= DoubleClickMs &&
        dx * dx + dy * dy <= DoubleClickRadiusSquared) {
        m_undo.UndoLatest();
        DoubleClickCandidate = false;
        AppLogger::Debug(QStringLiteral("CaptureSession: 双击确认前已自动撤销首击在落笔点产生的误触标注"));
    }
    ClearAllSelections();
    ReleasePreview();
}

// ---- selecting ----

CaptureAnnotationController::ShapePtr CaptureAnnotationController::GetSelectedShape() const
{
    if (!SelectedShapeId)
        return nullptr;
    for (const ShapePtr& shape : m_document.Shapes())
        if (shape->Id() == *SelectedShapeId)
            return shape;
    return nullptr;
}

void CaptureAnnotationController::SelectShape(const std::optional<QUuid>& id)
{
    SelectedShapeId = id;
    m_surface.SetSelectedShapeId(id);
    m_surface.Redraw();
    const ShapePtr shape = GetSelectedShape();
    if (!shape)
        return;
    if (const auto arrow = As<Annotations::ArrowShape>(shape))
        Window().SyncArrowToolState(*arrow);
    else if (const auto rectangle = As<Annotations::RectangleShape>(shape))
        Window().SyncShapeToolState(*rectangle);
    else if (const auto counter = As<Annotations::CounterShape>(shape))
        Window().SyncCounterToolState(*counter);
    else if (const auto stroke = As<Annotations::StrokeShape>(shape))
        m_surface.SyncAnnotationColor(stroke->Color());
}

void CaptureAnnotationController::SelectBlurShape(const std::optional<QUuid>& id)
{
    SelectShape(id);
    if (const auto blur = As<Annotations::BlurShape>(GetSelectedShape()))
        Window().SyncBlurToolState(blur->Mode(), blur->UiLevel());
}

void CaptureAnnotationController::ReplaceSelectedBlurShape(const std::shared_ptr<const Annotations::BlurShape>& shape)
{
    m_document.ReplaceShape(shape);
    SelectBlurShape(shape->Id());
}

void CaptureAnnotationController::ClearAllSelections()
{
    SelectShape(std::nullopt);
    if (TextAnnotationController* text = Window().Text())
        text->DeselectText();
}

std::optional<CaptureAnnotationController::FloatRect> CaptureAnnotationController::SpotlightClampBounds() const
{
    if (!m_selection.HasSelection())
        return std::nullopt;
    const QRect& region = m_selection.Region();
    return FloatRect(static_cast<float>(region.x()), static_cast<float>(region.y()), static_cast<float>(region.width()),
                     static_cast<float>(region.height()));
}

CaptureAnnotationController::FloatRect CaptureAnnotationController::ClampSpotlightRect(const FloatRect& rect) const
{
    const std::optional<FloatRect> bounds = SpotlightClampBounds();
    return bounds ? AnnotationGeometry::ClampRect(rect, *bounds) : rect;
}

// ---- editing gestures ----

bool CaptureAnnotationController::TryBeginShapeEdit(FloatPoint point, bool ctrl, std::function<bool(FloatPoint)> text)
{
    AnnotationShapeEditor::Press press;
    press.Point = point;
    press.SelectedId = SelectedShapeId;
    press.SelectAny = ctrl;
    press.Text = std::move(text);
    press.Begin = [this](const ShapePtr& shape, Annotations::AnnotationEditKind kind) {
        if (kind == Annotations::AnnotationEditKind::None || kind == Annotations::AnnotationEditKind::Move)
            ClearAllSelections();
        ForceAnnotationTool(CaptureAnnotationTools::ToolOfShape(shape.get()));
        if (shape->Kind() == AnnotationShapeKind::Blur) {
            SelectBlurShape(shape->Id());
        } else if (const auto spotlight = As<Annotations::SpotlightShape>(shape)) {
            SelectShape(shape->Id());
            Window().SyncSpotlightToolState(*spotlight);
        } else {
            SelectShape(shape->Id());
        }
        if (const auto arrow = As<Annotations::ArrowShape>(shape))
            ArrowScale = arrow->Scale();
        ShapeMovePending = false;
    };
    press.Tolerance = 1;
    press.ToolKind = CaptureAnnotationTools::ActiveShapeKindOfTool(ActiveTool);
    press.TextTool = ActiveTool == Tool::Text;
    return m_shapeEditor->TryBeginPress(&m_document, press);
}

void CaptureAnnotationController::RequestShapeGestureMove(FloatPoint point)
{
    ShapeMovePending = true;
    PendingMovePoint = point;
    if (LastShapeMoveFlush == 0 || Now() - LastShapeMoveFlush >= ShapeMoveIntervalMs)
        FlushShapeGestureMove();
}

void CaptureAnnotationController::FlushShapeGestureMove()
{
    if (!ShapeMovePending)
        return;
    ShapeMovePending = false;
    LastShapeMoveFlush = Now();
    ++ShapeMoveApplyCount;
    m_shapeEditor->Apply(PendingMovePoint);
}

void CaptureAnnotationController::CommitShapeGestureMove()
{
    if (!ShapeEditInFlight())
        return;
    FlushShapeGestureMove();
    m_shapeEditor->Commit();
}

bool CaptureAnnotationController::StepSelectedShape(int dx, int dy)
{
    const ShapePtr shape = GetSelectedShape();
    if (!shape)
        return false;
    if (LastNudgedShapeId != shape->Id()) {
        m_undo.CommitSnapshot();
        LastNudgedShapeId = shape->Id();
    }
    const ShapePtr moved =
        AnnotationGeometry::Translate(shape, static_cast<float>(dx), static_cast<float>(dy), SpotlightClampBounds());
    if (!moved)
        return false;
    m_document.ReplaceShape(moved);
    m_surface.Redraw();
    return true;
}

// ---- restyling ----

void CaptureAnnotationController::ApplyStyleToSelection(AnnotationStylePart part)
{
    const ShapePtr shape = GetSelectedShape();
    if (!shape)
        return;
    const ShapePtr restyled = AnnotationStyleApplier::Apply(shape, Window().GetAnnotationGestureSettings(1), part);
    if (!restyled)
        return;
    m_undo.CommitSnapshot();
    m_document.ReplaceShape(restyled);
    SelectShape(restyled->Id());
}

void CaptureAnnotationController::ApplyBlurSettingsToSelection()
{
    const auto blur = As<Annotations::BlurShape>(GetSelectedShape());
    if (!blur)
        return;
    const CaptureToolOptions options = Options();
    m_undo.CommitSnapshot();
    ReplaceSelectedBlurShape(std::make_shared<Annotations::BlurShape>(blur->Rect(), options.Blur,
                                                                      options.SelectedBlurUiLevel(), blur->Id()));
}

void CaptureAnnotationController::ApplyShapeRadiusToSelection()
{
    const auto shape = As<Annotations::RectangleShape>(GetSelectedShape());
    if (!shape || shape->ShapeKind() != Annotations::ShapeAnnotationKind::Rectangle)
        return;
    m_undo.CommitSnapshot();
    m_document.ReplaceShape(shape->WithCornerRadius(Options().SelectedShapeCornerRadius()));
    SelectShape(shape->Id());
}

void CaptureAnnotationController::ApplySpotlightStyleToSelection()
{
    const bool any = std::any_of(m_document.Shapes().begin(), m_document.Shapes().end(),
                                 [](const ShapePtr& shape) { return shape->Kind() == AnnotationShapeKind::Spotlight; });
    if (!any)
        return;
    m_undo.CommitSnapshot();
    const ShapePtr selected = GetSelectedShape();
    ApplySpotlightStyleWithoutSnapshot(selected && selected->Kind() == AnnotationShapeKind::Spotlight
                                           ? std::optional<QUuid>(selected->Id())
                                           : std::nullopt);
}

void CaptureAnnotationController::ApplySpotlightStyleWithoutSnapshot(const std::optional<QUuid>& id)
{
    const CaptureToolOptions options = Options();
    const float darkness = options.SelectedSpotlightDarkness();
    if (id) {
        for (const ShapePtr& shape : m_document.Shapes()) {
            const auto spotlight = As<Annotations::SpotlightShape>(shape);
            if (!spotlight || spotlight->Id() != *id)
                continue;
            const auto styled = spotlight->WithStyle(darkness, options.SpotlightKind, options.Color,
                                                     options.SelectedSpotlightStrokeThickness(),
                                                     options.SelectedSpotlightCornerRadius());
            m_document.ReplaceShape(styled);
            SelectShape(*id);
            Window().SyncSpotlightToolState(*styled);
            return;
        }
        return;
    }
    // The dimming outside all spotlights is one overlay: its darkness is shared.
    const QList<ShapePtr> shapes = m_document.Shapes();
    for (const ShapePtr& shape : shapes) {
        if (const auto spotlight = As<Annotations::SpotlightShape>(shape))
            m_document.ReplaceShape(spotlight->WithStyle(darkness, spotlight->ShapeKind(), spotlight->StrokeColor(),
                                                         spotlight->StrokeThickness(), spotlight->CornerRadius()));
    }
    m_surface.Redraw();
}

// ---- counters ----

std::shared_ptr<const Annotations::CounterShape> CaptureAnnotationController::SelectedCounter() const
{
    return As<Annotations::CounterShape>(GetSelectedShape());
}

void CaptureAnnotationController::ReplaceSelectedCounter(
    const std::shared_ptr<const Annotations::CounterShape>& counter)
{
    m_undo.CommitSnapshot();
    m_document.ReplaceShape(counter);
    m_surface.Redraw();
}

void CaptureAnnotationController::ApplyCounterSerialKindToAll(Annotations::CounterSerialKind kind)
{
    const bool differs = std::any_of(m_document.Shapes().begin(), m_document.Shapes().end(), [kind](const ShapePtr& s) {
        const auto counter = As<Annotations::CounterShape>(s);
        return counter && counter->Serial() != kind;
    });
    if (!differs)
        return;
    m_undo.CommitSnapshot();
    const int changed = m_document.ApplyCounterSerialKind(kind);
    m_surface.Redraw();
    AppLogger::Debug(QStringLiteral("CaptureSession.CounterSerial: 已把 ") + QString::number(changed) +
                     QStringLiteral(" 个序号换成 ") + Annotations::MemberName(kind));
}

void CaptureAnnotationController::StepCounterNumber(const Annotations::CounterShape& counter, int step)
{
    const int number = std::max(1, counter.Number() + step);
    if (number == counter.Number())
        return;
    ReplaceSelectedCounter(counter.WithNumber(number));
    AppLogger::Debug(QStringLiteral("CaptureSession.CounterStep: 调整编号=") + QString::number(number) +
                     QStringLiteral(", id=") + counter.Id().toString(QUuid::WithoutBraces));
    for (const ShapePtr& shape : m_document.Shapes()) {
        const auto other = As<Annotations::CounterShape>(shape);
        if (other && other->Id() != counter.Id() && other->Number() == number) {
            AppLogger::Debug(QStringLiteral("CaptureSession.CounterStep: 编号 ") + QString::number(number) +
                             QStringLiteral(" 已被另一个序号占用（按口径允许，仅提示）"));
            break;
        }
    }
}

void CaptureAnnotationController::StepSelectedCounterNumber(int step)
{
    if (const auto counter = SelectedCounter())
        StepCounterNumber(*counter, step);
}

void CaptureAnnotationController::SetSelectedCounterNote(const QString& text)
{
    const auto counter = SelectedCounter();
    if (!counter || counter->Note() == text)
        return;
    ReplaceSelectedCounter(counter->WithNote(text));
    AppLogger::Debug(QStringLiteral("CaptureSession.CounterNote: 编号 ") + counter->Label() +
                     QStringLiteral(" 的说明文字＝") +
                     (text.isEmpty() ? QStringLiteral("（已清除）") : QLatin1Char('"') + text + QLatin1Char('"')) +
                     QStringLiteral(", id=") + counter->Id().toString(QUuid::WithoutBraces));
}

void CaptureAnnotationController::SetSelectedCounterCapsuleCorner(int value)
{
    const auto counter = SelectedCounter();
    if (!counter || counter->Glyph() != Annotations::CounterGlyphShape::Capsule)
        return;
    const float corner = static_cast<float>(std::clamp(value, 0, 100));
    if (std::abs(counter->CapsuleCorner() - corner) < 0.01f)
        return;
    ReplaceSelectedCounter(counter->WithCapsuleCorner(corner));
    AppLogger::Debug(QStringLiteral("CaptureSession.CounterCorner: 编号 ") + counter->Label() +
                     QStringLiteral(" 的胶囊圆角＝") + QString::number(corner, 'f', 0) + QStringLiteral(", id=") +
                     counter->Id().toString(QUuid::WithoutBraces));
}

void CaptureAnnotationController::ToggleSelectedCounterTail()
{
    const auto counter = SelectedCounter();
    if (!counter || !counter->Tail())
        return;
    ReplaceSelectedCounter(counter->WithTailShown(!counter->TailShown()));
    AppLogger::Debug(QStringLiteral("CaptureSession.CounterTail: 编号 ") + counter->Label() +
                     QStringLiteral(" 的引线＝") +
                     (counter->TailShown() ? QStringLiteral("藏起") : QStringLiteral("显示")) +
                     QStringLiteral(", id=") + counter->Id().toString(QUuid::WithoutBraces));
}

// ---- deleting and clearing ----

bool CaptureAnnotationController::DeleteSelectedShape()
{
    const ShapePtr shape = GetSelectedShape();
    if (!shape)
        return false;
    m_undo.CommitSnapshot();
    const auto counter = As<Annotations::CounterShape>(shape);
    const int number = counter ? counter->Number() : 0;
    m_document.RemoveShape(shape->Id());
    QString line = QStringLiteral("CaptureSession.DeleteSelectedShape: 已删除") + DeletedKindName(shape->Kind()) +
                   QStringLiteral(" id=") + shape->Id().toString(QUuid::WithoutBraces);
    if (counter) {
        line += QStringLiteral(" number=") + QString::number(number);
        if (number > 0 && m_settings.CounterRenumberOnDelete)
            line += QStringLiteral(" 已重新编号 ") + QString::number(m_document.RenumberCountersAfterDeletion(number)) +
                    QStringLiteral(" 个剩余序号");
        else
            line += QStringLiteral("（按设置保留原编号）");
    }
    SelectShape(std::nullopt);
    ReleasePreview();
    AppLogger::Debug(line);
    return true;
}

bool CaptureAnnotationController::ShouldClearShapeForCurrentTool(const Annotations::AnnotationShape& shape) const
{
    const std::optional<AnnotationShapeKind> kind = CaptureAnnotationTools::ActiveShapeKindOfTool(ActiveTool);
    return kind && shape.Kind() == *kind;
}

void CaptureAnnotationController::ClearCurrentToolAnnotations()
{
    if (ActiveTool == Tool::None)
        return;
    if (ActiveTool == Tool::Text) {
        TextAnnotationController* text = Window().Text();
        if (!text)
            return;
        m_undo.CommitSnapshot();
        text->ClearAllTexts();
        AppLogger::Debug(QStringLiteral("CaptureSession.ClearCurrentToolAnnotations: 已清除所有文本"));
        return;
    }
    QList<ShapePtr> kept;
    for (const ShapePtr& shape : m_document.Shapes())
        if (!ShouldClearShapeForCurrentTool(*shape))
            kept.append(shape);
    if (kept.size() == m_document.Shapes().size())
        return;
    m_undo.CommitSnapshot();
    m_document.ReplaceAll(kept);
    ReleasePreview();
    AppLogger::Debug(QStringLiteral("CaptureSession.ClearCurrentToolAnnotations: 已清除工具标注，tool=") +
                     CaptureAnnotationTools::Name(ActiveTool));
}

void CaptureAnnotationController::ClearAllAnnotations()
{
    if (CancelEraserGesture)
        CancelEraserGesture();
    TextAnnotationController* text = Window().Text();
    if (m_document.Shapes().isEmpty() && (!text || text->Layers().empty()))
        return;
    m_undo.CommitSnapshot();
    m_document.Clear();
    if (text)
        text->ClearAllTexts();
    ReleasePreview();
    m_surface.SetAutoMosaicHighlights({});
    if (ClearAutoMosaicCandidates)
        ClearAutoMosaicCandidates();
    ClearAllSelections();
    AppLogger::Debug(QStringLiteral("CaptureSession.ClearAllAnnotations: 已清除所有标注和文本"));
}

// ---- wheel ----

bool CaptureAnnotationController::ApplyWheel(int notches, bool ctrl, bool shift)
{
    if (notches == 0)
        return false;
    const CaptureToolOptions options = Options();
    const ShapePtr selected = GetSelectedShape();
    const auto hasSpotlight = [this] {
        return std::any_of(m_document.Shapes().begin(), m_document.Shapes().end(),
                           [](const ShapePtr& shape) { return shape->Kind() == AnnotationShapeKind::Spotlight; });
    };
    if (ActiveTool == Tool::Mosaic) {
        if (const auto blur = As<Annotations::BlurShape>(selected)) {
            const int level = std::clamp(std::max(1, blur->UiLevel()) + notches, CaptureToolOptions::BlurLevelMin,
                                         CaptureToolOptions::BlurLevelMax);
            if (level != blur->UiLevel()) {
                m_undo.CommitSnapshot();
                ReplaceSelectedBlurShape(blur->WithUiLevel(level));
                AppLogger::Debug(QStringLiteral("CaptureSession.BlurWheel: 调整图层强度，id=") +
                                 blur->Id().toString(QUuid::WithoutBraces) + QStringLiteral(", level=") +
                                 QString::number(level));
            }
            return true;
        }
    }
    if (ActiveTool == Tool::Spotlight && hasSpotlight()) {
        if (ctrl) {
            m_surface.StepSpotlightStroke(notches);
            AppLogger::Debug(QStringLiteral("CaptureSession.SpotlightWheel: Ctrl+滚轮调整边框粗细，stroke=") +
                             QString::number(Options().SpotlightStrokeThickness));
            return true;
        }
        const double percent = std::round(options.SpotlightDarkness * 100) + notches * (shift ? 10 : 5);
        // Raised as a moved slider: the session applies it to the spotlights.
        Window().SetSpotlightDarknessPercent(percent, true);
        AppLogger::Debug(QStringLiteral("CaptureSession.SpotlightWheel: 调整暗幕透明度，percent=") +
                         QString::number(percent));
        return true;
    }
    if (ActiveTool == Tool::Eraser && options.EraserMode == 1) {
        m_surface.StepEraserSize(notches * (shift ? 8 : 2));
        AppLogger::Debug(QStringLiteral("CaptureSession.EraserWheel: 调整笔触大小，size=") +
                         QString::number(Options().EraserSize));
        return true;
    }
    if (const auto arrow = As<Annotations::ArrowShape>(selected); arrow && !ArrowDragging) {
        const float scale =
            std::clamp(static_cast<float>(arrow->Scale() * std::pow(notches > 0 ? 1.1 : 0.9090909, std::abs(notches))),
                       Annotations::ArrowShape::MinScale, Annotations::ArrowShape::MaxScale);
        ArrowScale = scale;
        if (std::abs(scale - arrow->Scale()) > 1e-6f) {
            m_undo.CommitSnapshot();
            m_document.ReplaceShape(arrow->WithScale(scale));
            m_surface.Redraw();
        }
        AppLogger::Debug(QStringLiteral("CaptureSession.ArrowScaleWheel: 调整箭头缩放=") + QString::number(scale));
        return true;
    }
    if (const auto counter = As<Annotations::CounterShape>(selected); counter && !CounterTailArmed) {
        if (ctrl) {
            const int number = std::max(1, counter->Number() + notches * (shift ? 5 : 1));
            if (number != counter->Number())
                ReplaceSelectedCounter(counter->WithNumber(number));
            AppLogger::Debug(QStringLiteral("CaptureSession.CounterNumberWheel: 调整序号编号=") +
                             QString::number(number));
            return true;
        }
        const float radius = std::clamp(counter->Radius() + static_cast<float>(notches * (shift ? 8 : 2)),
                                        CaptureToolOptions::CounterRadiusMin, CaptureToolOptions::CounterRadiusMax);
        if (std::abs(radius - counter->Radius()) > 1e-6f) {
            ReplaceSelectedCounter(counter->WithRadius(radius));
            Window().SyncCounterRadiusSlider(radius);
        }
        AppLogger::Debug(QStringLiteral("CaptureSession.CounterWheel: 调整序号大小=") + QString::number(radius));
        return true;
    }
    if (const auto rectangle = As<Annotations::RectangleShape>(selected); rectangle && !RectangleDragging) {
        const float thickness = std::clamp(rectangle->Thickness() + static_cast<float>(notches * (shift ? 5 : 1)),
                                           CaptureToolOptions::ThicknessMin, CaptureToolOptions::ThicknessMax);
        if (std::abs(thickness - rectangle->Thickness()) > 1e-6f) {
            m_undo.CommitSnapshot();
            m_document.ReplaceShape(rectangle->WithThickness(thickness));
            m_surface.Redraw();
        }
        AppLogger::Debug(QStringLiteral("CaptureSession.RectangleWheel: 调整矩形粗细=") + QString::number(thickness));
        return true;
    }
    const bool drawing = BrushActive || ArrowDragging || RectangleDragging;
    if ((ActiveTool == Tool::Brush || ActiveTool == Tool::Arrow || ActiveTool == Tool::Rectangle) && !drawing) {
        m_surface.StepStrokeThickness(notches * (shift ? 5 : 1));
        AppLogger::Debug(QStringLiteral("CaptureSession.ThicknessWheel: 调整粗细=") +
                         QString::number(Options().StrokeThickness) + QStringLiteral(", tool=") +
                         CaptureAnnotationTools::Name(ActiveTool));
        return true;
    }
    if (ActiveTool == Tool::Text && !drawing) {
        TextAnnotationController* text = Window().Text();
        if (!text)
            return true;
        double size = text->CurrentTextSize();
        for (int i = 0; i < std::abs(notches); ++i) {
            const double step = size < 24 ? 2 : size < 48 ? 4 : 8;
            size += notches > 0 ? step : -step;
        }
        size = std::clamp(size, TextAnnotationController::MinFontSize, TextAnnotationController::MaxFontSize);
        if (std::abs(size - text->CurrentTextSize()) > 0.1) {
            m_undo.CommitSnapshot();
            text->SetCurrentTextSize(size);
        }
        AppLogger::Debug(QStringLiteral("CaptureSession.TextWheel: 调整文字字号=") + QString::number(size));
        return true;
    }
    return false;
}

} // namespace Ostrane::Services
