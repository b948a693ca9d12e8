#pragma once

#include "controls/GridLength.h"

#include <QHash>
#include <QLayout>
#include <QList>

#include <optional>

namespace Ostrane::Controls {

// Places each child in the cell its Grid.Row and Grid.Column (with spans)
// name: pixel rows and columns take their size, Auto ones their largest
// visible child, star ones share the rest by weight. Several children may
// share a cell; hidden children take no room. Within its cell a child is
// placed by its margin (which may be negative) and alignments (stretched
// by default).
class GridLayout : public QLayout
{
    Q_OBJECT

public:
    explicit GridLayout(QWidget* parent = nullptr);
    ~GridLayout() override;

    void SetRows(QList<GridLength> rows);
    void SetColumns(QList<GridLength> columns);
    const QList<GridLength>& Rows() const { return m_rows; }
    const QList<GridLength>& Columns() const { return m_columns; }
    // The offsets and sizes of the last arrangement.
    const QList<int>& RowSizes() const { return m_rowSizes; }
    const QList<int>& ColumnSizes() const { return m_columnSizes; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    void invalidate() override;
    // Rows whose children wrap follow the width.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

private:
    // Sizes of one axis within available room (negative: as desired); rows
    // measured at the given column sizes where children follow their width.
    QList<int> Solve(bool horizontal, int available, const QList<int>* columns = nullptr) const;

    QList<QLayoutItem*> m_items;
    QList<GridLength> m_rows;
    QList<GridLength> m_columns;
    QList<int> m_rowSizes;
    QList<int> m_columnSizes;
    // Measurements until the next invalidation: nested panels ask often.
    mutable std::optional<QSize> m_hint;
    mutable std::optional<QSize> m_minimum;
    mutable std::optional<bool> m_hasHeightForWidth;
    mutable QHash<int, int> m_heightForWidth;
};

} // namespace Ostrane::Controls
