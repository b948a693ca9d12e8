#pragma once

#include "core/history/CaptureHistoryItem.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <memory>

namespace Ostrane::Windows {

// One card of the history window: the store's record as last seen, its
// decoded thumbnail (none until loaded) and the selection flag. The texts a
// card shows are worked out from the record. UI thread only.
class HistoryCardItem
{
public:
    explicit HistoryCardItem(Core::CaptureHistoryItemPtr item);

    const Core::CaptureHistoryItemPtr& Item() const { return m_item; }
    // A newer snapshot of the same record.
    void SetItem(Core::CaptureHistoryItemPtr item);
    const QString& Id() const { return m_item->Id(); }

    const QImage& Thumbnail() const { return m_thumbnail; }
    bool HasThumbnail() const { return !m_thumbnail.isNull(); }
    // Releases the previous bitmap; a null image clears it.
    void SetThumbnail(QImage thumbnail) { m_thumbnail = std::move(thumbnail); }

    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected) { m_selected = selected; }

    QString TimeText(const QDateTime& now) const { return FormatTimeText(m_item->Time(), now); }
    QString SizeText() const;
    QString SourceText() const { return m_item->SourceDisplayName(); }
    QString SummaryText() const { return FormatSummary(m_item->Text()); }

    // "今天 HH:mm:ss", "昨天 HH:mm:ss" or "MM-dd HH:mm", by local dates.
    static QString FormatTimeText(const QDateTime& time, const QDateTime& now);
    // The first line, trimmed; "尚未识别" for a blank text.
    static QString FormatSummary(const QString& text);

private:
    Core::CaptureHistoryItemPtr m_item;
    QImage m_thumbnail;
    bool m_selected = false;
};

using HistoryCardPtr = std::shared_ptr<HistoryCardItem>;

} // namespace Ostrane::Windows
