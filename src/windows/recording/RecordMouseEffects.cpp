#include "windows/recording/RecordMouseEffects.h"

#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "windows/recording/RecordEffectClock.h"
#include "windows/recording/RecordEffectVisuals.h"
#include "windows/recording/RecordKeyCapEffect.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace Ostrane::Windows {

namespace {

const QColor EffectBlue(0x00, 0xBF, 0xFF);
const QColor DoubleClickRed(0xFF, 0x44, 0x44);

QString Number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

RecordMouseEffects::RecordMouseEffects(QWidget* layer, FrameSource frame, RaiseTarget target)
    : m_layer(layer)
    , m_frame(std::move(frame))
    , m_target(std::move(target))
    , m_clock(&RecordEffectNowMs)
    , m_scrollHide(new QTimer(this))
    , m_zOrder(new QTimer(this))
{
    m_scrollHide->setSingleShot(true);
    m_scrollHide->setInterval(ScrollHideMs);
    connect(m_scrollHide, &QTimer::timeout, this, &RecordMouseEffects::OnScrollHideTimer);
    m_zOrder->setInterval(ZOrderTickMs);
    connect(m_zOrder, &QTimer::timeout, this, &RecordMouseEffects::OnZOrderTick);
}

RecordMouseEffects::~RecordMouseEffects() = default;

void RecordMouseEffects::SetClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(&RecordEffectNowMs);
}

void RecordMouseEffects::SetScheduler(Scheduler scheduler)
{
    m_scheduler = std::move(scheduler);
}

void RecordMouseEffects::Schedule(int delayMs, std::function<void()> step)
{
    // A step that comes after Close, or after the visual it was for went,
    // does nothing: each step checks for itself.
    auto guarded = [this, step = std::move(step)] {
        if (!m_closed)
            step();
    };
    if (m_scheduler)
        m_scheduler(delayMs, std::move(guarded));
    else
        QTimer::singleShot(delayMs, this, std::move(guarded));
}

QString RecordMouseEffects::ChevronPathText(bool up, double k)
{
    const double b = std::max(10.0, 16 * k);
    const double f = std::max(7.0, 10 * k);
    const QList<double> args = up ? QList<double>{f, b / 2, 0, b, f} : QList<double>{0, b / 2, f, b, 0};
    return QStringLiteral("M 0,%1 L %2,%3 L %4,%5")
        .arg(Number(args[0]), Number(args[1]), Number(args[2]), Number(args[3]), Number(args[4]));
}

bool RecordMouseEffects::AnyHold() const
{
    return m_leftHold || m_rightHold || m_middleHold;
}

bool RecordMouseEffects::InSelection(const QPoint& screen, const Frame& frame) const
{
    const QRect& s = frame.Selection;
    return screen.x() >= s.x() && screen.x() <= s.x() + s.width() && screen.y() >= s.y() &&
           screen.y() <= s.y() + s.height();
}

QPointF RecordMouseEffects::ToCanvas(const QPointF& screen, const Frame& frame) const
{
    const double scale = frame.Scale > 0 ? frame.Scale : 1.0;
    return {(screen.x() - frame.VirtualScreen.x()) / scale, (screen.y() - frame.VirtualScreen.y()) / scale};
}

RecordClickVisual* RecordMouseEffects::ShowClick(const QPointF& canvas, const QColor& color, RecordClickVisual::Fan fan,
                                                 double k)
{
    auto* visual = new RecordClickVisual(m_layer, color, fan, k, FadeMs, PopMs);
    visual->PlaceAt(canvas);
    visual->show();
    const QPointer<RecordClickVisual> alive(visual);
    Schedule(PopDelayMs, [alive] {
        if (alive)
            alive->Pop();
    });
    return visual;
}

void RecordMouseEffects::FadeOut(RecordClickVisual* visual)
{
    if (!visual)
        return;
    visual->FadeTo(0);
    const QPointer<RecordClickVisual> alive(visual);
    Schedule(RemoveAfterFadeMs, [alive] {
        if (alive)
            alive->deleteLater();
    });
}

void RecordMouseEffects::Chord(RecordClickVisual* earlier, RecordClickVisual* latest, const QPointF& canvas, double k)
{
    for (RecordClickVisual* visual : {earlier, latest})
        if (visual)
            visual->deleteLater();
    m_lastLeft = nullptr;
    m_lastRight = nullptr;
    RecordClickVisual* both = ShowClick(canvas, EffectBlue, RecordClickVisual::Fan::Middle, k);
    // Either button's release fades it.
    m_middleHold = both;
    m_leftHold = both;
    m_rightHold = both;
}

void RecordMouseEffects::MouseDown(const QPoint& screen, int button)
{
    if (m_closed || button < 0 || button > 2)
        return;
    const Frame frame = m_frame();
    if (!InSelection(screen, frame))
        return;
    KeepAboveTarget(screen, frame);
    const double k = RecordKeyCapEffect::SizeFactor(frame.SelDip);
    const QPointF canvas = ToCanvas(screen, frame);
    const qint64 now = m_clock();
    switch (Button(button)) {
    case Button::Left: {
        const bool doubleClick = m_hasLeftDown && now - m_lastLeftDown <= DoubleClickMs &&
                                 std::abs(screen.x() - m_lastLeftPoint.x()) < DoubleClickSlopPx &&
                                 std::abs(screen.y() - m_lastLeftPoint.y()) < DoubleClickSlopPx;
        m_hasLeftDown = true;
        m_lastLeftDown = now;
        m_lastLeftPoint = screen;
        RecordClickVisual* visual =
            ShowClick(canvas, doubleClick ? DoubleClickRed : EffectBlue, RecordClickVisual::Fan::Left, k);
        if (m_lastRight && now - m_lastRightDown <= ChordMs) {
            Chord(m_lastRight, visual, canvas, k);
            return;
        }
        m_lastLeft = visual;
        m_leftHold = visual;
        return;
    }
    case Button::Right: {
        m_lastRightDown = now;
        RecordClickVisual* visual = ShowClick(canvas, EffectBlue, RecordClickVisual::Fan::Right, k);
        if (m_lastLeft && now - m_lastLeftDown <= ChordMs) {
            Chord(m_lastLeft, visual, canvas, k);
            return;
        }
        m_lastRight = visual;
        m_rightHold = visual;
        return;
    }
    case Button::Middle:
        m_middleHold = ShowClick(canvas, EffectBlue, RecordClickVisual::Fan::Middle, k);
        return;
    }
}

void RecordMouseEffects::MouseUp(const QPoint& screen, int button)
{
    if (m_closed || button < 0 || button > 2)
        return;
    if (AnyHold())
        KeepAboveTarget(screen, m_frame());
    QPointer<RecordClickVisual>& slot = button == 0 ? m_leftHold : button == 1 ? m_rightHold : m_middleHold;
    FadeOut(std::exchange(slot, nullptr));
}

void RecordMouseEffects::MouseMove(const QPoint& screen)
{
    if (m_closed || !AnyHold())
        return;
    const Frame frame = m_frame();
    KeepAboveTarget(screen, frame);
    const QRect& s = frame.Selection;
    if (s.width() <= 0 || s.height() <= 0)
        return;
    const QPointF clamped(std::clamp(screen.x(), s.x(), s.x() + s.width()),
                          std::clamp(screen.y(), s.y(), s.y() + s.height()));
    const QPointF canvas = ToCanvas(clamped, frame);
    for (RecordClickVisual* visual : {m_leftHold.data(), m_rightHold.data(), m_middleHold.data()})
        if (visual)
            visual->PlaceAt(canvas);
}

void RecordMouseEffects::Wheel(const QPoint& screen, bool up)
{
    if (m_closed)
        return;
    const Frame frame = m_frame();
    if (!InSelection(screen, frame))
        return;
    KeepAboveTarget(screen, frame);
    const double k = RecordKeyCapEffect::SizeFactor(frame.SelDip);
    if (!m_scroll) {
        m_scroll = new RecordScrollVisual(m_layer, ScrollFadeMs);
        m_scroll->show();
    }
    RecordScrollVisual* scroll = m_scroll;
    scroll->PlaceAt(ToCanvas(screen, frame));
    scroll->Rebuild(up, k);
    scroll->FadeTo(1);
    scroll->SetNudge(up ? -4 * k : 4 * k);
    const QPointer<RecordScrollVisual> alive(scroll);
    Schedule(NudgeMs, [alive] {
        if (alive)
            alive->SetNudge(0);
    });
    m_scrollHide->start();
}

void RecordMouseEffects::OnScrollHideTimer()
{
    m_scrollHide->stop();
    if (m_closed || !m_scroll)
        return;
    m_scroll->FadeTo(0);
    // Whatever badge is current then goes, also one a later notch lit again.
    Schedule(ScrollRemoveMs, [this] {
        if (RecordScrollVisual* scroll = std::exchange(m_scroll, nullptr))
            scroll->deleteLater();
    });
}

void RecordMouseEffects::Clear()
{
    m_zOrder->stop();
    m_zOrderUntil = 0;
    for (QPointer<RecordClickVisual>* slot : {&m_leftHold, &m_rightHold, &m_middleHold}) {
        if (RecordClickVisual* visual = std::exchange(*slot, nullptr))
            FadeOut(visual);
    }
    m_lastLeft = nullptr;
    m_lastRight = nullptr;
    m_scrollHide->stop();
    if (RecordScrollVisual* scroll = std::exchange(m_scroll, nullptr))
        scroll->deleteLater();
}

void RecordMouseEffects::Close()
{
    Clear();
    m_closed = true;
}

// ---- z-order watch

void RecordMouseEffects::KeepAboveTarget(const QPoint& screen, const Frame& frame)
{
    if (m_closed || !m_target() || frame.Selection.isEmpty())
        return;
    const QRect& s = frame.Selection;
    m_probe = QPoint(std::clamp(screen.x(), s.x(), s.x() + s.width() - 1),
                     std::clamp(screen.y(), s.y(), s.y() + s.height() - 1));
    m_zOrderUntil = m_clock() + ZOrderWatchMs;
    RefreshZOrder();
    m_zOrder->start();
}

void RecordMouseEffects::OnZOrderTick()
{
    if (m_closed || !m_target() || (m_clock() >= m_zOrderUntil && !AnyHold())) {
        m_zOrder->stop();
        return;
    }
    RefreshZOrder();
}

void RecordMouseEffects::RefreshZOrder()
{
    const Platform::NativeHandle overlay = m_target();
    if (!overlay)
        return;
    const quint32 ownProcess = quint32(QCoreApplication::applicationPid());
    const QList<Platform::NativeHandle> windows = Platform::WindowHelper::EnumerateVisibleTopLevelWindows();
    const int count = std::min<int>(int(windows.size()), ZOrderMaxWindows);
    for (int i = 0; i < count; ++i) {
        const Platform::NativeHandle window = windows[i];
        if (window == overlay)
            continue;
        // Topmost first: the first window that is not above the overlay ends
        // the windows above it.
        if (!Platform::WindowHelper::IsBelow(overlay, window))
            return;
        if (Platform::NativeMethods::GetWindowThreadProcessId(window) == ownProcess)
            continue;
        const QRect bounds = Platform::WindowHelper::GetWindowBounds(window);
        if (bounds.contains(m_probe)) {
            Platform::WindowHelper::ForceTopmost(overlay);
            return;
        }
    }
}

} // namespace Ostrane::Windows
