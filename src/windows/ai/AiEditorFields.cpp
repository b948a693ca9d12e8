#include "windows/ai/AiEditorFields.h"

#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"

#include <QBoxLayout>
#include <QGridLayout>

namespace Ostrane::Windows {

using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::TextBlock;

TextBlock* AiEditorFields::Label(const QString& text)
{
    auto* block = new TextBlock(text);
    block->setTextFormat(Qt::PlainText);
    StyleClasses::Set(block, QStringLiteral("fieldLabel"));
    block->SetFontSize(13.5);
    block->SetFontWeight(400);
    return block;
}

TextBlock* AiEditorFields::Hint(const QString& text)
{
    auto* block = new TextBlock(text);
    block->setTextFormat(Qt::PlainText);
    StyleClasses::Set(block, QStringLiteral("fieldHint"));
    block->SetFontSize(12);
    block->SetForegroundResource(QStringLiteral("OztTextMutedBrush"));
    block->setWordWrap(true);
    return block;
}

QLineEdit* AiEditorFields::TextBox(const QString& name, const QString& watermark, const QString& accessibleName)
{
    auto* box = new Controls::StyledTextBox;
    box->setObjectName(name);
    box->setPlaceholderText(watermark);
    box->setAccessibleName(accessibleName);
    return box;
}

StyledButton* AiEditorFields::Button(const QString& name, const QString& text, const QString& styleClass)
{
    auto* button = new StyledButton;
    button->setObjectName(name);
    if (!styleClass.isEmpty())
        StyleClasses::Set(button, styleClass);
    auto* label = new TextBlock(text);
    label->setTextFormat(Qt::PlainText);
    button->SetContent(label);
    button->setAccessibleName(text);
    return button;
}

QString AiEditorFields::ButtonText(const StyledButton* button)
{
    const auto* label = qobject_cast<const TextBlock*>(button->Content());
    return label != nullptr ? label->text() : button->text();
}

QGridLayout* AiEditorFields::Row(const QString& label, const QString& hint, QWidget* control, int controlWidth)
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(0, 1);
    grid->addWidget(Label(label), 0, 0);
    grid->addWidget(Hint(hint), 1, 0);
    if (controlWidth > 0)
        control->setFixedWidth(controlWidth);
    grid->addWidget(control, 0, 1, 2, 1, Qt::AlignVCenter | Qt::AlignRight);
    return grid;
}

void AiEditorFields::AddSoftDivider(QBoxLayout* stack)
{
    auto* line = new Controls::ContinuousBorder;
    StyleClasses::Set(line, QStringLiteral("softDivider"));
    line->SetBackgroundResource(QStringLiteral("OztSoftBorderBrush"));
    line->setFixedHeight(1);
    // The stack's spacing falls only between widgets, so the spacers add
    // just their own height.
    stack->addSpacing(6);
    stack->addWidget(line);
    stack->addSpacing(6);
}

} // namespace Ostrane::Windows
