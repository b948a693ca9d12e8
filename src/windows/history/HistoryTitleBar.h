#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QMouseEvent;
class QAbstractButton;

namespace Ostrane::Windows {

// The own title bar of a frameless history window: a press on the bar
// moves the window, its buttons minimise, maximise and close it. The window
// keeps a thin edge of its own where a press resizes it.
class HistoryTitleBar final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int BarHeight = 36;
    static constexpr int ResizeGrip = 4;

    explicit HistoryTitleBar(QWidget* parent = nullptr);

    // Widgets at the bar's left, before the stretch.
    QHBoxLayout* LeadingLayout() const { return m_leading; }
    QAbstractButton* AddButton(const QString& text, const QString& toolTip, const QString& objectName, bool close);

    // For the window's own edge: the edges under pos, none inside.
    static Qt::Edges EdgesAt(const QWidget* window, const QPoint& pos);
    // Starts a native resize for a press on the window's edge; true when it did.
    static bool HandleEdgePress(QWidget* window, QMouseEvent* event);
    static void UpdateEdgeCursor(QWidget* window, const QPoint& pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_leading = nullptr;
    QHBoxLayout* m_buttons = nullptr;
};

} // namespace Ostrane::Windows
