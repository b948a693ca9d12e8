#pragma once

#include "controls/ContinuousContentPresenter.h"

namespace Ostrane::Controls {

// The presenter of a plain flyout: one continuous-corner presenter with no
// scroll area, so content larger than the flyout is cut, not scrolled.
// Styles select it by the style key "FlyoutPresenter".
class FlyoutPresenter : public ContinuousContentPresenter
{
    Q_OBJECT

public:
    explicit FlyoutPresenter(QWidget* parent = nullptr);

    QString StyleKey() const override;
};

} // namespace Ostrane::Controls
