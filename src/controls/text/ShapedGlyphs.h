#pragma once

class QTextDocument;

namespace Ostrane::Controls {

// A text layout drops the glyphs it shaped at the end of each layout, so a
// document's paint and caret queries shape its lines again. Kept, each
// block is shaped once per layout. A block made later (by typing) keeps
// none until it is asked again. UI thread only.
class ShapedGlyphs
{
public:
    ShapedGlyphs() = delete;

    // For every block the document holds now.
    static void KeepIn(QTextDocument& document);
};

} // namespace Ostrane::Controls
