#pragma once

#include "windows/history/HistoryCardItem.h"

#include <QAbstractListModel>
#include <QList>

namespace Ostrane::Windows {

// The shown cards of the history window as the card grid reads them.
class HistoryCardModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int CardRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const QList<HistoryCardPtr>& Cards() const { return m_cards; }
    void SetCards(QList<HistoryCardPtr> cards);
    HistoryCardItem* CardAt(const QModelIndex& index) const;
    // -1 when the card is not shown.
    int RowOf(const HistoryCardItem* card) const;
    // Repaints the card after its record, thumbnail or selection changed.
    void NotifyCardChanged(const HistoryCardItem* card);
    void NotifyAllChanged();

private:
    QList<HistoryCardPtr> m_cards;
};

} // namespace Ostrane::Windows
