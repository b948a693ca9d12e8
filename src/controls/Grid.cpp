#include "controls/Grid.h"

#include "controls/PanelLook.h"

#include "controls/LayoutProperties.h"

namespace Ostrane::Controls {

Grid::Grid(QWidget* parent, const QString& rows, const QString& columns)
    : QWidget(parent)
    , m_layout(new GridLayout(this))
{
    m_layout->SetRows(GridLength::ParseList(rows));
    m_layout->SetColumns(GridLength::ParseList(columns));
}

QWidget* Grid::Add(QWidget* widget, int row, int column, int rowSpan, int columnSpan)
{
    if (row != 0 || column != 0 || rowSpan != 1 || columnSpan != 1)
        LayoutProperties::SetCell(widget, row, column, rowSpan, columnSpan);
    m_layout->addWidget(widget);
    return widget;
}

bool Grid::event(QEvent* event)
{
    PanelLook::Handle(this, QStringLiteral("Grid"), event);
    return QWidget::event(event);
}

void Grid::paintEvent(QPaintEvent*)
{
    PanelLook::Paint(this);
}

} // namespace Ostrane::Controls
