#include "platform/audio/SampleRing.h"

#include "base/logging/AppLogger.h"

#include <algorithm>

namespace Ostrane::Platform {

SampleRing::SampleRing(int capacity, QString name)
    : m_buffer(std::size_t(std::max(capacity, 1)), 0.0f)
    , m_name(std::move(name))
{}

void SampleRing::SetLimit(int samples)
{
    const std::lock_guard locker(m_lock);
    m_limit = samples <= 0 ? 0 : std::max(samples, int(m_buffer.size()));
}

int SampleRing::Capacity() const
{
    const std::lock_guard locker(m_lock);
    return int(m_buffer.size());
}

int SampleRing::Available() const
{
    const std::lock_guard locker(m_lock);
    return m_unread;
}

void SampleRing::EnsureCapacity(int count)
{
    const int capacity = int(m_buffer.size());
    const qint64 wanted = qint64(m_unread) + count;
    if (capacity >= wanted)
        return;
    qint64 grown = capacity;
    while (grown < wanted)
        grown *= 2;
    if (m_limit > 0)
        grown = std::min<qint64>(grown, std::max(m_limit, capacity));
    if (grown == capacity)
        return;
    std::vector<float> next(std::size_t(grown), 0.0f);
    for (int i = 0; i < m_unread; ++i)
        next[std::size_t(i)] = m_buffer[std::size_t((m_read + i) % capacity)];
    m_buffer.swap(next);
    m_read = 0;
    m_write = m_unread % int(m_buffer.size());
}

void SampleRing::Append(const float* samples, int count)
{
    const int capacity = int(m_buffer.size());
    // Past the limit only the newest capacity samples can stay.
    if (count > capacity) {
        samples = samples ? samples + (count - capacity) : nullptr;
        count = capacity;
    }
    const int first = std::min(count, capacity - m_write);
    if (samples) {
        std::copy(samples, samples + first, m_buffer.begin() + m_write);
        std::copy(samples + first, samples + count, m_buffer.begin());
    } else {
        std::fill(m_buffer.begin() + m_write, m_buffer.begin() + m_write + first, 0.0f);
        std::fill(m_buffer.begin(), m_buffer.begin() + (count - first), 0.0f);
    }
    m_write = (m_write + count) % capacity;
    m_unread = std::min(m_unread + count, capacity);
    if (m_unread == capacity)
        m_read = m_write;
}

void SampleRing::Write(const float* samples, int count)
{
    if (count <= 0)
        return;
    bool dropped = false;
    {
        const std::lock_guard locker(m_lock);
        EnsureCapacity(count);
        dropped = qint64(m_unread) + count > qint64(m_buffer.size()) && !m_dropLogged;
        if (dropped)
            m_dropLogged = true;
        Append(samples, count);
    }
    if (dropped)
        Core::AppLogger::Warn(QStringLiteral("SampleRing: ") + m_name +
                              QStringLiteral(" 积压超过上限，最旧的声音样本被丢弃（读取方停滞）"));
}

void SampleRing::WriteZeros(int count)
{
    Write(nullptr, count);
}

int SampleRing::Read(float* destination, int offset, int maximum)
{
    const std::lock_guard locker(m_lock);
    const int n = std::min(m_unread, std::max(maximum, 0));
    const int capacity = int(m_buffer.size());
    for (int i = 0; i < n; ++i)
        destination[offset + i] = m_buffer[std::size_t((m_read + i) % capacity)];
    m_read = (m_read + n) % capacity;
    m_unread -= n;
    return n;
}

void SampleRing::Clear()
{
    const std::lock_guard locker(m_lock);
    m_unread = 0;
    m_read = 0;
    m_write = 0;
}

} // namespace Ostrane::Platform
