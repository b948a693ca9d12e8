#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>

namespace Ostrane::Platform {

// One decoded frame as a frame source lends it: packed top-down BGRA,
// Width x Height x 4 bytes. The buffer belongs to the source; Dispose hands
// it back through ReturnBuffer when the source set one.
class ShowFrame
{
public:
    ShowFrame() = default;
    ShowFrame(QByteArray buffer, double pts, std::function<void()> returnBuffer = {})
        : m_buffer(std::move(buffer))
        , m_pts(pts)
        , m_returnBuffer(std::move(returnBuffer))
    {}
    ShowFrame(ShowFrame&& other) noexcept
        : m_buffer(std::move(other.m_buffer))
        , m_pts(other.m_pts)
        , m_returnBuffer(std::exchange(other.m_returnBuffer, {}))
    {}
    ShowFrame& operator=(ShowFrame&& other) noexcept
    {
        if (this != &other) {
            Dispose();
            m_buffer = std::move(other.m_buffer);
            m_pts = other.m_pts;
            m_returnBuffer = std::exchange(other.m_returnBuffer, {});
        }
        return *this;
    }
    ShowFrame(const ShowFrame&) = delete;
    ShowFrame& operator=(const ShowFrame&) = delete;
    ~ShowFrame() { Dispose(); }

    const QByteArray& Buffer() const { return m_buffer; }
    double Pts() const { return m_pts; }
    bool Lends() const { return static_cast<bool>(m_returnBuffer); }

    // Gives the buffer back once; later calls do nothing.
    void Dispose()
    {
        m_buffer = QByteArray();
        if (auto giveBack = std::exchange(m_returnBuffer, {}))
            giveBack();
    }

    QString Text() const
    {
        return QStringLiteral("ShowFrame { Buffer = %1 bytes, Pts = %2, ReturnBuffer = %3 }")
            .arg(m_buffer.size())
            .arg(m_pts)
            .arg(m_returnBuffer ? QStringLiteral("set") : QStringLiteral("none"));
    }

private:
    QByteArray m_buffer;
    double m_pts = 0.0;
    std::function<void()> m_returnBuffer;
};

} // namespace Ostrane::Platform
