#include "windows/history/HistoryCardModel.h"

namespace Ostrane::Windows {

int HistoryCardModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_cards.size());
}

QVariant HistoryCardModel::data(const QModelIndex& index, int role) const
{
    HistoryCardItem* card = CardAt(index);
    if (!card)
        return {};
    switch (role) {
    case CardRole:
        return QVariant::fromValue(static_cast<void*>(card));
    case Qt::DisplayRole:
        return card->SummaryText();
    case Qt::ToolTipRole:
        return card->SizeText();
    default:
        return {};
    }
}

void HistoryCardModel::SetCards(QList<HistoryCardPtr> cards)
{
    beginResetModel();
    m_cards = std::move(cards);
    endResetModel();
}

HistoryCardItem* HistoryCardModel::CardAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_cards.size())
        return nullptr;
    return m_cards[index.row()].get();
}

int HistoryCardModel::RowOf(const HistoryCardItem* card) const
{
    for (int row = 0; row < m_cards.size(); ++row) {
        if (m_cards[row].get() == card)
            return row;
    }
    return -1;
}

void HistoryCardModel::NotifyCardChanged(const HistoryCardItem* card)
{
    const int row = RowOf(card);
    if (row >= 0)
        emit dataChanged(index(row), index(row));
}

void HistoryCardModel::NotifyAllChanged()
{
    if (!m_cards.isEmpty())
        emit dataChanged(index(0), index(static_cast<int>(m_cards.size()) - 1));
}

} // namespace Ostrane::Windows
