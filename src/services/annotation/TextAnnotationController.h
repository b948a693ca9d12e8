#pragma once

#include "core/capture/annotations/ErasureClipCache.h"
#include "services/annotation/TextLayerInfo.h"
#include "services/annotation/TextLayerSnapshot.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRgb>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QGraphicsItem;
class QGraphicsScene;
class QKeyEvent;

namespace Ostrane::Core::Capture::Annotations {
class AnnotationDocument;
}

namespace Ostrane::Services {

class ITextAnnotationHost;

// The text layers of one annotated surface: adds, hit-tests, selects, edits
// in place, drags, rotates, resizes by wheel, erases, deletes, snapshots and
// rebuilds them. The layers are items of the controller's scene, which the
// host's text canvas (a graphics view whose scene coordinates are canvas
// DIPs) shows. UI thread.
class TextAnnotationController final : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::milliseconds()>;
    using ErasureList = Core::Capture::Annotations::ErasureClipCache::ErasureList;

    // Wheel notches on one layer closer than this make one history step.
    static constexpr std::chrono::milliseconds WheelSnapshotGap{260};
    static constexpr double MinFontSize = 8;
    static constexpr double MaxFontSize = 200;
    static constexpr double UnlaidWidth = 80;
    static constexpr double UnlaidHeight = 30;

    explicit TextAnnotationController(ITextAnnotationHost& host, QObject* parent = nullptr);
    ~TextAnnotationController() override;

    QGraphicsScene* Scene() const { return m_scene.get(); }
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    TextLayerInfo* AddTextAt(QPointF point);
    TextLayerInfo* FindTextAtPoint(QPointF point) const;
    bool TryHandleTextToolInteraction(QPointF point, int clickCount);
    void SelectText(TextLayerInfo* layer);
    void DeselectText();
    bool DeleteSelectedText();
    void DeleteTextLayer(TextLayerInfo* layer);
    void ClearAllTexts();
    bool HasActiveTextEditing() const;
    void BeginTextEditing(TextLayerInfo* layer);
    void EndActiveTextEditing(const QString& reason);

    // Pointer and keys the host forwards; true when the controller acted.
    bool TryHandleGlobalPointerMoved(QPointF canvasPoint);
    bool TryHandleGlobalPointerReleased();
    bool AdjustTextFontSizeByWheel(TextLayerInfo* layer, int verticalDelta, const QString& source);
    void OnTextEditingKeyDown(QKeyEvent* event);
    void OnTextEditingKeyUp(QKeyEvent* event);

    QList<TextLayerSnapshot> CreateTextSnapshot() const;
    void RestoreTextSnapshot(const QList<TextLayerSnapshot>* snapshots);

    bool TryGetTextTargetColor(QRgb& color) const;
    bool TryApplyColorToTextTarget(QRgb color);
    void ApplyErasureMasks(const Core::Capture::Annotations::AnnotationDocument* document);

    // Text defaults: what a new layer takes.
    double CurrentTextSize() const { return m_currentTextSize; }
    void SetCurrentTextSize(double size);
    QString CurrentFontFamily = TextLayerSnapshot::DefaultFontFamily;
    bool CurrentIsBold = false;
    bool CurrentIsItalic = false;
    bool CurrentHasStroke = false;
    bool CurrentHasBackground = false;
    double CurrentStrokeThickness = 4;
    double CurrentFillOpacity = 100;
    double CurrentFillCornerRadius = 4;
    double CurrentFillPadding = 4;
    QRgb CurrentTextColor = 0xFF3388FF;
    QRgb CurrentFillColor = 0xFFFFCC00;
    QRgb CurrentStrokeColor = 0xFFFFFFFF;
    int ColorTarget = 0; // 0 text, 1 plate, 2 outline

    const std::vector<std::unique_ptr<TextLayerInfo>>& Layers() const { return m_layers; }
    TextLayerInfo* SelectedLayer() const { return m_selected; }
    bool IsDragging() const { return m_isDragging; }
    bool IsRotating() const { return m_isRotating; }
    const QHash<QUuid, std::shared_ptr<Core::Capture::Annotations::ErasureClipCache>>& ClipCaches() const
    {
        return m_clipCaches;
    }

    void UpdateTextView(TextLayerInfo* layer);
    void ApplyTextRotation(TextLayerInfo* layer);
    double GetTextRightSafetyMargin(const TextLayerInfo& layer) const;
    // The canvas point in the layer's own unrotated frame.
    static QPointF ToTextLocalPoint(const TextLayerInfo& layer, QPointF point);
    // The layer an item belongs to (the item itself or one of its parents), or null.
    static TextLayerInfo* FindTextInfoFromSource(QGraphicsItem* source);

private:
    TextLayerInfo* CreateTextLayer(const QString* initialText);
    void WireLayer(TextLayerInfo* layer);
    void Retire(std::unique_ptr<TextLayerInfo> layer);
    void RequestSnapshot();
    void MoveSelectedTextWithinBounds(TextLayerInfo* layer, QPointF point);
    void RotateStep(QPointF point);
    void OnEditorLayoutChanged(TextLayerInfo* layer);
    void OnEditorTextChanged(TextLayerInfo* layer);
    void KeepInsideCanvas(TextLayerInfo* layer);
    void UpdateTextGeometry(TextLayerInfo* layer);
    void UpdateTextBackgroundFrame(TextLayerInfo* layer);
    void UpdateTextSelectionFrame(TextLayerInfo* layer);
    void LeaveEditMode(TextLayerInfo* layer);
    bool FocusCanvas();
    void ReapplyLastDocument();
    void ApplyErasers(const ErasureList& erasers);
    TextLayerInfo* LayerOf(const QObject* editor) const;
    std::chrono::milliseconds Now() const;

    ITextAnnotationHost& m_host;
    std::unique_ptr<QGraphicsScene> m_scene;
    std::vector<std::unique_ptr<TextLayerInfo>> m_layers;
    std::vector<std::unique_ptr<TextLayerInfo>> m_retired;
    TextLayerInfo* m_selected = nullptr;
    TextLayerInfo* m_rotating = nullptr;
    std::optional<ErasureList> m_lastErasers;
    QHash<QUuid, std::shared_ptr<Core::Capture::Annotations::ErasureClipCache>> m_clipCaches;
    double m_currentTextSize = 24;
    bool m_isDragging = false;
    bool m_isRotating = false;
    bool m_ctrlHeld = false;
    bool m_isRestoring = false;
    bool m_editSnapshotTaken = false;
    QPointF m_dragStartPoint;
    double m_dragStartLeft = 0;
    double m_dragStartTop = 0;
    QPointF m_rotateStartPoint;
    double m_rotateStartAngle = 0;
    QUuid m_wheelLayer;
    std::chrono::milliseconds m_lastWheel{0};
    bool m_hasWheel = false;
    QHash<QUuid, QString> m_initialTextPending;
    QHash<QUuid, bool> m_initialSizePending;
    Clock m_clock;
};

} // namespace Ostrane::Services
