#pragma once

#include "core/capture/annotations/AnnotationShape.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "platform/native/NativeHandle.h"
#include "services/sticker/StickerArchive.h"
#include "services/sticker/StickerPositionTrack.h"
#include "core/TextLayoutInfo.h"

#include <QImage>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QWidget>

#include <limits>
#include <optional>

class QAction;
class QMenu;

namespace Ostrane::Controls {
class SelectableMarkdownTextBlock;
}

namespace Ostrane::Windows {

class StickerContentView;
class StickerFrameScheduler;
class StickerLayer;
class StickerLayerStack;
class StickerTextBlock;

// A picture, text, Markdown text or colour pinned above all windows: a
// frameless, topmost window without a taskbar entry that shows its content
// at one source pixel per screen pixel (scale 1) inside a transparent 16 DIP
// shadow margin. Its window rectangle is written and read in physical pixels
// (px) natively; Qt follows. The creator places it, shows it and gives it
// sticker focus. UI thread only.
class StickerWindow final : public QWidget
{
    Q_OBJECT

public:
    using ShapeList = QList<Core::Capture::Annotations::AnnotationShapePtr>;
    using TextLayoutInfo = Core::TextLayoutInfo;

    static constexpr double ShadowMarginDip = 16.0;
    static constexpr const char* MarkdownSelectionColor = "#900078D7";

    // An image sticker of the picture, made at scale 1 on this screen.
    explicit StickerWindow(const QImage& image);
    // image: the picture (for text, the renderer's picture; none for
    // Markdown); text and layout for text, colour and Markdown stickers;
    // cleanImage: the picture without annotations while restoredShapes stay
    // editable; scalingPreset: the DPI scale the content was made at, 0 when
    // unknown.
    StickerWindow(const QImage& image, const std::optional<QString>& text, const std::optional<TextLayoutInfo>& layout,
                  const QImage& cleanImage, const ShapeList& restoredShapes, double scalingPreset);
    ~StickerWindow() override;

    // A Markdown sticker width DIP wide; ownBackground: the clipboard HTML's
    // own background colour. Not shown.
    static StickerWindow* FromMarkdown(const QString& markdown, int width,
                                       const std::optional<QColor>& ownBackground = std::nullopt);

    // ---- queries
    const QImage& Image() const { return m_sourceImage; }
    QString StickerKindTag() const;
    // None for an image sticker, else the text.
    std::optional<QString> DedupText() const;
    std::optional<QString> Text() const { return m_text; }
    int SourceWidth() const { return m_sourceWidth; }
    int SourceHeight() const { return m_sourceHeight; }
    double Scale() const { return m_scale; }
    static bool HasTransparentPixels(const QImage& bitmap);

    // The capture-history item of this sticker; empty when not recorded.
    const QString& HistoryId() const { return m_historyId; }
    void SetHistoryId(const QString& id) { m_historyId = id; }
    bool CountsAsUse() const { return m_countsAsUse; }
    void SetCountsAsUse(bool counts) { m_countsAsUse = counts; }

    bool IsOpened() const { return m_opened; }
    bool IsClosed() const { return m_closed; }
    bool IsFocusedSticker() const { return m_focused; }
    bool IsWindowDragActive() const { return m_windowDrag; }
    bool IsLocked() const { return m_locked; }
    bool IsClickThrough() const { return m_clickThrough; }
    bool IsThumbnailMode() const { return m_thumbnailMode; }
    // The text selected at the last left release, for the selection toolbar.
    std::optional<QString> SelectedText() const { return m_selectedText; }

    // ---- placement
    // Moves the sticker so that its content's top-left lands on the point
    // (px); the window lies 16 DIP further up and left.
    void SetStickerScreenPosition(const QPoint& screenPixel);
    void CenterStickerOnWorkArea();
    void ClampOversizedWindowIntoWorkArea();

    // ---- history and usage
    void EnsureHistoryRecorded();
    void ScheduleHistoryRecord(int attempts);

    // ---- geometry (px unless said)
    double SafeScaling() const;
    double GetMaxScale() const;
    double DisplayWidthDipAt(double scale) const;
    double DisplayHeightDipAt(double scale) const;
    void ApplyScale(bool keepWindowSize);
    void ResizeWindowTopLeft(double contentWidthDip, double contentHeightDip);
    QList<QRect> GetStickerDisplayRects();
    static QList<QRect> GetStableWorkAreaRects();
    bool UsesImageViewport() const;
    QRectF GetVisibleSourceBounds(const QImage& bitmap);
    QRectF GetVisibleImageBounds(const QRectF& rect);
    QRectF GetVisibleContentInWindow(int windowWidth, int windowHeight, double s,
                                     const std::optional<QRectF>& contentOverride = std::nullopt);
    QPoint GetWindowOriginPx() const;
    // The window's outer rectangle as last written or read natively.
    QRect WindowRectPx() const;
    void ApplyDragMove(const QPoint& target);
    bool FittedWindowRectDiffers(double s);
    void ApplyFittedWindowRectCore(const std::optional<QList<QRect>>& displays = std::nullopt);
    void TrackWindowPositionForOscillation(int x, int y, const QString& source);
    QRectF GetFittedClientRectDip() const;
    Platform::NativeHandle NativeWindow() const;

    // ---- lifecycle
    void NotifyFocused();
    void NotifyUnfocused();
    void HideFromAltTab();
    void EndStickerDrag(const QString& reason);
    void HandleDoubleClickAction();
    bool IsPointInBlankSpace(double x, double y) const;

    // ---- menu
    QMenu* ContextMenu() const { return m_contextMenu; }
    void UpdateContextMenuState();
    void UpdateSelectableTextMenuItem();
    void RefreshCloudShortcuts();
    bool ShortcutMatches(const QString& id, const QKeyEvent& event);

    // ---- layout
    StickerLayer* Layer(const QString& name) const;
    StickerTextBlock* TextBlock() const { return m_textBlock; }
    Controls::SelectableMarkdownTextBlock* MarkdownViewer() const { return m_markdownViewer; }
    StickerFrameScheduler& Frames() const { return *m_frames; }

    // ---- operations the sticker's later features fill; no effect yet
    void ToggleLock() {}
    void ToggleMousePenetration() {}
    void ToggleThumbnailMode() {}
    void FitStickerToWorkArea() {}
    void OnCopyImageClick() {}
    void BringStickerToFront() {}
    void UpdateHitRegion() {}
    void ApplyShadow() {}

    // ---- archive and restore
    // Records the sticker in the history if needed, stores its pictures
    // there, writes its archive and asks for a session rewrite.
    void SaveArchiveSnapshot();
    // None without a history id.
    std::optional<Services::StickerArchive> BuildArchiveSnapshot();
    void FlushAnnotationImagesToHistory();
    // Replays scale, flags, position and annotations, then saves a snapshot.
    void ApplyArchiveState(const Services::StickerArchive& archive);
    void RestoreAnnotationsFromArchive(const Services::StickerArchive& archive);
    void SetRestoredTexts(const QList<Services::TextLayerSnapshot>& texts) { m_restoredTexts = texts; }
    // The card effects already baked into the picture (radius and outline in
    // image px), kept so that the archive carries them.
    void ApplyBakedCaptureEffects(float contentRadiusPx, float strokeWidthPx, bool bakedShadow, int bandWidth);

    // ---- diagnostics
    static void ThumbDiag(const QString& text);
    static void WheelDiag(const QString& text);
    static void AnnoDiag(const QString& text);

    // Before a capture shows its overlay: the colour pickers of all open
    // stickers go away.
    static void HideColorPickersForCapture();

signals:
    // After the opened handler ran.
    void Opened();
    // After the closed handler ran.
    void Closed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    using Shortcut = Core::BuiltinShortcutsStore::BuiltinShortcut;

    // construction
    void InitializeComponent();
    void BuildContextMenu();
    void SetUpColour(const QColor& color, const QString& hexText);
    void SetUpText();
    void SetUpImage();
    void SetNativeBackground();
    void PopulateTextBlockInlines(bool transparentRuns);
    void ReconcileTextSize();
    void MeasureMarkdownBeforeOpen();
    void CaptureMarkdownAfterOpen();
    void ApplyMarkdownCard(const std::optional<QColor>& ownBackground);
    void InstallTunnel(QObject* object);
    void LayOutChildren();
    QImage SnapshotTextSticker();
    QSizeF TextNaturalSize() const;

    // lifecycle
    void OnWindowOpened();
    void OnUsageOpened();
    void OnWindowDeactivated();
    void CheckAnnotationOwnership();
    void OnWindowClosing();
    void OnClosed();
    void ApplyBoundingShape();

    // pointer
    bool OnWindowPointerPressed(QWidget* source, QMouseEvent* event);
    bool OnWindowPointerMoved(QWidget* source, QMouseEvent* event);
    bool OnWindowPointerReleased(QWidget* source, QMouseEvent* event);
    void OnWindowPointerExited();
    void OnWindowSizeChanged();
    // fromEvent: the anchor cursor comes from the press position, not the system.
    void BeginWindowDrag(const QPointF& windowPosDip, bool fromEvent);
    void OpenContextMenu();

    // geometry
    bool ReadWindowRect(QRect& rect) const;
    bool WriteWindowRect(const QRect& rect, quint32 flags);
    void ApplyWindowSizeDip(double widthDip, double heightDip, bool snapped);
    void ApplyWindowRectManaged(int x, int y, int width, int height, double s);
    void ActivateWheelEnvelope(double x, double y, double width, double height);
    QRectF ContentRectDip() const;

    StickerLayerStack* m_layers = nullptr;
    StickerContentView* m_content = nullptr;
    StickerFrameScheduler* m_frames = nullptr;
    StickerTextBlock* m_textBlock = nullptr;
    Controls::SelectableMarkdownTextBlock* m_markdownViewer = nullptr;
    QMenu* m_contextMenu = nullptr;
    QMap<QString, QAction*> m_menuItems;

    // content
    QImage m_sourceImage;
    QImage m_cleanImage;
    ShapeList m_restoredShapes;
    std::optional<QString> m_text;
    std::optional<TextLayoutInfo> m_layout;
    double m_scalingPreset = 0;
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    bool m_heightFollowsContent = false;
    bool m_contentIsTransparent = false;
    QColor m_cardColor = Qt::white;
    QString m_historyId;
    bool m_countsAsUse = true;
    bool m_useCounted = false;

    // geometry
    double m_scale = 1.0;
    double m_rasterScale = 1.0;
    double m_visualRatio = 1.0;
    bool m_geometryWriteInProgress = false;
    QRect m_windowPx;
    std::optional<QPoint> m_pendingOriginPx;
    std::optional<QSize> m_pendingSizePx;
    QImage m_visibleBoundsBitmap;
    int m_visibleBoundsBand = -1;
    QRectF m_visibleBounds;
    bool m_envelopeActive = false;
    bool m_gestureOpen = false;
    QRectF m_envelopeContent;
    QRectF m_envelopeViewport;
    Services::StickerPositionTrack m_positionTrack;
    QPoint m_thumbnailOffset;

    // lifecycle and modes
    bool m_opened = false;
    bool m_boundingShaped = false;
    bool m_closed = false;
    bool m_initialScaleChecked = false;
    bool m_focused = false;
    std::optional<QRect> m_closingWindowRect;
    bool m_manualShadow = true;
    bool m_shadowManuallySet = false;
    bool m_locked = false;
    bool m_clickThrough = false;
    bool m_thumbnailMode = false;
    bool m_annotationMode = false;
    bool m_canvasMode = false;
    bool m_textSelectable = false;
    bool m_edgeResizeActive = false;

    // pointer
    static constexpr int NoTarget = std::numeric_limits<int>::min();
    bool m_windowDrag = false;
    QPoint m_dragAnchorPosition;
    QPoint m_dragAnchorCursor;
    QPoint m_lastDragTarget{NoTarget, NoTarget};
    bool m_pendingFileDrag = false;
    QPointF m_fileDragPressPoint;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    std::optional<QString> m_selectedText;

    // archive
    QList<Services::TextLayerSnapshot> m_restoredTexts;
    std::optional<bool> m_captureShadowIntent;
    float m_cardContentRadiusPx = 0;
    float m_cardStrokeWidthPx = 0;
    bool m_cardBakedShadow = false;

    // shortcuts
    QMap<QString, Shortcut> m_keyMap;
    quint32 m_shortcutRevision = 0;
};

} // namespace Ostrane::Windows
