#include "longscroll/LongScrollOptions.h"

#include "longscroll/AxisGeometry.h"
#include "longscroll/LongScrollBudget.h"
#include "longscroll/LongScrollErrors.h"

#include <cmath>

namespace Ostrane::LongScroll {

LongScrollOptions::LongScrollOptions(const QRect& captureRegion)
    : CaptureRegion(captureRegion)
{}

LongScrollOptions::LongScrollOptions(const LongScrollOptions& other)
{
    *this = other;
}

LongScrollOptions& LongScrollOptions::operator=(const LongScrollOptions& other)
{
    if (this == &other)
        return *this;
    Axis = other.Axis;
    CaptureRegion = other.CaptureRegion;
    FixedLeadingRatio = other.FixedLeadingRatio;
    FixedTrailingRatio = other.FixedTrailingRatio;
    MaxFixedLayerAlongLengthPx = other.MaxFixedLayerAlongLengthPx;
    MaxEstimatedOutputBytes = other.MaxEstimatedOutputBytes;
    CaptureIntervalMs = other.CaptureIntervalMs;
    VerificationAutoFinishAfterMs = other.VerificationAutoFinishAfterMs;
    EnableFixedLayers = other.EnableFixedLayers;
    UseDarkTheme = other.UseDarkTheme;
    CancelKey = other.CancelKey;
    FinishKey = other.FinishKey;
    m_maxAlongLength.store(other.m_maxAlongLength.load());
    return *this;
}

int LongScrollOptions::MaxAlongLengthPx() const
{
    const int cached = m_maxAlongLength.load(std::memory_order_acquire);
    if (cached > 0)
        return cached;
    const std::lock_guard guard(m_lock);
    if (m_maxAlongLength.load() <= 0) {
        int reserved = 0;
        if (__builtin_mul_overflow(MaxFixedLayerAlongLengthPx, 2, &reserved))
            throw ArithmeticOverflowError();
        m_maxAlongLength.store(LongScrollBudget::ResolveAlongLength(Axis, CaptureRegion, reserved),
                               std::memory_order_release);
    }
    return m_maxAlongLength.load();
}

bool LongScrollOptions::IsValid() const
{
    return CaptureRegion.width() >= 2 && CaptureRegion.height() >= 2 && MaxAlongLengthPx() > 0 &&
           MaxEstimatedOutputBytes > 3;
}

void LongScrollOptions::Validate() const
{
    AxisGeometry::Validate(Axis, QStringLiteral("Axis"));
    if (CaptureRegion.width() < 2 || CaptureRegion.height() < 2)
        throw ArgumentOutOfRangeError(QStringLiteral("CaptureRegion"),
                                      QStringLiteral("Capture region must be at least 2x2 pixels."));
    if (MaxAlongLengthPx() <= 0)
        throw ArgumentOutOfRangeError(QStringLiteral("MaxAlongLengthPx"));
    if (MaxEstimatedOutputBytes < 4)
        throw ArgumentOutOfRangeError(QStringLiteral("MaxEstimatedOutputBytes"));
    if (CaptureIntervalMs <= 0)
        throw ArgumentOutOfRangeError(QStringLiteral("CaptureIntervalMs"));
    if (VerificationAutoFinishAfterMs < 0)
        throw ArgumentOutOfRangeError(QStringLiteral("VerificationAutoFinishAfterMs"));
    if (!std::isfinite(FixedLeadingRatio) || FixedLeadingRatio < 0)
        throw ArgumentOutOfRangeError(QStringLiteral("FixedLeadingRatio"));
    if (!std::isfinite(FixedTrailingRatio) || FixedTrailingRatio < 0)
        throw ArgumentOutOfRangeError(QStringLiteral("FixedTrailingRatio"));
    if (MaxFixedLayerAlongLengthPx < 0)
        throw ArgumentOutOfRangeError(QStringLiteral("MaxFixedLayerAlongLengthPx"));
}

} // namespace Ostrane::LongScroll
