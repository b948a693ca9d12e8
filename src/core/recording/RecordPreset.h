#pragma once

#include "core/recording/QualityProfile.h"

#include <QString>

namespace Ostrane::Core {

// One quality preset: frame rate, height limit and video bit rate.
struct RecordPreset
{
    QString Id;
    QString Name;
    int Fps = 24;
    int MaxHeight = 1080; // 0: native size
    int BitrateKbps = 6000;
    bool Visible = true;

    RecordPreset Clone() const { return *this; }
    // Of the normalised preset: "-b:v K k -maxrate 5K/4 k -bufsize 2K k".
    QualityProfile ToProfile() const;
    // The normalised preset in one line for menus: "24 FPS · 最高 1080P · 码率 6 Mbps".
    QString Summary() const;

    // Whole megabits when within 0.001 of one, else one decimal at most:
    // "6 Mbps", "2.5 Mbps".
    static QString FormatMbps(int kbps);

    bool operator==(const RecordPreset&) const = default;
};

} // namespace Ostrane::Core
