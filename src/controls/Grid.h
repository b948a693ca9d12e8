#pragma once

#include "controls/GridLayout.h"

#include <QWidget>

namespace Ostrane::Controls {

// A panel of rows and columns ("36,1*"); children say their cell through
// LayoutProperties::SetCell.
class Grid : public QWidget
{
    Q_OBJECT

public:
    explicit Grid(QWidget* parent = nullptr, const QString& rows = {}, const QString& columns = {});

    GridLayout* Layout() const { return m_layout; }
    // Adds widget (made a child) in the cell.
    QWidget* Add(QWidget* widget, int row = 0, int column = 0, int rowSpan = 1, int columnSpan = 1);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    GridLayout* m_layout;
};

} // namespace Ostrane::Controls
