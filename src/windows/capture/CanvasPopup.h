#pragma once

#include "controls/ContinuousBorder.h"
#include "services/annotation/IPanelPopup.h"

#include <QPointer>

namespace Ostrane::Windows {

// A popup of the overlay that is a child of its canvas: opened below its
// button with the left edges aligned, kept inside the canvas, never
// light-dismissed. No window or grab of its own, so the overlay stays the
// one window on top.
class CanvasPopup final : public Controls::ContinuousBorder, public Services::IPanelPopup
{
    Q_OBJECT

public:
    static constexpr int VerticalOffset = 4;

    explicit CanvasPopup(QWidget* canvas);

    void SetPlacementTarget(QWidget* target) { m_target = target; }
    QWidget* PlacementTarget() const { return m_target; }

    bool IsOpen() const override { return !isHidden(); }
    void Open() override;
    void Close() override { hide(); }

private:
    QPointer<QWidget> m_target;
};

} // namespace Ostrane::Windows
