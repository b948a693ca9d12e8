#include "controls/ToolbarDivider.h"

#include <QtMath>

namespace Ostrane::Controls {

ToolbarDivider::ToolbarDivider(double lineHeight, double sideMargin, QWidget* parent)
    : ContinuousBorder(parent)
    , m_lineHeight(lineHeight)
    , m_sideMargin(sideMargin)
    , m_line(new ContinuousBorder)
{
    SetBackground(QBrush(QColor::fromRgba(0x00FFFFFF)));
    SetPadding(QMarginsF(sideMargin, 0, sideMargin, 0));
    setFixedSize(qCeil(1 + 2 * sideMargin), qCeil(lineHeight));
    m_line->SetBackgroundResource(QStringLiteral("OztSeparatorBrush"));
    m_line->setFixedSize(1, qCeil(lineHeight));
    SetChild(m_line);
}

} // namespace Ostrane::Controls
