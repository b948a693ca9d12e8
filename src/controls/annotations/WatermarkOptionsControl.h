#pragma once

#include "core/capture/selection/WatermarkConfig.h"

#include <QList>
#include <QWidget>

#include <memory>

class QLineEdit;
class QMenu;

namespace Ostrane::Core {
class AppSettings;
} // namespace Ostrane::Core

namespace Ostrane::Controls {

class ContinuousBorder;
class MenuEntry;
class Slider;
class StyledButton;
class TextBlock;
class ToolPopup;
class TopLevelPressHook;

// The watermark tool's options: the text, its position, and in a small
// popup its opacity, text size and (for tiling) the spacing of copies. It
// loads and stores them as settings and turns them into a configuration.
class WatermarkOptionsControl : public QWidget
{
    Q_OBJECT

public:
    explicit WatermarkOptionsControl(QWidget* parent = nullptr);
    ~WatermarkOptionsControl() override;

    bool HasContent() const;
    bool IsContentFocused() const { return m_contentFocused; }
    Core::Capture::WatermarkPosition Position() const { return m_position; }

    void ApplyDefaults(const Core::AppSettings* settings);
    void CaptureDefaults(Core::AppSettings* settings) const;
    Core::Capture::WatermarkConfig BuildConfig(QRgb argb) const;
    void ClosePopups();
    // The user's choice of a position in the menu.
    void ChoosePosition(Core::Capture::WatermarkPosition position);

    QLineEdit* ContentBox() const { return m_contentBox; }
    TextBlock* OverflowHint() const { return m_overflowHint; }
    StyledButton* BtnPosition() const { return m_btnPosition; }
    TextBlock* TxtPosition() const { return m_txtPosition; }
    QMenu* PositionMenu() const { return m_positionMenu.get(); }
    const QList<MenuEntry*>& PositionItems() const { return m_positionItems; }
    StyledButton* BtnAdvanced() const { return m_btnAdvanced; }
    ToolPopup* AdvancedPopup() const { return m_advancedPopup.get(); }
    ContinuousBorder* AdvancedPanel() const { return m_advancedPanel; }
    Slider* OpacitySlider() const { return m_opacitySlider; }
    TextBlock* OpacityText() const { return m_opacityText; }
    Slider* SizeSlider() const { return m_sizeSlider; }
    TextBlock* SizeText() const { return m_sizeText; }
    QWidget* SpacingRow() const { return m_spacingRow; }
    Slider* SpacingSlider() const { return m_spacingSlider; }
    TextBlock* SpacingText() const { return m_spacingText; }
    TopLevelPressHook* DismissHook() const { return m_dismissHook; }

signals:
    void Changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* SliderRow(const QString& label, const QString& toolTip, Slider* slider, TextBlock* value);
    void SyncPosition();
    void SyncOverflowHint();
    void RaiseChanged();
    bool OnDismissPress(QWidget* pressed, const QPoint& globalPosition);

    Core::Capture::WatermarkPosition m_position = Core::Capture::WatermarkPosition::Tile;
    bool m_contentFocused = false;
    bool m_suppress = false;

    QLineEdit* m_contentBox;
    TextBlock* m_overflowHint;
    StyledButton* m_btnPosition;
    TextBlock* m_txtPosition;
    std::unique_ptr<QMenu> m_positionMenu;
    QList<MenuEntry*> m_positionItems;
    StyledButton* m_btnAdvanced;
    ContinuousBorder* m_advancedPanel;
    std::unique_ptr<ToolPopup> m_advancedPopup;
    Slider* m_opacitySlider;
    TextBlock* m_opacityText;
    Slider* m_sizeSlider;
    TextBlock* m_sizeText;
    QWidget* m_spacingRow = nullptr;
    Slider* m_spacingSlider;
    TextBlock* m_spacingText;
    TopLevelPressHook* m_dismissHook;
};

} // namespace Ostrane::Controls
