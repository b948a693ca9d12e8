#include "controls/annotations/PillParts.h"

#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/TextBlock.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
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

namespace {

struct TextLook
{
    const char* Class;
    double Size;
    int Weight;
    QRgb Foreground; // 0: the accent brush
};

constexpr TextLook Looks[] = {
    {"pillText", 12, 600, 0xFFFFFFFF},  {"pillLabel", 12, 400, 0xB8FFFFFF}, {"pillValue", 12, 600, 0xFFFFFFFF},
    {"fineStep2", 13, 600, 0x5CFFFFFF}, {"fineStep1", 16, 600, 0x99FFFFFF}, {"fineCurrent", 24, 600, 0},
};

void SetDimmed(QWidget* child, bool dimmed, double opacity = PillContentPanel::DimOpacity)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(child->graphicsEffect());
    if (!dimmed) {
        if (effect)
            child->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(child);
        child->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

} // namespace

PillContentPanel::PillContentPanel(int spacing, QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
{
    StyleClasses::Set(this, QStringLiteral("pillContent"));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(spacing);
}

bool PillContentPanel::event(QEvent* event)
{
    if (event->type() == QEvent::DynamicPropertyChange)
        RefreshDimming();
    return QWidget::event(event);
}

void PillContentPanel::RefreshDimming()
{
    const bool dim = StyleClasses::Has(this, QStringLiteral("fineDim"));
    for (QObject* object : children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow())
            continue;
        const bool activeGroup =
            StyleClasses::Has(child, QStringLiteral("pillGroup")) && StyleClasses::Has(child, QStringLiteral("active"));
        SetDimmed(child, dim && !activeGroup);
        // The scale stands in for the held value: its own caption and number go.
        for (TextBlock* text : child->findChildren<TextBlock*>()) {
            if (StyleClasses::Has(text, QStringLiteral("pillLabel")) ||
                StyleClasses::Has(text, QStringLiteral("pillValue")))
                SetDimmed(text, dim && activeGroup, 0);
        }
    }
}

TextBlock* PillParts::Text(const QString& text, const QString& styleClass, const QString& name)
{
    auto* block = new TextBlock(text);
    block->setObjectName(name);
    StyleClasses::Set(block, styleClass);
    for (const TextLook& look : Looks) {
        if (styleClass == QLatin1String(look.Class)) {
            block->SetFontSize(look.Size);
            block->SetFontWeight(look.Weight);
            if (look.Foreground != 0)
                block->SetForeground(QColor::fromRgba(look.Foreground));
            else
                block->SetForegroundResource(QStringLiteral("OztAccentBrush"));
        }
    }
    if (styleClass == QLatin1String("pillValue"))
        block->setMinimumWidth(20);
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
    auto* group = new ContinuousBorder;
    group->setObjectName(name);
    StyleClasses::Set(group, QStringLiteral("pillGroup"));
    group->setToolTip(toolTip);
    group->setCursor(Qt::SizeHorCursor);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    layout->addWidget(Text(caption, QStringLiteral("pillLabel")));
    layout->addWidget(value);
    group->SetChild(row);
    return group;
}

QWidget* PillParts::Separator(const QString& name)
{
    auto* separator = new QWidget;
    separator->setObjectName(name);
    StyleClasses::Set(separator, QStringLiteral("pillSep"));
    separator->setFixedSize(1, 14);
    separator->setAutoFillBackground(true);
    QPalette palette = separator->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(0x33FFFFFF));
    separator->setPalette(palette);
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
