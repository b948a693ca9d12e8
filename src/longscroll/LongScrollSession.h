#pragma once

#include "longscroll/LongScrollOptions.h"
#include "longscroll/LongScrollResult.h"

#include <QCoroTask>

namespace Ostrane::LongScroll {

// One long-scroll capture of a region.
class LongScrollSession
{
public:
    explicit LongScrollSession(LongScrollOptions options);

    // Scrolling capture is not part of this build: the run fails with
    // std::runtime_error, which its caller logs.
    QCoro::Task<LongScrollResult> RunAsync();

private:
    LongScrollOptions m_options;
};

} // namespace Ostrane::LongScroll
