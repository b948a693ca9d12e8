#pragma once

#include "core/TextLayoutInfo.h"
#include "core/capture/annotations/AnnotationShape.h"
#include "core/capture/selection/CardGeometry.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "platform/native/NativeHandle.h"
#include "services/sticker/StickerArchive.h"
#include "services/sticker/StickerFittedWindowRect.h"
#include "services/sticker/StickerPositionTrack.h"
#include "services/sticker/StickerWindowRectOps.h"
#include "services/sticker/StickerZoomMath.h"

#include <QDateTime>
#include <QImage>
#include <QMap>
#include <QMarginsF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QWidget>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace Ostrane::Controls {
class SelectableMarkdownTextBlock;
class StickerCardHighlightLayer;
class StickerShadowLayer;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

class StickerAnnotationController;
class StickerBusyOverlay;
class StickerCanvasController;
class StickerColorPickController;
class StickerContentView;
class StickerCutoutController;
class StickerExportController;
class StickerTextSelectionController;
class StickerTranslateController;
struct StickerStylingState;
class StickerFrameScheduler;
class StickerImageAdjustController;
class StickerPinSync;
class StickerPresetMenuController;
struct PinFrame;
struct StickerLayer;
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
    // The content tools work on the sticker's picture state.
    friend class StickerAnnotationController;
    friend class StickerCanvasController;
    friend class StickerColorPickController;
    friend class StickerCutoutController;
    friend class StickerExportController;
    friend class StickerImageAdjustController;
    friend class StickerTextSelectionController;
    friend class StickerTranslateController;
    friend class StickerPresetMenuController;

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
    // From the start of closing on: work that ends later leaves it alone.
    bool IsClosingOrClosed() const { return m_closing || m_closed; }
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
    // The image already carries a capture's card (corners, stroke, shadow
    // band), so the sticker does not draw them a second time. bandWidth <= 0
    // works the band out from the stroke.
    void ApplyBakedCaptureEffects(const Core::Capture::CardGeometry& card, bool bakedShadow, int bandWidth = 0);
    bool HasBakedCaptureEffects() const { return m_bakedEffects; }
    bool HasBakedShadowBand() const { return m_bakedShadowBand; }
    int BakedBandWidth() const { return m_bakedBandWidth; }
    const Core::Capture::CardGeometry& BakedCard() const { return m_bakedCard; }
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

    // ---- text selection, marks, exports and translation
    StickerTextSelectionController& TextSelection() const { return *m_textSelection; }
    StickerExportController& Export() const { return *m_export; }
    StickerTranslateController& Translation() const { return *m_translation; }
    // The picture to a file the user picks.
    void OnSaveImageClick();
    void OnTranslateClick();
    bool HasImageSelectionMarks() const;
    // Burns the word marks into an exported picture; the sticker's own stays clean.
    void BakeImageSelectionMarks(QImage& bitmap) const;
    // A canvas sticker took this sticker's dropped file: close when the drag ends.
    void SetCloseAfterDragOut(bool close) { m_closeAfterDragOut = close; }

    // ---- shadow, state glow and card highlight
    bool ShouldPaintWindowShadow() const;
    void ApplyShadow();
    void UpdateAlphaBackingLayer();
    void UpdateShadowCornerRadius();
    void UpdateCardHighlightLayer();
    void SetCaptureShadowIntent(std::optional<bool> intent) { m_captureShadowIntent = intent; }
    Controls::StickerShadowLayer* ShadowLayer() const { return m_shadowLayer; }
    Controls::StickerCardHighlightLayer* CardHighlightLayer() const { return m_highlightLayer; }

    // ---- keys and copy
    bool IsAnnotationToggleKey(const QKeyEvent& event);
    bool IsAnnotationEnterKey(const QKeyEvent& event);
    // Handled: the sticker acted on the key.
    bool OnWindowKeyDown(QKeyEvent* event);
    void OnWindowKeyUp(QKeyEvent* event);
    // The shown picture to the clipboard.
    void OnCopyImageClick();

    // ---- lock and click-through
    void ToggleLock();
    void ToggleMousePenetration();
    void ApplyMousePenetration(bool on);
    // Removes one sticker, adds the other (either may be null), publishes the
    // rectangles the right-click catch reads and holds the catch exactly
    // while one is listed.
    static void SyncPenetrationRegistry(StickerWindow* add, StickerWindow* remove);
    static QList<StickerWindow*> PenetrationRegistry();
    static bool IsMouseHookInstalled();

    // ---- thumbnail mode
    void ToggleThumbnailMode();
    void ApplyThumbnailStateImmediate(const QPoint& position, double widthDip, double heightDip, double vx, double vy);
    QPointF ThumbnailViewportOffset() const { return m_thumbnailOffset; }
    bool IsThumbnailSizeGiven() const { return m_thumbnailSizeGiven; }
    bool IsThumbnailApplyPending() const { return m_thumbApplyPending; }
    bool IsThumbCornerDragActive() const { return m_cornerDragActive; }
    // The corner (0, 2, 5 or 7) whose hot zone holds the window point (DIP).
    std::optional<int> GetThumbCornerAt(const QPointF& windowPointDip) const;
    static Qt::CursorShape ThumbCornerCursor(int corner);

    // ---- layered surface
    bool PinEligible() const;
    bool LayeredZoomUncapped() const;
    bool IsPinActive() const;
    StickerPinSync* PinSync() const { return m_pin; }
    void InitLayeredPinSurface();
    void RequestPinSync();
    void ForcePinResync();
    // The frame of the surface now, in physical screen px; false with the reason.
    bool TryBuildPinFrame(PinFrame& frame, QString& reason);
    void SetAvaloniaPixelLayersHidden(bool hidden);
    void SchedulePinWheelSettle();
    void VerifyPinAlignmentOnInput();
    QString TakePinStats();
    void DisposeLayeredPinSurface();
    // Raises the sticker with its surface, below an active floating tool.
    void BringStickerToFront();
    // The capture overlay while it shows, else the shown colour magnifier.
    static Platform::NativeHandle ActiveFloatingToolHwnd();
    // Open stickers apply changed shadow, glow and checkerboard settings.
    static void RefreshAllAlphaBacking();

    // ---- drag-out
    // Exports the picture to a PNG in the private temporary folder and drags
    // it out as a file (copy only), with a thumbnail card at the cursor.
    void StartCtrlDragDropAsync();
    static QString DragOutFolder();
    static void CleanOldDragDropTempFiles(const QString& folder, const QDateTime& now);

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

    // ---- wheel zoom, fit to screen, pan, edge resize and hit transparency
    using HitSnapshot = Services::WheelHitThreadSafeSnapshot;
    using HitSnapshotSlot = std::atomic<std::shared_ptr<const HitSnapshot>>;
    bool IsWheelGestureOpen() const { return m_gestureOpen; }
    bool IsEnvelopeActive() const { return m_envelopeActive; }
    bool IsEdgeResizeActive() const { return m_edgeResizeActive; }
    bool IsPanDragActive() const { return m_panDragActive; }
    double VisualRatio() const { return m_visualRatio; }
    // The content and viewport of the envelope (px).
    QRectF EnvelopeContentPx() const { return m_envelopeContent; }
    QRectF EnvelopeViewportPx() const { return m_envelopeViewport; }
    // The scale the zoom effect shows now and the one it eases to.
    double ZoomEaseValue() const { return m_easeCurrent; }
    double ZoomEaseTarget() const { return m_easeTarget; }
    // Monotonic nanoseconds for the ease and the statistics; replaceable so
    // that frames can be stepped on a known time line.
    void SetFrameClock(std::function<qint64()> nowNs);
    // What the commit writes and reads the window rectangle through.
    void SetWindowRectOps(std::shared_ptr<Services::StickerWindowRectOps> ops);

    static double WheelZoomRatio(double delta, Qt::KeyboardModifiers modifiers, bool rawDelta,
                                 int fineBindingModifiers);
    void ApplyWheelZoomAccumulated();
    void CommitWheelGesture(const QString& source);
    bool TryComputeFitScaleToWorkArea(double& fit);
    void FitStickerToWorkArea();
    void ApplyStickerScaleAnchored(double scale, const QString& reason);
    bool TryHandleOpacityWheel(double notches, Qt::KeyboardModifiers modifiers);
    // The keyboard modifiers that count for exact-modifier keys and wheels
    // (keypad and group bits dropped).
    static Qt::KeyboardModifiers ChordModifiers(Qt::KeyboardModifiers modifiers);

    QRectF GetEffectiveHitRectDip() const;
    void UpdateHitRegion();
    bool IsScreenPointInteractive(int x, int y) const;
    void InstallWheelHitTransparency();
    void UninstallWheelHitTransparency();
    int DescribeWheelHit(int x, int y, QString& description) const;
    std::shared_ptr<const HitSnapshot> PublishedHitSnapshot() const { return m_hitSnapshot->load(); }
    // The judge of the left-click sentinel for every sticker: answers from the
    // published snapshots only, on any thread.
    static bool JudgeSentinelPress(quint64 window, const QPoint& screenPoint);

    QRectF GetViewportRectPx() const;
    QRectF GetContentRectPx(const QRectF& viewport) const;
    bool CanPanContent() const;
    QRectF GetContentPanBounds(const QRectF& viewport) const;
    void ClampContentIntoViewport();

    int GetWindowEdgeAt(const QPointF& windowPointDip, Qt::CursorShape& cursor) const;
    void EndEdgeResize();
    QString FormatEdgeSizeText() const;

    // ---- picture content tools
    // The one way a picture changes in place: the on-screen scale stays, what
    // belonged to the old picture (annotations, adjustment baseline, clean
    // copy) goes. bakedEffects: corner radius and stroke width (px) of a
    // capture card baked into the picture.
    void ReplaceImage(QImage image, bool transparent,
                      std::optional<std::pair<float, float>> bakedEffects = std::nullopt,
                      std::optional<bool> bakedShadow = std::nullopt, std::optional<bool> bakedCard = std::nullopt,
                      std::optional<int> shadowBandPx = std::nullopt);
    bool IsTransparentImage() const { return m_contentIsTransparent; }
    const QImage& CleanImage() const { return m_cleanImage; }
    // The picture the image layer shows: the source, or a baked composite.
    const QImage& DisplayImage() const { return m_displayImage; }
    bool IsImageSticker() const;
    StickerImageAdjustController& ImageAdjust() const { return *m_imageAdjust; }
    StickerCutoutController& Cutout() const { return *m_cutout; }
    StickerPresetMenuController& PresetMenu() const { return *m_presetMenu; }
    StickerColorPickController& ColorPick() const { return *m_colorPick; }
    StickerAnnotationController& Annotation() const { return *m_annotation; }
    StickerCanvasController& Canvas() const { return *m_canvas; }
    bool IsCanvasMode() const { return m_canvasMode; }
    QAction* MenuItem(const QString& name) const;
    // A picture translation of this sticker runs (0 or 1).
    std::atomic<int>& TranslateBusy() { return m_translateBusy; }
    void ShowTranslatingOverlay(const QString& text);
    void HideTranslatingOverlay();
    bool IsTranslatingOverlayVisible() const;
    QString TranslatingOverlayText() const;

    // 0.1 .. 1.0 in steps of 0.01, for the whole sticker.
    double StickerOpacity() const { return m_stickerOpacity; }
    quint8 StickerOpacityAlpha() const;
    void SetStickerOpacity(double value, bool showToast);

    bool IsAnnotating() const { return m_annotationMode; }
    void EnterAnnotationMode();
    void ExitAnnotationMode(const QString& reason);
    void ToggleAnnotationMode();
    void FinalizeAnnotationForGeometryChange(const QString& reason);
    bool HasAnyAnnotationContent() const;
    // The picture with its annotations drawn in; null when there is nothing
    // to add.
    QImage AcquireAnnotationCompositeForExport();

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
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class StickerPinSync;
    using Shortcut = Core::BuiltinShortcutsStore::BuiltinShortcut;

    // construction
    void InitializeComponent();
    void ConnectContentTools();
    bool IsAnnotationTextToolCurrent() const;
    // The annotation keys (delete, undo, redo, arrows) while annotating.
    bool HandleAnnotationKey(QKeyEvent& event);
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
    Services::StickerFitInput BuildFitInput(double s, const QList<QRect>& displays);

    // wheel zoom and envelope
    bool OnRootPointerWheelChanged(QWheelEvent* event);
    void UpdateWheelGestureAnchor(const QPointF& windowPosDip);
    void ScheduleWheelApplyRaf();
    void HandleWheelZoomEnvelope(double anchorX, double anchorY, double ratio);
    void ApplyWheelResizeFallback(const QPointF& positionDip, double ratio);
    void FlushWheelFrameStats(const QString& source);
    void SyncTextSurfaceBeforeGesture();
    void ReleaseWheelEnvelopeSizing();
    void PinGestureLayers();
    void SetWheelGestureVisual(double x, double y, double width, double height, bool force);
    void RepinWheelVisualForNewContentSize(double oldW, double oldH, double newW, double newH, bool ensureFitted);
    void EnsureFittedWindowRect();
    void BeginZoomEase(double from, double target, double anchorX, double anchorY);
    void ScheduleZoomEaseRaf();
    void TickZoomEase();
    void StopZoomEase();
    void SettleZoomRaster();
    void ApplyZoomEffect();
    qint64 NowNs() const;

    // commit
    void ApplyCommitRect(int x, int y, int width, int height, int attempt, const QString& source);
    void RestoreWheelEnvelopeAfterFailedCommit(const QString& source);
    void UninstallWheelHitTransparencyIfShrunk(int width, int height);
    void ResetWheelVisualOverride();
    void SetWheelResizeCloak(bool on);
    void ScheduleWheelUncloak();
    QRect ViewportSourceRectPx() const;

    // pan
    void BeginDragSemantics(const QPoint& start);
    void ScheduleContentPanRaf(double x, double y);
    void FlushPendingContentPan();
    bool ApplyContentPan(double x, double y, bool force);
    void SampleDragEvent();
    void SampleDragWindowMove(double ms);
    void SampleDragPanFrame(double ms);
    void LogDragSegment(const QString& reason);

    // edge resize
    bool BeginEdgeResize(int edge);
    void ScheduleEdgeResizeRaf();
    void ApplyEdgeResizeFrame();
    void ApplyEnvelopeResizeFrame(bool west, bool north, const QString& text);
    void ApplyEdgeResizeTextFrame(const QString& text);
    void UpdateEdgeSizeIndicator(double x, double y, double width, double height, const QString& text);
    bool IsReflowableTextSticker() const;
    bool ReflowTextStickerTo(double targetWidth);
    void RefreshTextStickerSnapshotAfterReflow();

    // shadow, glow and highlight
    void InitShadowLayers();
    StickerStylingState StylingState() const;

    // keys
    // The selection of the text block or Markdown viewer, else the one kept
    // at the last release; empty without either shown.
    QString TextBlockSelectionText() const;
    void LogTextCopyFallback() const;

    // click-through
    static void EnsureMouseHookInstalled();
    static void UninstallMouseHookIfUnused();
    static void PublishPenetrationTargets();
    static void PostPenetrationContextMenu(quint64 window, int x, int y);
    void ApplyClickThroughInputRegion();

    // thumbnail
    void UpdateTransforms();
    void StartThumbCornerDrag(int corner);
    void ScheduleThumbCornerRaf();
    void ApplyThumbDragWindow();
    void UpdateThumbFrame();
    void EndThumbCornerDrag();
    // The corner drag's frame (root grid DIP), else the root grid itself in
    // thumbnail mode; none otherwise.
    void SetRootClip(const std::optional<QRectF>& frame);
    void RefreshRootClip();

    StickerLayerStack* m_layers = nullptr;
    StickerContentView* m_content = nullptr;
    StickerFrameScheduler* m_frames = nullptr;
    StickerPinSync* m_pin = nullptr;
    bool m_dragOutRunning = false;
    StickerTextBlock* m_textBlock = nullptr;
    Controls::SelectableMarkdownTextBlock* m_markdownViewer = nullptr;
    QMenu* m_contextMenu = nullptr;
    QMap<QString, QAction*> m_menuItems;

    // content
    QImage m_sourceImage;
    QImage m_displayImage;
    QImage m_cleanImage;
    // The history item and pixels of the clean copy last handed to the store.
    struct CleanCopyMark
    {
        QString HistoryId;
        qint64 Key = 0;
        bool operator==(const CleanCopyMark&) const = default;
    };
    CleanCopyMark m_cleanCopyWritten;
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
    bool m_bakedEffects = false;
    bool m_bakedShadowBand = false;
    int m_bakedBandWidth = 0;
    Core::Capture::CardGeometry m_bakedCard;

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
    // The picture's top-left inside the content origin in thumbnail mode, DIP.
    QPointF m_thumbnailOffset;

    // lifecycle and modes
    bool m_opened = false;
    bool m_boundingShaped = false;
    bool m_closed = false;
    bool m_closing = false;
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

    // wheel zoom and envelope
    double m_pendingWheelRatio = 1.0;
    QPointF m_lastWheelPosDip;
    QPointF m_wheelAnchor{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    bool m_wheelFallback = false;
    quint64 m_applyGeneration = 0;
    double m_easeCurrent = 1.0;
    double m_easeTarget = 1.0;
    bool m_easeRunning = false;
    qint64 m_lastEaseTickNs = 0;
    QPointF m_zoomOrigin{0.5, 0.5};
    std::function<qint64()> m_clock;
    std::shared_ptr<Services::StickerWindowRectOps> m_rectOps;
    qint64 m_cloakStartNs = 0;
    struct WheelStats
    {
        int Frames = 0;
        double ApplySum = 0, ApplyMax = 0, GapSum = 0, GapMax = 0;
        int GapsOver25 = 0, Relayouts = 0, EaseTicks = 0, EaseOver20 = 0;
        double EaseDtSum = 0, EaseDtMax = 0;
        qint64 LastFrameNs = -1;
        quint64 HaloBuildsBase = 0;
    } m_wheelStats;

    // hit transparency
    bool m_hitTransparencyInstalled = false;
    QRectF m_hitRectDip;
    std::shared_ptr<HitSnapshotSlot> m_hitSnapshot = std::make_shared<HitSnapshotSlot>();

    // pan
    bool m_panDragActive = false;
    bool m_panPending = false;
    QPointF m_panTarget;
    QPoint m_dragStartPoint;
    QPointF m_panStartContent;
    QPoint m_dragStartWindow;
    bool m_contentPulledBack = false;
    struct DragStats
    {
        int Events = 0, Moves = 0, PanFrames = 0;
        double EventGapSum = 0, EventGapMax = 0, MoveSum = 0, MoveMax = 0, PanSum = 0, PanMax = 0, PanGapSum = 0;
        qint64 LastEventNs = 0, LastPanNs = 0;
    } m_dragStats;

    // edge resize
    int m_edge = -1;
    bool m_edgeImageRule = false;
    bool m_edgeEnvelopePath = false;
    Services::StickerZoomMath::EdgeDrag m_edgeDrag;
    double m_edgeStartScale = 1.0;
    int m_edgeFrames = 0;
    bool m_edgeReflow = false;
    double m_naturalTextWidth = 0;
    double m_chromeWidth = 0;
    double m_lastReflowWidth = std::numeric_limits<double>::quiet_NaN();
    int m_reflows = 0;
    int m_reflowUnchanged = 0;
    int m_reflowInvalid = 0;
    int m_reflowOverLimit = 0;
    double m_reflowMeasureMs = 0;
    double m_reflowMeasureMax = 0;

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

    // shadow, glow and highlight
    Controls::StickerShadowLayer* m_shadowLayer = nullptr;
    Controls::StickerCardHighlightLayer* m_highlightLayer = nullptr;
    qint64 m_probedBitmapKey = 0;
    bool m_probedTransparent = false;
    QColor m_thumbFrameColour;
    QMarginsF m_thumbFrameMargin;

    // thumbnail
    bool m_thumbnailSizeGiven = false;
    bool m_thumbApplyPending = false;
    quint64 m_thumbApplyGeneration = 0;
    QPointF m_preThumbOrigin;
    bool m_cornerDragActive = false;
    int m_dragCorner = -1;
    bool m_cornerFramePending = false;
    bool m_dragWindowEnlarged = false;
    QRectF m_frozenImage;
    QPointF m_cornerGrab;
    QSizeF m_minFrame;
    QRectF m_startFrame;
    QRectF m_currentFrame;
    QPoint m_dragWindowOrigin;
    std::optional<QRectF> m_dragFrameClip;

    // shortcuts
    QMap<QString, Shortcut> m_keyMap;
    quint32 m_shortcutRevision = 0;

    // content tools
    double m_stickerOpacity = 1.0;
    std::atomic<int> m_translateBusy{0};
    std::unique_ptr<StickerImageAdjustController> m_imageAdjust;
    std::unique_ptr<StickerCutoutController> m_cutout;
    std::unique_ptr<StickerPresetMenuController> m_presetMenu;
    std::unique_ptr<StickerColorPickController> m_colorPick;
    std::unique_ptr<StickerAnnotationController> m_annotation;
    std::unique_ptr<StickerTextSelectionController> m_textSelection;
    std::unique_ptr<StickerExportController> m_export;
    std::unique_ptr<StickerTranslateController> m_translation;
    std::unique_ptr<StickerCanvasController> m_canvas;
    bool m_closeAfterDragOut = false;
    StickerBusyOverlay* m_busyOverlay = nullptr;
};

} // namespace Ostrane::Windows
