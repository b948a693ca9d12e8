#pragma once

#include "controls/text/SelectableDocumentBlock.h"

#include <optional>

namespace Ostrane::Windows {

// A selectable block of the reflow document. Its font, line height, colour,
// margin and wrapping come from the rules of "SelectableTextBlock" and its
// classes, and follow theme switches; wrapped text takes the width its
// layout gives it.
class ReflowDocTextBlock final : public Controls::SelectableDocumentBlock
{
    Q_OBJECT

public:
    explicit ReflowDocTextBlock(QWidget* parent = nullptr);

    // Plain text at the end, whatever the character before it is.
    void AppendText(const QString& text);
    // Overrides the styled margin.
    void SetLocalMargin(const QMarginsF& margin);
    bool Wraps() const { return m_wraps; }

    bool hasHeightForWidth() const override { return m_wraps; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RefreshStyle();
    void ApplyLineHeight();
    void FitWidth();

    std::optional<QMarginsF> m_localMargin;
    double m_lineHeight = 0;
    bool m_wraps = false;
};

} // namespace Ostrane::Windows
