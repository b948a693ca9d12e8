#pragma once

#include "platform/native/NativeHandle.h"
#include "windows/recording/RecordEffectVisuals.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSizeF>

#include <functional>

class QTimer;
class QWidget;

namespace Ostrane::Windows {

// The mouse half of the recording overlay's effects layer: a fan of bars
// where a button goes down (red for a double click), one fan for a
// two-button chord, a chevron badge while the wheel turns, and a short watch
// that keeps the overlay above windows a click brought up, so the marks stay
// in the video. Points come in screen pixels. UI thread only.
class RecordMouseEffects final : public QObject
{
    Q_OBJECT

public:
    // Milliseconds of a steady clock; tests give their own.
    using Clock = std::function<qint64()>;
    // Runs the callback after the delay unless the effects are gone; tests
    // replace it to run the delayed steps themselves.
    using Scheduler = std::function<void(int delayMs, std::function<void()> callback)>;

    // Where the overlay stands, read on every event.
    struct Frame
    {
        QRect Selection;     // screen pixels
        QRect VirtualScreen; // screen pixels
        double Scale = 1.0;
        QSizeF SelDip;
    };
    using FrameSource = std::function<Frame()>;
    // The overlay's window when it may be raised now (open, shown, not a
    // preview mask), else 0.
    using RaiseTarget = std::function<Platform::NativeHandle()>;

    enum class Button
    {
        Left = 0,
        Right = 1,
        Middle = 2
    };
    enum class FanKind
    {
        Left,
        Right,
        Middle
    };

    static constexpr int DoubleClickMs = 350;
    static constexpr int DoubleClickSlopPx = 25;
    static constexpr int ChordMs = 120;
    static constexpr int PopDelayMs = 10;
    static constexpr int PopMs = 280;
    static constexpr int FadeMs = 220;
    static constexpr int RemoveAfterFadeMs = 240;
    static constexpr int ScrollHideMs = 280;
    static constexpr int ScrollFadeMs = 300;
    static constexpr int ScrollRemoveMs = 320;
    static constexpr int NudgeMs = 90;
    static constexpr int ZOrderTickMs = 40;
    static constexpr int ZOrderWatchMs = 600;
    static constexpr int ZOrderMaxWindows = 128;

    RecordMouseEffects(QWidget* layer, FrameSource frame, RaiseTarget target);
    ~RecordMouseEffects() override;
    RecordMouseEffects(const RecordMouseEffects&) = delete;
    RecordMouseEffects& operator=(const RecordMouseEffects&) = delete;

    void SetClock(Clock clock);
    void SetScheduler(Scheduler scheduler);

    // button: 0 left, 1 right, 2 middle; anything else is ignored.
    void MouseDown(const QPoint& screen, int button);
    void MouseUp(const QPoint& screen, int button);
    void MouseMove(const QPoint& screen);
    // up: the wheel turned away from the user.
    void Wheel(const QPoint& screen, bool up);
    // Fades the held fans, forgets the last ones, removes the wheel badge and
    // ends the z-order watch.
    void Clear();
    // After this every pending step returns without touching the layer.
    void Close();

    // "M 0,{0} L {1},{2} L {3},{4}" of one chevron of the wheel badge.
    static QString ChevronPathText(bool up, double k);

    // The steps of the timers, public so that a test can drive them.
    void OnScrollHideTimer();
    void OnZOrderTick();

    RecordClickVisual* LeftHold() const { return m_leftHold; }
    RecordClickVisual* RightHold() const { return m_rightHold; }
    RecordClickVisual* MiddleHold() const { return m_middleHold; }
    RecordScrollVisual* ScrollVisual() const { return m_scroll; }
    QTimer* ScrollHideTimer() const { return m_scrollHide; }
    QTimer* ZOrderTimer() const { return m_zOrder; }
    QPoint ProbePoint() const { return m_probe; }

private:
    bool AnyHold() const;
    bool InSelection(const QPoint& screen, const Frame& frame) const;
    QPointF ToCanvas(const QPointF& screen, const Frame& frame) const;
    RecordClickVisual* ShowClick(const QPointF& canvas, const QColor& color, RecordClickVisual::Fan fan, double k);
    void FadeOut(RecordClickVisual* visual);
    void Chord(RecordClickVisual* earlier, RecordClickVisual* latest, const QPointF& canvas, double k);
    void KeepAboveTarget(const QPoint& screen, const Frame& frame);
    void RefreshZOrder();
    void Schedule(int delayMs, std::function<void()> step);

    QWidget* m_layer;
    FrameSource m_frame;
    RaiseTarget m_target;
    Clock m_clock;
    Scheduler m_scheduler;
    bool m_closed = false;

    QPointer<RecordClickVisual> m_leftHold;
    QPointer<RecordClickVisual> m_rightHold;
    QPointer<RecordClickVisual> m_middleHold;
    QPointer<RecordClickVisual> m_lastLeft;
    QPointer<RecordClickVisual> m_lastRight;
    qint64 m_lastLeftDown = 0;
    qint64 m_lastRightDown = 0;
    bool m_hasLeftDown = false;
    QPoint m_lastLeftPoint;

    QPointer<RecordScrollVisual> m_scroll;
    QTimer* m_scrollHide;

    QTimer* m_zOrder;
    qint64 m_zOrderUntil = 0;
    QPoint m_probe;
};

} // namespace Ostrane::Windows
