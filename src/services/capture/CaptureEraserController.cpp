#include "services/capture/CaptureEraserController.h"

#include "base/logging/AppLogger.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/AnnotationHitTest.h"
#include "core/capture/annotations/ErasureShape.h"
#include "services/annotation/TextAnnotationController.h"
#include "services/annotation/TextLayerInfo.h"
#include "services/capture/CaptureAnnotationController.h"
#include "services/capture/CaptureAnnotationSurface.h"
#include "services/capture/CaptureOverlay.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace Ostrane::Services {

using Core::AppLogger;
namespace Annotations = Core::Capture::Annotations;
using Annotations::AnnotationShapeKind;
using Annotations::ErasureMark;
using Annotations::ErasureShape;

namespace {

ErasureMark CircleAt(Annotations::FloatPoint center, float diameter)
{
    return {{center.X - diameter / 2, center.Y - diameter / 2, diameter, diameter}, true};
}

QString Ms(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

CaptureEraserController::CaptureEraserController(CaptureAnnotationController& tools)
    : m_tools(tools)
{}

CaptureEraserController::~CaptureEraserController() = default;

void CaptureEraserController::Press(FloatPoint point, bool ctrl, TextLayerInfo* textUnderPointer)
{
    if (ctrl) {
        RaiseTargetAboveEraser(point, textUnderPointer);
        return;
    }
    CaptureAnnotationSurface& surface = m_tools.Surface();
    EraserActive = true;
    EraserMode = m_tools.Options().EraserMode == 1 ? 1 : 0;
    EraserSnapshotTaken = false;
    LastEraserPublish = 0;
    EraserPublishPending = false;
    LastEraserPublishMs = 0;
    PublishCount = 0;
    m_samples = 0;
    m_publishTotalMs = 0;
    m_publishLongestMs = 0;
    m_largestMarkCount = 0;
    m_gestureStart = m_tools.Now();
    surface.ResetEraserProbe();
    LastEraserPoint = EraserRectStart = point;
    EraserMarks.clear();
    QList<QUuid> shapeIds;
    for (const Annotations::AnnotationShapePtr& shape : m_tools.Document().Shapes())
        if (shape->Kind() != AnnotationShapeKind::Erasure)
            shapeIds.append(shape->Id());
    QList<QUuid> textIds;
    if (TextAnnotationController* text = m_tools.Window().Text())
        for (const auto& layer : text->Layers())
            textIds.append(layer->Id);
    LiveEraser = std::make_shared<ErasureShape>(shapeIds, textIds, QList<ErasureMark>{});
    if (EraserMode == 1)
        EraseAnnotationsAt(LastEraserPoint);
}

void CaptureEraserController::Move(FloatPoint point)
{
    if (!EraserActive)
        return;
    ++m_samples;
    EraseAnnotationsAlong(LastEraserPoint, point);
    LastEraserPoint = point;
}

void CaptureEraserController::Release(FloatPoint point)
{
    if (!EraserActive)
        return;
    EraseAnnotationsAlong(LastEraserPoint, point);
    if (EraserPublishPending)
        PublishEraserMarks(true);
    // A rectangle shrunk back to nothing: its provisional publish took a useless step.
    if (EraserSnapshotTaken && EraserMarks.isEmpty())
        m_tools.Undo().DiscardLatestSnapshot();
    WriteDiagnostics();
    m_tools.Surface().ResetEraserProbe();
    ResetGesture();
}

void CaptureEraserController::ResetGesture()
{
    EraserActive = false;
    LiveEraser.reset();
    EraserMarks.clear();
    EraserSnapshotTaken = false;
    LastEraserPublish = 0;
    EraserPublishPending = false;
    m_tools.Surface().SetEraserRectanglePreview(std::nullopt);
}

bool CaptureEraserController::EraseAnnotationsAt(FloatPoint point)
{
    if (!LiveEraser)
        return false;
    if (EraserMode == 1) {
        EraserMarks.append(CircleAt(point, m_tools.Options().EraserSize));
    } else {
        const Annotations::FloatRect rect(std::min(EraserRectStart.X, point.X), std::min(EraserRectStart.Y, point.Y),
                                          std::abs(point.X - EraserRectStart.X), std::abs(point.Y - EraserRectStart.Y));
        m_tools.Surface().SetEraserRectanglePreview(rect);
        EraserMarks.clear();
        if (rect.Width >= 1 && rect.Height >= 1)
            EraserMarks.append({rect, false});
    }
    return PublishEraserMarks(false);
}

bool CaptureEraserController::EraseAnnotationsAlong(FloatPoint from, FloatPoint to)
{
    if (EraserMode != 1)
        return EraseAnnotationsAt(to);
    if (!LiveEraser)
        return false;
    const float size = m_tools.Options().EraserSize;
    const float length = Distance(from, to);
    const float step = std::max(MinStep, size * 0.25f);
    const int count = std::max(1, static_cast<int>(std::ceil(length / step)));
    for (int i = 1; i <= count; ++i)
        EraserMarks.append(CircleAt(from + (to - from) * (static_cast<float>(i) / static_cast<float>(count)), size));
    return PublishEraserMarks(false);
}

double CaptureEraserController::EraserPublishGateMs() const
{
    const double render = m_tools.Surface().LastRenderMs();
    return render > SlowRenderMs ? std::min(MaxGateMs, GateFactor * render) : BaseGateMs;
}

bool CaptureEraserController::PublishEraserMarks(bool force)
{
    if (!LiveEraser)
        return false;
    const double now = m_tools.Now();
    if (!force && LastEraserPublish != 0 && now - LastEraserPublish < EraserPublishGateMs()) {
        EraserPublishPending = true;
        return false;
    }
    LastEraserPublish = now;
    EraserPublishPending = false;
    Annotations::AnnotationDocument& document = m_tools.Document();
    if (EraserMarks.isEmpty()) {
        document.RemoveShape(LiveEraser->Id());
        ReapplyTextMasks();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    if (!EraserSnapshotTaken) {
        m_tools.Undo().CommitSnapshot();
        EraserSnapshotTaken = true;
    }
    LiveEraser = std::make_shared<ErasureShape>(LiveEraser->TargetShapeIds(), LiveEraser->TargetTextIds(), EraserMarks,
                                                LiveEraser->Id());
    if (!document.ReplaceShape(LiveEraser))
        document.AddShape(LiveEraser);
    ReapplyTextMasks();
    TextAnnotationController* text = m_tools.Window().Text();
    if (m_tools.SelectedShapeId || (text && text->SelectedLayer()))
        m_tools.ClearAllSelections();
    m_tools.Surface().Redraw();
    LastEraserPublishMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    ++PublishCount;
    m_publishTotalMs += LastEraserPublishMs;
    m_publishLongestMs = std::max(m_publishLongestMs, LastEraserPublishMs);
    m_largestMarkCount = std::max(m_largestMarkCount, static_cast<int>(EraserMarks.size()));
    return true;
}

void CaptureEraserController::ReapplyTextMasks()
{
    if (TextAnnotationController* text = m_tools.Window().Text())
        text->ApplyErasureMasks(&m_tools.Document());
}

void CaptureEraserController::CancelEraserGesture()
{
    if (EraserActive && LiveEraser) {
        m_tools.Document().RemoveShape(LiveEraser->Id());
        ReapplyTextMasks();
        if (EraserSnapshotTaken)
            m_tools.Undo().DiscardLatestSnapshot();
    }
    ResetGesture();
}

void CaptureEraserController::RaiseTargetAboveEraser(FloatPoint point, TextLayerInfo* textLayer)
{
    Annotations::AnnotationDocument& document = m_tools.Document();
    QUuid shapeId;
    QUuid textId;
    if (textLayer) {
        textId = textLayer->Id;
    } else if (const Annotations::AnnotationShapePtr shape =
                   Annotations::AnnotationHitTest::FindTopmost(&document, point, m_tools.SelectedShapeId, 1)) {
        shapeId = shape->Id();
    }
    if (shapeId.isNull() && textId.isNull()) {
        AppLogger::Debug(QStringLiteral("CaptureSession.RaiseAboveEraser: 这一点上没有可提升的内容，忽略"));
        return;
    }
    QList<std::shared_ptr<const ErasureShape>> changed;
    for (const Annotations::AnnotationShapePtr& shape : document.Shapes())
        if (const auto eraser = std::dynamic_pointer_cast<const ErasureShape>(shape))
            if (auto lifted = eraser->WithoutTargets(shapeId, textId))
                changed.append(std::move(lifted));
    if (changed.isEmpty()) {
        AppLogger::Debug(QStringLiteral("CaptureSession.RaiseAboveEraser: 目标本就不在任何擦除区内，无变化"));
        return;
    }
    m_tools.Undo().CommitSnapshot();
    for (const auto& eraser : changed)
        document.ReplaceShape(eraser);
    ReapplyTextMasks();
    m_tools.Surface().Redraw();
    AppLogger::Debug(QStringLiteral("CaptureSession.RaiseAboveEraser: 已浮到橡皮擦之上，目标=") +
                     (textId.isNull() ? QStringLiteral("图元") : QStringLiteral("文字层")) +
                     QStringLiteral("，改写擦除记录=") + QString::number(changed.size()) + QStringLiteral("枚"));
}

void CaptureEraserController::WriteDiagnostics()
{
    if (!AppLogger::IsVerbose())
        return;
    const CaptureAnnotationSurface::EraserRenderProbe probe = m_tools.Surface().EraserProbe();
    AppLogger::Debug(
        QStringLiteral("[橡皮擦取证] 模式=") + (EraserMode == 1 ? QStringLiteral("画笔") : QStringLiteral("矩形")) +
        QStringLiteral(" 采样=") + QString::number(m_samples) + QStringLiteral("次 发布=") +
        QString::number(PublishCount) + QStringLiteral("次 落点峰值=") + QString::number(m_largestMarkCount) +
        QStringLiteral(" 图元数=") + QString::number(m_tools.Document().Shapes().size()) +
        QStringLiteral(" | 发布合计=") + Ms(m_publishTotalMs) + QStringLiteral("ms 峰值=") + Ms(m_publishLongestMs) +
        QStringLiteral("ms 闸门=") + Ms(EraserPublishGateMs()) + QStringLiteral("ms | 整层重绘=") +
        QString::number(probe.Renders) + QStringLiteral("次 合计=") + Ms(probe.TotalMs) +
        QStringLiteral("ms 单次峰值=") + Ms(probe.LongestMs) + QStringLiteral("ms 其中洞几何=") + Ms(probe.HoleMs) +
        QStringLiteral("ms/") + QString::number(probe.HoleBuilds) + QStringLiteral("次（攒路径=") + Ms(probe.PathMs) +
        QStringLiteral("ms 推裁切=") + Ms(probe.ClipPushMs) + QStringLiteral("ms） | 手势=") +
        QString::number(m_tools.Now() - m_gestureStart, 'f', 0) + QStringLiteral("ms"));
}

} // namespace Ostrane::Services
