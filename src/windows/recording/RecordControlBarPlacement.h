#pragma once

#include "platform/monitors/MonitorAndWorkArea.h"

#include <QMarginsF>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace Ostrane::Windows {

// Where the recording control bar stands, in physical pixels: just outside
// the recorded region (right-aligned below it, else above it), else docked
// at the edge of the region's monitor and hidden there until the pointer
// comes near, else over the region on the virtual screen's bottom edge.
// Knows no window: the bar hands it measured sizes, the pointer and the
// popup state, and applies the positions it returns. Time comes from the
// clock it was given.
class RecordControlBarPlacement
{
public:
    using Clock = std::function<qint64()>;
    using MonitorLookup = std::function<Platform::MonitorAndWorkArea(const QRect& region)>;

    // The room around the plate for its shadow, device-independent.
    static constexpr QMarginsF ShadowInset{20, 14, 20, 26};
    static constexpr int DockPollMs = 40;
    static constexpr int RevealTickMs = 15;
    static constexpr qint64 RevealGraceMs = 1600;
    static constexpr qint64 HideDelayMs = 450;
    static constexpr double RevealStep = 0.09375;

    // Sizes of the bar as laid out, device-independent.
    struct Measure
    {
        QSizeF Root;
        double PlateWidth = 0;
        double PlateHeight = 0;
    };

    // What Repin decided: where the window goes, whether it is docked and
    // whether it could only stand over the region.
    struct Decision
    {
        QPoint Position;
        bool Docked = false;
        bool OverRegion = false;
    };

    // What a dock poll reads of the world.
    struct PollInput
    {
        std::optional<QPoint> Cursor;
        bool LeftButtonDown = false;
        bool PopupOpen = false;
        bool WindowVisible = true;
        QSizeF WindowSize;
    };

    struct SlideStep
    {
        QPoint Position;
        bool Finished = false;
    };

    static Platform::MonitorAndWorkArea MonitorOfRegion(const QRect& region);

    // The clock defaults to the tick count the recording dots blink by.
    explicit RecordControlBarPlacement(Clock clock = {}, MonitorLookup monitors = &MonitorOfRegion);

    void SetRegion(const QRect& selection, const QRect& virtualScreen, double scale);
    QRect Selection() const { return m_selection; }
    QRect VirtualScreen() const { return m_virtualScreen; }
    double Scale() const { return m_scale; }

    // None when nothing may move the bar: finishing, dragged by the user,
    // or no region yet.
    std::optional<Decision> Repin(const Measure& measure);

    // Runs every DockPollMs while docked; true when a slide started.
    bool PollDock(const PollInput& input);
    // Runs every RevealTickMs while sliding.
    SlideStep RevealTick();
    // The window position of the current slide fraction.
    QPoint DockPosition() const;

    void MarkUserMoved() { m_userMoved = true; }
    bool UserMoved() const { return m_userMoved; }
    // Freezes the bar where it is.
    void SetFinishing() { m_finishing = true; }
    bool IsFinishing() const { return m_finishing; }

    bool IsDocked() const { return m_docked; }
    bool DockAtTop() const { return m_dockAtTop; }
    bool DockRevealed() const { return m_dockRevealed; }
    double RevealFraction() const { return m_revealFraction; }
    QPoint HiddenPos() const { return m_hiddenPos; }
    QPoint RevealedPos() const { return m_revealedPos; }
    QRect DockMonitor() const { return m_dockMonitor; }

    // A device-independent length in pixels, halves rounded to even.
    int Pixels(double dip) const;

private:
    bool ComputeDockLayout(const Measure& measure);
    bool SetDockRevealed(bool shown);

    Clock m_clock;
    MonitorLookup m_monitors;
    QRect m_selection;
    QRect m_virtualScreen;
    double m_scale = 1.0;

    bool m_userMoved = false;
    bool m_finishing = false;
    bool m_docked = false;
    bool m_dockAtTop = false;
    bool m_dockRevealed = false;
    double m_revealFraction = 1.0;
    QPoint m_hiddenPos;
    QPoint m_revealedPos;
    QRect m_dockMonitor;
    qint64 m_revealGraceUntil = 0;
    qint64 m_leaveSince = -1;
};

} // namespace Ostrane::Windows
