#pragma once

#include "core/recording/AudioLayout.h"
#include "core/recording/RecordCaptureSources.h"
#include "core/recording/RecordEngines.h"
#include "core/recording/RecordQuality.h"

#include <QRect>
#include <QString>

#include <optional>

namespace Ostrane::Core {

// One recording request; the engines read it and never change it.
struct RecordingOptions
{
    QString PresetId;
    std::optional<QString> FfmpegPath;
    RecordEngine Engine = RecordEngine::Auto;
    RecordQuality Quality = RecordQuality::Standard;
    AudioLayout Audio = AudioLayout::Mixed;
    float MicGain = 1.0f;
    int CountdownSec = 3;
    RecordCaptureSource CaptureSource = RecordCaptureSource::Auto;
    bool DrawMouse = true;
    QRect Region{0, 0, 0, 0}; // physical pixels of the virtual screen

    // The preset id, or the quality's member name (a built-in preset's id).
    QString EffectivePresetId() const { return PresetId.isEmpty() ? RecordQualities::Name(Quality) : PresetId; }
};

} // namespace Ostrane::Core
