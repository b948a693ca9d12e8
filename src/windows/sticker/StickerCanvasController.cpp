#include "windows/sticker/StickerCanvasController.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "controls/StickerShadowLayer.h"
#include "core/history/CaptureHistoryStore.h"
#include "platform/native/NativeMethods.h"
#include "services/capture/CaptureSession.h"
#include "services/sticker/CanvasDropRule.h"
#include "services/sticker/CanvasTextProjection.h"
#include "services/sticker/StickerGeometry.h"
#include "themes/ThemeResolver.h"
#include "windows/sticker/LayeredPinSurface.h"
#include "windows/sticker/PinSurfacePlan.h"
#include "windows/sticker/StickerColorPickController.h"
#include "windows/sticker/StickerContentView.h"
#include "windows/sticker/StickerCutoutController.h"
#include "windows/sticker/StickerExportController.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerFrameScheduler.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerMenuMarks.h"
#include "windows/sticker/StickerPinSync.h"
#include "windows/sticker/StickerSelectionToolbar.h"
#include "windows/sticker/StickerTextDecorations.h"
#include "windows/sticker/StickerTextSelectionController.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QAction>
#include <QCoroFuture>
#include <QCoroTask>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>
#include <QWheelEvent>

#include <cmath>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::SaturatingRoundToInt;
using Platform::NativeMethods;
using Services::CanvasLayout;

namespace {

const QString PanFrame = QStringLiteral("canvas-pan");
const QString ResizeFrame = QStringLiteral("canvas-resize");
const QString ZoomFrame = QStringLiteral("canvas-zoom");

constexpr double CheckerCellDip = 8.0;
const QColor GlowColour(0x24, 0xA5, 0xC4);

Qt::CursorShape CornerCursor(int corner)
{
    return corner == 0 || corner == 7 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
}

QColor ThemeColour(const QWidget* from, const QString& key, QColor light, QColor dark)
{
    const auto& resolver = Themes::ThemeResolver::Instance();
    const Themes::ThemeVariant variant = resolver.VariantOf(from);
    return resolver.ResolveColor(key, variant).value_or(variant == Themes::ThemeVariant::Dark ? dark : light);
}

// The theme's checkerboard colours as a brush of 2 x 2 cells in board DIP.
QBrush FallbackCheckerboard(const QWidget* from)
{
    const QColor background =
        ThemeColour(from, u"OztCheckerboardBgColor"_qs, QColor(0xF7, 0xF8, 0xFA), QColor(0x18, 0x19, 0x1E));
    const QColor tile =
        ThemeColour(from, u"OztCheckerboardTileColor"_qs, QColor(0xE9, 0xEC, 0xF8), QColor(0x22, 0x24, 0x32));
    const int cell = int(CheckerCellDip);
    QImage pattern(2 * cell, 2 * cell, QImage::Format_ARGB32_Premultiplied);
    pattern.fill(background);
    QPainter cells(&pattern);
    cells.fillRect(cell, 0, cell, cell, tile);
    cells.fillRect(0, cell, cell, cell, tile);
    cells.end();
    return QBrush(pattern);
}

} // namespace

StickerCanvasController::StickerCanvasController(StickerWindow& sticker)
    : m_sticker(sticker)
{}

StickerCanvasController::~StickerCanvasController() = default;

void StickerCanvasController::Init()
{
    m_sticker.setAcceptDrops(true);
    if (StickerLayer* board = m_sticker.Layer(u"CanvasBoard"_qs)) {
        board->Paint = [this](QPainter& painter, const StickerLayer& layer) {
            if (!m_view)
                return;
            painter.save();
            painter.translate(layer.Geometry.topLeft());
            m_view->Render(painter);
            painter.restore();
        };
    }
    if (StickerLayer* grip = m_sticker.Layer(u"CanvasGrip"_qs))
        grip->Paint = [this](QPainter& painter, const StickerLayer& layer) { PaintGrip(painter, layer); };
    if (StickerLayer* points = m_sticker.Layer(u"CanvasResizePoints"_qs))
        points->Paint = [this](QPainter& painter, const StickerLayer& layer) { PaintResizePoints(painter, layer); };
    m_sticker.m_textSelection->Words().SetBandRules(
        [this](int a, int b) { return CanvasBandsSharePicture(a, b); },
        [this](int first, float x, float y) { return CanvasBandAt(first, QPointF(x, y)); });
    if (QAction* item = m_sticker.MenuItem(u"MenuCanvasMode"_qs))
        QObject::connect(item, &QAction::triggered, &m_sticker, [this] { ToggleCanvasMode(); });
    QObject::connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, &m_sticker,
                     [this] {
                         RefreshCanvasTheme();
                         if (IsCanvasMode()) {
                             ApplyCanvasShadow();
                             // The pinned surface shows what was last synced.
                             m_sticker.RequestPinSync();
                         }
                     });
}

bool StickerCanvasController::IsCanvasMode() const
{
    return m_sticker.m_canvasMode;
}

// ---- entering and leaving

void StickerCanvasController::ToggleCanvasMode()
{
    StickerWindow& w = m_sticker;
    if (w.m_locked || w.m_clickThrough || w.m_cutout->MattingBusy() > 0 || w.m_translateBusy.load() > 0)
        return;
    w.EndStickerDrag(QStringLiteral("切换画布"));
    if (IsCanvasMode()) {
        ExitCanvasMode();
        return;
    }
    EnterCanvasMode();
}

bool StickerCanvasController::EnterCanvasMode()
{
    StickerWindow& w = m_sticker;
    if (w.m_sourceImage.isNull() || !w.IsImageSticker() || w.m_thumbnailMode || w.m_thumbApplyPending ||
        w.m_cornerDragActive || w.IsClosingOrClosed())
        return false;
    w.FinalizeAnnotationForGeometryChange(QStringLiteral("画布模式"));
    w.EndEdgeResize();
    if (w.m_envelopeActive)
        w.CommitWheelGesture(QStringLiteral("画布模式"));
    w.FlushPendingContentPan();
    w.StopZoomEase();
    // Pending wheel steps are dropped: the frame already asked for goes stale.
    w.m_pendingWheelRatio = 1.0;
    ++w.m_applyGeneration;
    if (w.m_pin)
        w.m_pin->StopWheelSettle();

    const double s = w.SafeScaling();
    const QRect window = w.WindowRectPx();
    const QSizeF board = CanvasLayout::BoardForClient(QSizeF(window.width() / s, window.height() / s));
    const bool reentering = m_view != nullptr;
    if (reentering) {
        const QSizeF old = m_view->BoardSize();
        m_view->ScaleAll(old.width() > 0 ? board.width() / old.width() : 1.0,
                         old.height() > 0 ? board.height() / old.height() : 1.0);
        m_view->SetBoardSize(board);
    } else {
        QImage composite = w.AcquireAnnotationCompositeForExport();
        QImage copy = (composite.isNull() ? w.m_sourceImage : composite).copy();
        w.BakeImageSelectionMarks(copy);
        const QRectF image = w.Layer(u"StickerImage"_qs)->Geometry;
        std::unique_ptr<CanvasPicture> first =
            CanvasPicture::Create(copy, m_nextId, CanvasLayout::FirstPictureRect(image));
        if (!first) {
            AppLogger::Warn(QStringLiteral("StickerWindow: 画布首图创建失败"));
            return false;
        }
        ++m_nextId;
        if (const auto& words = w.m_textSelection->Words().WordRegions())
            first->Recognition().SetResult(*words);
        m_view = std::make_unique<CanvasPictureView>();
        m_view->SetBoardSize(board);
        m_view->Append(std::move(first));
    }

    w.m_canvasMode = true;
    w.unsetCursor();
    m_baseBoard = board;
    m_zoom = 1.0;
    m_pendingZoom = 1.0;
    w.m_wheelAnchor = QPointF(std::nan(""), std::nan(""));
    // The whole window takes input on a canvas.
    if (w.m_hitTransparencyInstalled)
        w.UninstallWheelHitTransparency();

    for (const auto& name :
         {u"StickerImage"_qs, u"CheckerboardBg"_qs, u"ImageBackdrop"_qs, u"CardHighlightBorder"_qs}) {
        if (StickerLayer* layer = w.Layer(name))
            layer->Visible = false;
    }
    w.m_textSelection->HideFloatElements();
    w.m_colorPick->HideColorPicker();

    InvalidateCanvasText(reentering);
    w.Layer(u"CanvasGrip"_qs)->Visible = true;
    w.Layer(u"CanvasBoard"_qs)->Visible = true;
    if (w.IsPinActive())
        w.SetAvaloniaPixelLayersHidden(true);
    m_view->ClampAll();
    SyncBoardLayers();
    RefreshCanvasTextGeometry();
    RefreshCanvasTheme();
    ApplyCanvasShadow();
    w.RequestPinSync();
    if (w.m_textSelectable)
        w.m_textSelection->SetTextSelectable(true);
    w.UpdateContextMenuState();
    AppLogger::Info(QStringLiteral("StickerWindow: 进入画布模式 图片=%1").arg(m_view->Pictures().size()));
    return true;
}

void StickerCanvasController::ExitCanvasMode()
{
    StickerWindow& w = m_sticker;
    if (!IsCanvasMode() || !m_view)
        return;
    EndCanvasPan();
    const QImage merged = SnapshotCanvas();
    if (merged.isNull()) {
        AppLogger::Warn(QStringLiteral("StickerWindow: 画布合成失败，保持画布模式"));
        return;
    }
    if (w.m_textSelection->IsAltQuickSelect())
        w.m_textSelection->EndAltQuickSelect();
    w.m_textSelection->HideFloatElements();

    w.m_canvasMode = false;
    w.Layer(u"CanvasGrip"_qs)->Visible = false;
    w.Layer(u"CanvasResizePoints"_qs)->Visible = false;
    w.Layer(u"CanvasBoard"_qs)->Visible = false;
    m_pendingZoom = 1.0;
    w.m_frames->Cancel(ZoomFrame);
    w.m_wheelAnchor = QPointF(std::nan(""), std::nan(""));
    StickerLayer* image = w.Layer(u"StickerImage"_qs);
    image->Visible = true;
    w.Layer(u"CardHighlightBorder"_qs)->Visible = true;
    // The merged bitmap has the board's pixel size: at scale 1 the sticker
    // keeps its size on screen.
    w.m_scale = 1.0;
    image->Geometry.moveTopLeft(QPointF(0, 0));

    m_keepOnReplace = true;
    try {
        w.ReplaceImage(merged, false);
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("StickerWindow: 画布合成换图失败"), error);
    }
    m_keepOnReplace = false;

    if (w.m_textSelectable)
        w.m_textSelection->SetTextSelectable(true);
    w.m_textSelection->RetainWordMarkLayer();
    w.m_textSelection->Decorations().RedrawTextDecorations();

    if (!w.m_historyId.isEmpty()) {
        try {
            if (!Core::CaptureHistoryStore::QueueCleanImage(w.m_historyId, merged))
                throw std::runtime_error("clean copy not written");
            if (!Core::CaptureHistoryStore::TryUpdateImage(w.m_historyId, merged))
                throw std::runtime_error("image not written");
        } catch (const std::exception& error) {
            AppLogger::Warn(QStringLiteral("StickerWindow: 画布合成写回历史失败: ") + QString::fromUtf8(error.what()));
        }
    }
    w.UpdateContextMenuState();
    w.RequestPinSync();
    AppLogger::Info(QStringLiteral("StickerWindow: 退出画布模式 合成=%1x%2").arg(merged.width()).arg(merged.height()));
}

void StickerCanvasController::DisposeCanvasPictures()
{
    StickerWindow& w = m_sticker;
    EndCanvasPan();
    w.Layer(u"CanvasGrip"_qs)->Visible = false;
    w.Layer(u"CanvasResizePoints"_qs)->Visible = false;
    if (!m_view)
        return;
    if (IsCanvasMode()) {
        w.m_canvasMode = false;
        w.Layer(u"StickerImage"_qs)->Visible = true;
        w.Layer(u"CardHighlightBorder"_qs)->Visible = true;
    }
    w.Layer(u"CanvasBoard"_qs)->Visible = false;
    m_owners.clear();
    // A frame already queued may still draw the pictures: they go in a later
    // step of the UI thread.
    auto pictures = std::make_shared<std::vector<std::unique_ptr<CanvasPicture>>>(m_view->TakePictures());
    m_view.reset();
    QMetaObject::invokeMethod(
        &m_sticker,
        [pictures] {
            for (const auto& picture : *pictures)
                picture->Dispose();
        },
        Qt::QueuedConnection);
    if (w.m_content)
        w.m_content->update();
}

QImage StickerCanvasController::SnapshotCanvas()
{
    if (!IsCanvasMode() || !m_view)
        return {};
    FlushPan();
    return m_view->Snapshot(m_sticker.SafeScaling());
}

// ---- look

void StickerCanvasController::RefreshCanvasTheme()
{
    if (!m_view)
        return;
    // Looked up again with the sticker's own variant: the board is built per variant.
    const std::optional<QBrush> brush =
        Themes::ThemeResolver::Instance().ResolveBrush(&m_sticker, u"OztCheckerboardBrush"_qs);
    if (brush)
        m_view->SetBackground(*brush);
    else if (m_view->Background().style() == Qt::NoBrush)
        m_view->SetBackground(FallbackCheckerboard(&m_sticker));
    Repaint();
}

void StickerCanvasController::ApplyCanvasShadow()
{
    StickerWindow& w = m_sticker;
    if (!m_view)
        return;
    SyncBoardLayers();
    if (w.m_locked || w.m_clickThrough)
        UpdateResizeHints(false, std::nullopt);
    if (StickerLayer* shadow = w.Layer(u"ShadowBorder"_qs))
        shadow->Geometry = QRectF(QPointF(0, 0), m_view->BoardSize());
    if (Controls::StickerShadowLayer* layer = w.m_shadowLayer) {
        layer->SetCardGeometry(0, 0, 0);
        layer->SetShadowEnabled(w.ShouldPaintWindowShadow());
        layer->SetShadowColor(ThemeColour(&m_sticker, u"OztStickerCanvasGlowColor"_qs, GlowColour, GlowColour));
    }
    if (StickerLayer* highlight = w.Layer(u"CardHighlightBorder"_qs))
        highlight->Visible = false;
    Repaint();
}

void StickerCanvasController::SyncBoardLayers()
{
    if (!m_view)
        return;
    const QRectF board(QPointF(0, 0), m_view->BoardSize());
    StickerWindow& w = m_sticker;
    w.Layer(u"CanvasBoard"_qs)->Geometry = board;
    w.Layer(u"CanvasResizePoints"_qs)->Geometry = board;
    w.Layer(u"CanvasGrip"_qs)->Geometry = CanvasLayout::GripRect(m_view->BoardSize());
}

void StickerCanvasController::Repaint()
{
    if (m_sticker.m_content)
        m_sticker.m_content->update();
}

void StickerCanvasController::PaintGrip(QPainter& painter, const StickerLayer& layer) const
{
    const QRectF r = layer.Geometry;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& themes = Themes::ThemeResolver::Instance();
    const Themes::ThemeVariant variant = themes.VariantOf(&m_sticker);
    const QBrush glass = themes.ResolveBrush(u"OztStickerGripGlassBrush"_qs, variant)
                             .value_or(QBrush(QColor(255, 255, 255, variant == Themes::ThemeVariant::Dark ? 40 : 200)));
    const QBrush rim = themes.ResolveBrush(u"OztStickerGripRimBrush"_qs, variant).value_or(QBrush(QColor(0, 0, 0, 40)));
    const QBrush sheen =
        themes.ResolveBrush(u"OztStickerGripSheenBrush"_qs, variant).value_or(QBrush(QColor(255, 255, 255, 90)));
    const QBrush muted =
        themes.ResolveBrush(u"OztTextMutedBrush"_qs, variant).value_or(QBrush(QColor(0x80, 0x80, 0x88)));
    painter.setPen(QPen(rim, 1));
    painter.setBrush(glass);
    painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.setPen(QPen(sheen, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
    // The icon: two strokes, 18 by 6 DIP, shrunk uniformly into a small grip.
    const double k = std::min({1.0, (r.width() - 4) / 18.0, (r.height() - 4) / 6.0});
    if (k > 0) {
        const QPointF c = r.center();
        QPainterPath icon;
        icon.moveTo(c + QPointF(-8 * k, -2 * k));
        icon.lineTo(c + QPointF(8 * k, -2 * k));
        icon.moveTo(c + QPointF(-8 * k, 2 * k));
        icon.lineTo(c + QPointF(8 * k, 2 * k));
        painter.setPen(QPen(muted, 1.5 * k, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(icon);
    }
    painter.restore();
}

void StickerCanvasController::PaintResizePoints(QPainter& painter, const StickerLayer& layer) const
{
    const QRectF r = layer.Geometry;
    const auto& themes = Themes::ThemeResolver::Instance();
    const Themes::ThemeVariant variant = themes.VariantOf(&m_sticker);
    const QBrush glass =
        themes.ResolveBrush(u"OztStickerGripGlassBrush"_qs, variant).value_or(QBrush(QColor(255, 255, 255, 220)));
    const QBrush accent = themes.ResolveBrush(u"OztAccentBrush"_qs, variant).value_or(QBrush(QColor(0x0A, 0x6C, 0xFF)));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(accent, 1));
    painter.setBrush(glass);
    constexpr double Size = 8, Margin = 2;
    for (const QPointF& at :
         {QPointF(r.left() + Margin, r.top() + Margin), QPointF(r.right() - Margin - Size, r.top() + Margin),
          QPointF(r.left() + Margin, r.bottom() - Margin - Size),
          QPointF(r.right() - Margin - Size, r.bottom() - Margin - Size)})
        painter.drawRoundedRect(QRectF(at, QSizeF(Size, Size)).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.restore();
}

void StickerCanvasController::UpdateCanvasMenuState()
{
    StickerWindow& w = m_sticker;
    QAction* item = w.MenuItem(u"MenuCanvasMode"_qs);
    if (!item)
        return;
    StickerMenuMarks::SetOn(item, IsCanvasMode());
    const bool busy = w.m_cutout->MattingBusy() > 0 || w.m_translateBusy.load() > 0;
    const bool free = !w.m_locked && !w.m_clickThrough;
    item->setEnabled(free && !w.m_sourceImage.isNull() && (IsCanvasMode() || w.IsImageSticker()) &&
                     !w.m_thumbnailMode && !w.m_thumbApplyPending && !busy);
    if (!IsCanvasMode())
        return;
    for (const auto& name : {u"MenuThumbnailMode"_qs, u"MenuFitToScreen"_qs, u"MenuSize"_qs, u"MenuImageAdjust"_qs,
                             u"MenuMatting"_qs, u"MenuTranslate"_qs, u"MenuAnnotationToolbar"_qs}) {
        if (QAction* disabled = w.MenuItem(name))
            disabled->setEnabled(false);
    }
    if (QAction* selectable = w.MenuItem(u"MenuSelectableText"_qs))
        selectable->setEnabled(free);
}

// ---- coordinates

QPointF StickerCanvasController::ToBoard(const QPointF& onWindow) const
{
    return onWindow - QPointF(CanvasLayout::MarginDip, CanvasLayout::MarginDip);
}

QPointF StickerCanvasController::ScreenPoint(const QMouseEvent& event) const
{
    // The server's root position of the event: a window position read now
    // may already be newer than the event while the window follows it.
    return event.globalPosition() * m_sticker.devicePixelRatioF();
}

bool StickerCanvasController::InGrip(const QPointF& onWindow) const
{
    const StickerLayer* grip = m_sticker.Layer(u"CanvasGrip"_qs);
    return grip && grip->Visible && grip->Geometry.contains(ToBoard(onWindow));
}

QRect StickerCanvasController::WorkArea() const
{
    return Services::StickerGeometry::WorkAreaBounds(StickerWindow::GetStableWorkAreaRects());
}

// ---- pointer

bool StickerCanvasController::HandlePressed(QWidget*, QMouseEvent& event, const QPointF& onWindow)
{
    StickerWindow& w = m_sticker;
    if (!IsCanvasMode() || !m_view)
        return false;
    if (event.button() == Qt::MiddleButton) {
        w.close();
        return true;
    }
    if (event.button() == Qt::RightButton) {
        EndCanvasPan();
        w.m_pressButton = Qt::RightButton;
        return true; // the menu opens on the release
    }
    if (event.button() != Qt::LeftButton)
        return true;
    w.m_pressButton = Qt::LeftButton;
    const bool alt = event.modifiers() & Qt::AltModifier;
    if (event.type() == QEvent::MouseButtonDblClick && !alt) {
        EndCanvasPan();
        StickerToastWindow::ShowOrUpdateAtTop(QStringLiteral("请先退出画布模式，再双击关闭贴图"));
        return true;
    }
    if (w.m_locked || w.m_clickThrough)
        return true;
    if (w.m_contextMenu && w.m_contextMenu->isVisible())
        w.m_contextMenu->hide();
    StickerFocusManager::SetFocus(&w);

    StickerTextSelectionController& text = *w.m_textSelection;
    const int corner = CanvasLayout::ResizeCornerAt(onWindow, m_view->BoardSize());
    if ((event.modifiers() & Qt::ControlModifier) && corner >= 0) {
        BeginResize(corner, event);
    } else if (InGrip(onWindow)) {
        EndCanvasPan();
        m_dragOriginPx = w.GetWindowOriginPx();
        m_dragPressPx = ScreenPoint(event);
        m_windowDrag = true;
        w.setCursor(Qt::SizeAllCursor);
    } else if (alt || (text.IsTextSelectable() && !text.Words().WordRegions())) {
        text.BeginAltQuickSelect(onWindow, event.type() == QEvent::MouseButtonDblClick ? 2 : 1);
    } else {
        if (text.IsAltQuickSelect() && !text.IsTextSelectable())
            text.EndAltQuickSelect();
        if (text.IsTextSelectable() && text.WordHitAt(onWindow)) {
            text.OnPress(onWindow);
        } else {
            if (text.IsTextSelectable())
                text.OnPress(onWindow); // clears a selection off the characters
            m_panLast = ToBoard(onWindow);
            m_panTarget = m_panLast;
            m_panned = m_view->Hit(m_panLast);
            if (m_panned) {
                if (m_view->BringToTop(*m_panned))
                    RefreshCanvasTextGeometry();
                Repaint();
                w.RequestPinSync();
            }
        }
    }
    return true;
}

bool StickerCanvasController::HandleMoved(QWidget*, QMouseEvent& event, const QPointF& onWindow)
{
    StickerWindow& w = m_sticker;
    if (!IsCanvasMode() || !m_view)
        return false;
    const bool leftDown = event.buttons() & Qt::LeftButton;
    if (m_resizing) {
        m_resizeCurrent = ScreenPoint(event);
        if (w.m_locked || w.m_clickThrough || !leftDown)
            EndCanvasPan();
        else
            ScheduleResize();
        return true;
    }
    const bool ctrl = event.modifiers() & Qt::ControlModifier;
    UpdateResizeHints(ctrl, onWindow);
    StickerTextSelectionController& text = *w.m_textSelection;
    if (m_windowDrag && !w.m_locked && leftDown) {
        const QPointF now = ScreenPoint(event);
        w.ApplyDragMove(QPoint(SaturatingRoundToInt(m_dragOriginPx.x() + now.x() - m_dragPressPx.x()),
                               SaturatingRoundToInt(m_dragOriginPx.y() + now.y() - m_dragPressPx.y())));
    } else if (text.IsWordSelecting() || text.IsAltQuickSelect()) {
        text.OnMove(onWindow);
    } else if (m_panned && !w.m_locked && leftDown) {
        SchedulePan(ToBoard(onWindow));
        if (w.cursor().shape() != Qt::SizeAllCursor)
            w.setCursor(Qt::SizeAllCursor);
    } else {
        EndCanvasPan();
        if ((event.modifiers() & Qt::AltModifier) || (text.IsTextSelectable() && text.WordHitAt(onWindow)))
            w.setCursor(Qt::IBeamCursor);
        else if (InGrip(onWindow))
            w.setCursor(Qt::SizeAllCursor);
        else
            w.unsetCursor();
        const QString tip = InGrip(onWindow) ? QStringLiteral("拖动以移动画布贴图窗口") : QString();
        if (w.toolTip() != tip)
            w.setToolTip(tip);
        UpdateResizeHints(ctrl, onWindow);
    }
    return true;
}

bool StickerCanvasController::HandleReleased(QMouseEvent& event, const QPointF& onWindow)
{
    StickerWindow& w = m_sticker;
    if (!IsCanvasMode() || !m_view)
        return false;
    if (event.button() == Qt::RightButton) {
        if (w.m_pressButton == Qt::RightButton) {
            w.UpdateContextMenuState();
            w.OpenContextMenu();
        }
        return true;
    }
    if (m_resizing)
        m_resizeCurrent = ScreenPoint(event);
    if (m_panned) {
        m_panTarget = ToBoard(onWindow);
        m_panPending = true;
    }
    EndCanvasPan();
    UpdateResizeHints(event.modifiers() & Qt::ControlModifier, onWindow);
    w.m_textSelection->OnRelease();
    return true;
}

void StickerCanvasController::UpdateResizeHints(bool ctrlHeld, const std::optional<QPointF>& onWindow)
{
    StickerWindow& w = m_sticker;
    StickerLayer* points = w.Layer(u"CanvasResizePoints"_qs);
    if (!points)
        return;
    const bool show = ctrlHeld && IsCanvasMode() && !w.m_locked && !w.m_clickThrough;
    if (points->Visible != show) {
        points->Visible = show;
        Repaint();
    }
    if (show && onWindow && !m_panned && !m_windowDrag && m_view) {
        const int corner = CanvasLayout::ResizeCornerAt(*onWindow, m_view->BoardSize());
        if (corner >= 0)
            w.setCursor(CornerCursor(corner));
    }
}

void StickerCanvasController::OnDeactivated()
{
    if (!IsCanvasMode())
        return;
    EndCanvasPan();
    UpdateResizeHints(false, std::nullopt);
}

void StickerCanvasController::HandleKeyUp(QKeyEvent& event)
{
    if (!IsCanvasMode() || event.key() != Qt::Key_Control)
        return;
    EndCanvasPan();
    UpdateResizeHints(false, std::nullopt);
}

// ---- picture pan

void StickerCanvasController::SchedulePan(const QPointF& board)
{
    m_panTarget = board;
    m_panPending = true;
    StickerFrameScheduler& frames = *m_sticker.m_frames;
    if (frames.IsPending(PanFrame))
        return;
    const quint64 generation = m_panGeneration;
    frames.Request(PanFrame, [this, generation] {
        if (generation == m_panGeneration)
            FlushPan();
    });
}

void StickerCanvasController::FlushPan()
{
    if (!m_panPending)
        return;
    m_panPending = false;
    if (m_sticker.IsClosed() || !IsCanvasMode() || !m_view || !m_panned)
        return;
    const QPointF delta = m_panTarget - m_panLast;
    m_panLast = m_panTarget;
    if (delta.isNull())
        return;
    const QRectF before = m_panned->Rect();
    m_panned->SetRect(CanvasLayout::ClampPicture(before.translated(delta), m_view->BoardSize()));
    if (m_panned->Rect() == before)
        return;
    Repaint();
    RefreshCanvasTextGeometry();
    m_sticker.RequestPinSync();
}

void StickerCanvasController::EndCanvasPan()
{
    StickerWindow& w = m_sticker;
    FlushPan();
    ++m_panGeneration;
    w.m_frames->Cancel(PanFrame);
    if (m_resizing)
        ApplyResizeFrame();
    const bool any = m_resizing || m_panned || m_windowDrag;
    const bool windowMoved = m_resizing || m_windowDrag;
    m_resizing = false;
    m_resizeStart.Pictures.clear();
    ++m_resizeGeneration;
    w.m_frames->Cancel(ResizeFrame);
    m_panned = nullptr;
    m_windowDrag = false;
    if (any)
        w.unsetCursor();
    // The sticker's place and size are kept for the next session.
    if (windowMoved && !w.IsClosingOrClosed())
        w.SaveArchiveSnapshot();
}

// ---- corner resize

void StickerCanvasController::BeginResize(int corner, const QMouseEvent& event)
{
    StickerWindow& w = m_sticker;
    const QPointF press = ScreenPoint(event);
    EndCanvasPan();
    if (StickerSelectionToolbar* toolbar = w.m_textSelection->Toolbar())
        toolbar->HideToolbar();
    w.m_textSelection->OnRelease();
    ApplyZoomFrame();
    w.m_wheelAnchor = QPointF(std::nan(""), std::nan(""));

    const double s = w.SafeScaling();
    const QPoint origin = w.GetWindowOriginPx();
    m_resizeStart.Corner = corner;
    m_resizeStart.WindowPx = QRectF(origin.x(), origin.y(), w.width() * s, w.height() * s);
    m_resizeStart.PressPx = press;
    m_resizeCurrent = press;
    m_resizeStart.Pictures.clear();
    for (const auto& picture : m_view->Pictures())
        m_resizeStart.Pictures.append(picture->Rect());
    m_resizing = true;
    UpdateResizeHints(true, std::nullopt);
    w.setCursor(CornerCursor(corner));
}

void StickerCanvasController::ScheduleResize()
{
    StickerFrameScheduler& frames = *m_sticker.m_frames;
    if (frames.IsPending(ResizeFrame))
        return;
    const quint64 generation = m_resizeGeneration;
    frames.Request(ResizeFrame, [this, generation] {
        if (generation == m_resizeGeneration)
            ApplyResizeFrame();
    });
}

void StickerCanvasController::ApplyResizeFrame()
{
    StickerWindow& w = m_sticker;
    if (!IsCanvasMode() || !m_view || !m_resizing ||
        m_resizeStart.Pictures.size() != qsizetype(m_view->Pictures().size()) || w.m_locked || w.m_clickThrough ||
        w.IsClosed())
        return;
    const double s = w.SafeScaling();
    const QPoint origin = w.GetWindowOriginPx();
    const CanvasLayout::ResizeFrame frame = CanvasLayout::ResizeTo(
        m_resizeStart, m_resizeCurrent, s, WorkArea(), QRectF(origin.x(), origin.y(), w.width() * s, w.height() * s));
    if (frame.Unchanged)
        return;
    m_view->SetBoardSize(frame.Board);
    for (qsizetype i = 0; i < frame.Pictures.size(); ++i)
        m_view->Pictures()[size_t(i)]->SetRect(frame.Pictures[i]);
    m_baseBoard = frame.Board;
    m_zoom = 1.0;
    ApplyCanvasWindowRect(frame.WindowPx);
}

void StickerCanvasController::ApplyCanvasWindowRect(const QRect& rect)
{
    StickerWindow& w = m_sticker;
    const double s = w.SafeScaling();
    int x = rect.x(), y = rect.y();
    Services::StickerGeometry::ClampVisibleContentPosition(
        x, y, w.GetVisibleContentInWindow(rect.width(), rect.height(), s), s, StickerWindow::GetStableWorkAreaRects());
    w.WriteWindowRect(QRect(x, y, rect.width(), rect.height()),
                      NativeMethods::SwpNoZOrder | NativeMethods::SwpNoActivate | NativeMethods::SwpFrameChanged);
    AfterGeometryChange();
}

void StickerCanvasController::AfterGeometryChange()
{
    ApplyCanvasShadow();
    Repaint();
    RefreshCanvasTextGeometry();
    m_sticker.RequestPinSync();
}

// ---- wheel

bool StickerCanvasController::HandleWheel(QWheelEvent& event)
{
    StickerWindow& w = m_sticker;
    if (!IsCanvasMode() || !m_view)
        return false;
    event.accept();
    EndCanvasPan();
    const int raw = event.angleDelta().y();
    if (w.m_locked || w.m_clickThrough || raw == 0)
        return true;
    const double notches = raw / 120.0;
    const auto fine = w.m_keyMap.constFind(u"sticker.finezoom"_qs);
    const int fineBinding = fine != w.m_keyMap.cend() && fine->Modifiers != 0
                                ? fine->Modifiers
                                : Core::BuiltinShortcutsStore::Modifier::Alt;
    const double ratio = StickerWindow::WheelZoomRatio(notches, event.modifiers(), true, fineBinding);
    const QPointF onWindow = event.position();
    if (event.modifiers() & Qt::ControlModifier) {
        m_pendingZoom *= ratio;
        m_zoomAnchorDip = onWindow;
        ScheduleZoomFrame();
        return true;
    }
    const QPointF p = ToBoard(onWindow);
    CanvasPicture* picture = m_view->Hit(p);
    if (!picture && !m_view->Pictures().empty())
        picture = m_view->Pictures().back().get();
    if (!picture)
        return true;
    picture->SetRect(CanvasLayout::ZoomPicture(picture->Rect(), picture->Image().size(), ratio, p, w.SafeScaling(),
                                               m_view->BoardSize()));
    Repaint();
    RefreshCanvasTextGeometry();
    w.RequestPinSync();
    return true;
}

void StickerCanvasController::ScheduleZoomFrame()
{
    StickerFrameScheduler& frames = *m_sticker.m_frames;
    if (frames.IsPending(ZoomFrame))
        return;
    frames.Request(ZoomFrame, [this] { ApplyZoomFrame(); });
}

void StickerCanvasController::ApplyZoomFrame()
{
    const double factor = std::exchange(m_pendingZoom, 1.0);
    m_sticker.m_frames->Cancel(ZoomFrame);
    if (factor != 1.0 && IsCanvasMode())
        ZoomCanvasWindow(factor, m_zoomAnchorDip);
}

void StickerCanvasController::ZoomCanvasWindow(double factor, const QPointF& anchorDip)
{
    StickerWindow& w = m_sticker;
    if (!m_view)
        return;
    EndCanvasPan();
    const double s = w.SafeScaling();
    const CanvasLayout::BoardZoom zoom = CanvasLayout::ZoomBoard(m_zoom, factor, m_baseBoard, m_view->BoardSize(),
                                                                 w.GetWindowOriginPx(), anchorDip, WorkArea(), s);
    if (!zoom.Changed)
        return;
    m_view->ScaleAll(zoom.Kx, zoom.Ky);
    m_view->SetBoardSize(zoom.Board);
    m_zoom = zoom.Zoom;
    m_view->ClampAll();
    ApplyCanvasWindowRect(zoom.WindowPx);
}

// ---- keys

bool StickerCanvasController::HandleKey(QKeyEvent& event)
{
    StickerWindow& w = m_sticker;
    if (w.IsAnnotationTextToolCurrent())
        return false;
    if (w.ShortcutMatches(QStringLiteral("sticker.canvas"), event)) {
        ToggleCanvasMode();
        return true;
    }
    if (!IsCanvasMode())
        return false;
    if (event.key() == Qt::Key_Control) {
        UpdateResizeHints(true, std::nullopt);
        return true;
    }
    EndCanvasPan();
    UpdateResizeHints(false, std::nullopt);
    if (w.ShortcutMatches(QStringLiteral("sticker.close"), event)) {
        w.close();
    } else if (w.ShortcutMatches(QStringLiteral("sticker.copy"), event)) {
        if (!w.m_textSelection->CopySelectedText())
            w.OnCopyImageClick();
    } else if (w.ShortcutMatches(QStringLiteral("sticker.save"), event)) {
        w.OnSaveImageClick();
    } else if (w.ShortcutMatches(QStringLiteral("sticker.lock"), event)) {
        w.ToggleLock();
    } else if (w.m_focused && w.ShortcutMatches(QStringLiteral("sticker.shadow"), event)) {
        w.m_manualShadow = !w.ShouldPaintWindowShadow();
        w.m_shadowManuallySet = true;
        w.ApplyShadow();
        StickerToastWindow::Show(w.m_manualShadow ? QStringLiteral("贴图阴影：开") : QStringLiteral("贴图阴影：关"),
                                 &w);
    } else if (w.ShortcutMatches(QStringLiteral("sticker.penetrate"), event)) {
        w.ToggleMousePenetration();
    } else if (w.ShortcutMatches(QStringLiteral("sticker.annotate"), event) && !w.m_locked && !w.m_clickThrough) {
        ExitCanvasMode();
        return false;
    }
    return true;
}

// ---- drops

bool StickerCanvasController::CanAcceptCanvasDrop(const QMimeData* data, Qt::KeyboardModifiers modifiers) const
{
    const StickerWindow& w = m_sticker;
    Services::CanvasDropRule::Target target;
    target.Sticker = &w;
    target.Locked = w.m_locked;
    target.ClickThrough = w.m_clickThrough;
    target.ResizingBoard = m_resizing;
    target.CutOutRunning = w.m_cutout->MattingBusy() > 0;
    target.TranslationRunning = w.m_translateBusy.load() > 0;
    target.HasSourceImage = !w.m_sourceImage.isNull();
    const StickerLayer* box = w.Layer(u"TextViewbox"_qs);
    const StickerLayer* swatch = w.Layer(u"StickerColorSwatch"_qs);
    target.TextSticker = box && box->Visible;
    target.ColorSticker = swatch && swatch->Visible;
    target.ThumbnailOrTransition = w.m_thumbnailMode || w.m_thumbApplyPending;
    Services::CanvasDropRule::DragOut dragOut;
    StickerWindow* source = StickerExportController::DragOutSource();
    dragOut.Source = source;
    dragOut.SourceClosed = source && source->IsClosingOrClosed();
    dragOut.Path = StickerExportController::DragOutPath();
    return Services::CanvasDropRule::CanAccept(target, dragOut, data, modifiers);
}

void StickerCanvasController::OnCanvasDragOver(QDragMoveEvent& event)
{
    if (CanAcceptCanvasDrop(event.mimeData(), event.modifiers())) {
        event.setDropAction(Qt::CopyAction);
        event.accept();
    } else {
        event.setDropAction(Qt::IgnoreAction);
        event.ignore();
    }
}

void StickerCanvasController::OnCanvasDrop(QDropEvent& event)
{
    StickerWindow& w = m_sticker;
    if (!CanAcceptCanvasDrop(event.mimeData(), event.modifiers())) {
        event.ignore();
        return;
    }
    QPointer<StickerWindow> source = StickerExportController::DragOutSource();
    try {
        QImage loaded = Core::CaptureHistoryStore::LoadBitmapDetached(StickerExportController::DragOutPath());
        if (loaded.isNull())
            throw std::runtime_error("the dragged picture cannot be read");
        if (!IsCanvasMode())
            ToggleCanvasMode();
        if (!IsCanvasMode() || !m_view || !source) {
            event.ignore();
            return;
        }
        const double s = w.SafeScaling();
        const double k = source->SafeScaling() / s;
        const double width = source->DisplayWidthDipAt(source->Scale()) * k;
        const double height = source->DisplayHeightDipAt(source->Scale()) * k;
        const QPointF p = ToBoard(event.position());
        std::unique_ptr<CanvasPicture> picture =
            CanvasPicture::Create(loaded, m_nextId, QRectF(p.x() - width / 2, p.y() - height / 2, width, height));
        if (!picture)
            throw std::runtime_error("the picture cannot be made");
        ++m_nextId;
        CanvasPicture& added = m_view->Append(std::move(picture));
        added.SetRect(CanvasLayout::ClampPicture(added.Rect(), m_view->BoardSize()));
        Repaint();
        InvalidateCanvasText(true);
        RefreshCanvasTextGeometry();
        w.m_textSelection->RetainWordMarkLayer();
        w.RequestPinSync();
        source->SetCloseAfterDragOut(true);
        w.BringStickerToFront();
        event.setDropAction(Qt::CopyAction);
        event.accept();
        AppLogger::Info(QStringLiteral("StickerWindow: 贴图并入画布 图片=%1").arg(m_view->Pictures().size()));
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("StickerWindow: 合并画布贴图失败"), error);
        event.ignore();
    }
}

// ---- layered surface

bool StickerCanvasController::SetCanvasPinPictures(LayeredPinSurface& surface)
{
    if (!m_view)
        return false;
    return surface.SetPictures(m_view->PinPictures(m_sticker.GetWindowOriginPx(), m_sticker.SafeScaling()));
}

bool StickerCanvasController::TryBuildCanvasPinFrame(PinFrame& f, QString& reason)
{
    StickerWindow& w = m_sticker;
    f = PinFrame{};
    QRect win;
    const Platform::NativeHandle handle = w.NativeWindow();
    const double s = w.SafeScaling();
    if (!m_view || !handle || !NativeMethods::GetWindowRect(handle, win) ||
        !CanvasLayout::PinSizeAligned(QSizeF(w.width(), w.height()), win.size(), s)) {
        reason = QStringLiteral("画布托管尺寸与原生窗口尚未对齐");
        return false;
    }
    const QRectF content = CanvasLayout::PinContentRect(win.topLeft(), m_view->BoardSize(), s);
    f.ImageX = content.x();
    f.ImageY = content.y();
    f.ImageW = content.width();
    f.ImageH = content.height();
    f.ClipL = content.left();
    f.ClipT = content.top();
    f.ClipR = content.right();
    f.ClipB = content.bottom();
    f.WindowL = win.x();
    f.WindowT = win.y();
    f.WindowR = win.x() + win.width();
    f.WindowB = win.y() + win.height();
    if (Controls::StickerShadowLayer* shadow = w.m_shadowLayer; shadow && shadow->IsShadowEnabled()) {
        f.HasHalo = true;
        f.CardX = content.x();
        f.CardY = content.y();
        f.CardW = content.width();
        f.CardH = content.height();
        f.HaloExtent = Controls::StickerShadowLayer::ExtentDip * s;
        f.HaloSigma = Controls::StickerShadowLayer::SigmaDip * s;
        f.HaloArgb = shadow->ShadowColor().rgba();
    }
    f.HasChecker = true;
    f.CheckerX = content.x();
    f.CheckerY = content.y();
    f.CheckerW = content.width();
    f.CheckerH = content.height();
    f.CheckerBgArgb =
        ThemeColour(&m_sticker, u"OztCheckerboardBgColor"_qs, QColor(0xF7, 0xF8, 0xFA), QColor(0x18, 0x19, 0x1E))
            .rgba();
    f.CheckerTileArgb =
        ThemeColour(&m_sticker, u"OztCheckerboardTileColor"_qs, QColor(0xE9, 0xEC, 0xF8), QColor(0x22, 0x24, 0x32))
            .rgba();
    f.CheckerCell = std::max(1, SaturatingRoundToInt(CheckerCellDip * s));
    f.ConstantAlpha = w.StickerOpacityAlpha();
    reason.clear();
    return true;
}

// ---- text on the pictures

QFuture<StickerCanvasController::WordList> StickerCanvasController::RecognizeCanvasPictureAsync(const QImage& image)
{
    const QImage copy = image.copy();
    return Services::CaptureSession::GetSharedOcrService()->ExtractTextRegionsAsync(copy);
}

QFuture<StickerCanvasController::WordList> StickerCanvasController::RecognizeCanvasWordsAsync()
{
    // A coroutine of its own, so the caller keeps a plain future.
    auto run = [](StickerCanvasController* self, QPointer<StickerWindow> sticker,
                  int generation) -> QCoro::Task<WordList> {
        const auto stale = [&] {
            return !sticker || sticker->IsClosingOrClosed() || !self->IsCanvasMode() || !self->m_view ||
                   sticker->m_textSelection->WordRegionGeneration() != generation;
        };
        if (stale())
            co_return WordList{};
        // Creation order, not stacking order.
        std::vector<CanvasPicture*> pictures;
        for (const auto& picture : self->m_view->Pictures())
            pictures.push_back(picture.get());
        std::sort(pictures.begin(), pictures.end(), [](auto* a, auto* b) { return a->Id() < b->Id(); });
        for (CanvasPicture* picture : pictures) {
            if (stale())
                co_return WordList{};
            if (picture->Words())
                continue;
            const QImage image = picture->Image();
            const Services::SharedRecognition<WordList>::Start start = [image] {
                return RecognizeCanvasPictureAsync(image);
            };
            // The picture may go while its run is awaited: its shared state stays.
            Services::SharedRecognition<WordList> recognition = picture->Recognition();
            co_await recognition.Recognize(start);
        }
        if (stale())
            co_return WordList{};
        co_return self->m_view->ProjectWords(sticker->SafeScaling(), self->m_owners);
    };
    QPromise<WordList> promise;
    QFuture<WordList> future = promise.future();
    auto deliver = [](QPromise<WordList> out, QCoro::Task<WordList> work) -> QCoro::Task<void> {
        out.start();
        try {
            WordList words = co_await std::move(work);
            out.addResult(std::move(words));
        } catch (...) {
            out.setException(std::current_exception());
        }
        out.finish();
    };
    const QPointer<StickerWindow> sticker(&m_sticker);
    deliver(std::move(promise), run(this, sticker, m_sticker.m_textSelection->WordRegionGeneration()));
    return future;
}

void StickerCanvasController::RefreshCanvasTextGeometry()
{
    StickerWindow& w = m_sticker;
    if (!IsCanvasMode() || !m_view)
        return;
    if (StickerLayer* overlay = w.Layer(u"StickerCanvas"_qs))
        overlay->Geometry = QRectF(QPointF(0, 0), m_view->BoardSize());
    // Moving, zooming or restacking only projects again; the next text
    // request recognises the pictures still missing.
    std::optional<WordList> words;
    if (m_view->AnyUnrecognised())
        m_owners.clear();
    else
        words = m_view->ProjectWords(w.SafeScaling(), m_owners);
    w.m_textSelection->SetCanvasWords(std::move(words));
}

void StickerCanvasController::InvalidateCanvasText(bool keepMarks)
{
    StickerWindow& w = m_sticker;
    m_owners.clear();
    w.m_textSelection->OnCanvasTextInvalidated(keepMarks);
    if (StickerLayer* overlay = w.Layer(u"StickerCanvas"_qs)) {
        overlay->Geometry.moveTopLeft(QPointF(0, 0));
        if (m_view)
            overlay->Geometry.setSize(m_view->BoardSize());
    }
}

bool StickerCanvasController::CanvasBandAt(int firstIndex, const QPointF& boardPx) const
{
    if (!IsCanvasMode() || !m_view)
        return true;
    return m_view->BandMayClaim(firstIndex, m_owners, boardPx, m_sticker.SafeScaling());
}

bool StickerCanvasController::CanvasBandsSharePicture(int firstA, int firstB) const
{
    if (!IsCanvasMode())
        return true;
    return Services::CanvasTextProjection::BandsSharePicture(firstA, firstB, m_owners);
}

} // namespace Ostrane::Windows
