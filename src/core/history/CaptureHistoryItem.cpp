#include "core/history/CaptureHistoryItem.h"

#include "core/history/HistoryQuery.h"

#include <QLocale>

namespace Ostrane::Core {

CaptureHistoryItem::CaptureHistoryItem(QString id, QDateTime time, int width, int height, CaptureHistorySource source,
                                       QString sourcePath, qint64 bytes, QString text)
    : m_id(std::move(id))
    , m_time(std::move(time))
    , m_timeMs(m_time.toMSecsSinceEpoch())
    , m_clockText(QLocale::c().toString(m_time.time(), QStringLiteral("HH:mm:ss")))
    , m_width(width)
    , m_height(height)
    , m_source(source)
    , m_sourcePath(std::move(sourcePath))
    , m_bytes(bytes)
    , m_text(std::move(text))
{
    UpdateSearchForms();
}

void CaptureHistoryItem::UpdateSearchForms()
{
    m_searchText = HistoryQuery::NormalizeForSearch(m_text);
    // Only a text with spaces has a second form worth searching.
    m_spacelessSearchText = m_searchText.contains(u' ') ? QString(m_searchText).remove(u' ') : QString();
}

CaptureHistoryItem CaptureHistoryItem::WithText(QString text) const
{
    CaptureHistoryItem copy = *this;
    if (copy.m_text != text) {
        copy.m_text = std::move(text);
        copy.UpdateSearchForms();
    }
    return copy;
}

CaptureHistoryItem CaptureHistoryItem::WithImage(int width, int height, qint64 bytes) const
{
    CaptureHistoryItem copy = *this;
    copy.m_width = width;
    copy.m_height = height;
    copy.m_bytes = bytes;
    return copy;
}

} // namespace Ostrane::Core
