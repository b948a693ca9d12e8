#pragma once

#include "controls/ContinuousBorder.h"

namespace Ostrane::Controls {

// A 1-px separator of a bar, in the separator brush, vertically centred,
// with its side margins as part of its own width.
class ToolbarDivider : public ContinuousBorder
{
    Q_OBJECT

public:
    ToolbarDivider(double lineHeight, double sideMargin, QWidget* parent = nullptr);

    double LineHeight() const { return m_lineHeight; }
    double SideMargin() const { return m_sideMargin; }
    ContinuousBorder* Line() const { return m_line; }

private:
    double m_lineHeight;
    double m_sideMargin;
    ContinuousBorder* m_line;
};

} // namespace Ostrane::Controls
