#pragma once

#include <future>
#include <system_error>

namespace Ostrane::LongScroll {

// Two pieces of work that read nothing the other writes: the second on a
// thread of its own while the caller does the first, one after the other
// when no thread can start. What either throws reaches the caller.
template<typename First, typename Second> void RunSideBySide(const First& first, const Second& second)
{
    std::future<void> other;
    try {
        other = std::async(std::launch::async, [&second] { second(); });
    } catch (const std::system_error&) {
        // No thread to spare.
    }
    first();
    if (other.valid())
        other.get();
    else
        second();
}

} // namespace Ostrane::LongScroll
