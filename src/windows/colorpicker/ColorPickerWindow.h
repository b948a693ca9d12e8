#pragma once

#include "windows/colorpicker/ColorPickerColorModel.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPointer>

#include <QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;

namespace Ostrane::Controls {
class ContinuousBorder;
class StyledButton;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

class ColorPickerPanel;

// The modal colour chooser: a saturation/value square, a hue strip, an
// alpha track, a preview, hex and R/G/B boxes, twenty presets and
// Cancel/OK. Borderless, topmost and off the taskbar; opened next to the
// control that asked for it. UI thread only.
class ColorPickerWindow final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int WindowWidth = 288;
    static constexpr int WindowHeight = 428;
    static constexpr QRgb DefaultColor = 0xFF3388FF;

    explicit ColorPickerWindow(QWidget* owner = nullptr);
    ~ColorPickerWindow() override;

    // Shows the dialog modal over the owner (its window) next to the anchor
    // (may be null) and completes with the chosen colour, none when it was
    // cancelled or closed any other way. An owner kept topmost gives its
    // topmost state up while the dialog is open.
    static QCoro::Task<std::optional<QColor>> PickAsync(QWidget* owner, QColor initial, QWidget* anchor);

    void SetColor(const QColor& color);
    QColor CurrentColor() const { return m_current; }
    std::optional<QColor> DialogResult() const { return m_result; }
    ColorPickerColorModel::Hsv CurrentHsv() const { return m_hsv; }
    double Alpha() const { return m_alpha; }

    // Moves the dialog next to the anchor, or to the centre of the work
    // area under the cursor; a failure is logged and leaves it where it is.
    void PositionWindow(QWidget* owner, QWidget* anchor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void InitializeComponent();
    void UseWorkspaceAppearance();
    void ApplyTextColors();
    void ApplyShapeMask();

    void UpdateColor();
    void UpdateSelectors();
    void WriteTexts();

    void OnPointer(int target, QWidget* panel, const QPointF& position);
    void OnHexTextChanged();
    void OnRgbTextChanged(QLineEdit* box);
    void OnPresetClick(const QString& tag);
    void OnCancelClick();
    void OnOkClick();
    bool OnKey(int key);

    ColorPickerColorModel::Hsv m_hsv{0, 1, 1};
    double m_alpha = 1;
    QColor m_current;
    std::optional<QColor> m_result;
    int m_dragTarget = 0;
    bool m_updatingText = false;
    // The box whose own text is being applied: it keeps the user's text.
    QLineEdit* m_typingBox = nullptr;

    Controls::ContinuousBorder* m_card = nullptr;
    QWidget* m_titleBar = nullptr;
    QLabel* m_title = nullptr;
    Controls::StyledButton* m_closeButton = nullptr;
    ColorPickerPanel* m_svPanel = nullptr;
    QWidget* m_svSelector = nullptr;
    ColorPickerPanel* m_hueStrip = nullptr;
    QWidget* m_hueSelector = nullptr;
    QWidget* m_alphaPanel = nullptr;
    ColorPickerPanel* m_alphaTrack = nullptr;
    QWidget* m_alphaSelector = nullptr;
    Controls::ContinuousBorder* m_preview = nullptr;
    QLineEdit* m_hexBox = nullptr;
    QLineEdit* m_rBox = nullptr;
    QLineEdit* m_gBox = nullptr;
    QLineEdit* m_bBox = nullptr;
    QList<QLabel*> m_labels;
    QList<Controls::StyledButton*> m_swatches;
};

} // namespace Ostrane::Windows
