#pragma once

namespace Ostrane::Core {

// Stored settings and drawing code name the fonts of the other desktop
// ("Microsoft YaHei UI", "Segoe UI", "Consolas", the toolkit's "Inter");
// the names stay as written and resolve here to the fonts this desktop has.
// Call once after the application object exists.
void InstallFontSubstitutions();

} // namespace Ostrane::Core
