#pragma once

#include "controls/ContinuousContentPresenter.h"
#include "themes/ControlTemplate.h"

namespace Ostrane::Controls {

// A content control drawn by a control theme whose template is one
// continuous content presenter (the toolbar surfaces): the theme's setters
// come below the rules and the values set from code, and rules select it
// by the style key "ContentControl".
class ThemedContentControl : public ContinuousContentPresenter
{
    Q_OBJECT

public:
    explicit ThemedContentControl(Themes::ControlThemePtr theme, QWidget* parent = nullptr);

    QString StyleKey() const override;
};

} // namespace Ostrane::Controls
