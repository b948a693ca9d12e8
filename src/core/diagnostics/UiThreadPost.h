#pragma once

#include <functional>

namespace Ostrane::Core {

// Queues work onto the UI thread's event loop; false when there is no
// application object to run it. Any thread may call it.
bool PostToUiThread(std::function<void()> work);

} // namespace Ostrane::Core
