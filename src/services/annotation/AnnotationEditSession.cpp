#include "services/annotation/AnnotationEditSession.h"

#include "base/logging/AppLogger.h"
#include "base/logging/RectLogText.h"
#include "base/util/Numeric.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/AnnotationGeometry.h"
#include "core/capture/annotations/AnnotationHitTest.h"
#include "core/capture/annotations/AnnotationRenderOptions.h"
#include "core/capture/annotations/AnnotationToolShapes.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/ErasureShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"
#include "core/settings/AppSettings.h"
#include "services/annotation/AnnotationEditHistory.h"
#include "services/annotation/AnnotationLogText.h"
#include "services/annotation/AnnotationShapeEditor.h"
#include "services/annotation/AnnotationStyleApplier.h"
#include "services/annotation/AnnotationToolNumber.h"
#include "services/annotation/IAnnotationEditHost.h"
#include "services/annotation/IAnnotationLayer.h"
#include "services/annotation/IAnnotationToolbar.h"
#include "services/annotation/ICounterPill.h"
#include "services/annotation/IPanelSlider.h"
#include "services/annotation/ISpotlightRadiusPill.h"
#include "services/annotation/PillPlacement.h"
#include "services/annotation/TextLayerEditor.h"

#include <QColor>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Ostrane::Services {

using namespace Core::Capture::Annotations;
using Core::AppLogger;
using Slider = IAnnotationToolbar::ValueSlider;

namespace {

bool IsContinuous(AnnotationStylePart part)
{
    switch (part) {
    case AnnotationStylePart::Thickness:
    case AnnotationStylePart::ShapeFill:
    case AnnotationStylePart::CounterRadius:
    case AnnotationStylePart::BlurSettings:
    case AnnotationStylePart::SpotlightSettings:
        return true;
    default:
        return false;
    }
}

std::optional<FloatRect> ToFloatRect(const std::optional<QRect>& rect)
{
    if (!rect)
        return std::nullopt;
    return FloatRect(static_cast<float>(rect->x()), static_cast<float>(rect->y()), static_cast<float>(rect->width()),
                     static_cast<float>(rect->height()));
}

QString EditKindName(AnnotationEditKind kind)
{
    switch (kind) {
    case AnnotationEditKind::None:
        return QStringLiteral("None");
    case AnnotationEditKind::Move:
        return QStringLiteral("Move");
    case AnnotationEditKind::Resize:
        return QStringLiteral("Resize");
    case AnnotationEditKind::ArrowStart:
        return QStringLiteral("ArrowStart");
    case AnnotationEditKind::ArrowEnd:
        return QStringLiteral("ArrowEnd");
    case AnnotationEditKind::ArrowBend:
        return QStringLiteral("ArrowBend");
    case AnnotationEditKind::CounterTail:
        return QStringLiteral("CounterTail");
    case AnnotationEditKind::CounterTailBend:
        return QStringLiteral("CounterTailBend");
    }
    return QString::number(static_cast<int>(kind));
}

QString StylePartName(AnnotationStylePart part)
{
    switch (part) {
    case AnnotationStylePart::None:
        return QStringLiteral("None");
    case AnnotationStylePart::Color:
        return QStringLiteral("Color");
    case AnnotationStylePart::Thickness:
        return QStringLiteral("Thickness");
    case AnnotationStylePart::ShapeKind:
        return QStringLiteral("ShapeKind");
    case AnnotationStylePart::ShapeLineStyle:
        return QStringLiteral("ShapeLineStyle");
    case AnnotationStylePart::ShapeFill:
        return QStringLiteral("ShapeFill");
    case AnnotationStylePart::ArrowStyle:
        return QStringLiteral("ArrowStyle");
    case AnnotationStylePart::CounterStyle:
        return QStringLiteral("CounterStyle");
    case AnnotationStylePart::CounterRadius:
        return QStringLiteral("CounterRadius");
    case AnnotationStylePart::CounterTailHead:
        return QStringLiteral("CounterTailHead");
    case AnnotationStylePart::BlurSettings:
        return QStringLiteral("BlurSettings");
    case AnnotationStylePart::SpotlightSettings:
        return QStringLiteral("SpotlightSettings");
    }
    return QString::number(static_cast<int>(part));
}

bool IsBodyGrab(AnnotationEditKind kind)
{
    return kind == AnnotationEditKind::None || kind == AnnotationEditKind::Move;
}

// Runs a handler of a timer or a pill without letting a failing commit
// cross the event dispatch.
template<typename Action> void Guarded(const char* where, const Action& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("AnnotationEditSession.") + QLatin1String(where) + QStringLiteral(": "), error);
    }
}

} // namespace

AnnotationEditSession::AnnotationEditSession(IAnnotationEditHost& host, Clock clock)
    : m_host(host)
    , m_clock(std::move(clock))
    , m_interaction(&host)
    , m_text(std::make_unique<TextAnnotationController>(*this))
{
    if (ISpotlightRadiusPill* pill = host.RadiusPill())
        pill->OnRadiusChanged(
            this, [this](double radius) { Guarded("RadiusPill", [&] { OnSpotlightRadiusPillChanged(radius); }); });
    if (ICounterPill* pill = host.CounterPill()) {
        pill->OnNumberStepped(
            this, [this](int delta) { Guarded("CounterPill", [&] { OnCounterPillNumberStepped(delta); }); });
        pill->OnNoteCommitted(
            this, [this](const QString& note) { Guarded("CounterPill", [&] { OnCounterPillNoteCommitted(note); }); });
        pill->OnDeleteRequested(this, [this] { Guarded("CounterPill", [&] { OnCounterPillDeleteRequested(); }); });
        pill->OnCapsuleCornerChanged(
            this, [this](int value) { Guarded("CounterPill", [&] { OnCounterPillCapsuleCornerChanged(value); }); });
        pill->OnTailToggled(this, [this] { Guarded("CounterPill", [&] { OnCounterPillTailToggled(); }); });
    }
    if (IAnnotationLayer* layer = host.Layer()) {
        layer->OnSelectionGeometryChanged(this, [this] { RefreshSpotlightRadiusPill(); });
        layer->OnSelectionGeometryChanged(this, [this] { RefreshCounterPill(); });
    }
    BindHistory();
}

AnnotationEditSession::~AnnotationEditSession()
{
    *m_alive = false;
}

std::chrono::milliseconds AnnotationEditSession::Now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

void AnnotationEditSession::Log(const QString& text)
{
    m_host.WriteAnnotationLog(text);
}

void AnnotationEditSession::BindHistory()
{
    AnnotationEditHistory* history = m_host.History();
    if (!history)
        return;
    history->SetLiveTexts([alive = std::weak_ptr<bool>(m_alive), this]() -> std::optional<QList<TextLayerSnapshot>> {
        const std::shared_ptr<bool> living = alive.lock();
        if (!living || !*living)
            return std::nullopt;
        return m_text->CreateTextSnapshot();
    });
}

AnnotationEditHistory* AnnotationEditSession::History()
{
    AnnotationEditHistory* history = m_host.History();
    if (history)
        BindHistory();
    return history;
}

AnnotationShapeEditor& AnnotationEditSession::Editor()
{
    if (!m_shapeEditor) {
        m_shapeEditor =
            std::make_unique<AnnotationShapeEditor>([this](const QUuid& id) { return ShapeById(id); },
                                                    [this](const ShapePtr&) { m_host.InvalidateAnnotationPreview(); },
                                                    [this](const ShapePtr& shape) {
                                                        if (AnnotationEditHistory* history = m_host.History())
                                                            history->Document().ReplaceShape(shape);
                                                    },
                                                    [] {}, [this] { return m_host.SpotlightContentBounds(); });
    }
    return *m_shapeEditor;
}

void AnnotationEditSession::Commit()
{
    m_styleCommitPending = m_radiusCommitPending = m_cornerCommitPending = false;
    BindHistory();
    m_host.CommitAnnotationChange();
    SyncHistoryState();
}

void AnnotationEditSession::RefreshLayerPreview()
{
    IAnnotationLayer* layer = m_host.Layer();
    if (!layer)
        return;
    ShapePtr preview = m_shapeEditor ? m_shapeEditor->PendingShape() : nullptr;
    if (!preview)
        preview = m_interaction.PreviewShape();
    layer->SetPreviewShape(preview);
    if (!preview)
        layer->ReleaseLiveStroke();
    layer->Repaint();
}

AnnotationEditSession::ShapePtr AnnotationEditSession::ShapeById(const QUuid& id) const
{
    AnnotationEditHistory* history = m_host.History();
    if (!history)
        return nullptr;
    for (const ShapePtr& shape : history->Document().Shapes()) {
        if (shape->Id() == id)
            return shape;
    }
    return nullptr;
}

AnnotationEditSession::ShapePtr AnnotationEditSession::SelectedShape() const
{
    return m_selectedId ? ShapeById(*m_selectedId) : nullptr;
}

void AnnotationEditSession::SelectShape(const std::optional<QUuid>& id)
{
    m_selectedId = id;
    IAnnotationLayer* layer = m_host.Layer();
    if (!layer)
        return;
    layer->SetSelectedShapeId(id);
    layer->Repaint();
    IAnnotationToolbar* toolbar = m_host.Toolbar();
    if (!id || !toolbar)
        return;
    const ShapePtr shape = SelectedShape();
    if (auto arrow = std::dynamic_pointer_cast<const ArrowShape>(shape))
        toolbar->SyncArrowToolState(*arrow);
    else if (auto rectangle = std::dynamic_pointer_cast<const RectangleShape>(shape))
        toolbar->SyncShapeToolState(*rectangle);
    else if (auto counter = std::dynamic_pointer_cast<const CounterShape>(shape))
        toolbar->SyncCounterToolState(*counter);
    else if (auto stroke = std::dynamic_pointer_cast<const StrokeShape>(shape))
        toolbar->SyncStrokeToolColor(stroke->Color());
    else if (auto spotlight = std::dynamic_pointer_cast<const SpotlightShape>(shape))
        toolbar->SyncSpotlightToolState(*spotlight);
    else if (auto blur = std::dynamic_pointer_cast<const BlurShape>(shape))
        toolbar->SyncBlurToolState(*blur);
}

bool AnnotationEditSession::TryBeginShapeEdit(const AnnotationPointerPress& press, bool selectAny)
{
    AnnotationEditHistory* history = History();
    if (!history || !m_host.Layer())
        return false;
    const std::optional<FloatPoint> point = m_host.TryGetAnnotationPoint(press.HostPoint);
    if (!point)
        return false;
    FlushNudgeSession();

    AnnotationShapeEditor::Press request;
    request.Point = *point;
    request.SelectedId = m_selectedId;
    request.SelectAny = selectAny;
    request.Text = [this, press](FloatPoint) { return TryBeginTextMove(press); };
    request.Begin = [this](const ShapePtr& shape, AnnotationEditKind kind) { BeginShapeEdit(shape, kind); };
    request.Tolerance = m_host.AnnotationHitTolerance();
    request.ToolKind = AnnotationToolShapes::KindOfTool(m_host.CurrentTool());
    request.TextTool = m_host.CurrentTool() == AnnotationToolNumber::Text;
    const bool taken = Editor().TryBeginPress(&history->Document(), request);
    if (!taken && selectAny) {
        m_text->DeselectText();
        SelectShape(std::nullopt);
    }
    return taken;
}

void AnnotationEditSession::BeginShapeEdit(const ShapePtr& shape, AnnotationEditKind kind)
{
    const bool body = IsBodyGrab(kind);
    if (body) {
        m_text->DeselectText();
        SelectShape(std::nullopt);
    }
    m_host.ForceAnnotationToolForShape(shape->Kind());
    SelectShape(shape->Id());
    if (auto arrow = std::dynamic_pointer_cast<const ArrowShape>(shape))
        m_arrowScale = arrow->Scale();
    m_pendingMove.reset();
    m_pointerCaptured = true;
    m_host.CapturePointer();
    HideSpotlightRadiusPill();
    HideCounterPill();
    m_host.SetMoveCursor(body);
    AnnotationEditHistory* history = m_host.History();
    Log(QStringLiteral("编辑手势 kind=") + MemberName(shape->Kind()) + QStringLiteral(" 把手=") + EditKindName(kind) +
        QStringLiteral(" id=") + AnnotationLogText::Id(shape->Id()) + QStringLiteral(" ") + QStringLiteral("图元数=") +
        QString::number(history ? history->Document().Shapes().size() : 0) + QStringLiteral(" tol=") +
        AnnotationLogText::Fixed(m_host.AnnotationHitTolerance(), 2));
}

void AnnotationEditSession::RequestShapeMove(QPointF hostPoint)
{
    m_pendingMove = hostPoint;
    if (m_frameRequested)
        return;
    m_frameRequested = true;
    m_host.PostRenderFrame([self = QPointer<AnnotationEditSession>(this)] {
        if (!self)
            return;
        self->m_frameRequested = false;
        if (self->m_shapeEditor && self->m_shapeEditor->EditingShape())
            self->ApplyPendingMove();
    });
}

void AnnotationEditSession::ApplyPendingMove()
{
    if (!m_pendingMove || !m_shapeEditor)
        return;
    const QPointF point = *m_pendingMove;
    m_pendingMove.reset();
    m_shapeEditor->Apply(m_host.ToContentPoint(point));
}

void AnnotationEditSession::EndShapeEdit(bool hadPointer)
{
    ApplyPendingMove();
    const bool changed = m_shapeEditor && m_shapeEditor->Commit();
    if (hadPointer && m_pointerCaptured)
        m_host.ReleasePointer();
    m_pointerCaptured = false;
    m_host.SetMoveCursor(false);
    FlushNudgeSession();
    if (changed)
        Commit();
    RefreshSpotlightRadiusPill();
    RefreshCounterPill();
}

void AnnotationEditSession::OpenNudgeSession(const QUuid& id)
{
    if (m_nudgeTarget == id)
        return;
    FlushNudgeSession();
    m_nudgeTarget = id;
}

bool AnnotationEditSession::StepSelectedShape(int dx, int dy)
{
    AnnotationEditHistory* history = History();
    if (!history || !m_selectedId)
        return false;
    const ShapePtr shape = SelectedShape();
    if (!shape)
        return false;
    const ShapePtr moved = AnnotationGeometry::Translate(shape, static_cast<float>(dx), static_cast<float>(dy),
                                                         ToFloatRect(m_host.SpotlightContentBounds()));
    if (!moved)
        return false;
    OpenNudgeSession(shape->Id());
    history->Document().ReplaceShape(moved);
    m_nudgeDirty = true;
    return true;
}

void AnnotationEditSession::FlushNudgeSession()
{
    if (!m_nudgeDirty)
        return;
    m_nudgeDirty = false;
    m_nudgeTarget.reset();
    Commit();
}

bool AnnotationEditSession::TryBeginTextMove(const AnnotationPointerPress& press)
{
    if (!m_host.TryGetAnnotationPoint(press.HostPoint) || !m_text->FindTextAtPoint(press.CanvasPoint))
        return false;
    m_host.ForceToolForText();
    m_text->TryHandleTextToolInteraction(press.CanvasPoint, press.ClickCount);
    if (m_text->SelectedLayer())
        SelectShape(std::nullopt);
    CapturePointerForText();
    return true;
}

void AnnotationEditSession::CapturePointerForText()
{
    if (!m_text->IsDragging() && !m_text->IsRotating())
        return;
    try {
        m_host.CapturePointer();
    } catch (const std::exception&) {
        // A layer drag works without the capture too.
    }
}

bool AnnotationEditSession::TryHandleTextPointerPressed(const AnnotationPointerPress& press)
{
    if (!m_host.TryGetAnnotationPoint(press.HostPoint))
        return false;
    if (!m_text->TryHandleTextToolInteraction(press.CanvasPoint, press.ClickCount)) {
        CommitTextChange();
        m_text->AddTextAt(press.CanvasPoint);
        Log(QStringLiteral("新建文本层 画布DIP=(") + AnnotationLogText::Fixed(press.CanvasPoint.x(), 1) +
            QLatin1Char(',') + AnnotationLogText::Fixed(press.CanvasPoint.y(), 1) + QStringLiteral(") 有效区=") +
            Core::RectLogText(m_host.GetTextValidRect().toRect()) + QStringLiteral(" ") + QStringLiteral("文本层数=") +
            QString::number(m_text->Layers().size()));
    }
    if (m_text->SelectedLayer())
        SelectShape(std::nullopt);
    CapturePointerForText();
    return true;
}

bool AnnotationEditSession::IsInside(const QObject* container, const QObject* source)
{
    if (!container)
        return false;
    for (const QObject* node = source; node; node = node->parent()) {
        if (node == container)
            return true;
    }
    return false;
}

void AnnotationEditSession::RaiseTargetAboveEraser(QPointF hostPoint, QPointF canvasPoint)
{
    AnnotationEditHistory* history = History();
    if (!history)
        return;
    const std::optional<FloatPoint> point = m_host.TryGetAnnotationPoint(hostPoint);
    if (!point)
        return;
    m_text->EndActiveTextEditing(QStringLiteral("RaiseAboveEraser"));
    QUuid textId;
    QUuid shapeId;
    if (const TextLayerInfo* layer = m_text->FindTextAtPoint(canvasPoint))
        textId = layer->Id;
    else if (const ShapePtr shape = AnnotationHitTest::FindTopmost(&history->Document(), *point, std::nullopt,
                                                                   m_host.AnnotationHitTolerance()))
        shapeId = shape->Id();
    if (textId.isNull() && shapeId.isNull())
        return;

    QList<ShapePtr> changed;
    for (const ShapePtr& shape : history->Document().Shapes()) {
        if (auto eraser = std::dynamic_pointer_cast<const ErasureShape>(shape)) {
            if (auto freed = eraser->WithoutTargets(shapeId, textId))
                changed.append(freed);
        }
    }
    if (changed.isEmpty())
        return;
    FlushNudgeSession();
    FlushToolbarStyleCommit();
    history->SetTexts(m_text->CreateTextSnapshot());
    for (const ShapePtr& eraser : changed)
        history->Document().ReplaceShape(eraser);
    m_text->ApplyErasureMasks(&history->Document());
    m_host.InvalidateAnnotationPreview();
    Commit();
    Log(QStringLiteral("橡皮擦提升目标=") + (shapeId.isNull() ? QStringLiteral("文字") : QStringLiteral("图元")) +
        QStringLiteral("，改写擦除记录=") + QString::number(changed.size()));
}

void AnnotationEditSession::ApplyToolbarStyleToSelection(AnnotationStylePart part)
{
    AnnotationEditHistory* history = History();
    const ShapePtr shape = SelectedShape();
    if (!history || !shape)
        return;
    const AnnotationGestureSettings settings = m_host.CreateGestureSettings(m_arrowScale);
    const ShapePtr restyled = AnnotationStyleApplier::Apply(shape, settings, part);
    if (!restyled)
        return;
    history->Document().ReplaceShape(restyled);
    m_host.InvalidateAnnotationPreview();
    Log(QStringLiteral("参数条回灌图元 档=") + StylePartName(part) + QStringLiteral(" kind=") +
        MemberName(shape->Kind()) + QStringLiteral(" id=") + AnnotationLogText::Id(shape->Id()));
    if (!IsContinuous(part)) {
        Commit();
        return;
    }
    m_styleCommitPending = true;
    DebounceTimer(m_styleTimer, {}, [this] { FlushToolbarStyleCommit(); })->start();
}

QTimer* AnnotationEditSession::DebounceTimer(QTimer*& timer, std::function<bool()> holding, std::function<void()> flush)
{
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(CommitDebounceMs);
        QTimer* made = timer;
        connect(timer, &QTimer::timeout, this, [made, holding = std::move(holding), flush = std::move(flush)] {
            // The user still holds a pill's fine adjustment: wait for its end.
            if (holding && holding()) {
                made->start();
                return;
            }
            Guarded("DebouncedCommit", flush);
        });
    }
    return timer;
}

void AnnotationEditSession::FlushToolbarStyleCommit()
{
    if (m_styleTimer)
        m_styleTimer->stop();
    if (!m_styleCommitPending)
        return;
    m_styleCommitPending = false;
    AppLogger::Debug(QStringLiteral("[ToolbarStyle] 落定参数条改动 Commit"));
    Commit();
}

void AnnotationEditSession::SyncHistoryState()
{
    IAnnotationToolbar* toolbar = m_host.Toolbar();
    if (!toolbar)
        return;
    AnnotationEditHistory* history = m_host.History();
    toolbar->SetUndoEnabled(history && !history->UndoStack().isEmpty());
}

void AnnotationEditSession::Undo()
{
    StepHistory(true);
}

void AnnotationEditSession::Redo()
{
    StepHistory(false);
}

void AnnotationEditSession::StepHistory(bool undo)
{
    AnnotationEditHistory* history = History();
    if (!history)
        return;
    if (history->MoveHistory(undo ? AnnotationEditHistory::Stack::Undo : AnnotationEditHistory::Stack::Redo)) {
        m_text->RestoreTextSnapshot(&history->Texts());
        m_text->ApplyErasureMasks(&history->Document());
        m_host.InvalidateAnnotationPreview();
    }
    SyncHistoryState();
    m_text->DeselectText();
    SelectShape(std::nullopt);
}

void AnnotationEditSession::DeleteSelected()
{
    AnnotationEditHistory* history = History();
    if (!history)
        return;
    if (m_text->SelectedLayer()) {
        if (!m_text->DeleteSelectedText())
            return;
        CommitTextChange();
        Log(QStringLiteral("键盘删除文字层"));
        return;
    }
    if (!m_selectedId)
        return;
    const QUuid id = *m_selectedId;
    const ShapePtr shape = SelectedShape();
    const auto counter = std::dynamic_pointer_cast<const CounterShape>(shape);
    const int number = counter ? counter->Number() : 0;
    if (!history->Document().RemoveShape(id))
        return;
    const bool renumber = Core::AppSettings::Current()->CounterRenumberOnDelete;
    int renumbered = 0;
    if (number > 0 && renumber)
        renumbered = history->Document().RenumberCountersAfterDeletion(number);
    Commit();
    m_text->DeselectText();
    SelectShape(std::nullopt);
    QString line = QStringLiteral("键盘删除图元 id=") + AnnotationLogText::Id(id) + QStringLiteral(" 序号=") +
                   QString::number(number);
    if (number > 0)
        line += renumber ? QStringLiteral(" 已重新编号 ") + QString::number(renumbered) + QStringLiteral(" 个剩余序号")
                         : QStringLiteral("（按设置保留原编号）");
    Log(line);
}

void AnnotationEditSession::ClearCurrentToolAnnotations()
{
    AnnotationEditHistory* history = History();
    if (!history)
        return;
    const int tool = m_host.CurrentTool();
    if (tool == AnnotationToolNumber::Text) {
        if (m_text->Layers().empty())
            return;
        CommitTextChange();
        m_text->ClearAllTexts();
        // The clearing is an entry of its own, so undo brings the layers back.
        CommitTextChange();
        m_host.InvalidateAnnotationPreview();
    } else {
        const int removed = history->Document().RemoveWhere(
            [tool](const AnnotationShape& shape) { return AnnotationToolShapes::MatchesTool(&shape, tool); });
        if (removed == 0)
            return;
        Commit();
    }
    SyncHistoryState();
}

void AnnotationEditSession::ClearAllAnnotations()
{
    AnnotationEditHistory* history = History();
    if (!history)
        return;
    // The history records typing not yet recorded while the layers are still
    // there, then empties both as one step.
    history->ClearAnnotations();
    m_textCommitsPaused = true;
    m_text->ClearAllTexts();
    m_textCommitsPaused = false;
    m_host.InvalidateAnnotationPreview();
    SyncHistoryState();
}

void AnnotationEditSession::CommitTextChange()
{
    // The text controller may ask while the session is being torn down.
    if (m_textCommitsPaused || !*m_alive || !History())
        return;
    m_host.History()->SetTexts(m_text->CreateTextSnapshot());
    m_host.CommitTextHistory();
    SyncHistoryState();
}

void AnnotationEditSession::AttachTextPanel(IAnnotationToolbar* toolbar)
{
    if (!toolbar)
        return;
    try {
        toolbar->SetTextController(m_text.get());
        m_text->InitTextToolControls();
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("标注参数条初始化文本参数面板失败: ") + QString::fromUtf8(error.what()));
    }
}

bool AnnotationEditSession::HasAnnotationText() const
{
    for (const auto& layer : m_text->Layers()) {
        if (layer->Editor && !layer->Editor->Text().isEmpty())
            return true;
    }
    return false;
}

QRgb AnnotationEditSession::SharedAnnotationColor() const
{
    if (IAnnotationToolbar* toolbar = m_host.Toolbar())
        return toolbar->CurrentColor().rgba();
    return 0xFFFF0000;
}

void AnnotationEditSession::SetSharedAnnotationColor(QRgb color)
{
    if (IAnnotationToolbar* toolbar = m_host.Toolbar())
        toolbar->SetColor(QColor::fromRgba(color));
}

QWidget* AnnotationEditSession::FindTextPanelControl(const QString& name)
{
    IAnnotationToolbar* toolbar = m_host.Toolbar();
    if (!toolbar)
        throw std::invalid_argument("toolbar");
    return toolbar->FindNamedControl(name);
}

QRectF AnnotationEditSession::ErasureToTextCanvasRect(const FloatRect& rect) const
{
    return m_host.ErasureToTextCanvasRect(rect);
}

QRectF AnnotationEditSession::GetTextValidRect() const
{
    return m_host.GetTextValidRect();
}

QWidget* AnnotationEditSession::TextCanvas()
{
    return m_host.TextCanvas();
}

bool AnnotationEditSession::IsTextToolCurrent() const
{
    return m_host.CurrentTool() == AnnotationToolNumber::Text;
}

} // namespace Ostrane::Services
