#pragma once

namespace Ostrane::Core {

// How one recording flow ended.
enum class RecordFlowOutcome
{
    Completed = 0,
    Abandoned = 1,
    Failed = 2,
};

} // namespace Ostrane::Core
