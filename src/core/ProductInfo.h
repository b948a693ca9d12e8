#pragma once

namespace Ostrane::Core {

// The product's web site: the About page links to it and web requests name
// it in their User-Agent.
inline constexpr char ProductWebAddress[] = "https://tamrix.app";

} // namespace Ostrane::Core
