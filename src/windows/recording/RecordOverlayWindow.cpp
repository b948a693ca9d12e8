#include "windows/recording/RecordOverlayWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "controls/ContinuousBorder.h"
#include "controls/SelectionVisuals.h"
#include "controls/StyleClasses.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/annotations/AnnotationLayer.h"
#include "controls/annotations/AnnotationLayerBinding.h"
#include "controls/annotations/AnnotationToolbar.h"
#include "controls/annotations/CounterPill.h"
#include "controls/annotations/SpotlightRadiusPill.h"
#include "controls/annotations/TextLayerView.h"
#include "core/settings/AppSettings.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "platform/x11/X11ScreenGrabber.h"
#include "services/annotation/AnnotationEditHistory.h"
#include "services/annotation/AnnotationEditSession.h"
#include "windows/recording/RecBlink.h"
#include "windows/recording/RecordControlBarWindow.h"
#include "windows/recording/RecordCountdownNumber.h"
#include "windows/recording/RecordDot.h"
#include "windows/recording/RecordKeyCapEffect.h"
#include "windows/recording/RecordMouseEffects.h"
#include "windows/recording/RecordOverlayLayout.h"
#include "windows/recording/RecordWindowAlpha.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QTimer>

namespace Ostrane::Windows {

using Core::AppLogger;
using Platform::WindowHelper;

const QString RecordOverlayWindow::Title = QStringLiteral("Tamrix 录屏覆盖层");

namespace {

QString Bool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

template<typename T> T* Named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

// Sized to its content now, before the posted layout pass reaches it.
void FitToContent(QWidget& pill)
{
    for (QWidget* part : pill.findChildren<QWidget*>())
        if (part->layout()) {
            part->layout()->invalidate();
            part->updateGeometry();
        }
    pill.layout()->invalidate();
    pill.adjustSize();
}

QRect ToRect(const QRectF& rect)
{
    return QRect(Core::SaturatingRoundToInt(rect.x()), Core::SaturatingRoundToInt(rect.y()),
                 Core::SaturatingRoundToInt(rect.width()), Core::SaturatingRoundToInt(rect.height()));
}

} // namespace

RecordOverlayWindow::RecordOverlayWindow()
    // Unmanaged, like the capture overlay: a managed window would sit in a
    // frame that takes the clicks its own input region lets through.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint)
{
    setWindowTitle(Title);
    m_screenReader = [](const QRect& rect) { return Platform::X11ScreenGrabber().ReadRoot(rect); };
    RecordWindowAlpha::RequestWhereComposited(*this);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    QFont font = this->font();
    font.setFamily(QStringLiteral("Microsoft YaHei UI"));
    setFont(font);
    m_scheduler = [this](int delayMs, std::function<void()> callback) {
        QTimer::singleShot(delayMs, this, std::move(callback));
    };
    m_settingsLoader = [] { return Core::AppSettings::Load(); };
    BuildTree();
}

RecordOverlayWindow::~RecordOverlayWindow()
{
    *m_alive = false;
    if (m_controlBar)
        delete m_controlBar.data();
    // The layer and the text host are children and outlive the history
    // and the session they show.
    m_annotationLayer->SetDocument(nullptr);
    m_textHost->SetController(nullptr);
    m_edit.reset();
}

// ---- the element tree

void RecordOverlayWindow::BuildTree()
{
    m_selectionMask = Named(new Controls::StyledPath(this), QStringLiteral("SelectionMask"));
    m_selectionMask->SetStretch(Controls::StyledPath::Stretch::None);
    m_selectionMask->hide();

    BuildAnnotation();

    m_selectionBorder = Named(new Controls::ContinuousBorder(this), QStringLiteral("SelectionBorder"));
    m_selectionBorder->SetBackground(Qt::transparent);
    m_selectionBorder->SetBorderThickness(RecordOverlayLayout::FrameThickness);
    m_frameBrushKey = QStringLiteral("OztRecRedBrush");
    m_selectionBorder->SetBorderBrushResource(m_frameBrushKey);

    m_effectsLayer = Named(new QWidget(this), QStringLiteral("EffectsLayer"));
    m_keyCap = std::make_unique<RecordKeyCapEffect>(m_effectsLayer);
    m_mouseFx = std::make_unique<RecordMouseEffects>(
        m_effectsLayer,
        [this] {
            return RecordMouseEffects::Frame{m_selection, m_virtualScreen, m_scale, SelDip().size()};
        },
        [this]() -> Platform::NativeHandle {
            if (m_isClosed || m_previewMode || !isVisible() || !testAttribute(Qt::WA_WState_Created))
                return 0;
            return Platform::NativeHandle(winId());
        });

    BuildCountdownPill();
    BuildBadge();
    BuildToast();

    // The pills stay on top of everything the overlay draws.
    m_radiusPill->raise();
    m_counterPill->raise();

    m_countdownTimer = new QTimer(this);
    m_countdownTimer->setInterval(CountdownTickMs);
    connect(m_countdownTimer, &QTimer::timeout, this, &RecordOverlayWindow::OnCountdownTick);
    m_previewTimer = new QTimer(this);
    m_previewTimer->setInterval(PreviewOrderMs);
    connect(m_previewTimer, &QTimer::timeout, this, &RecordOverlayWindow::PlaceBelowPreviewCard);
}

void RecordOverlayWindow::BuildCountdownPill()
{
    constexpr double size = RecordOverlayLayout::PillSize;
    m_countdownPill = Named(new QWidget(this), QStringLiteral("CountdownPill"));
    m_countdownPill->setFixedSize(int(size), int(size));
    auto* disc = Named(new Controls::StyledPath(m_countdownPill), QStringLiteral("CountdownDisc"));
    disc->SetStretch(Controls::StyledPath::Stretch::None);
    disc->SetData(QStringLiteral("M 0.5,60 A 59.5,59.5 0 1 1 119.5,60 A 59.5,59.5 0 1 1 0.5,60 Z"));
    disc->SetFillResource(QStringLiteral("OztDarkPillBgBrush"));
    disc->SetStrokeResource(QStringLiteral("OztDarkPillBorderBrush"));
    disc->SetStrokeThickness(1);
    auto* track = Named(new Controls::StyledPath(m_countdownPill), QStringLiteral("CountdownTrack"));
    track->SetStretch(Controls::StyledPath::Stretch::None);
    track->SetData(QStringLiteral("M 8,60 A 52,52 0 1 1 112,60 A 52,52 0 1 1 8,60 Z"));
    track->SetStrokeResource(QStringLiteral("OztDarkPillBorderBrush"));
    track->SetStrokeThickness(4);
    m_countdownArc = Named(new Controls::StyledPath(m_countdownPill), QStringLiteral("CountdownArc"));
    m_countdownArc->SetStretch(Controls::StyledPath::Stretch::None);
    m_countdownArc->SetStrokeResource(QStringLiteral("OztAccentBrush"));
    m_countdownArc->SetStrokeThickness(4);
    m_countdownArc->SetLineCap(Qt::RoundCap);
    m_txtCountdown = Named(new RecordCountdownNumber(m_countdownPill), QStringLiteral("TxtCountdown"));
    m_txtCountdown->SetText(QStringLiteral("3"));
    for (QWidget* part : m_countdownPill->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        part->setGeometry(0, 0, int(size), int(size));
    m_countdownPill->hide();
}

void RecordOverlayWindow::BuildBadge()
{
    m_badgePanel = Named(new Controls::ContinuousBorder(this), QStringLiteral("BadgePanel"));
    Controls::StyleClasses::Set(m_badgePanel, QStringLiteral("darkPill"));
    m_badgePanel->SetBackgroundResource(QStringLiteral("OztDarkPillBgBrush"));
    m_badgePanel->SetBorderBrushResource(QStringLiteral("OztDarkPillBorderBrush"));
    m_badgePanel->SetBorderThickness(1);
    m_badgePanel->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    m_badgePanel->SetPadding(QMarginsF(10, 5, 10, 5));
    auto* row = new QWidget;
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_badgeDot = Named(new RecordDot(7), QStringLiteral("BadgeDot"));
    m_txtBadgeTime =
        Named(new Controls::TextBlock(QStringLiteral("REC ") + FormatElapsed({})), QStringLiteral("TxtBadgeTime"));
    m_txtBadgePaused = Named(new Controls::TextBlock(QStringLiteral("暂停中")), QStringLiteral("TxtBadgePaused"));
    for (Controls::TextBlock* text : {m_txtBadgeTime, m_txtBadgePaused}) {
        Controls::StyleClasses::Set(text, QStringLiteral("darkPillValue"));
        text->SetForegroundResource(QStringLiteral("OztDarkPillFgBrush"));
        text->SetFontSize(12);
        text->SetFontWeight(600);
    }
    m_txtBadgePaused->hide();
    m_badgeWarn = Named(new Controls::StyledPath, QStringLiteral("BadgeWarn"));
    Controls::StyleClasses::Set(m_badgeWarn, QStringLiteral("icon"));
    m_badgeWarn->SetData(QStringLiteral("M 12 4 L 20 19 L 4 19 Z M 12 10 L 12 14.5 M 12 17.2 L 12 17.4"));
    m_badgeWarn->SetStrokeResource(QStringLiteral("OztRecAmberBrush"));
    m_badgeWarn->setFixedSize(13, 13);
    m_badgeWarn->hide();
    layout->addWidget(m_badgeDot, 0, Qt::AlignVCenter);
    layout->addWidget(m_txtBadgeTime, 0, Qt::AlignVCenter);
    layout->addWidget(m_txtBadgePaused, 0, Qt::AlignVCenter);
    layout->addWidget(m_badgeWarn, 0, Qt::AlignVCenter);
    m_badgePanel->SetChild(row);
    RecBlink::Apply(*m_badgeDot, false);
    m_badgePanel->hide();
}

void RecordOverlayWindow::BuildToast()
{
    m_degradeToast = Named(new Controls::ContinuousBorder(this), QStringLiteral("DegradeToast"));
    Controls::StyleClasses::Set(m_degradeToast, QStringLiteral("notifyPill"));
    m_degradeToast->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    m_degradeToast->SetBackgroundResource(QStringLiteral("OztBorderBrush"));
    m_degradeToast->SetPadding(QMarginsF(1, 1, 1, 1));
    auto* plate = Named(new Controls::ContinuousBorder, QStringLiteral("DegradeToastPlate"));
    Controls::StyleClasses::Set(plate, QStringLiteral("notifyPillPlate"));
    plate->SetCornerRadiusResource(QStringLiteral("OztRadiusSegmentInner"));
    plate->SetBackgroundResource(QStringLiteral("OztMenuBackgroundBrush"));
    plate->SetPadding(QMarginsF(12, 6, 12, 6));
    m_txtDegradeToast = Named(new Controls::TextBlock, QStringLiteral("TxtDegradeToast"));
    m_txtDegradeToast->SetFontSize(12);
    plate->SetChild(m_txtDegradeToast);
    m_degradeToast->SetChild(plate);
    m_degradeToast->hide();
}

// ---- set-up

QString RecordOverlayWindow::FormatElapsed(std::chrono::milliseconds elapsed)
{
    return RecordControlBarWindow::FormatElapsed(elapsed);
}

QRectF RecordOverlayWindow::SelDip() const
{
    return QRectF((m_selection.x() - m_virtualScreen.x()) / m_scale, (m_selection.y() - m_virtualScreen.y()) / m_scale,
                  m_selection.width() / m_scale, m_selection.height() / m_scale);
}

void RecordOverlayWindow::Setup(const QRect& selection, const QRect& virtualScreen, double scale)
{
    m_selection = selection;
    m_virtualScreen = virtualScreen;
    m_scale = scale > 0 ? scale : 1.0;
    const QSize size(Core::SaturatingRoundToInt(virtualScreen.width() / m_scale),
                     Core::SaturatingRoundToInt(virtualScreen.height() / m_scale));
    setGeometry(QRect(QPoint(Core::SaturatingRoundToInt(virtualScreen.x() / m_scale),
                             Core::SaturatingRoundToInt(virtualScreen.y() / m_scale)),
                      size));
    if (testAttribute(Qt::WA_WState_Created))
        TryNative(QStringLiteral("移到虚拟屏"), [&] { WindowHelper::SetWindowBounds(winId(), virtualScreen); });
    LayOutAnnotation();
    m_selectionBorder->setGeometry(ToRect(RecordOverlayLayout::FrameRect(SelDip())));
    m_selectionMask->setGeometry(rect());
    m_effectsLayer->setGeometry(rect());
    RefreshInputRegion();
    UpdateBoundingRegion();
}

void RecordOverlayWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        OnOpened();
    }
}

void RecordOverlayWindow::paintEvent(QPaintEvent* event)
{
    RecordWindowAlpha::PaintBackdrop(*this, *event);
}

void RecordOverlayWindow::TryNative(const QString& what, const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("RecordOverlayWindow: ") + what + QStringLiteral("失败：") +
                        QString::fromUtf8(error.what()));
    }
}

void RecordOverlayWindow::OnOpened()
{
    const Platform::NativeHandle handle = winId();
    if (!handle) {
        AppLogger::Warn(
            QStringLiteral("RecordOverlayWindow: Opened 取不到窗口句柄，鼠标穿透未安装，覆盖层将吞掉全屏点击"));
        return;
    }
    TryNative(QStringLiteral("窗口设置"), [&] {
        // Unmanaged, the window was created where it was asked to be; only a
        // scaled toolkit leaves it elsewhere.
        if (devicePixelRatioF() != 1.0 || geometry() != m_virtualScreen)
            WindowHelper::SetWindowBounds(handle, m_virtualScreen);
        WindowHelper::MakeToolWindowNoActivate(handle, false);
        m_hitTestInstalled = WindowHelper::MakeSelectiveHitTestTransparent(handle, [this] { return InputRegion(); });
        if (!m_hitTestInstalled)
            AppLogger::Warn(
                QStringLiteral("RecordOverlayWindow: 选择性命中穿透安装失败，进画板后选区外将吞掉鼠标点击（hwnd=0x") +
                QString::number(handle, 16).toUpper() + QStringLiteral("）"));
        // The tool-window call already took the focus away; only text mode
        // gives it back.
        if (m_activeMode == 3)
            WindowHelper::SetWindowNoActivate(handle, false);
        WindowHelper::DisableWindowChromeEffects(handle);
        WindowHelper::EnforceTopmost(handle);
    });
    UpdateBoundingRegion();
}

void RecordOverlayWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (m_isClosed)
        return;
    m_isClosed = true;
    m_mouseFx->Close();
    if (m_blinkTimer)
        m_blinkTimer->stop();
    m_countdownTimer->stop();
    m_previewTimer->stop();
    ForgetPreviewCard();
    if (testAttribute(Qt::WA_WState_Created))
        TryNative(QStringLiteral("关闭时撤销置顶与穿透"), [this] {
            WindowHelper::StopEnforceTopmost(winId());
            WindowHelper::ReleaseSelectiveHitTestTransparent(winId());
        });
    CloseControlBar();
}

void RecordOverlayWindow::Schedule(int delayMs, std::function<void()> callback)
{
    const std::weak_ptr<bool> alive = m_alive;
    m_scheduler(delayMs, [alive, callback = std::move(callback)] {
        if (const auto live = alive.lock(); live && *live)
            callback();
    });
}

void RecordOverlayWindow::SetForegroundWindow()
{
    raise();
    activateWindow();
}

// ---- input region

QRegion RecordOverlayWindow::InputRegion() const
{
    if (m_activeMode == 0 || m_previewCard)
        return {};
    QRegion region(m_selection.translated(-m_virtualScreen.topLeft()));
    for (const QWidget* pill :
         {static_cast<const QWidget*>(m_radiusPill), static_cast<const QWidget*>(m_counterPill)}) {
        if (!pill->isVisible())
            continue;
        const QRectF b = pill->geometry();
        const QRect scaled(Core::SaturatingRoundToInt(b.x() * m_scale), Core::SaturatingRoundToInt(b.y() * m_scale),
                           Core::SaturatingRoundToInt(b.width() * m_scale),
                           Core::SaturatingRoundToInt(b.height() * m_scale));
        if (!scaled.isEmpty())
            region += scaled;
    }
    return region;
}

bool RecordOverlayWindow::IsPointInteractive(int screenX, int screenY) const
{
    return InputRegion().contains(QPoint(screenX, screenY) - m_virtualScreen.topLeft());
}

void RecordOverlayWindow::RefreshInputRegion()
{
    if (!m_hitTestInstalled || !testAttribute(Qt::WA_WState_Created))
        return;
    TryNative(QStringLiteral("更新命中区域"), [this] {
        m_hitTestInstalled = WindowHelper::MakeSelectiveHitTestTransparent(winId(), [this] { return InputRegion(); });
    });
}

void RecordOverlayWindow::UpdateBoundingRegion()
{
    // Without alpha on screen the transparent parts would show black: draw only
    // the visible parts outside the region and the pills.
    if (!m_opened || !m_hitTestInstalled)
        return;
    bool composited = true;
    TryNative(QStringLiteral("查询合成器"), [&] { composited = RecordWindowAlpha::IsShownWithAlpha(*this); });
    if (composited)
        return;
    QRegion region;
    const auto add = [&](const QWidget* part) {
        if (part->isVisibleTo(this)) {
            const QRectF r = part->geometry();
            region += ToRect(QRectF(r.x() * m_scale, r.y() * m_scale, r.width() * m_scale, r.height() * m_scale));
        }
    };
    if (m_selectionMask->isVisibleTo(this)) {
        add(m_selectionMask);
    } else {
        add(m_selectionBorder);
        region -= m_selection.translated(-m_virtualScreen.topLeft());
        for (const QWidget* part :
             {static_cast<const QWidget*>(m_countdownPill), static_cast<const QWidget*>(m_badgePanel),
              static_cast<const QWidget*>(m_degradeToast), static_cast<const QWidget*>(m_radiusPill),
              static_cast<const QWidget*>(m_counterPill)})
            add(part);
        // Annotations are part of the picture inside the region.
        if (m_annotationLayer->isVisibleTo(this) && !m_history->Document().Shapes().isEmpty())
            region += m_selection.translated(-m_virtualScreen.topLeft());
    }
    // An empty bounding region would mean the whole window.
    if (region.isEmpty())
        region = QRect(0, 0, 1, 1);
    TryNative(QStringLiteral("更新窗口形状"), [&] { WindowHelper::SetBoundingRegion(winId(), region); });
}

// ---- frame, countdown, badge and toast

void RecordOverlayWindow::RecolorFrame()
{
    if (m_countdownPill->isVisible() || m_activeMode != 0)
        m_frameBrushKey = QStringLiteral("OztAccentBrush");
    else if (m_isPaused)
        m_frameBrushKey = QStringLiteral("OztRecAmberBrush");
    else
        m_frameBrushKey = QStringLiteral("OztRecRedBrush");
    m_selectionBorder->SetBorderBrushResource(m_frameBrushKey);
}

void RecordOverlayWindow::StartCountdown(int seconds)
{
    const int clamped = RecordOverlayLayout::ClampCountdownSeconds(seconds);
    m_countdownTotalMs = m_countdownLeftMs = clamped * 1000;
    m_countdownPill->show();
    RecolorFrame();
    m_countdownPill->move(
        RecordOverlayLayout::CountdownPillPosition(SelDip(), QSizeF(m_countdownPill->size())).toPoint());
    m_lastCountdownText.reset();
    m_countdownTimer->start();
    DrawCountdown();
    UpdateBoundingRegion();
    SetForegroundWindow();
}

void RecordOverlayWindow::OnCountdownTick()
{
    if (m_isClosed)
        return;
    m_countdownLeftMs -= CountdownTickMs;
    if (m_countdownLeftMs > 0) {
        DrawCountdown();
        return;
    }
    m_countdownTimer->stop();
    m_countdownPill->hide();
    UpdateBoundingRegion();
    emit CountdownFinished();
}

void RecordOverlayWindow::DrawCountdown()
{
    const double fraction = m_countdownTotalMs > 0 ? double(m_countdownLeftMs) / m_countdownTotalMs : 0.0;
    m_countdownArc->SetData(RecordOverlayLayout::CountdownArcData(fraction));
    const QString text = RecordOverlayLayout::CountdownText(m_countdownLeftMs);
    if (text == m_lastCountdownText)
        return;
    m_lastCountdownText = text;
    m_txtCountdown->SetText(text);
    m_txtCountdown->JumpTo(1.15, 0.35);
    Schedule(NumberSettleMs, [this] {
        if (m_countdownPill->isVisible())
            m_txtCountdown->AnimateTo(1, 1);
    });
}

void RecordOverlayWindow::RequestCountdownCancel()
{
    m_countdownTimer->stop();
    m_countdownPill->hide();
    RecolorFrame();
    UpdateBoundingRegion();
    emit CountdownCancelRequested();
}

void RecordOverlayWindow::PositionBadge()
{
    if (!m_badgePanel->isVisible())
        return;
    // The new text's width, before the posted layout pass gets to it.
    FitToContent(*m_badgePanel);
    const QPointF at = RecordOverlayLayout::BadgePosition(SelDip(), QSizeF(m_badgePanel->size()), height());
    m_badgePanel->move(at.toPoint());
    UpdateBoundingRegion();
}

void RecordOverlayWindow::ShowToast(const QString& text)
{
    m_txtDegradeToast->setText(text);
    m_degradeToast->show();
    FitToContent(*m_degradeToast);
    m_degradeToast->move(RecordOverlayLayout::ToastPosition(SelDip(), QSizeF(m_degradeToast->size())).toPoint());
    m_degradeToast->raise();
    m_radiusPill->raise();
    m_counterPill->raise();
    UpdateBoundingRegion();
    Schedule(ToastHideMs, [this] {
        if (m_isClosed)
            return;
        m_degradeToast->hide();
        UpdateBoundingRegion();
    });
}

void RecordOverlayWindow::EnterRecording(bool showBadge, bool keycapOn, bool rippleOn)
{
    m_countdownTimer->stop();
    m_countdownPill->hide();
    RecolorFrame();
    if (showBadge) {
        m_badgePanel->show();
        PositionBadge();
    }
    if (!m_blinkTimer)
        m_blinkTimer = RecBlink::StartTimer(*m_badgeDot, [this] { return m_isPaused; });
    else if (!m_blinkTimer->isActive())
        m_blinkTimer->start();
    EnsureControlBarCreated();
    m_controlBar->SetFxInitial(keycapOn, rippleOn);
    m_controlBar->SetWaiting(false);
    UpdateBoundingRegion();
}

void RecordOverlayWindow::SetPaused(bool paused)
{
    m_isPaused = paused;
    RecolorFrame();
    RecBlink::Apply(*m_badgeDot, paused);
    m_txtBadgePaused->setVisible(paused);
    PositionBadge();
    if (m_controlBar)
        m_controlBar->SetPaused(paused);
}

void RecordOverlayWindow::SetElapsed(std::chrono::milliseconds elapsed)
{
    const QString text = QStringLiteral("REC ") + FormatElapsed(elapsed);
    m_txtBadgeTime->setText(text);
    if (text.size() != m_lastBadgeLength) {
        m_lastBadgeLength = int(text.size());
        PositionBadge();
    }
    if (m_controlBar)
        m_controlBar->SetElapsed(elapsed);
}

void RecordOverlayWindow::NotifyDegrade(const QString& text)
{
    m_badgeWarn->show();
    // The badge lets the pointer through, so the toast is what the user
    // reads; the tooltip keeps the last notice for accessibility tools.
    m_badgePanel->setToolTip(QStringLiteral("录制降级：") + u'\n' + text);
    PositionBadge();
    ShowToast(text);
}

void RecordOverlayWindow::SetScheduler(Scheduler scheduler)
{
    m_scheduler = scheduler;
    m_mouseFx->SetScheduler(std::move(scheduler));
}

void RecordOverlayWindow::SetEffectsClock(std::function<qint64()> clock)
{
    m_keyCap->SetClock(clock);
    m_mouseFx->SetClock(std::move(clock));
}

void RecordOverlayWindow::TriggerMouseDown(const QPoint& screen, int button)
{
    if (!m_isClosed)
        m_mouseFx->MouseDown(screen, button);
}

void RecordOverlayWindow::TriggerMouseUp(const QPoint& screen, int button)
{
    if (!m_isClosed)
        m_mouseFx->MouseUp(screen, button);
}

void RecordOverlayWindow::TriggerMouseMove(const QPoint& screen)
{
    if (!m_isClosed)
        m_mouseFx->MouseMove(screen);
}

void RecordOverlayWindow::TriggerMouseWheel(const QPoint& screen, bool up)
{
    if (!m_isClosed)
        m_mouseFx->Wheel(screen, up);
}

void RecordOverlayWindow::ClearMouseEffects()
{
    m_mouseFx->Clear();
}

void RecordOverlayWindow::ShowKeycap(const QString& text)
{
    if (m_isClosed)
        return;
    const QSizeF window = width() > 0 && height() > 0 ? QSizeF(size()) : QSizeF(m_virtualScreen.size()) / m_scale;
    m_keyCap->Show(text, SelDip(), window);
}

void RecordOverlayWindow::ClearKeyEffects()
{
    m_keyCap->Clear();
    for (QWidget* visual : m_effectsLayer->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (visual->property("effectKind") == QStringLiteral("key"))
            visual->deleteLater();
}

void RecordOverlayWindow::PrepareForRestart()
{
    ApplyAnnotationTool(std::nullopt);
    ClearMouseEffects();
    ClearKeyEffects();
    m_isPaused = false;
    RecBlink::Apply(*m_badgeDot, false);
    m_badgePanel->hide();
    m_txtBadgeTime->setText(QStringLiteral("REC ") + FormatElapsed({}));
    m_txtBadgePaused->hide();
    m_lastBadgeLength = -1;
    if (m_controlBar) {
        m_controlBar->SetPaused(false);
        m_controlBar->SetElapsed({});
        m_controlBar->SetWaiting(true);
    }
    RecolorFrame();
    UpdateBoundingRegion();
}

// ---- the control bar

RecordControlBarWindow* RecordOverlayWindow::ControlBar() const
{
    return m_controlBar.data();
}

void RecordOverlayWindow::EnsureControlBarCreated()
{
    if (m_controlBar)
        return;
    auto* bar = new RecordControlBarWindow();
    bar->setAttribute(Qt::WA_DeleteOnClose);
    m_controlBar = bar;
    WireControlBar(*bar);
    bar->SetRegion(m_selection, m_virtualScreen, m_scale);
    bar->Present();
}

void RecordOverlayWindow::WireControlBar(RecordControlBarWindow& bar)
{
    connect(&bar, &RecordControlBarWindow::PauseToggleRequested, this, &RecordOverlayWindow::PauseToggleRequested);
    connect(&bar, &RecordControlBarWindow::CompleteRequested, this, &RecordOverlayWindow::CompleteRequested);
    connect(&bar, &RecordControlBarWindow::RestartRequested, this, &RecordOverlayWindow::RestartRequested);
    connect(&bar, &RecordControlBarWindow::FxChanged, this, &RecordOverlayWindow::FxChanged);
    connect(&bar, &RecordControlBarWindow::AnnotationToolRequested, this, &RecordOverlayWindow::RequestAnnotationTool);
    connect(&bar, &RecordControlBarWindow::AnnotationUndoRequested, this, &RecordOverlayWindow::UndoAnnotation);
    connect(&bar, &RecordControlBarWindow::AnnotationClearRequested, this,
            &RecordOverlayWindow::ClearCurrentToolAnnotations);
    connect(this, &RecordOverlayWindow::AnnotationModeChanged, &bar,
            [this, &bar] { bar.SetAnnotationTool(m_activeToolKey); });
    connect(this, &RecordOverlayWindow::AnnotationHistoryChanged, &bar, [this] { SyncBarUndo(); });
    Controls::AnnotationToolbar* toolbar = bar.AnnotationOptions();
    if (!toolbar)
        return;
    connect(toolbar, &Controls::AnnotationToolbar::ParametersChanged, this, [this] {
        UpdateAnnotationPointerFootprint();
        if (m_activeMode == 8)
            ApplyModeCursor();
    });
    connect(toolbar, &Controls::AnnotationToolbar::StylePartChanged, this, [this](Services::AnnotationStylePart part) {
        Guarded([&] { m_edit->ApplyToolbarStyleToSelection(part); });
    });
    connect(toolbar, &Controls::AnnotationToolbar::CounterSerialKindChanged, this,
            [this](Core::Capture::Annotations::CounterSerialKind kind) {
                Guarded([&] { m_edit->ApplyCounterSerialKindToAll(kind); });
            });
    try {
        toolbar->SetTextController(&m_edit->Text());
        m_edit->AttachTextPanel(toolbar);
        const std::shared_ptr<Core::AppSettings> settings = m_settingsLoader();
        toolbar->ApplyDefaults(settings.get());
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("录屏标注恢复标注参数失败: ") + QString::fromUtf8(exception.what()));
    }
}

void RecordOverlayWindow::CloseControlBar()
{
    if (!m_controlBar)
        return;
    RecordControlBarWindow* bar = m_controlBar.data();
    m_controlBar = nullptr;
    bar->close();
}

void RecordOverlayWindow::CloseOverlay()
{
    if (m_isClosed)
        return;
    ClearMouseEffects();
    ClearKeyEffects();
    if (m_blinkTimer)
        m_blinkTimer->stop();
    m_countdownTimer->stop();
    CloseControlBar();
    close();
}

// ---- the preview mask

void RecordOverlayWindow::EnterPreviewMask(QWidget* card, QWidget* plate, double cornerRadius)
{
    ApplyAnnotationTool(std::nullopt);
    ClearMouseEffects();
    ClearKeyEffects();
    if (m_blinkTimer)
        m_blinkTimer->stop();
    CloseControlBar();
    ForgetPreviewCard();
    m_previewMode = true;
    m_previewCard = card;
    m_previewPlate = plate;
    m_previewRadius = cornerRadius;
    for (QWidget* part :
         std::initializer_list<QWidget*>{m_selectionBorder, m_countdownPill, m_badgePanel, m_degradeToast, m_radiusPill,
                                         m_counterPill, m_annotationLayer, m_textHost, m_effectsLayer})
        part->hide();
    if (card)
        card->installEventFilter(this);
    if (plate)
        plate->installEventFilter(this);
    RefreshInputRegion();
    BuildPreviewMask();
    if (testAttribute(Qt::WA_WState_Created))
        TryNative(QStringLiteral("停止置顶"), [this] {
            // Out of the above layer too, or no window could come between.
            WindowHelper::StopEnforceTopmost(winId());
            WindowHelper::ClearTopmost(winId());
        });
    m_previewCardHandle = card ? card->winId() : 0;
    PlaceBelowPreviewCard();
    m_previewTimer->start();
}

void RecordOverlayWindow::ForgetPreviewCard()
{
    if (m_previewCard)
        m_previewCard->removeEventFilter(this);
    if (m_previewPlate)
        m_previewPlate->removeEventFilter(this);
    m_previewCard = nullptr;
    m_previewPlate = nullptr;
    m_previewCardHandle = 0;
}

void RecordOverlayWindow::BuildPreviewMask()
{
    if (m_maskGate || !m_previewCard || !m_previewPlate)
        return;
    const QRectF plate(m_previewPlate->mapTo(m_previewCard, QPoint(0, 0)), QSizeF(m_previewPlate->size()));
    if (plate.width() <= 0 || plate.height() <= 0)
        return;
    const double cardScale = m_previewCard->devicePixelRatioF();
    const QPoint cardPosition = (QPointF(m_previewCard->mapToGlobal(QPoint(0, 0))) * cardScale).toPoint();
    const RecordOverlayLayout::PreviewHole hole = RecordOverlayLayout::PreviewMaskHole(
        plate, cardScale, m_previewRadius, cardPosition, WindowPosition(), m_scale, QSizeF(size()));
    if (!hole.Visible) {
        m_selectionMask->hide();
    } else {
        m_selectionMask->SetFill(Controls::SelectionVisuals::MaskBrush());
        m_selectionMask->SetPath(
            Controls::SelectionVisuals::BuildRectMaskGeometry(hole.Hole, width(), height(), hole.Radius));
        m_selectionMask->setGeometry(rect());
        m_selectionMask->show();
    }
    UpdateBoundingRegion();
}

void RecordOverlayWindow::PlaceBelowPreviewCard()
{
    if (m_isClosed || !m_previewCardHandle || !testAttribute(Qt::WA_WState_Created))
        return;
    TryNative(QStringLiteral("压到预览窗下方"), [this] {
        const Platform::NativeHandle overlay = winId();
        if (!WindowHelper::IsBelow(overlay, m_previewCardHandle))
            WindowHelper::PlaceBelow(overlay, m_previewCardHandle);
    });
}

void RecordOverlayWindow::SetPreviewMaskVisible(bool visible)
{
    if (!m_previewCard) {
        AppLogger::Warn(QStringLiteral("RecordOverlayWindow.SetPreviewMaskVisible: "
                                       "未进预览态（_previewCard=null），暗纱不动，visible=") +
                        Bool(visible));
        return;
    }
    m_maskGate = !visible;
    if (visible) {
        BuildPreviewMask();
        m_previewTimer->start();
    } else {
        m_previewTimer->stop();
        m_selectionMask->hide();
        UpdateBoundingRegion();
    }
    AppLogger::Info(QStringLiteral("RecordOverlayWindow: 预览暗纱已") +
                    (visible ? QStringLiteral("放回") : QStringLiteral("收起")) + QStringLiteral("（闸=") +
                    Bool(m_maskGate) + QStringLiteral("）"));
}

bool RecordOverlayWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_radiusPill || watched == m_counterPill) {
        if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize) {
            RefreshInputRegion();
            UpdateBoundingRegion();
        }
    } else if (m_previewCard && (watched == m_previewCard || watched == m_previewPlate)) {
        if (type == QEvent::Move || type == QEvent::Resize)
            BuildPreviewMask();
        if (watched == m_previewCard && type == QEvent::WindowActivate)
            PlaceBelowPreviewCard();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Ostrane::Windows
