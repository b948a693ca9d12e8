#pragma once

#include <QWidget>

namespace Ostrane::Controls {

class ContinuousBorder;
class Slider;
class TextBlock;

// The stroke thickness, 1 to 45: a preview dot and the value in a bordered
// host that the wheel steps one unit per notch.
class StrokeThicknessControl : public QWidget
{
    Q_OBJECT

public:
    explicit StrokeThicknessControl(QWidget* parent = nullptr);

    // One wheel step by the sign of delta; raises WheelAdjusted.
    void Adjust(double delta);

    ContinuousBorder* WheelHost() const { return m_host; }
    QWidget* SizePreview() const { return m_sizePreview; }
    TextBlock* SizeText() const { return m_sizeText; }
    Slider* SizeSlider() const { return m_sizeSlider; }

signals:
    void WheelAdjusted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ContinuousBorder* m_host;
    QWidget* m_sizePreview;
    TextBlock* m_sizeText;
    Slider* m_sizeSlider;
};

} // namespace Ostrane::Controls
