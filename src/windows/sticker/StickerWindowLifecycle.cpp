// StickerWindow: opening, focus, deactivation and closing; the context menu
// and the shortcut map it shows.

#include "windows/sticker/StickerWindow.h"

#include "windows/sticker/StickerCanvasController.h"
#include "windows/sticker/StickerTextSelectionController.h"
#include "windows/sticker/StickerTranslateController.h"

#include "base/logging/AppLogger.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "platform/windows/WindowPresentationHelper.h"
#include "services/sticker/StickerArchiveStore.h"
#include "themes/ThemeResolver.h"
#include "themes/WorkspaceMenus.h"
#include "windows/sticker/StickerAnnotationController.h"
#include "windows/sticker/StickerColorPickController.h"
#include "windows/sticker/StickerContentView.h"
#include "windows/sticker/StickerCutoutController.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerFrameScheduler.h"
#include "windows/sticker/StickerImageAdjustController.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerMenuMarks.h"
#include "windows/sticker/StickerPresetMenuController.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerTextBlock.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QWindow>

#include <cmath>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::BuiltinShortcutsStore;
using Platform::NativeMethods;
using Platform::UiDispatcher;
using Platform::WindowHelper;

namespace {

struct MenuItemEntry
{
    const char16_t* Name;
    const char16_t* Header;
    const char16_t* ShortcutId; // empty: no gesture
    bool SeparatorBefore = false;
    bool Danger = false;
};

const MenuItemEntry MenuItems[] = {
    {u"MenuLock", u"锁定", u"sticker.lock"},
    {u"MenuPenetrate", u"鼠标穿透", u"sticker.penetrate"},
    {u"MenuThumbnailMode", u"缩略图模式", u"sticker.thumbnail"},
    {u"MenuCanvasMode", u"画布模式", u"sticker.canvas"},
    {u"MenuFitToScreen", u"适配屏幕", u""},
    {u"MenuAnnotationToolbar", u"贴图工具栏", u"", true},
    {u"MenuImageAdjust", u"图像处理", u""},
    {u"MenuSize", u"大小(100%)", u""},
    {u"MenuOpacity", u"不透明度(100%)", u""},
    {u"MenuSelectableText", u"文本可选择", u"", true},
    {u"MenuClearSelectionMarks", u"清除划词标注", u""},
    {u"MenuCopyImage", u"复制图像", u"sticker.copy", true},
    {u"MenuMatting", u"智能抠图", u""},
    {u"MenuTranslate", u"翻译", u"sticker.translate"},
    {u"MenuSaveImage", u"另存为图片", u"sticker.save"},
    {u"MenuClose", u"关闭贴图", u"sticker.close", true, true},
};

QIcon MenuIcon(bool on)
{
    return StickerMenuMarks::MenuIcon(on);
}

void SetOn(QAction* action, bool on)
{
    StickerMenuMarks::SetOn(action, on);
}

} // namespace

// ---- context menu

void StickerWindow::BuildContextMenu()
{
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("StickerContextMenu"));
    Themes::WorkspaceMenus::IncludeInto(m_contextMenu);
    for (const MenuItemEntry& entry : MenuItems) {
        if (entry.SeparatorBefore)
            m_contextMenu->addSeparator();
        QAction* action = m_contextMenu->addAction(QString::fromUtf16(entry.Header));
        action->setObjectName(QString::fromUtf16(entry.Name));
        action->setProperty("header", action->text());
        action->setProperty("shortcutId", QString::fromUtf16(entry.ShortcutId));
        action->setProperty("class", entry.Danger ? QStringList{u"danger"_qs} : QStringList{});
        action->setIcon(MenuIcon(false));
        m_menuItems.insert(action->objectName(), action);
    }
    m_menuItems.value(u"MenuClearSelectionMarks"_qs)->setVisible(false);

    // Image processing: every tagged item goes to the adjustment handler.
    auto* adjust = new QMenu(m_contextMenu);
    const auto addAdjust = [&](const QString& name, const QString& header, const QString& tag) {
        QAction* action = adjust->addAction(header);
        action->setObjectName(name);
        action->setProperty("tag", tag);
        action->setIcon(MenuIcon(false));
        return action;
    };
    addAdjust(QString(), u"向右旋转 90°"_qs, u"rotR"_qs);
    addAdjust(QString(), u"向左旋转 90°"_qs, u"rotL"_qs);
    addAdjust(QString(), u"水平翻转"_qs, u"flipH"_qs);
    addAdjust(QString(), u"垂直翻转"_qs, u"flipV"_qs);
    adjust->addSeparator();
    addAdjust(u"MenuAdjustGray"_qs, u"灰度化"_qs, u"gray"_qs);
    addAdjust(u"MenuAdjustInvert"_qs, u"反色"_qs, u"invert"_qs);
    addAdjust(u"MenuAdjustBrightness"_qs, u"亮度(0%)"_qs, QString());
    adjust->addSeparator();
    addAdjust(u"MenuAdjustResetGeometry"_qs, u"重置旋转与翻转"_qs, u"resetGeo"_qs);
    addAdjust(u"MenuAdjustResetAll"_qs, u"重置所有图像处理"_qs, u"resetAll"_qs);
    m_menuItems.value(u"MenuImageAdjust"_qs)->setMenu(adjust);

    auto* matting = new QMenu(m_contextMenu);
    for (const auto& [name, header] :
         {std::pair{u"MenuPortraitMatting"_qs, u"人像抠图"_qs}, std::pair{u"MenuGeneralMatting"_qs, u"通用抠图"_qs}}) {
        QAction* action = matting->addAction(MenuIcon(false), header);
        action->setObjectName(name);
    }
    QAction* separator = matting->addSeparator();
    separator->setObjectName(u"MenuMattingSeparator"_qs);
    separator->setVisible(false);
    QAction* restore = matting->addAction(MenuIcon(false), u"恢复原图"_qs);
    restore->setObjectName(u"MenuRestoreOriginalImage"_qs);
    restore->setVisible(false);
    m_menuItems.value(u"MenuMatting"_qs)->setMenu(matting);
    connect(m_menuItems.value(u"MenuClose"_qs), &QAction::triggered, this, &QWidget::close);
    connect(m_menuItems.value(u"MenuLock"_qs), &QAction::triggered, this, &StickerWindow::ToggleLock);
    connect(m_menuItems.value(u"MenuPenetrate"_qs), &QAction::triggered, this, &StickerWindow::ToggleMousePenetration);
    connect(m_menuItems.value(u"MenuThumbnailMode"_qs), &QAction::triggered, this, &StickerWindow::ToggleThumbnailMode);
    connect(m_menuItems.value(u"MenuFitToScreen"_qs), &QAction::triggered, this, &StickerWindow::FitStickerToWorkArea);
    connect(m_contextMenu, &QMenu::aboutToShow, this, &StickerWindow::UpdateContextMenuState);
}

void StickerWindow::UpdateContextMenuState()
{
    if (!m_contextMenu)
        return;
    m_textSelection->RefreshClearMarksMenuItem();
    if (Core::BuiltinShortcutsStore::ChangeVersion() != m_shortcutRevision) {
        m_keyMap = BuiltinShortcutsStore::LoadGroupMap(QStringLiteral("sticker"));
        m_shortcutRevision = BuiltinShortcutsStore::ChangeVersion();
    }
    for (QAction* action : std::as_const(m_menuItems)) {
        const QString id = action->property("shortcutId").toString();
        const QString header = action->property("header").toString();
        const auto binding = m_keyMap.constFind(id);
        // Display only: the keys themselves go through the sticker's key handler.
        const bool gesture = !id.isEmpty() && binding != m_keyMap.cend() && binding->Key != 0;
        action->setText(gesture ? header + u'\t' + BuiltinShortcutsStore::Format(*binding) : header);
    }
    SetOn(m_menuItems.value(u"MenuLock"_qs), m_locked);
    SetOn(m_menuItems.value(u"MenuPenetrate"_qs), m_clickThrough);
    SetOn(m_menuItems.value(u"MenuThumbnailMode"_qs), m_thumbnailMode);
    UpdateSelectableTextMenuItem();
    // Only a sticker larger than the work area can be fitted.
    double fit = 1;
    m_menuItems.value(u"MenuFitToScreen"_qs)
        ->setEnabled(!m_locked && !m_thumbnailMode && TryComputeFitScaleToWorkArea(fit) && m_scale - 0.001 > fit);
    for (const auto& name :
         {u"MenuThumbnailMode"_qs, u"MenuPenetrate"_qs, u"MenuSelectableText"_qs, u"MenuCopyImage"_qs})
        m_menuItems.value(name)->setEnabled(!m_locked);
    m_menuItems.value(u"MenuLock"_qs)->setEnabled(true);
    m_presetMenu->UpdateExtendedMenuState();
    m_cutout->UpdateMenuState();
    if (m_canvas)
        m_canvas->UpdateCanvasMenuState();
}

void StickerWindow::UpdateSelectableTextMenuItem()
{
    SetOn(m_menuItems.value(u"MenuSelectableText"_qs), m_textSelectable);
}

void StickerWindow::OpenContextMenu()
{
    UpdateContextMenuState();
    QPoint cursor;
    const QPoint at =
        NativeMethods::GetCursorPos(cursor) ? (QPointF(cursor) / devicePixelRatioF()).toPoint() : QCursor::pos();
    m_contextMenu->popup(at);
}

// ---- shortcuts

void StickerWindow::RefreshCloudShortcuts()
{
    m_keyMap = BuiltinShortcutsStore::LoadGroupMap(QStringLiteral("sticker"));
    m_shortcutRevision = BuiltinShortcutsStore::ChangeVersion();
    UpdateContextMenuState();
}

bool StickerWindow::ShortcutMatches(const QString& id, const QKeyEvent& event)
{
    if (m_shortcutRevision != BuiltinShortcutsStore::ChangeVersion())
        RefreshCloudShortcuts();
    const auto pickHold = m_keyMap.constFind(QStringLiteral("sticker.pickhold"));
    int pickHoldModifiers =
        pickHold == m_keyMap.cend() ? int(BuiltinShortcutsStore::Modifier::Shift) : pickHold->Modifiers;
    const auto binding = m_keyMap.constFind(id);
    if (binding == m_keyMap.cend())
        return false;
    // The pick-hold key may stay held while the picker's own keys are used.
    if (!m_colorPick || !m_colorPick->IsPickerVisible())
        pickHoldModifiers = 0;
    const int tolerated = (pickHoldModifiers | BuiltinShortcutsStore::Modifier::Shift) & ~binding->Modifiers;
    return BuiltinShortcutsStore::Matches(*binding, BuiltinShortcutsStore::KeyOfEvent(event),
                                          BuiltinShortcutsStore::ModifiersOfEvent(event) & ~tolerated);
}

void StickerWindow::keyPressEvent(QKeyEvent* event)
{
    // The sticker's own keys were seen on their way in (eventFilter).
    QWidget::keyPressEvent(event);
}

void StickerWindow::keyReleaseEvent(QKeyEvent* event)
{
    QWidget::keyReleaseEvent(event);
}

// ---- events

bool StickerWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (QWindow* window = windowHandle()) {
            window->installEventFilter(this);
            m_frames->SetWindow(window);
        }
        break;
    case QEvent::WindowDeactivate:
        OnWindowDeactivated();
        break;
    case QEvent::WindowActivate:
        BringStickerToFront();
        break;
    case QEvent::Move:
        UpdateHitRegion();
        m_annotation->UpdateAnnotationPalettePosition();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void StickerWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOutChildren();
    OnWindowSizeChanged();
    if (m_clickThrough)
        PublishPenetrationTargets();
}

// ---- opening

void StickerWindow::OnWindowOpened()
{
    m_opened = true;
    const Platform::NativeHandle handle = NativeWindow();

    WindowHelper::AllowAnyPixelSize(handle);
    // The rectangle asked for before the window was on screen, in whole
    // pixels that Qt's logical geometry could not express.
    if (m_pendingOriginPx || m_pendingSizePx) {
        QRect current;
        NativeMethods::GetWindowRect(handle, current);
        const QRect wanted(m_pendingOriginPx.value_or(current.topLeft()), m_pendingSizePx.value_or(current.size()));
        m_pendingOriginPx.reset();
        m_pendingSizePx.reset();
        WriteWindowRect(wanted, NativeMethods::SwpNoZOrder | NativeMethods::SwpNoActivate);
    }

    try {
        const bool compositor = WindowHelper::HasCompositor();
        AppLogger::Info(QStringLiteral("[合成模式取证] 合成器=%1 视觉深度=%2 ⇒ %3")
                            .arg(compositor ? u"有"_qs : u"无"_qs)
                            .arg(WindowHelper::GetWindowDepth(handle))
                            .arg(compositor ? u"逐像素透明"_qs : u"外形裁到卡片"_qs));
        ApplyBoundingShape();
    } catch (...) {
    }

    const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Load();
    if (!m_shadowManuallySet)
        m_manualShadow = settings->StickerDefaultShadow;
    m_textSelectable = settings->StickerTextSelectable;

    if (!m_initialScaleChecked) {
        m_initialScaleChecked = true;
        const double k = std::min(m_scale, GetMaxScale());
        const double desktop = devicePixelRatioF();
        if (m_scalingPreset <= 0 || desktop <= 0 || std::abs(m_scalingPreset - desktop) > 0.0001 || k != m_scale) {
            m_scale = k;
            ApplyScale(false);
        }
    }
    ClampOversizedWindowIntoWorkArea();
    m_lastDragTarget = QPoint(NoTarget, NoTarget);
    ApplyDragMove(GetWindowOriginPx());
    UpdateHitRegion();
    ApplyShadow();
    UpdateContextMenuState();
    WindowHelper::DisableIme(handle);
    HideFromAltTab();

    InitLayeredPinSurface();
    BringStickerToFront();
    const QPointer<StickerWindow> self(this);
    UiDispatcher::Post(UiDispatcher::Priority::Background, [self] {
        if (self && !self->m_closed)
            self->SaveArchiveSnapshot();
    });
    OnUsageOpened();
    if (m_textSelectable)
        m_textSelection->SetTextSelectable(true);
    m_textSelection->PreWarmStickerOcr();
    emit Opened();
}

void StickerWindow::ApplyBoundingShape()
{
    // Without a compositor the transparent margin would show black: only
    // the card is drawn.
    if (!m_boundingShaped && WindowHelper::HasCompositor())
        return;
    m_boundingShaped = true;
    const QRect window = WindowRectPx();
    const int m = int(std::lround(ShadowMarginDip * SafeScaling()));
    WindowHelper::SetBoundingRegion(
        NativeWindow(), QRegion(m, m, std::max(1, window.width() - 2 * m), std::max(1, window.height() - 2 * m)));
}

void StickerWindow::HideFromAltTab()
{
    try {
        const Platform::NativeHandle handle = NativeWindow();
        if (handle && !WindowHelper::HideFromTaskSwitchers(handle))
            throw std::runtime_error("_NET_WM_STATE not changed");
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("StickerWindow.HideFromAltTab failed: "), exception);
    }
}

// ---- focus

void StickerWindow::NotifyFocused()
{
    m_focused = true;
    ApplyShadow();
    if (isVisible())
        Services::WindowPresentationHelper::BringNativeToForeground(NativeWindow());
    m_annotation->UpdateAnnotationPalettePosition();
}

void StickerWindow::NotifyUnfocused()
{
    m_focused = false;
    ApplyShadow();
    m_annotation->OnStickerUnfocused();
}

void StickerWindow::OnWindowDeactivated()
{
    m_canvas->OnDeactivated();
    m_textSelection->HideFloatElements();
    if (m_windowDrag) {
        // Another window took the pointer from the drag.
        if (m_contextMenu)
            m_contextMenu->hide();
        EndStickerDrag(QStringLiteral("指针捕获中断"));
        return;
    }
    if (m_contextMenu && m_contextMenu->isVisible())
        m_contextMenu->hide();
    EndEdgeResize();
    if (m_envelopeActive)
        CommitWheelGesture(QStringLiteral("窗口失活"));
    if (!m_annotationMode) {
        StickerFocusManager::ClearFocus(this);
        return;
    }
    const QPointer<StickerWindow> self(this);
    UiDispatcher::Post(UiDispatcher::Priority::Background, [self] {
        if (self)
            self->CheckAnnotationOwnership();
    });
}

void StickerWindow::CheckAnnotationOwnership()
{
    if (!m_annotationMode || isActiveWindow())
        return;
    const Platform::NativeHandle foreground = NativeMethods::GetForegroundWindow();
    const quint32 pid = foreground ? NativeMethods::GetWindowThreadProcessId(foreground) : 0;
    const bool sameProcess = foreground && pid == quint32(QCoreApplication::applicationPid());
    AnnoDiag(QStringLiteral("失活复核 fg=%1 pid=%2 同进程=%3 → %4")
                 .arg(foreground)
                 .arg(pid)
                 .arg(sameProcess ? u"True"_qs : u"False"_qs, sameProcess ? u"保持标注"_qs : u"退出标注"_qs));
    if (!sameProcess)
        StickerFocusManager::ClearFocus(this);
}

// ---- closing

void StickerWindow::closeEvent(QCloseEvent* event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    // The drag runs the toolkit's own loop with this window as its source:
    // the window closes once the drag has returned.
    if (m_dragOutRunning) {
        m_closeAfterDragOut = true;
        event->ignore();
        return;
    }
    m_closing = true;
    OnWindowClosing();
    QWidget::closeEvent(event);
    OnClosed();
}

void StickerWindow::OnWindowClosing()
{
    try {
        QRect rect;
        if (NativeWindow() && ReadWindowRect(rect))
            m_closingWindowRect = rect;
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("StickerWindow: 关窗前量窗口矩形失败，存档位置退回 Avalonia 值。") +
                        QString::fromUtf8(exception.what()));
    }
}

void StickerWindow::OnClosed()
{
    // A canvas closes as its merged board; the pictures go with the window.
    m_canvas->ExitCanvasMode();
    m_canvas->DisposeCanvasPictures();
    if (m_historyId.isEmpty())
        EnsureHistoryRecorded();
    m_closed = true;
    EndStickerDrag(QStringLiteral("窗口关闭"));
    DisposeLayeredPinSurface();
    EndEdgeResize();
    if (m_hitTransparencyInstalled)
        UninstallWheelHitTransparency();
    else
        UpdateHitRegion();
    ExitAnnotationMode(QStringLiteral("OnClosed"));
    m_cutout->DropPreCutoutImage();
    m_imageAdjust->DisposeImageAdjustResources();
    HideTranslatingOverlay();
    Services::StickerArchiveStore::TryWrite(BuildArchiveSnapshot());
    FlushAnnotationImagesToHistory();
    m_annotation->DisposeAnnotationSession();
    m_annotation->ClosePalette();
    if (!m_historyId.isEmpty()) {
        const auto& words = m_textSelection->Words().WordRegions();
        if (StickerKindTag() != u"image"_qs) {
            if (m_text)
                Core::CaptureHistoryStore::TrySetText(m_historyId, *m_text);
        } else if (words && !words->isEmpty()) {
            Core::CaptureHistoryStore::TrySetText(m_historyId, StickerWordModel::BuildTextFromWordRegions(*words));
        }
    }
    m_textSelection->OnClosed();
    m_translation->OnClosed();
    StickerFocusManager::ClearFocus(this);
    SyncPenetrationRegistry(nullptr, this);
    if (m_contextMenu)
        m_contextMenu->hide();
    // The pictures go with the window; a clean image that is the source
    // itself is one picture, released once.
    m_cleanImage = QImage();
    m_sourceImage = QImage();
    m_displayImage = QImage();
    m_visibleBoundsBitmap = QImage();
    m_restoredShapes.clear();
    m_restoredTexts.clear();
    Services::StickerArchiveStore::RequestSessionSync();
    StickerRegistry::NotifyMemoryFreed(QStringLiteral("StickerClosed"));
    emit Closed();
}

} // namespace Ostrane::Windows
