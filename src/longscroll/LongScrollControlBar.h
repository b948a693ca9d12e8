#pragma once

#include "longscroll/ScrollAxis.h"
#include "platform/native/NativeHandle.h"

#include <QCoroTask>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Ostrane::LongScroll {

// The bar a run shows beside its region: the status line and the completion
// buttons. It decides nothing; every gesture becomes one of the events, and
// the run drives its texts. UI thread only.
class LongScrollControlBar
{
public:
    struct Events
    {
        std::function<void()> FinishRequested;
        std::function<void()> StickerRequested;
        std::function<void()> CancelRequested;
        std::function<void()> QuickSaveRequested;
        std::function<void()> SaveAsRequested;
        std::function<void()> AxisToggleRequested;
        std::function<void()> AutoScrollRequested;
        // +120 or -120, from the wheel over the interval box.
        std::function<void(int)> AutoScrollIntervalWheel;
        std::function<void()> AutoScrollDirectionFlipRequested;
        // The trim drag: its start, its distance in physical pixels, its end.
        std::function<void()> ManualOffsetStarted;
        std::function<void(int)> ManualOffsetChanged;
        std::function<void()> ManualOffsetReleased;
        // The window is on screen, and it laid itself out anew.
        std::function<void()> Opened;
        std::function<void()> LayoutUpdated;
        // The window closed, by the run or by the user.
        std::function<void()> Closed;
    };

    virtual ~LongScrollControlBar() = default;

    virtual void SetEvents(Events events) = 0;
    virtual void SetDarkTheme(bool dark) = 0;
    virtual void ConfigureAxis(ScrollAxis axis) = 0;
    virtual void ConfigureCompletionShortcuts(const QString& cancelKey, const QString& finishKey) = 0;
    virtual void SetRegionInfo(const QRect& region) = 0;
    virtual void SetStatus(const QString& text) = 0;
    virtual QString Status() const = 0;
    virtual void UpdateMetrics(int alongLength) = 0;
    // A null hint leaves the hint line as it is.
    virtual void SetState(const QString& status, const QString& metrics, const std::optional<QString>& hint,
                          bool highlight, bool showHint) = 0;
    virtual void SetMetrics(const QString& text) = 0;
    virtual void SetAutoScrollEnabled(bool running) = 0;
    virtual int AutoScrollDirection() const = 0;
    virtual void SetAutoScrollDirection(int direction) = 0;
    virtual void UpdateAutoScrollDirectionIcon() = 0;
    virtual void SetAutoScrollIntervalMs(int intervalMs) = 0;
    virtual void RequestCancel() = 0;
    virtual void RequestFinish() = 0;

    // Shows the bar without taking the focus, outside the region.
    virtual void ShowBeside(const QRect& region) = 0;
    // The screen's device pixel ratio under the bar.
    virtual double DesktopScaling() const = 0;
    // The laid-out size, device-independent.
    virtual QSize LaidOutSize() const = 0;
    // Moves the window to a rectangle in physical pixels, on top, unfocused.
    virtual void PlaceAt(const QRect& physical) = 0;
    virtual bool IsPointerOver() const = 0;
    // Hidden while no spot beside the region is free, shown again after.
    virtual void SetParked(bool parked) = 0;
    virtual void SetTopmostEnforced(bool enforced) = 0;
    virtual void BringToTop() = 0;
    virtual bool IsVisible() const = 0;
    // The shown window's X id; 0 while hidden.
    virtual Platform::NativeHandle NativeWindowId() const = 0;
    virtual void Close() = 0;

    // The save-file dialog over the bar; none when it was cancelled.
    virtual QCoro::Task<std::optional<QString>> PickSaveAsPathAsync() = 0;
};

// Makes the bar for a run; supplied by the layer that owns the windows.
class LongScrollControlWindowFactory
{
public:
    virtual ~LongScrollControlWindowFactory() = default;
    virtual std::unique_ptr<LongScrollControlBar> CreateControlWindow() = 0;
};

} // namespace Ostrane::LongScroll
