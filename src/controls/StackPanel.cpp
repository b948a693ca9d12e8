#include "controls/StackPanel.h"

namespace Ostrane::Controls {

StackPanel::StackPanel(QWidget* parent, Qt::Orientation orientation, int spacing)
    : QWidget(parent)
    , m_layout(new StackLayout(orientation, this))
{
    m_layout->setSpacing(spacing);
}

QWidget* StackPanel::Add(QWidget* widget)
{
    m_layout->addWidget(widget);
    return widget;
}

} // namespace Ostrane::Controls
