#pragma once

#include <QByteArray>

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

} // namespace Ostrane::LongScroll
