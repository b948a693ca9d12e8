#pragma once

#include <QLayout>
#include <QList>
#include <QWidget>

namespace Ostrane::Controls {

// Places the visible children left to right at their desired sizes and
// starts a new line where the next one would pass the right edge; a line
// is as high as its highest child. Its height follows its width.
class WrapLayout : public QLayout
{
    Q_OBJECT

public:
    explicit WrapLayout(QWidget* parent = nullptr);
    ~WrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // Inserts widget at index among the items (out of range: at the end).
    void InsertWidget(int index, QWidget* widget);

private:
    // Lays the items out in rect (or only measures); returns the height used.
    int Flow(const QRect& rect, bool place) const;

    QList<QLayoutItem*> m_items;
};

// A panel whose children wrap into lines.
class WrapPanel : public QWidget
{
    Q_OBJECT

public:
    explicit WrapPanel(QWidget* parent = nullptr);

    WrapLayout* Layout() const { return m_layout; }
    // Appends widget (made a child).
    QWidget* Add(QWidget* widget);

private:
    WrapLayout* m_layout;
};

} // namespace Ostrane::Controls
