#pragma once

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRgb>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace Ostrane::Core::Capture {
class CapturedFrame;
class SelectionState;
} // namespace Ostrane::Core::Capture

namespace Ostrane::Services {

class CaptureInteractionState;
class CaptureOverlay;

// The aiming aids of one capture: guidelines along the reference rectangle,
// a crosshair through the aim point whose segments contrast with the frozen
// screen under them, the aim cursor that replaces the pointer, and the brush
// or eraser footprint. Refreshes are coalesced to one per rendered frame;
// while Alt is held a watchdog notices its release even when the key-up goes
// elsewhere. UI thread.
class CaptureGuidelines
{
public:
    static constexpr int SegmentLength = 32;
    static constexpr int AltWatchdogMs = 150;
    static constexpr int AltVirtualKey = 18;
    static constexpr qint64 SlowGapMs = 50;
    static inline const QString ModeOff = QStringLiteral("关闭");
    static inline const QString ModeWhileAlt = QStringLiteral("开启");
    static inline const QString ModeAlways = QStringLiteral("始终显示");

    using KeyProbe = std::function<bool()>;
    using CursorProbe = std::function<bool(QPoint&)>;

    // Segment classes of a background pixel.
    static constexpr quint8 LightBackground = 0;
    static constexpr quint8 DarkBackground = 1;
    static constexpr quint8 GreyBackground = 2;
    static quint8 SegmentClassOf(QRgb pixel);

    CaptureGuidelines(const CaptureInteractionState& state, CaptureOverlay& window,
                      const Core::Capture::SelectionState& selection, const Core::Capture::CapturedFrame* frame,
                      QString guidelineMode, QString crosshairMode);
    ~CaptureGuidelines();
    CaptureGuidelines(const CaptureGuidelines&) = delete;
    CaptureGuidelines& operator=(const CaptureGuidelines&) = delete;

    void UpdateGuidelines();
    // UpdateGuidelines on the next rendered frame; more requests before it add nothing.
    void RequestGuidelinesUpdate();
    void HideGuidelines();
    void UpdateCrosshairSegments(const QPoint& point, double scale, int windowX, int windowY);
    // The aim point, else the pointer's position; false when neither is known.
    bool TryResolveAimPoint(QPoint& point) const;
    void SetAimCursor(bool on);
    void ArmGuidelineWatchdog();
    // The window is closing and may be freed before this goes: the watchdog
    // and the queued frame requests let it be, and no new one starts.
    void OnWindowClosed();
    static bool ModeRequested(const QString& mode, const std::function<bool()>& altDown);
    void UpdateBrushPointerFootprint();
    // The "PERF" summary of crosshair refreshes, with verbose logging.
    void LogCrosshairSummary() const;

    // Injectable: Alt from the server's key map, the pointer from the server.
    KeyProbe IsAltDown;
    CursorProbe GetCursorPos;
    // Set by the annotation tools: whether one is active, and the footprint
    // diameter in screen pixels of the current tool (none: no footprint).
    std::function<bool()> AnnotationToolActive;
    std::function<std::optional<double>()> FootprintDiameter;

    std::optional<QPoint> AimPoint;
    bool AimCursorOn = false;
    bool GuidelinesShown = false;
    bool GuidelineRequestPending = false;
    int GuidelineRequestId = 0;
    bool GuidelineWatchdogArmed = false;
    std::optional<int> SegmentsVColumn;
    std::optional<int> SegmentsHRow;
    bool FootprintVisible = false;
    QPointF FootprintPoint;
    qint64 CrosshairLastTick = 0;
    qint64 CrosshairMaxGap = 0;
    qint64 CrosshairFlushes = 0;
    qint64 CrosshairFlushTotal = 0;
    qint64 CrosshairFlushMax = 0;

private:
    struct SegmentPair
    {
        std::array<QByteArray, 2> Arrays;
        int Next = 0;
        // Both arrays made anew when the count changed; true then.
        bool Resize(int count);
        // The array not handed out last time.
        QByteArray& Take();
    };

    bool Suppressed() const;
    std::optional<QRect> ReferenceRect() const;
    void ClearCrosshair();

    const CaptureInteractionState& m_state;
    CaptureOverlay& m_window;
    const Core::Capture::SelectionState& m_selection;
    const Core::Capture::CapturedFrame* m_frame;
    QString m_guidelineMode;
    QString m_crosshairMode;
    SegmentPair m_vertical;
    SegmentPair m_horizontal;
    std::unique_ptr<QTimer> m_watchdog;
    // Frame callbacks still queued find it gone.
    std::unique_ptr<QObject> m_alive;
};

} // namespace Ostrane::Services
