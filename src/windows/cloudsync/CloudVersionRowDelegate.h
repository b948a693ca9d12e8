#pragma once

#include "windows/cloudsync/CloudVersionLine.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>

#include <array>
#include <optional>

class QListView;

namespace Ostrane::Controls {
class ContinuousBorder;
}

namespace Ostrane::Windows {

// Paints the lines of the versions table from their CloudVersionLine: the
// version with its badge, the device and the four difference cells in the
// table's columns, the hover and selected looks and the border between
// lines. The colours are resolved once per theme variant and each badge is
// a styled border drawn once, so a line costs its texts and no widgets.
class CloudVersionRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 44;
    static constexpr int SideMargin = 14;
    static constexpr int VersionWidth = 236;
    static constexpr int DeviceWidth = 132;
    static constexpr int BadgeSpacing = 8;

    explicit CloudVersionRowDelegate(QListView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The six columns of a line: two fixed, four sharing the rest.
    static std::array<QRect, 6> Columns(const QRect& line);

private:
    struct Look
    {
        QFont Font;
        QColor Primary;
        QColor Tertiary;
        QColor Accent;
        QColor Hover;
        QColor Selected;
        QColor Border;
    };

    const Look& LookNow() const;
    QColor Colour(const QString& key, const QColor& fallback) const;
    const QPixmap& BadgePixmap(CloudVersionLine::Badge badge, qreal ratio) const;
    void Forget();

    QPointer<QListView> m_view;
    mutable std::optional<Look> m_look;
    // Local and head badges: the styled borders and what they painted.
    mutable std::array<QPointer<Controls::ContinuousBorder>, 2> m_badges;
    mutable std::array<QPixmap, 2> m_badgePixmaps;
};

} // namespace Ostrane::Windows
