#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QGraphicsOpacityEffect;
class QLabel;
class QTimer;
class QVariantAnimation;
class QWidget;

namespace Ostrane::Controls {

// One value of a pill the fine adjustment can change.
struct PillValueSlot
{
    QWidget* Element = nullptr; // pressed by the user; "active" while its scale is up
    QLabel* ValueText = nullptr;
    int Minimum = 0;
    int Maximum = 0;
    std::function<int()> ReadValue;
    std::function<void(int)> ApplyValue;
    double StepScale = 1;
};

// Lets the user press a pill's value and drag sideways to step it: while
// the button is held a scale of the value and its two lower and two higher
// neighbours pops up over the pill, one step per 40 DIPs of travel times the
// slot's step scale (15 once held 700 ms), remainders carried. On release
// the scale lingers 300 ms, then shrinks and fades, and is gone 220 ms
// later. The wheel steps a value through Bump. UI thread.
class PillValueFineController final : public QObject
{
    Q_OBJECT

public:
    enum class Phase
    {
        Idle = 0,
        Adjusting = 1,
        Closing = 2,
    };

    static constexpr double Pitch = 40;
    static constexpr double FastPitch = 15;
    static constexpr int CloseDelayMs = 300;
    static constexpr int SettleMs = 220;
    static constexpr int HoldMs = 700;
    static constexpr double IdleScale = 0.6;
    static constexpr double CurrentFontSize = 24;
    static constexpr double Gap = 8;

    // The pill's parts; the controller keeps them and never makes or removes
    // controls. plate may be null.
    PillValueFineController(QWidget* content, QWidget* fineLayer, QLabel* minusTwo, QLabel* minusOne, QLabel* current,
                            QLabel* plusOne, QLabel* plusTwo, QWidget* plate, QObject* parent = nullptr);
    ~PillValueFineController() override;

    // Throws std::invalid_argument for a range whose maximum lies below its
    // minimum, or without an element, value text or functions.
    PillValueSlot* Attach(QWidget* element, QLabel* valueText, int minimum, int maximum, std::function<int()> read,
                          std::function<void(int)> apply, double stepScale = 1);
    void Bump(PillValueSlot* slot, int delta);
    void Collapse();

    Phase CurrentPhase() const { return m_phase; }
    bool IsAdjusting() const { return m_phase == Phase::Adjusting; }
    PillValueSlot* ActiveSlot() const { return m_active; }
    double CurrentScale() const { return m_scale; }
    double LayerOpacity() const;
    QTimer* CloseDelayTimer() const { return m_closeDelay; }
    QTimer* SettleTimer() const { return m_settle; }
    QTimer* HoldTimer() const { return m_hold; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PillValueSlot* SlotOf(QObject* watched) const;
    void OnPressed(PillValueSlot* slot, QObject* source, QPointF global);
    void OnMoved(PillValueSlot* slot, QPointF global);
    void OnReleased(PillValueSlot* slot);
    void ReleaseCapture();
    void EnterFine();
    void BeginCollapse();
    void FinishCollapse(const QString& reason);
    void RestorePlateWidth();
    void ResetVisual(const QString& reason);
    void Refresh();
    void Layout();
    void OnHold();
    void SetScale(double scale);
    void SetPlateWidth(double width);
    void Animate(QVariantAnimation* animation, double from, double to, int ms, int easing);
    double LayerX(QPointF global) const;
    bool IsFromInnerButton(const PillValueSlot* slot, QObject* source) const;
    static QString SlotName(const PillValueSlot* slot);

    QWidget* m_content;
    QWidget* m_fineLayer;
    QLabel* m_texts[5];
    QPointer<QWidget> m_plate;
    QGraphicsOpacityEffect* m_fade;

    std::vector<std::unique_ptr<PillValueSlot>> m_slots;
    PillValueSlot* m_active = nullptr;
    Phase m_phase = Phase::Idle;
    QWidget* m_captured = nullptr;
    double m_anchorX = 0;
    double m_lastX = 0;
    bool m_fast = false;
    double m_plateNaturalWidth = 1;
    double m_scale = IdleScale;

    QVariantAnimation* m_scaleAnimation;
    QVariantAnimation* m_fadeAnimation;
    QVariantAnimation* m_plateAnimation;
    QTimer* m_closeDelay;
    QTimer* m_settle;
    QTimer* m_hold;
};

} // namespace Ostrane::Controls
