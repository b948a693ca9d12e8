#pragma once

#include "longscroll/stitching/ByteArrayPool.h"

#include <QByteArray>

#include <utility>

namespace Ostrane::LongScroll {

// A gray buffer rented from the pool for one scope.
class PooledGray
{
public:
    explicit PooledGray(int length)
        : m_bytes(ByteArrayPool::Rent(length))
    {}
    ~PooledGray() { ByteArrayPool::Return(std::move(m_bytes)); }
    PooledGray(const PooledGray&) = delete;
    PooledGray& operator=(const PooledGray&) = delete;
    QByteArray& Bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

} // namespace Ostrane::LongScroll
