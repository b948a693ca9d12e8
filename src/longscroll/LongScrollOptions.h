#pragma once

#include <QRect>
#include <QString>

namespace Ostrane::LongScroll {

// A key that ends a long-scroll run, as shown and as registered.
struct LongScrollKey
{
    QString DisplayText;
    // Hotkey modifier bits: Alt 1, Ctrl 2, Shift 4, Win 8.
    quint32 Modifiers = 0;
    quint32 VirtualKey = 0;
};

// The options of one long-scroll run.
struct LongScrollOptions
{
    static constexpr int AxisVertical = 0;
    static constexpr int AxisHorizontal = 1;

    explicit LongScrollOptions(const QRect& region)
        : Region(region)
    {}

    QRect Region;
    int Axis = AxisVertical;
    double FixedLeadingRatio = 0.12;
    double FixedTrailingRatio = 0.12;
    bool FixedLeadingEnabled = true;
    bool FixedTrailingEnabled = true;
    int MaxFixedLayerAlongLengthPx = 120;
    qint64 OutputBudgetBytes = qint64(512) * 1024 * 1024;
    int CaptureIntervalMs = 16;
    bool IsDarkTheme = false;
    LongScrollKey CancelKey{QStringLiteral("Esc"), 0, 0x1B};
    LongScrollKey FinishKey{QStringLiteral("Enter"), 0, 0x0D};
    int VerificationAutoFinishAfterMs = 0;
    bool ShowToolbar = true;
    bool AutoScroll = true;
};

} // namespace Ostrane::LongScroll
