#pragma once

class QWidget;

namespace Ostrane::Controls {

// Draws one built Markdown block control at a ratio of the size it was built
// for: text blocks lay out at the unscaled width and paint scaled, borders
// scale their band, corners and padding, layouts their spacing, other
// controls their font. The values the builders set stay the unscaled ones,
// so any ratio can follow any other without building the block again.
void ApplyMarkdownViewScale(QWidget* block, double scale);

} // namespace Ostrane::Controls
