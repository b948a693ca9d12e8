#pragma once

#include "core/capture/annotations/CounterStyleSettings.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

class QLineEdit;
class QMenu;

namespace Ostrane::Core {
class AppSettings;
} // namespace Ostrane::Core

namespace Ostrane::Controls {

class ArrowHeadStyleMenu;
class ArrowHeadSwatch;
class ContinuousBorder;
class CounterSwatch;
class MenuEntry;
class StyledPath;
class Slider;
class StyledButton;
class TextBlock;
class ToolPopup;
class TopLevelPressHook;

// The counter tool's options: the marker style (seven glyph and fill cells
// in a bar that opens on hover and pins on click), the serial kind, the
// start number of the next counter, the tail's arrow head and the default
// radius. A view: hosts apply and persist what it shows.
class CounterOptionsControl : public QWidget
{
    Q_OBJECT

public:
    // Starts a one-shot timer; dropping the handle cancels it.
    using TimerStarter = std::function<std::shared_ptr<void>(std::chrono::milliseconds, std::function<void()>)>;

    static constexpr std::chrono::milliseconds OpenDelay{250};
    static constexpr std::chrono::milliseconds CloseDelay{400};

    explicit CounterOptionsControl(QWidget* parent = nullptr, TimerStarter timers = {});
    ~CounterOptionsControl() override;

    Core::Capture::Annotations::CounterStyleSettings Current() const;
    void SetAllowFlipUp(bool allow) { m_allowFlipUp = allow; }
    float CapsuleCorner() const { return m_capsuleCorner; }
    void SetCapsuleCorner(double corner);

    void SyncStyleFromShape(Core::Capture::Annotations::CounterGlyphShape glyph,
                            Core::Capture::Annotations::CounterFillMode fill,
                            Core::Capture::Annotations::ArrowAnnotationStyle tailHead);
    void SetAnnotationColor(const QColor& color);
    void ApplyDefaults(const Core::AppSettings* settings);
    void CaptureDefaults(Core::AppSettings* settings) const;
    void CloseStylePopup();

    // Cell tables: glyph and fill of each cell.
    static Core::Capture::Annotations::CounterGlyphShape CellGlyph(int cell);
    static Core::Capture::Annotations::CounterFillMode CellFill(int cell);

    // Hover and click on the style button and bar.
    void OnStyleHoverEntered();
    void OnStyleHoverExited();
    void OnBarHoverEntered();
    void OnBarHoverExited();
    void OnStyleButtonClick();
    void SelectSerial(Core::Capture::Annotations::CounterSerialKind kind);
    void SetStartValue(int value);
    void CommitStartBox();
    bool IsPinned() const { return m_pinned; }
    bool IsStyleBarOpen() const;

    StyledButton* BtnStyle() const { return m_btnStyle; }
    ToolPopup* StylePopup() const { return m_stylePopup.get(); }
    ContinuousBorder* StyleBar() const { return m_styleBar; }
    StyledPath* StyleBarArrow() const { return m_styleBarArrow; }
    CounterSwatch* CurrentSwatch() const { return m_currentSwatch; }
    const std::array<StyledButton*, 7>& Cells() const { return m_cells; }
    const std::array<CounterSwatch*, 7>& CellSwatches() const { return m_cellSwatches; }
    StyledButton* BtnSerialType() const { return m_btnSerialType; }
    QMenu* SerialMenu() const { return m_serialMenu.get(); }
    const QList<MenuEntry*>& SerialItems() const { return m_serialItems; }
    TextBlock* TxtSerialType() const { return m_txtSerialType; }
    QLineEdit* StartBox() const { return m_startBox; }
    StyledButton* BtnTailHead() const { return m_btnTailHead; }
    ArrowHeadSwatch* TailHeadSwatch() const { return m_tailHeadSwatch; }
    ArrowHeadStyleMenu* TailHeadMenu() const { return m_tailHeadMenu.get(); }
    Slider* RadiusSlider() const { return m_radiusSlider; }
    TextBlock* RadiusText() const { return m_radiusText; }

signals:
    void SerialKindChanged(Core::Capture::Annotations::CounterSerialKind kind);
    void StyleChanged();
    void TailHeadChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ScheduleOpen();
    void ScheduleClose();
    void ShowStyleBar();
    void OnStyleCellClick(StyledButton* cell);
    void SyncSerial(Core::Capture::Annotations::CounterSerialKind kind);
    void SyncStyleSelection();
    void SyncTailHead();
    void BlurStartBox();
    bool OnRootPress(QWidget* pressed);
    void OnRadiusSliderWheel(QWheelEvent* event);

    TimerStarter m_timers;
    Core::Capture::Annotations::CounterSerialKind m_serial = Core::Capture::Annotations::CounterSerialKind::Number;
    Core::Capture::Annotations::CounterGlyphShape m_glyph = Core::Capture::Annotations::CounterGlyphShape::Circle;
    Core::Capture::Annotations::CounterFillMode m_fill = Core::Capture::Annotations::CounterFillMode::Solid;
    int m_startValue = 1;
    float m_capsuleCorner = 100;
    Core::Capture::Annotations::ArrowAnnotationStyle m_tailHead =
        Core::Capture::Annotations::ArrowAnnotationStyle::Sharp;
    bool m_allowFlipUp = true;
    bool m_suppress = false;
    bool m_pinned = false;
    bool m_startBoxFocused = false;
    std::shared_ptr<void> m_openTimer;
    std::shared_ptr<void> m_closeTimer;

    std::unique_ptr<ArrowHeadStyleMenu> m_tailHeadMenu;
    StyledButton* m_btnStyle = nullptr;
    CounterSwatch* m_currentSwatch = nullptr;
    std::unique_ptr<ToolPopup> m_stylePopup;
    QWidget* m_stylePopupHost = nullptr;
    ContinuousBorder* m_styleBar = nullptr;
    StyledPath* m_styleBarArrow = nullptr;
    std::array<StyledButton*, 7> m_cells{};
    std::array<CounterSwatch*, 7> m_cellSwatches{};
    StyledButton* m_btnSerialType = nullptr;
    std::unique_ptr<QMenu> m_serialMenu;
    QList<MenuEntry*> m_serialItems;
    TextBlock* m_txtSerialType = nullptr;
    QLineEdit* m_startBox = nullptr;
    StyledButton* m_btnTailHead = nullptr;
    ArrowHeadSwatch* m_tailHeadSwatch = nullptr;
    Slider* m_radiusSlider = nullptr;
    TextBlock* m_radiusText = nullptr;
    TopLevelPressHook* m_rootPress = nullptr;
};

} // namespace Ostrane::Controls
