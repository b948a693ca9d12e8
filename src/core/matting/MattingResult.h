#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace Ostrane::Core {

// The outcome of one cut-out: the picture with a transparent background, or
// the message to show.
class MattingResult
{
public:
    static MattingResult Ok(QImage bitmap, qint64 elapsedMs)
    {
        return MattingResult(true, std::move(bitmap), elapsedMs, {});
    }
    static MattingResult Fail(QString error) { return MattingResult(false, {}, 0, std::move(error)); }

    bool Success() const { return m_success; }
    // Format_ARGB32 of the source's size; null on failure.
    const QImage& Bitmap() const { return m_bitmap; }
    qint64 ElapsedMs() const { return m_elapsedMs; }
    const std::optional<QString>& Error() const { return m_error; }

private:
    MattingResult(bool success, QImage bitmap, qint64 elapsedMs, std::optional<QString> error)
        : m_success(success)
        , m_bitmap(std::move(bitmap))
        , m_elapsedMs(elapsedMs)
        , m_error(std::move(error))
    {}

    bool m_success;
    QImage m_bitmap;
    qint64 m_elapsedMs;
    std::optional<QString> m_error;
};

} // namespace Ostrane::Core
