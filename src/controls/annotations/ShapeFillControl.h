#pragma once

#include <QWidget>

class QCheckBox;

namespace Ostrane::Controls {

class Slider;
class TextBlock;

// Whether shapes are filled, and the fill opacity 5 to 100 %.
class ShapeFillControl : public QWidget
{
    Q_OBJECT

public:
    explicit ShapeFillControl(QWidget* parent = nullptr);

    // The slider's percentage as a fraction while filling, else 0.
    float FillOpacity() const;
    // Shows a state without raising FillChanged.
    void SetState(bool filled, double percent);

    QCheckBox* FillCheck() const { return m_fillCheck; }
    QWidget* FillRow() const { return m_fillRow; }
    Slider* FillSlider() const { return m_fillSlider; }
    TextBlock* FillText() const { return m_fillText; }

signals:
    // On a toggle by the user and on every value change of the slider.
    void FillChanged();

private:
    void RaiseUnlessSuppressed();

    QCheckBox* m_fillCheck;
    QWidget* m_fillRow;
    Slider* m_fillSlider;
    TextBlock* m_fillText;
    bool m_suppress = false;
};

} // namespace Ostrane::Controls
