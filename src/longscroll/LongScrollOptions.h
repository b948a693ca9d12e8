#pragma once

#include "longscroll/ScrollAxis.h"

#include <QRect>
#include <QString>

#include <atomic>
#include <mutex>

namespace Ostrane::LongScroll {

// A key that ends a run from the keyboard; an empty text and zeros when none
// is bound.
struct CompletionKey
{
    QString DisplayText;
    // Hotkey modifier bits: Alt 1, Ctrl 2, Shift 4, Win 8.
    quint32 Modifiers = 0;
    quint32 VirtualKey = 0;
};

// The region and limits of one run, filled by the caller and then only read.
class LongScrollOptions
{
public:
    explicit LongScrollOptions(const QRect& captureRegion);
    LongScrollOptions(const LongScrollOptions& other);
    LongScrollOptions& operator=(const LongScrollOptions& other);

    ScrollAxis Axis = ScrollAxis::Vertical;
    QRect CaptureRegion;
    double FixedLeadingRatio = 0.12;
    double FixedTrailingRatio = 0.12;
    int MaxFixedLayerAlongLengthPx = 120;
    qint64 MaxEstimatedOutputBytes = qint64(512) * 1024 * 1024;
    int CaptureIntervalMs = 16;
    int VerificationAutoFinishAfterMs = 0;
    bool EnableFixedLayers = false;
    bool UseDarkTheme = false;
    CompletionKey CancelKey{QStringLiteral("Esc"), 0, 0x1B};
    CompletionKey FinishKey{QStringLiteral("Enter"), 0, 0x0D};

    // The longest stitched length without the fixed layers, from the free
    // memory at the first read; fixed for the run afterwards. Any thread.
    int MaxAlongLengthPx() const;
    bool IsValid() const;
    // Throws ArgumentOutOfRangeError naming the first bad property.
    void Validate() const;

private:
    mutable std::mutex m_lock;
    mutable std::atomic<int> m_maxAlongLength{0};
};

} // namespace Ostrane::LongScroll
