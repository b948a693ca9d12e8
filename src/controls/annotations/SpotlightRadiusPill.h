#pragma once

#include "controls/annotations/PillParts.h"

#include "services/annotation/ISpotlightRadiusPill.h"

#include <QWidget>

class QMouseEvent;
class QWheelEvent;

namespace Ostrane::Controls {

class ContinuousBorder;
class PillContentPanel;
class PillValueFineController;
struct PillValueSlot;
class TextBlock;

// The corner-radius pill over a selected spotlight or rectangle: the radius
// 0..200, changed by a sideways drag on its value (one step per 10 DIPs) or
// by the wheel. A view: it raises RadiusChanged, the host changes the shape.
class SpotlightRadiusPill final : public PillWidget, public Services::ISpotlightRadiusPill
{
    Q_OBJECT

public:
    static constexpr int RootWidth = 260;

    explicit SpotlightRadiusPill(QWidget* parent = nullptr);

    double Radius() const { return m_radius; }
    PillValueFineController* FineController() const { return m_fine; }
    PillValueSlot* RadiusSlot() const { return m_slot; }
    TextBlock* RadiusValue() const { return m_value; }
    ContinuousBorder* GroupRadius() const { return m_group; }
    ContinuousBorder* PillHost() const { return m_capsule; }

    // The fine controller's setter: raises RadiusChanged on a change of at
    // least half a unit.
    void ApplyFromFine(double value);

    void SetRadius(double radius) override;
    QRectF PillBounds() const override;
    bool IsFineAdjusting() const override;
    void CollapseFine() override;
    bool IsPillVisible() const override { return isVisible(); }
    void HidePill() override { hide(); }
    QSizeF ShowAndMeasure() override;
    void PlaceAt(QPointF topLeft) override { MoveRounded(topLeft); }
    QMetaObject::Connection OnRadiusChanged(QObject* context, std::function<void(double)> handler) override;

    QSize sizeHint() const override;

signals:
    void RadiusChanged(double radius);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowRadius();

    double m_radius = 0;
    PillContentPanel* m_content;
    ContinuousBorder* m_capsule;
    ContinuousBorder* m_group;
    TextBlock* m_value;
    QWidget* m_fineLayer;
    PillValueFineController* m_fine;
    PillValueSlot* m_slot;
};

} // namespace Ostrane::Controls
