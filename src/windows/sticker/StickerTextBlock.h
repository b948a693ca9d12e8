#pragma once

#include "controls/text/SelectableDocumentBlock.h"
#include "core/HtmlLine.h"

namespace Ostrane::Windows {

// The selectable text of a text or colour sticker: the styled runs of the
// rendered layout, or plain text, laid out at their natural size and drawn
// scaled to the sticker's text box.
class StickerTextBlock final : public Controls::SelectableDocumentBlock
{
    Q_OBJECT

public:
    static constexpr int FontPixelSize = 18;
    static constexpr int FontWeight = 500;

    explicit StickerTextBlock(QWidget* parent = nullptr);

    void SetFontFamily(const QString& family);
    void SetPlainText(const QString& text);
    // One run element per run, a line break between lines; transparent runs
    // keep the layout but draw nothing.
    void SetRuns(const QList<Core::HtmlLine>& lines, bool transparentRuns);
};

} // namespace Ostrane::Windows
