#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

namespace Ostrane::Controls {

class ContinuousBorder;
class StyledButton;

// The annotation colour: a custom-colour button with the colour shown now,
// and seven preset swatches.
class AnnotationColorControl : public QWidget
{
    Q_OBJECT

public:
    explicit AnnotationColorControl(QWidget* parent = nullptr);

    static const QList<QRgb>& PresetColors();

    StyledButton* CustomButton() const { return m_customButton; }
    ContinuousBorder* ColorPreview() const { return m_colorPreview; }
    QWidget* Swatches() const { return m_swatches; }
    QList<StyledButton*> PresetButtons() const { return m_presets; }

signals:
    // Also for the colour already in use.
    void ColorSelected(QColor color);
    void CustomColorRequested(QWidget* button);

private:
    StyledButton* m_customButton;
    ContinuousBorder* m_colorPreview;
    QWidget* m_swatches;
    QList<StyledButton*> m_presets;
};

} // namespace Ostrane::Controls
