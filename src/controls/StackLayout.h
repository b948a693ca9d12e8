#pragma once

#include <QHash>
#include <QLayout>
#include <QList>

#include <optional>

namespace Ostrane::Controls {

// Places the visible children one after another, each at its desired
// extent along the orientation and across the whole width (or height) by
// its alignment (stretched by default), with spacing between visible
// neighbours only. A hidden child takes neither room nor spacing.
class StackLayout : public QLayout
{
    Q_OBJECT

public:
    explicit StackLayout(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);
    ~StackLayout() override;

    Qt::Orientation Orientation() const { return m_orientation; }
    void SetOrientation(Qt::Orientation orientation);
    // Spacing is QLayout::spacing(): 0 unless set.

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override;
    // A vertical stack of children whose height follows their width
    // (wrapping text) is as high as they are at its width.
    bool hasHeightForWidth() const override;
    void invalidate() override;
    int heightForWidth(int width) const override;

    // Inserts widget at index among the items (-1: at the end).
    void InsertWidget(int index, QWidget* widget);

private:
    // The height widget takes in a vertical stack of this inner width.
    static int HeightAt(const QWidget* widget, int width);

    QList<QLayoutItem*> m_items;
    Qt::Orientation m_orientation;
    // Measurements until the next invalidation: nested panels ask often.
    mutable std::optional<QSize> m_hint;
    mutable std::optional<bool> m_hasHeightForWidth;
    mutable QHash<int, int> m_heightForWidth;
};

} // namespace Ostrane::Controls
