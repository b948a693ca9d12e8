#include "windows/history/HistoryCardItem.h"

namespace Ostrane::Windows {

HistoryCardItem::HistoryCardItem(Core::CaptureHistoryItemPtr item)
    : m_item(item ? std::move(item) : std::make_shared<const Core::CaptureHistoryItem>())
{}

void HistoryCardItem::SetItem(Core::CaptureHistoryItemPtr item)
{
    if (item)
        m_item = std::move(item);
}

QString HistoryCardItem::SizeText() const
{
    return QString::number(m_item->Width()) + QChar(0x00D7) + QString::number(m_item->Height());
}

QString HistoryCardItem::FormatTimeText(const QDateTime& time, const QDateTime& now)
{
    const QDateTime local = time.toLocalTime();
    const QDate today = now.toLocalTime().date();
    const QDate date = local.date();
    if (date == today)
        return QStringLiteral("今天 ") + local.toString(QStringLiteral("HH:mm:ss"));
    if (date == today.addDays(-1))
        return QStringLiteral("昨天 ") + local.toString(QStringLiteral("HH:mm:ss"));
    return local.toString(QStringLiteral("MM-dd HH:mm"));
}

QString HistoryCardItem::FormatSummary(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("尚未识别");
    qsizetype end = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n')) {
            end = i;
            break;
        }
    }
    return text.left(end).trimmed();
}

} // namespace Ostrane::Windows
