// StickerWindow: lock, mouse click-through and the one right-click catch that
// keeps click-through stickers reachable through their context menu.

#include "windows/sticker/StickerWindow.h"

#include "base/logging/AppLogger.h"
#include "platform/gestures/ClickThroughMouseHook.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/windows/WindowHelper.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerToastWindow.h"

#include <QMenu>
#include <QPointer>

namespace Ostrane::Windows {

using Core::AppLogger;
using Platform::ClickThroughMouseHook;
using Platform::UiDispatcher;
using Platform::WindowHelper;

namespace {

// UI thread only; the hook's thread reads only what is published to it.
struct PenetrationState
{
    QList<QPointer<StickerWindow>> Registry;
    std::unique_ptr<ClickThroughMouseHook> Hook;
    std::shared_ptr<const ClickThroughMouseHook::Targets> Targets =
        std::make_shared<const ClickThroughMouseHook::Targets>();
};

PenetrationState& Penetration()
{
    static PenetrationState state;
    return state;
}

} // namespace

// ---- lock

void StickerWindow::ToggleLock()
{
    if (m_closed)
        return;
    EndStickerDrag(QStringLiteral("切换锁定"));
    FinalizeAnnotationForGeometryChange(QStringLiteral("锁定"));
    m_locked = !m_locked;
    ApplyShadow();
    UpdateContextMenuState();
    StickerToastWindow::ShowAtTopCore(m_locked ? QStringLiteral("贴图已锁定") : QStringLiteral("贴图已解锁"), true);
    SaveArchiveSnapshot();
}

// ---- click-through

void StickerWindow::ToggleMousePenetration()
{
    if (m_closed)
        return;
    ApplyMousePenetration(!m_clickThrough);
    UpdateContextMenuState();
    if (m_clickThrough) {
        StickerFocusManager::ClearFocus(this);
        StickerToastWindow::ShowAtTopCore(QStringLiteral("已开启鼠标穿透"), true);
    } else {
        StickerToastWindow::ShowAtTopCore(QStringLiteral("已关闭鼠标穿透"), true);
    }
}

void StickerWindow::ApplyMousePenetration(bool on)
{
    if (on != m_clickThrough)
        EndStickerDrag(QStringLiteral("切换穿透"));
    m_clickThrough = on;
    ApplyShadow();
    if (!NativeWindow()) {
        AppLogger::Warn(QStringLiteral("StickerWindow: 切换鼠标穿透时取不到窗口句柄，本次未生效"));
        SyncPenetrationRegistry(nullptr, this);
        return;
    }
    try {
        ApplyClickThroughInputRegion();
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("StickerWindow.ApplyMousePenetration failed: "), exception);
    }
    SyncPenetrationRegistry(on ? this : nullptr, on ? nullptr : this);
    SaveArchiveSnapshot();
}

void StickerWindow::ApplyClickThroughInputRegion()
{
    const Platform::NativeHandle handle = NativeWindow();
    if (m_clickThrough) {
        WindowHelper::SetWholeWindowClickThrough(handle, true);
    } else if (m_hitTransparencyInstalled) {
        // The envelope's region comes back.
        m_hitTransparencyInstalled = WindowHelper::MakeSelectiveHitTestTransparent(handle, [this] {
            return QRegion(Services::StickerZoomMath::HitRectToWindow(GetEffectiveHitRectDip(), SafeScaling()));
        });
    } else {
        WindowHelper::SetWholeWindowClickThrough(handle, false);
    }
    UpdateHitRegion();
}

void StickerWindow::SyncPenetrationRegistry(StickerWindow* add, StickerWindow* remove)
{
    PenetrationState& state = Penetration();
    state.Registry.removeIf([remove](const QPointer<StickerWindow>& sticker) { return !sticker || sticker == remove; });
    if (add && !state.Registry.contains(add))
        state.Registry.append(add);
    PublishPenetrationTargets();
    if (!state.Targets->empty())
        EnsureMouseHookInstalled();
    else
        UninstallMouseHookIfUnused();
}

void StickerWindow::PublishPenetrationTargets()
{
    PenetrationState& state = Penetration();
    auto targets = std::make_shared<ClickThroughMouseHook::Targets>();
    for (const QPointer<StickerWindow>& sticker : std::as_const(state.Registry)) {
        if (!sticker)
            continue;
        if (const Platform::NativeHandle handle = sticker->NativeWindow())
            targets->push_back({handle, sticker->WindowRectPx()});
    }
    state.Targets = std::move(targets);
    if (state.Hook)
        state.Hook->Publish(state.Targets);
}

QList<StickerWindow*> StickerWindow::PenetrationRegistry()
{
    QList<StickerWindow*> list;
    for (const QPointer<StickerWindow>& sticker : std::as_const(Penetration().Registry)) {
        if (sticker)
            list.append(sticker.data());
    }
    return list;
}

bool StickerWindow::IsMouseHookInstalled()
{
    return Penetration().Hook != nullptr;
}

void StickerWindow::EnsureMouseHookInstalled()
{
    PenetrationState& state = Penetration();
    if (state.Hook)
        return;
    auto hook = ClickThroughMouseHook::Create(
        [](Platform::NativeHandle window, QPoint point) { PostPenetrationContextMenu(window, point.x(), point.y()); });
    hook->Publish(state.Targets);
    quint32 error = 0;
    if (!hook->Install(error)) {
        AppLogger::Write(
            QStringLiteral("ERROR"),
            QStringLiteral("StickerWindow: Failed to install global mouse hook. Error code: %1").arg(error));
        return;
    }
    state.Hook = std::move(hook);
    AppLogger::Info(
        QStringLiteral("StickerWindow: 全局鼠标钩子已挂（仅穿透态贴图需要，穿透态数=%1）").arg(state.Targets->size()));
}

void StickerWindow::UninstallMouseHookIfUnused()
{
    PenetrationState& state = Penetration();
    if (!state.Hook)
        return;
    state.Hook.reset();
    AppLogger::Info(QStringLiteral("StickerWindow: 全局鼠标钩子已卸（已无穿透态贴图，本软件不再占用系统输入链）"));
}

void StickerWindow::PostPenetrationContextMenu(quint64 window, int x, int y)
{
    UiDispatcher::Post(UiDispatcher::Priority::Input, [window, x, y] {
        try {
            StickerWindow* target = nullptr;
            for (StickerWindow* sticker : StickerRegistry::Open()) {
                if (sticker->IsClickThrough() && sticker->NativeWindow() == window) {
                    target = sticker;
                    break;
                }
            }
            if (!target || !target->m_contextMenu)
                return;
            target->UpdateContextMenuState();
            const double ratio = target->devicePixelRatioF() > 0 ? target->devicePixelRatioF() : 1.0;
            target->m_contextMenu->popup((QPointF(x, y) / ratio).toPoint());
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("StickerWindow: 穿透态右键菜单派发失败: ") +
                            QString::fromUtf8(exception.what()));
        }
    });
}

} // namespace Ostrane::Windows
