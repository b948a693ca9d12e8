#pragma once

#include "core/recording/RecordPreset.h"

#include <QList>
#include <QString>

namespace Ostrane::Windows {

// The figures and texts of the recording preset rows that need no window.
class RecPresetFigures
{
public:
    RecPresetFigures() = delete;

    // "1080P", or "原生" for the native size.
    static QString HeightText(int maxHeight);
    // Megabits per second, up to two decimals: "8", "2.5".
    static QString MbpsText(int bitrateKbps);
    // Megabytes a minute of recording, up to one decimal: "60", "18.8".
    static QString MbPerMinuteText(int bitrateKbps);
    // "内置", "内置 · 已修改" or "自定义".
    static QString BadgeText(const Core::RecordPreset& preset);
    // "自定义" and the smallest number from 1 that no preset is named with.
    static QString NextCustomName(const QList<Core::RecordPreset>& presets);
    static int UserPresetCount(const QList<Core::RecordPreset>& presets);
    // Each preset as "Id=Name/Fpsfps/MaxHeightp/Kbpsk/显", joined by "；".
    static QString LogLine(const QList<Core::RecordPreset>& presets);
};

} // namespace Ostrane::Windows
