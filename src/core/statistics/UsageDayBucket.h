#pragma once

#include <QDate>
#include <QtGlobal>

namespace Ostrane::Core {

// One day of the usage counts, in series order: screenshot, AI chat, OCR,
// translate, sticker. A day without data has all five counts 0.
class UsageDayBucket
{
public:
    static constexpr int SeriesCount = 5;

    UsageDayBucket() = default;
    explicit UsageDayBucket(const QDate& date, qint64 screenshot = 0, qint64 aiChat = 0, qint64 ocr = 0,
                            qint64 translate = 0, qint64 sticker = 0)
        : m_date(date)
        , m_counts{screenshot, aiChat, ocr, translate, sticker}
    {}

    QDate Date() const { return m_date; }
    qint64 Screenshot() const { return m_counts[0]; }
    qint64 AiChat() const { return m_counts[1]; }
    qint64 Ocr() const { return m_counts[2]; }
    qint64 Translate() const { return m_counts[3]; }
    qint64 Sticker() const { return m_counts[4]; }
    // The count of one series index, 0 to 4.
    qint64 Count(int series) const { return m_counts[series]; }

    friend bool operator==(const UsageDayBucket&, const UsageDayBucket&) = default;

private:
    QDate m_date;
    qint64 m_counts[SeriesCount] = {};
};

} // namespace Ostrane::Core
