#include "controls/markdown/MarkdownViewScale.h"

#include "controls/markdown/MarkdownBorder.h"
#include "controls/text/SelectableDocumentBlock.h"

#include <QLayout>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace Ostrane::Controls {

namespace {

// The unscaled values, kept on the object the first time it is scaled.
constexpr const char* BaseSpacing = "markdownBaseSpacing";
constexpr const char* BaseMargins = "markdownBaseMargins";
constexpr const char* BaseFontSize = "markdownBaseFontSize";
constexpr const char* BaseFixedHeight = "markdownBaseFixedHeight";

int Scaled(int value, double scale)
{
    return int(std::lround(value * scale));
}

void ScaleLayout(QLayout* layout, double scale)
{
    if (!layout->property(BaseSpacing).isValid()) {
        layout->setProperty(BaseSpacing, layout->spacing());
        layout->setProperty(BaseMargins, QVariant::fromValue(layout->contentsMargins()));
    }
    const int spacing = layout->property(BaseSpacing).toInt();
    if (spacing >= 0)
        layout->setSpacing(Scaled(spacing, scale));
    const QMargins margins = layout->property(BaseMargins).value<QMargins>();
    layout->setContentsMargins(Scaled(margins.left(), scale), Scaled(margins.top(), scale),
                               Scaled(margins.right(), scale), Scaled(margins.bottom(), scale));
}

void ScaleFont(QWidget* widget, double scale)
{
    if (!widget->property(BaseFontSize).isValid())
        widget->setProperty(BaseFontSize, widget->font().pointSizeF());
    const double base = widget->property(BaseFontSize).toDouble();
    if (base <= 0)
        return;
    QFont font = widget->font();
    font.setPointSizeF(base * scale);
    widget->setFont(font);
}

void ScaleFixedHeight(QWidget* widget, double scale)
{
    if (!widget->property(BaseFixedHeight).isValid()) {
        if (widget->minimumHeight() != widget->maximumHeight())
            return;
        widget->setProperty(BaseFixedHeight, widget->minimumHeight());
    }
    // A hairline stays visible however small.
    widget->setFixedHeight(std::max(1, Scaled(widget->property(BaseFixedHeight).toInt(), scale)));
}

} // namespace

void ApplyMarkdownViewScale(QWidget* block, double scale)
{
    if (!block)
        return;
    if (auto* text = qobject_cast<SelectableDocumentBlock*>(block)) {
        text->SetViewScale(scale);
        return;
    }
    ScaleFixedHeight(block, scale);
    if (auto* border = qobject_cast<MarkdownBorder*>(block))
        border->SetViewScale(scale);
    else if (QLayout* layout = block->layout())
        ScaleLayout(layout, scale);
    const QList<QWidget*> children = block->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (children.isEmpty() && !block->layout())
        ScaleFont(block, scale);
    for (QWidget* child : children)
        ApplyMarkdownViewScale(child, scale);
    // Children first: each level's cached size hints go before its parent's
    // are asked again, now and not at the next layout request.
    if (QLayout* layout = block->layout())
        layout->invalidate();
    block->updateGeometry();
}

} // namespace Ostrane::Controls
