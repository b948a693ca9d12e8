#pragma once

#include "core/capture/annotations/AnnotationEditTarget.h"
#include "core/capture/annotations/AnnotationEnums.h"
#include "core/capture/annotations/AnnotationShape.h"
#include "services/annotation/AnnotationInteractionController.h"
#include "services/annotation/AnnotationStylePart.h"
#include "services/annotation/ITextAnnotationHost.h"
#include "services/annotation/TextAnnotationController.h"

#include <QObject>
#include <QPointF>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace Ostrane::Services {

class AnnotationEditHistory;
class AnnotationShapeEditor;
class IAnnotationEditHost;
class IAnnotationToolbar;

// A press the host hands to the session: where it landed in the host window
// and on the text canvas, and its click count.
struct AnnotationPointerPress
{
    QPointF HostPoint;
    QPointF CanvasPoint;
    int ClickCount = 1;
};

// The annotation editing of one host window (a sticker, the recording
// overlay) for the host's lifetime: draws through its gesture controller,
// selects, drags (once per render frame), nudges, deletes, clears, pulls
// shapes and text layers from under erasers, restyles the selection from the
// toolbar, tunes it with the wheel and the two pills, and undoes and redoes
// it all in the host's one history of shapes and text layers. Small repeated
// changes of one shape make one history entry. Reaches its host only
// through IAnnotationEditHost and is its text controller's host. UI thread.
class AnnotationEditSession final : public QObject, public ITextAnnotationHost
{
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::milliseconds()>;
    using ShapePtr = Core::Capture::Annotations::AnnotationShapePtr;

    static constexpr int CommitDebounceMs = 260;
    // Wheel notches on a selected text layer closer than this make one entry.
    static constexpr std::chrono::milliseconds TextWheelGap{260};

    // The host outlives the session; its pills and layer present now are
    // subscribed, later ones are not.
    explicit AnnotationEditSession(IAnnotationEditHost& host, Clock clock = {});
    ~AnnotationEditSession() override;

    AnnotationInteractionController& Interaction() { return m_interaction; }
    TextAnnotationController& Text() { return *m_text; }
    const TextAnnotationController& Text() const { return *m_text; }
    // Null until the first shape edit.
    AnnotationShapeEditor* ShapeEditor() const { return m_shapeEditor.get(); }

    // Pointer and selection.
    bool TryBeginShapeEdit(const AnnotationPointerPress& press, bool selectAny);
    void RequestShapeMove(QPointF hostPoint);
    // hadPointer: the release of a captured press (false when the host leaves
    // annotation mode or changes tool).
    void EndShapeEdit(bool hadPointer = true);
    void SelectShape(const std::optional<QUuid>& id);
    ShapePtr SelectedShape() const;
    const std::optional<QUuid>& SelectedShapeId() const { return m_selectedId; }
    void RaiseTargetAboveEraser(QPointF hostPoint, QPointF canvasPoint);
    bool TryHandleTextPointerPressed(const AnnotationPointerPress& press);
    // Whether source is container or lies inside it.
    static bool IsInside(const QObject* container, const QObject* source);

    // Keys and commands.
    bool StepSelectedShape(int dx, int dy);
    void FlushNudgeSession();
    void DeleteSelected();
    void Undo();
    void Redo();
    void ClearCurrentToolAnnotations();
    void ClearAllAnnotations();

    // Toolbar and history.
    void ApplyToolbarStyleToSelection(AnnotationStylePart part);
    void FlushToolbarStyleCommit();
    void SyncHistoryState();
    // Records the text layers as they are now as their own step, when they
    // changed since the last entry.
    void CommitTextChange();
    void AttachTextPanel(IAnnotationToolbar* toolbar);
    void RefreshLayerPreview();
    bool HasAnnotationText() const;
    // Makes the host's history record the live text layers in every entry;
    // every operation that reaches the history does it, a host that makes
    // its history late may call it at once.
    void BindHistory();

    // Wheel and pills.
    bool TryHandleWheel(int verticalDelta, Qt::KeyboardModifiers modifiers);
    void ReplaceSelectedShapeByWheel(const ShapePtr& shape);
    void RefreshSpotlightRadiusPill();
    void HideSpotlightRadiusPill();
    void RefreshCounterPill();
    void HideCounterPill();
    void OnSpotlightRadiusPillChanged(double radius);
    void OnCounterPillNumberStepped(int delta);
    void OnCounterPillNoteCommitted(const QString& note);
    void OnCounterPillDeleteRequested();
    void OnCounterPillCapsuleCornerChanged(int value);
    void OnCounterPillTailToggled();
    void StepCounterNumber(int delta, const QString& source);
    void FlushSpotlightRadiusCommit();
    void FlushCounterCornerCommit();
    void ApplyCounterSerialKindToAll(Core::Capture::Annotations::CounterSerialKind kind);
    static float CornerRadiusOf(const ShapePtr& shape);

    float RememberedArrowScale() const { return m_arrowScale; }
    bool IsNudgeDirty() const { return m_nudgeDirty; }
    // The debounce timers, null before their first use.
    QTimer* ToolbarStyleCommitTimer() const { return m_styleTimer; }
    QTimer* RadiusCommitTimer() const { return m_radiusTimer; }
    QTimer* CornerCommitTimer() const { return m_cornerTimer; }

    // ITextAnnotationHost.
    QRgb SharedAnnotationColor() const override;
    void SetSharedAnnotationColor(QRgb color) override;
    QWidget* FindTextPanelControl(const QString& name) override;
    void RequestTextSnapshot() override { CommitTextChange(); }
    QRectF ErasureToTextCanvasRect(const Core::Capture::Annotations::FloatRect& rect) const override;
    QRectF GetTextValidRect() const override;
    QWidget* TextCanvas() override;
    bool IsTextToolCurrent() const override;

private:
    AnnotationEditHistory* History();
    ShapePtr ShapeById(const QUuid& id) const;
    AnnotationShapeEditor& Editor();
    void Commit();
    void BeginShapeEdit(const ShapePtr& shape, Core::Capture::Annotations::AnnotationEditKind kind);
    bool TryBeginTextMove(const AnnotationPointerPress& press);
    void CapturePointerForText();
    void ApplyPendingMove();
    void StepHistory(bool undo);
    void OpenNudgeSession(const QUuid& id);
    void ReplaceAndCommit(const ShapePtr& shape);
    QTimer* DebounceTimer(QTimer*& timer, std::function<bool()> holding, std::function<void()> flush);
    bool ConsumeWheel(const QString& reason);
    std::optional<bool> WheelOnSelection(int d, bool shift, bool ctrl, int tool);
    std::optional<bool> WheelOnToolDefault(int d, bool shift, int tool);
    void PlacePill(const Core::Capture::Annotations::FloatRect& rect, std::function<QSizeF()> showAndMeasure,
                   std::function<void(QPointF)> placeAt, std::function<void()> hide);
    std::chrono::milliseconds Now() const;
    void Log(const QString& text);

    IAnnotationEditHost& m_host;
    Clock m_clock;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    AnnotationInteractionController m_interaction;
    std::unique_ptr<TextAnnotationController> m_text;
    std::unique_ptr<AnnotationShapeEditor> m_shapeEditor;

    std::optional<QUuid> m_selectedId;
    float m_arrowScale = 1;
    bool m_pointerCaptured = false;
    std::optional<QPointF> m_pendingMove;
    bool m_frameRequested = false;
    std::optional<QUuid> m_nudgeTarget;
    bool m_nudgeDirty = false;
    bool m_styleCommitPending = false;
    bool m_radiusCommitPending = false;
    bool m_cornerCommitPending = false;
    QTimer* m_styleTimer = nullptr;
    QTimer* m_radiusTimer = nullptr;
    QTimer* m_cornerTimer = nullptr;
    bool m_textCommitsPaused = false;
    QUuid m_textWheelLayer;
    std::optional<std::chrono::milliseconds> m_lastTextWheel;
};

} // namespace Ostrane::Services
