#pragma once

#include <QString>

namespace Ostrane::Controls {
class TextBlock;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

// A plain-text block of the update and notices windows: its size, its brush
// key and, when given, its name and weight.
Controls::TextBlock* UpdateWindowText(const QString& text, double size, const QString& brush,
                                      const char* name = nullptr, int weight = 0);

} // namespace Ostrane::Windows
