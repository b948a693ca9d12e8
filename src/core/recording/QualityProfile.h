#pragma once

#include <QSize>
#include <QString>

namespace Ostrane::Core {

// What an engine takes of a quality preset.
struct QualityProfile
{
    QString RateArgs; // "-b:v Kk -maxrate Mk -bufsize Bk"
    qint64 ApproxVideoBitsPerSec = 0;
    int Fps = 24;
    int MaxHeight = 0; // 0: no limit

    bool operator==(const QualityProfile&) const = default;
};

class QualityProfiles
{
public:
    QualityProfiles() = delete;

    // The output frame: capped at MaxHeight (never enlarged), even, at least 2x2.
    static QSize ScaledDims(const QualityProfile& profile, int sourceWidth, int sourceHeight);
};

} // namespace Ostrane::Core
