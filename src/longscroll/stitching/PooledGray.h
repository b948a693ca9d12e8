#pragma once

#include "longscroll/stitching/ByteArrayPool.h"

namespace Ostrane::LongScroll {

// A gray buffer rented from the pool for one scope.
using PooledGray = PooledBytes;

} // namespace Ostrane::LongScroll
