#pragma once

#include "controls/StackLayout.h"

#include <QWidget>

namespace Ostrane::Controls {

// A panel that stacks its children vertically or horizontally.
class StackPanel : public QWidget
{
    Q_OBJECT

public:
    explicit StackPanel(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Vertical, int spacing = 0);

    StackLayout* Layout() const { return m_layout; }
    // Appends widget (made a child).
    QWidget* Add(QWidget* widget);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    StackLayout* m_layout;
};

} // namespace Ostrane::Controls
