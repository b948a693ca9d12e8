#pragma once

#include "controls/TextBlock.h"

#include <functional>

namespace Ostrane::Windows {

// A one-line text block of the AI windows whose size hints are kept per
// process for its font, text and margins: the cards, lists and chat windows
// are built anew each time they open, and a label shapes its text for each
// measure. A wrapping text measures as a text block does. UI thread only.
class AiKeptTextBlock final : public Controls::TextBlock
{
    Q_OBJECT

public:
    using TextBlock::TextBlock;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QSize Kept(QChar kind, const std::function<QSize()>& measure) const;
};

} // namespace Ostrane::Windows
