#pragma once

class QWidget;

namespace Ostrane::Controls {

// Holds back the restyles of the styled controls made or changed while it
// lives: each restyles once as the outermost batch ends, in its final
// tree, instead of once on creation and again on each name, class,
// resource and parent write. A window opens one around building a part of
// itself. UI thread only.
class StyleBatch
{
public:
    StyleBatch();
    ~StyleBatch();
    StyleBatch(const StyleBatch&) = delete;
    StyleBatch& operator=(const StyleBatch&) = delete;

    // True while a batch is open: the control is restyled as it ends and
    // restyles nothing now.
    static bool Defer(QWidget* control);
    // True while the outermost batch sends its restyles: a control restyled
    // now has its final tree and need not restyle again as it is polished.
    static bool Delivering();
};

} // namespace Ostrane::Controls
