#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <optional>

class QMouseEvent;
class QPointingDevice;
class QWidget;

namespace Ostrane::Controls {

// The pointer part of reordering the items of a panel by dragging: follows
// the pointer from a left press, tells when the travel becomes a drag, finds
// the insertion index and moves a drop placeholder. The panel's items are
// the items of its box, stack or wrap layout, whose direction gives the
// list's axis (a wrap runs left to right).
//
// The pointer stays with the pressed element through Qt's implicit grab (an
// explicit grab would take the whole desktop's pointer on X11). The grab
// counts as lost when the element is hidden, its window is deactivated, a
// popup opens or another widget grabs the mouse; a loss while a drag is
// active resets the behaviour and raises Canceled.
class ListReorderBehavior : public QObject
{
    Q_OBJECT

public:
    explicit ListReorderBehavior(QObject* parent = nullptr);
    ~ListReorderBehavior() override;

    // Pointer travel, in the relative-to widget's pixels, at which a press
    // becomes a drag.
    double DragThreshold() const { return m_dragThreshold; }
    void SetDragThreshold(double threshold) { m_dragThreshold = threshold; }
    // Travel as |dx| + |dy| instead of the straight-line distance.
    bool UseManhattanDistance() const { return m_useManhattanDistance; }
    void SetUseManhattanDistance(bool on) { m_useManhattanDistance = on; }

    bool IsActive() const { return m_element != nullptr; }
    bool IsDragging() const { return m_dragging; }
    QWidget* Element() const { return m_element; }

    // Starts following the pointer from a left press on element (any other
    // button: false); ends an earlier drag first and accepts the event.
    bool Begin(QWidget* element, QMouseEvent* press, QWidget* relativeTo);
    // False for another pointer or without Begin, and while the travel stays
    // below the threshold (the event is left alone); once the threshold is
    // reached the drag runs and every move is accepted.
    bool Update(QMouseEvent* move);
    // Back to idle; never raises Canceled.
    void Reset();

    // The child's rectangle in the panel's coordinates; empty when the two
    // are not in one window.
    static std::optional<QRectF> TryGetBounds(const QWidget* child, const QWidget* panel);
    // The number of items before point along the list's axis, the
    // placeholder not counted; over the placeholder, its own index.
    static int GetInsertionIndex(const QWidget* panel, const QPointF& point, const QWidget* placeholder);
    // Puts the placeholder at index among the panel's items and shows it.
    static void MovePlaceholder(QWidget* panel, QWidget* placeholder, int index);
    // Takes the placeholder out of its panel's layout and hides it; it stays
    // owned by its parent.
    static void RemovePlaceholder(QWidget* placeholder);

signals:
    void Canceled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnCaptureLost();
    QPointF PositionOf(const QMouseEvent* event) const;

    double m_dragThreshold = 6.0;
    bool m_useManhattanDistance = false;

    const QPointingDevice* m_pointer = nullptr;
    QPointer<QWidget> m_element;
    QPointer<QWidget> m_relativeTo;
    QPointF m_start;
    bool m_dragging = false;
    QMetaObject::Connection m_elementDestroyed;
};

} // namespace Ostrane::Controls
