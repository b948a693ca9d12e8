#pragma once

#include <QWidget>

namespace Ostrane::Controls {

class Slider;
class TextBlock;

// The brush opacity, 5 to 100 %.
class BrushOpacityControl : public QWidget
{
    Q_OBJECT

public:
    explicit BrushOpacityControl(QWidget* parent = nullptr);

    Slider* OpacitySlider() const { return m_opacitySlider; }
    TextBlock* OpacityText() const { return m_opacityText; }

private:
    Slider* m_opacitySlider;
    TextBlock* m_opacityText;
};

} // namespace Ostrane::Controls
