#include "core/recording/RecordFlow.h"

namespace Ostrane::Core {

void RecordFlow::RequestComplete()
{
    // Only a running flow has a step to complete.
}

QCoro::Task<int> RecordFlow::WaitFinishAsync()
{
    co_return OutcomeFailed;
}

} // namespace Ostrane::Core
