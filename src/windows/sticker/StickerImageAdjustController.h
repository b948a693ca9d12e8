#pragma once

#include "core/capture/StickerImageAdjustState.h"

#include <QImage>
#include <QString>

#include <functional>

namespace Ostrane::Windows {

class StickerWindow;

// The "图像处理" submenu of a sticker: every change is computed afresh from
// one baseline picture with the whole new state, so turns and mirrors are
// lossless and brightness never accumulates rounding. Annotations present
// at a change are merged into the baseline first. UI thread.
class StickerImageAdjustController
{
public:
    using State = Core::Capture::StickerImageAdjustState;
    using Transform = std::function<State(const State&)>;

    static constexpr int BrightnessPresets[] = {-50, -30, -15, 0, 15, 30, 50};

    explicit StickerImageAdjustController(StickerWindow& sticker);

    // A submenu item's tag: "rotR", "rotL", "flipH", "flipV", "gray",
    // "invert", "resetGeo" or "resetAll"; any other tag does nothing.
    void OnImageAdjustClick(const QString& tag);
    void OnBrightnessPresetClick(int percent);
    // The one entry point: transform maps the current state to the new one.
    void ApplyImageAdjust(const Transform& transform);

    // "+15%", "0%", "-30%".
    static QString FormatBrightness(int percent);
    // An independent Format_ARGB32 copy.
    static QImage CloneArgb(const QImage& bitmap);

    void ResetImageAdjustBaselineForExternalReplace();
    void DisposeImageAdjustResources();

    const State& ImageAdjustState() const { return m_state; }
    bool HasBaseline() const { return !m_baseline.isNull(); }
    const QImage& Baseline() const { return m_baseline; }

private:
    void ReplaceWithAdjustedImage(QImage bitmap);
    void PersistAdjustedImageToHistory();

    StickerWindow& m_sticker;
    State m_state;
    QImage m_baseline;
    bool m_replacing = false;
};

} // namespace Ostrane::Windows
