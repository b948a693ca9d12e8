#include "windows/sticker/StickerPinSync.h"

#include "controls/StickerShadowLayer.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/native/NativeMethods.h"
#include "platform/x11/X11RootStackingWatch.h"
#include "platform/x11/X11WindowOps.h"
#include "windows/sticker/LayeredPinSurface.h"
#include "windows/sticker/StickerCanvasController.h"
#include "windows/sticker/StickerFrameScheduler.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerWindow.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <cstdlib>

namespace Ostrane::Windows {

using Platform::UiDispatcher;
using Platform::X11::RootChildEvent;

StickerPinSync::StickerPinSync(StickerWindow& owner)
    : QObject(&owner)
    , m_owner(owner)
{}

StickerPinSync::~StickerPinSync() = default;

void StickerPinSync::Init()
{
    if (m_initialised)
        return;
    m_initialised = true;
    m_owner.installEventFilter(this);
    // Its exposure tells when the window manager has really put the owner
    // on the screen.
    m_ownerWindow = m_owner.windowHandle();
    if (m_ownerWindow)
        m_ownerWindow->installEventFilter(this);
    if (Controls::StickerShadowLayer* shadow = m_owner.ShadowLayer())
        connect(shadow, &Controls::StickerShadowLayer::Changed, this, &StickerPinSync::RequestPinSync);
    RequestPinSync();
}

bool StickerPinSync::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ownerWindow && event->type() == QEvent::Expose) {
        if (m_surface && m_ownerWindow->isExposed() && m_owner.isVisible()) {
            m_surface->SetOwnerVisible(true);
            RequestPinSync();
        }
        return false;
    }
    if (watched != &m_owner)
        return false;
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
        // A shown sticker is on the screen once the window manager maps it,
        // perhaps after it has caught up with an earlier hide; the surface
        // waits for that map (the owner's exposure or its frame's map).
        // Shown at once, it would be hidden by the old frame's late unmap
        // and shown again, and a compositor still behind that quick unmap
        // and map never draws it.
        if (m_surface && event->type() == QEvent::Hide)
            m_surface->SetOwnerVisible(false);
        RequestPinSync();
        break;
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::ThemeChange:
        RequestPinSync();
        break;
    case QEvent::WindowActivate:
        ForcePinResync();
        break;
    default:
        break;
    }
    return false;
}

bool StickerPinSync::OwnerViewable() const
{
    Platform::X11::XcbConnection* connection = Platform::NativeMethods::ThreadConnection();
    return connection &&
           Platform::X11::X11WindowOps::IsViewable(*connection, static_cast<xcb_window_t>(m_owner.NativeWindow()));
}

void StickerPinSync::Post(bool retry)
{
    const QPointer<StickerWindow> owner(&m_owner);
    UiDispatcher::Post(retry ? UiDispatcher::Priority::Background : UiDispatcher::Priority::Default, [owner] {
        if (owner && owner->m_pin)
            owner->m_pin->SyncPinNow();
    });
}

void StickerPinSync::RequestPinSync()
{
    if (m_gate.Pending() || m_owner.IsClosed() || !m_initialised)
        return;
    if (m_gate.Request())
        Post(false);
}

void StickerPinSync::ForcePinResync()
{
    if (m_owner.IsClosed() || !m_initialised)
        return;
    if (m_surface)
        m_surface->ClearCommitted();
    RequestPinSync();
}

void StickerPinSync::SchedulePinSyncRetry(const QString& reason)
{
    if (m_owner.IsClosed())
        return;
    switch (m_gate.ScheduleRetry()) {
    case PinSyncGate::Retry::Ignored:
        return;
    case PinSyncGate::Retry::Exhausted:
        StickerWindow::WheelDiag(
            QStringLiteral("分层呈现：几何对齐重试用尽（%1），本帧放弃，等下一次几何变化/激活重对齐").arg(reason));
        return;
    case PinSyncGate::Retry::Posted:
        Post(true);
        return;
    }
}

void StickerPinSync::SyncPinNow()
{
    m_gate.Ran();
    if (m_owner.IsClosed())
        return;
    if (!m_owner.PinEligible()) {
        DeactivatePin();
        return;
    }
    if (!m_surface) {
        m_surface = LayeredPinSurface::TryCreate(m_owner.NativeWindow());
        if (!m_surface) {
            m_refused = true;
            return;
        }
        // Not on the screen yet, the owner's map shows the surface.
        m_surface->SetOwnerVisible(m_owner.isVisible() && OwnerViewable());
        const QPointer<StickerWindow> owner(&m_owner);
        m_surface->SetOwnerFrameChanged([this, owner](const RootChildEvent& event) {
            if (!owner)
                return;
            // A late unmap of a frame the window manager gave up must not
            // hide a sticker shown again since.
            if (event.Type == RootChildEvent::Kind::Unmap && !OwnerViewable())
                m_surface->SetOwnerVisible(false);
            else if (event.Type == RootChildEvent::Kind::Map)
                m_surface->SetOwnerVisible(m_owner.isVisible());
            // Where the window manager really put the sticker.
            RequestPinSync();
        });
        StickerWindow::WheelDiag(QStringLiteral("分层呈现：已创建呈现窗 hwnd=%1").arg(m_surface->Handle()));
    }
    if (m_owner.IsCanvasMode())
        m_owner.Canvas().SetCanvasPinPictures(*m_surface);
    else if (!m_surface->SetImage(m_owner.DisplayImage())) {
        m_refused = true;
        StickerWindow::WheelDiag(QStringLiteral("分层呈现：源图格式不支持，本贴图退回 Avalonia 呈现"));
        DeactivatePin();
        return;
    }
    PinFrame frame;
    QString reason;
    if (!m_owner.TryBuildPinFrame(frame, reason)) {
        m_lastFailure = reason;
        SchedulePinSyncRetry(reason);
        return;
    }
    m_lastFailure.clear();
    if (!m_surface->Commit(frame)) {
        SchedulePinSyncRetry(QStringLiteral("ULW 提交失败"));
        return;
    }
    if (!m_active) {
        m_active = true;
        m_owner.SetAvaloniaPixelLayersHidden(true);
        StickerWindow::WheelDiag(QStringLiteral("分层呈现：接管图片像素"));
    }
}

void StickerPinSync::DeactivatePin()
{
    if (!m_active) {
        if (m_surface) {
            m_surface->HideSurface();
            m_surface->ClearCommitted();
        }
        return;
    }
    m_active = false;
    m_owner.SetAvaloniaPixelLayersHidden(false);
    if (m_surface) {
        m_surface->HideSurface();
        m_surface->ClearCommitted();
    }
    QString suffix;
    const StickerLayer* image = m_owner.Layer(QStringLiteral("StickerImage"));
    if (m_owner.IsThumbnailMode())
        suffix = QStringLiteral("（缩略图）");
    else if (!image || !image->Visible)
        suffix = QStringLiteral("（非图片内容）");
    StickerWindow::WheelDiag(QStringLiteral("分层呈现：交回 Avalonia 呈现") + suffix);
}

void StickerPinSync::SchedulePinWheelSettle()
{
    if (!m_active)
        return;
    if (!m_settle) {
        m_settle = new QTimer(this);
        m_settle->setSingleShot(true);
        m_settle->setInterval(m_settleMs);
        connect(m_settle, &QTimer::timeout, this, &StickerPinSync::OnWheelSettled);
    }
    m_settle->start();
}

void StickerPinSync::StopWheelSettle()
{
    if (m_settle)
        m_settle->stop();
}

void StickerPinSync::SetWheelSettleMs(int ms)
{
    m_settleMs = ms;
    if (m_settle)
        m_settle->setInterval(ms);
}

bool StickerPinSync::WheelSettlePending() const
{
    return m_settle && m_settle->isActive();
}

void StickerPinSync::OnWheelSettled()
{
    StickerWindow& w = m_owner;
    if (w.IsClosed() || !w.m_gestureOpen || !w.m_envelopeActive || w.m_annotationMode || w.m_edgeResizeActive ||
        w.m_windowDrag)
        return;
    if (w.m_easeRunning || w.m_frames->IsPending(QStringLiteral("wheel-apply"))) {
        m_settle->start();
        return;
    }
    w.CommitWheelGesture(QStringLiteral("滚轮静止"));
}

void StickerPinSync::VerifyPinAlignmentOnInput()
{
    if (!m_active || !m_surface || m_owner.IsClosed())
        return;
    const std::optional<QRect> actual = m_surface->TryGetCommittedRect();
    if (!actual)
        return;
    PinFrame frame;
    QString reason;
    if (!m_owner.TryBuildPinFrame(frame, reason)) {
        SchedulePinSyncRetry(reason);
        return;
    }
    const std::optional<QRect> planned = m_surface->TryPlanRect(frame);
    if (!planned)
        return;
    const QRect& a = *actual;
    const QRect& p = *planned;
    if (std::abs(a.x() - p.x()) <= 2 && std::abs(a.y() - p.y()) <= 2 && std::abs(a.width() - p.width()) <= 2 &&
        std::abs(a.height() - p.height()) <= 2)
        return;
    StickerWindow::WheelDiag(QStringLiteral("分层呈现：检出错位（呈现窗(%1,%2)%3x%4 应为(%5,%6)%7x%8）→ 强制重对齐")
                                 .arg(a.x())
                                 .arg(a.y())
                                 .arg(a.width())
                                 .arg(a.height())
                                 .arg(p.x())
                                 .arg(p.y())
                                 .arg(p.width())
                                 .arg(p.height()));
    ForcePinResync();
}

QString StickerPinSync::TakePinStats()
{
    return m_surface ? m_surface->TakeStats() : QString();
}

void StickerPinSync::Dispose()
{
    StopWheelSettle();
    m_owner.removeEventFilter(this);
    if (m_ownerWindow)
        m_ownerWindow->removeEventFilter(this);
    if (m_surface) {
        m_surface->Dispose();
        m_surface.reset();
        m_active = false;
    }
}

} // namespace Ostrane::Windows
