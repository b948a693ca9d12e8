#pragma once

#include "windows/history/HistoryCardItem.h"

#include <QBrush>
#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QAbstractItemView;
class QVariantAnimation;

namespace Ostrane::Windows {

// Paints one history card: thumbnail or placeholder, time, size, source
// badge and the summary with the search hits marked; the border follows
// hover with a short fade and shows the selection.
class HistoryCardDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int CardWidth = 180;
    static constexpr int CardHeight = 150;
    static constexpr int CardMargin = 6;
    static constexpr int HoverFadeMs = 120;

    using Clock = std::function<QDateTime()>;

    HistoryCardDelegate(QAbstractItemView* view, Clock now);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The term whose words are marked in the summaries, and the mark brush
    // (none: no marks).
    void SetHighlight(const std::optional<QString>& term, const std::optional<QBrush>& mark);
    // The card under the pointer, none when it left the cards.
    void SetHovered(const HistoryCardItem* card);
    double HoverProgress(const HistoryCardItem* card) const { return m_hover.value(card, 0.0); }

    // Within a card's rectangle (the item's rectangle less its margin).
    static QRectF ThumbHostRect(const QRectF& card);
    static QRectF SummaryRect(const QRectF& card);

private:
    void Animate(const HistoryCardItem* card, double target);
    void RepaintCard(const HistoryCardItem* card);

    QPointer<QAbstractItemView> m_view;
    Clock m_now;
    std::optional<QString> m_term;
    std::optional<QBrush> m_mark;
    const HistoryCardItem* m_hovered = nullptr;
    QHash<const HistoryCardItem*, double> m_hover;
    QHash<const HistoryCardItem*, QVariantAnimation*> m_animations;
};

} // namespace Ostrane::Windows
