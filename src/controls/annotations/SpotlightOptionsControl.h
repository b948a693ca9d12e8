#pragma once

#include "core/capture/annotations/AnnotationEnums.h"

#include <QWidget>

namespace Ostrane::Controls {

class ContinuousBorder;
class Slider;
class StyledButton;
class TextBlock;

// Rectangle or ellipse spotlight, the darkness outside it (0 to 100 %) and
// its border thickness (0 to 30, by the wheel over its host).
class SpotlightOptionsControl : public QWidget
{
    Q_OBJECT

public:
    explicit SpotlightOptionsControl(QWidget* parent = nullptr);

    Core::Capture::Annotations::SpotlightShapeKind Kind() const { return m_kind; }
    // Shows the kind; raises nothing.
    void SyncKind(Core::Capture::Annotations::SpotlightShapeKind kind);
    // One wheel step on the border thickness; raises StrokeAdjusted.
    void AdjustStroke(double delta);

    StyledButton* RectButton() const { return m_rectButton; }
    StyledButton* CircleButton() const { return m_circleButton; }
    Slider* DarknessSlider() const { return m_darknessSlider; }
    TextBlock* DarknessText() const { return m_darknessText; }
    ContinuousBorder* StrokeHost() const { return m_strokeHost; }
    ContinuousBorder* StrokeCircle() const { return m_strokeCircle; }
    TextBlock* StrokeText() const { return m_strokeText; }
    Slider* StrokeSlider() const { return m_strokeSlider; }

signals:
    void KindChanged();
    void StrokeAdjusted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Core::Capture::Annotations::SpotlightShapeKind m_kind = Core::Capture::Annotations::SpotlightShapeKind::Rectangle;
    StyledButton* m_rectButton;
    StyledButton* m_circleButton;
    Slider* m_darknessSlider;
    TextBlock* m_darknessText;
    ContinuousBorder* m_strokeHost;
    ContinuousBorder* m_strokeCircle;
    TextBlock* m_strokeText;
    Slider* m_strokeSlider;
};

} // namespace Ostrane::Controls
