#pragma once

#include "core/capture/annotations/AnnotationEnums.h"

#include <QWidget>

namespace Ostrane::Controls {

class Slider;
class StyledButton;
class TextBlock;

// Blur or mosaic, and its level 1 to 30.
class BlurIntensityControl : public QWidget
{
    Q_OBJECT

public:
    explicit BlurIntensityControl(QWidget* parent = nullptr);

    Core::Capture::Annotations::BlurMode Mode() const { return m_mode; }
    // Shows the mode; raises nothing.
    void SyncMode(Core::Capture::Annotations::BlurMode mode);

    StyledButton* BlurButton() const { return m_blurButton; }
    StyledButton* MosaicButton() const { return m_mosaicButton; }
    Slider* IntensitySlider() const { return m_intensitySlider; }
    TextBlock* IntensityText() const { return m_intensityText; }

signals:
    // After a click on a mode button, also on the current one.
    void ModeChanged();

private:
    Core::Capture::Annotations::BlurMode m_mode = Core::Capture::Annotations::BlurMode::Mosaic;
    StyledButton* m_blurButton;
    StyledButton* m_mosaicButton;
    Slider* m_intensitySlider;
    TextBlock* m_intensityText;
};

} // namespace Ostrane::Controls
