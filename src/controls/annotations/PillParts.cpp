#include "controls/annotations/PillParts.h"

#include "controls/ContinuousBorder.h"
#include "controls/Grid.h"
#include "controls/StyleClasses.h"
#include "controls/TextBlock.h"
#include "themes/StyleElement.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace Ostrane::Controls {

PillWidget::PillWidget(QWidget* parent)
    : QWidget(parent)
{}

void PillWidget::MoveRounded(QPointF topLeft)
{
    move(static_cast<int>(std::lround(topLeft.x())), static_cast<int>(std::lround(topLeft.y())));
}

void PillWidget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void PillWidget::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void PillWidget::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

PillContentPanel::PillContentPanel(int spacing, QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
{
    setProperty(Themes::StyleElement::TypeKeyProperty, QStringLiteral("StackPanel"));
    StyleClasses::Set(this, QStringLiteral("pillContent"));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(spacing);
}

TextBlock* PillParts::Text(const QString& text, const QString& styleClass, const QString& name)
{
    auto* block = new TextBlock(text);
    block->setObjectName(name);
    StyleClasses::Set(block, styleClass);
    block->setAlignment(Qt::AlignCenter);
    return block;
}

ContinuousBorder* PillParts::Capsule(QWidget* parent, QWidget* content)
{
    auto* capsule = new ContinuousBorder(parent);
    capsule->setObjectName(QStringLiteral("PillHost"));
    capsule->SetBackground(QColor::fromRgba(0xFF000000));
    capsule->SetBorderBrush(QColor::fromRgba(0x38FFFFFF));
    capsule->SetBorderThickness(1);
    capsule->SetCornerRadiusResource(QStringLiteral("OztRadiusToolButton"));
    capsule->SetPadding(QMarginsF(8, 3, 8, 3));
    capsule->setFixedHeight(30);
    capsule->SetChild(content);
    return capsule;
}

ContinuousBorder* PillParts::ValueGroup(const QString& name, const QString& caption, TextBlock* value,
                                        const QString& toolTip)
{
    return ValueGroup(name, {Text(caption, QStringLiteral("pillLabel")), value}, toolTip);
}

ContinuousBorder* PillParts::ValueGroup(const QString& name, const QList<QWidget*>& parts, const QString& toolTip)
{
    auto* group = new ContinuousBorder;
    group->setObjectName(name);
    StyleClasses::Set(group, QStringLiteral("pillGroup"));
    group->setToolTip(toolTip);
    // The chip lies under the row, not around it: its fade is its own.
    auto* chip = new ContinuousBorder;
    StyleClasses::Set(chip, QStringLiteral("pillChip"));
    chip->SetCornerRadius(CornerRadius(4));
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    for (QWidget* part : parts)
        layout->addWidget(part, 0, Qt::AlignVCenter);
    auto* cell = new Grid;
    cell->Add(chip);
    cell->Add(row);
    group->SetChild(cell);
    return group;
}

ContinuousBorder* PillParts::Separator(const QString& name)
{
    auto* separator = new ContinuousBorder;
    separator->setObjectName(name);
    StyleClasses::Set(separator, QStringLiteral("pillSep"));
    separator->setFixedSize(1, 14);
    return separator;
}

PillParts::FineTexts PillParts::FineLayer(QWidget* parent)
{
    FineTexts texts;
    texts.Layer = new QWidget(parent);
    texts.Layer->setObjectName(QStringLiteral("FineLayer"));
    texts.Layer->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts.Layer->hide();
    const auto make = [&](const char* name, const char* styleClass, const QString& text) {
        TextBlock* block = Text(text, QString::fromLatin1(styleClass), QString::fromLatin1(name));
        block->setParent(texts.Layer);
        return block;
    };
    texts.MinusTwo = make("FineM2", "fineStep2", {});
    texts.MinusOne = make("FineM1", "fineStep1", {});
    texts.Current = make("FineCur", "fineCurrent", QStringLiteral("0"));
    texts.PlusOne = make("FineP1", "fineStep1", {});
    texts.PlusTwo = make("FineP2", "fineStep2", {});
    return texts;
}

} // namespace Ostrane::Controls
