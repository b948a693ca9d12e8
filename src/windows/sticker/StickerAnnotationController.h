#pragma once

#include "core/capture/annotations/AnnotationDocument.h"
#include "services/annotation/IAnnotationEditHost.h"
#include "services/annotation/TextLayerSnapshot.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QKeyEvent;

namespace Ostrane::Controls {
class AnnotationLayer;
class AnnotationLayerBinding;
class CounterPill;
class SpotlightRadiusPill;
class TextLayerView;
} // namespace Ostrane::Controls

namespace Ostrane::Services {
class AnnotationEditSession;
class StickerAnnotationSession;
} // namespace Ostrane::Services

namespace Ostrane::Windows {

class StickerAnnotationPaletteWindow;
class StickerWindow;

// Annotation mode of one sticker: shows the clean picture with the shapes
// and text layers as editable objects and the toolbar in a floating palette;
// leaving bakes them into a composite the sticker shows, and they stay
// editable for the next entry. It hosts the sticker's edit session through
// both host interfaces on the sticker's behalf. Shapes are in pixels of the
// clean source, text layers in DIPs of the text host. UI thread.
class StickerAnnotationController final : public QObject, public Services::IAnnotationEditHost
{
    Q_OBJECT

public:
    explicit StickerAnnotationController(StickerWindow& sticker);
    ~StickerAnnotationController() override;

    void EnterAnnotationMode();
    void ExitAnnotationMode(const QString& reason);
    void EnsureAnnotationSession();
    void BakeAnnotationCompositeToDisplay();
    void ReleaseAnnotationSourceCache();
    // The picture was replaced or the sticker closes: its annotations go.
    void DisposeAnnotationSession();
    // The sticker closes.
    void ClosePalette();
    bool HasAnyAnnotationContent() const;
    QImage AcquireAnnotationCompositeForExport();
    // The current shapes and text layers, for the archive.
    QList<Core::Capture::Annotations::AnnotationShapePtr> CurrentShapes() const;
    QList<Services::TextLayerSnapshot> CurrentTexts() const;
    bool AnnotationsDirty() const { return m_dirty; }
    void ClearAnnotationsDirty() { m_dirty = false; }

    void UpdateAnnotationPalettePosition();
    void ReturnForegroundToSticker();
    // After the sticker's scale or layout changed.
    void SyncTextHostGeometry();
    void OnStickerLayoutChanged();
    // While a text layer is edited only the editing ends; else the mode.
    void OnStickerUnfocused();
    bool IsTextToolCurrent() const;
    void OnAnnotationToolRequested(const QString& key);

    // Input while annotating; true when it was taken.
    bool PointerPressed(QWidget* source, QPointF windowDip, Qt::KeyboardModifiers modifiers, int clickCount);
    bool PointerMoved(QWidget* source, QPointF windowDip, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
    bool PointerReleased(QWidget* source, QPointF windowDip, Qt::KeyboardModifiers modifiers);
    bool KeyPressed(QKeyEvent& event);
    // Keys then belong to the text or the note being typed.
    bool IsTextBeingEdited() const;
    bool IsCounterNoteBeingEdited() const;
    // Ends a run of arrow nudges as one undo step.
    void FlushNudgeSession();
    bool Wheel(int delta, Qt::KeyboardModifiers modifiers);

    Services::StickerAnnotationSession* Session() const { return m_session.get(); }
    Services::AnnotationEditSession* Edit() const { return m_edit.get(); }
    StickerAnnotationPaletteWindow* Palette() const;
    std::optional<QString> ToolKey() const { return m_toolKey; }
    Controls::AnnotationLayer* LayerWidget() const { return m_layerWidget; }
    const QImage& CleanSource() const { return m_cleanSource; }

    // The clean source in content pixels; the content rectangle in window DIP.
    QRectF GetFittedContentBoundsDip() const;
    Core::Capture::Annotations::FloatPoint ToAnnotationContentPoint(QPointF point, const QRectF& bounds) const;

    // IAnnotationHost
    Core::Capture::Annotations::AnnotationDocument* AnnotationDocument() override;
    QList<QUuid> AnnotationTextIds() const override;
    std::optional<Core::Capture::Annotations::FloatPoint> TryGetAnnotationPoint(QPointF hostPoint) const override;
    void InvalidateAnnotationPreview() override;
    // IAnnotationEditHost
    Services::AnnotationEditHistory* History() override;
    void CommitAnnotationChange() override;
    void CommitTextHistory() override;
    Services::IAnnotationToolbar* Toolbar() override;
    Services::IAnnotationLayer* Layer() override;
    Services::ISpotlightRadiusPill* RadiusPill() override;
    Services::ICounterPill* CounterPill() override;
    QWidget* TextCanvas() override;
    QRectF GetTextValidRect() const override;
    int CurrentTool() const override { return m_tool; }
    float AnnotationHitTolerance() const override;
    Services::AnnotationGestureSettings CreateGestureSettings(float arrowScale) override;
    void ForceAnnotationToolForShape(Core::Capture::Annotations::AnnotationShapeKind kind) override;
    void ForceToolForText() override;
    void CapturePointer() override;
    void ReleasePointer() override;
    void SetMoveCursor(bool on) override;
    void PostRenderFrame(std::function<void()> callback) override;
    Core::Capture::Annotations::FloatPoint ToContentPoint(QPointF hostPoint) const override;
    std::optional<QRect> SpotlightContentBounds() const override;
    QRectF PillClampBounds() const override;
    QRectF ErasureToTextCanvasRect(const Core::Capture::Annotations::FloatRect& rect) const override;
    void WriteAnnotationLog(const QString& text) override;

private:
    const QImage& EnsureAnnotationCleanSource();
    QImage CaptureCleanSourceBitmap() const;
    void Render(QImage& bitmap, const Core::Capture::Annotations::AnnotationDocument& document,
                const QList<Services::TextLayerSnapshot>& texts) const;
    void EnsurePalette();
    void LayOutAnnotationViews();
    void SetTool(const std::optional<QString>& key);
    bool IsFootprintTool() const;
    void UpdateAnnotationPointerFootprint();
    void ShowOnSticker(const QImage& picture);
    template<typename Action> bool Guarded(const Action& action);

    StickerWindow& m_sticker;
    std::unique_ptr<Services::StickerAnnotationSession> m_session;
    std::unique_ptr<Services::AnnotationEditSession> m_edit;
    Controls::AnnotationLayer* m_layerWidget = nullptr;
    std::unique_ptr<Controls::AnnotationLayerBinding> m_layer;
    Controls::TextLayerView* m_textHost = nullptr;
    Controls::SpotlightRadiusPill* m_radiusPill = nullptr;
    Controls::CounterPill* m_counterPill = nullptr;
    QPointer<StickerAnnotationPaletteWindow> m_palette;
    // The edit session whose text panel the palette shows.
    const Services::AnnotationEditSession* m_paletteSession = nullptr;
    Core::Capture::Annotations::AnnotationDocument m_placeholder;

    QImage m_cleanSource;
    bool m_ownsCleanSource = false;
    QImage m_cleanDisplay;
    bool m_imageWasVisible = true;
    bool m_textWasVisible = false;
    bool m_hasTextView = false;
    bool m_compositeShown = false;
    bool m_compositeBaked = false;
    bool m_dirty = false;
    bool m_suppressDirty = false;
    std::optional<QString> m_toolKey;
    int m_tool = 0;
    // Window DIP; kept for the brush and eraser footprint.
    std::optional<QPointF> m_annotationPointer;
    bool m_shapeEditing = false;
    bool m_gesture = false;
    bool m_frameQueued = false;
    QList<std::function<void()>> m_frames;
};

} // namespace Ostrane::Windows
