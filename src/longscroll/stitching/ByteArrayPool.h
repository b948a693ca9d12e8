#pragma once

#include <QByteArray>

#include <utility>

namespace Ostrane::LongScroll {

// Byte buffers of exact lengths that the gray-image estimators share; at
// most 8 are kept per length. A rented buffer keeps what its last user left.
// Any thread.
class ByteArrayPool
{
public:
    ByteArrayPool() = delete;

    static constexpr int MaxPerLength = 8;

    // Lengths of 0 or less give the one shared empty array.
    static QByteArray Rent(int length);
    static void Return(QByteArray array);
    // Buffers waiting for this length; for diagnostics and tests.
    static int Pooled(int length);
};

// A buffer rented for one scope; back to the pool at its end unless handed on.
class PooledBytes
{
public:
    explicit PooledBytes(int length)
        : m_bytes(ByteArrayPool::Rent(length))
    {}
    ~PooledBytes() { ByteArrayPool::Return(std::move(m_bytes)); }
    PooledBytes(const PooledBytes&) = delete;
    PooledBytes& operator=(const PooledBytes&) = delete;
    QByteArray& Bytes() { return m_bytes; }
    // The buffer leaves the scope with its new owner, who returns it.
    QByteArray Release() { return std::exchange(m_bytes, QByteArray()); }

private:
    QByteArray m_bytes;
};

} // namespace Ostrane::LongScroll
