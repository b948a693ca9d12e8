#include "controls/StackPanel.h"

#include "controls/PanelLook.h"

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

bool StackPanel::event(QEvent* event)
{
    PanelLook::Handle(this, QStringLiteral("StackPanel"), event);
    return QWidget::event(event);
}

void StackPanel::paintEvent(QPaintEvent*)
{
    PanelLook::Paint(this);
}

} // namespace Ostrane::Controls
