#include "windows/ai/AiPromptBoxText.h"

#include "controls/text/PlainTextPane.h"

#include <QLineEdit>
#include <QTextCursor>

#include <algorithm>

namespace Ostrane::Windows {

using Controls::PlainTextPane;

QString AiPromptBoxText::Text(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    if (const auto* pane = qobject_cast<const PlainTextPane*>(box))
        return pane->Text();
    return {};
}

int AiPromptBoxText::Caret(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return line->cursorPosition();
    if (const auto* pane = qobject_cast<const PlainTextPane*>(box))
        return pane->textCursor().position();
    return 0;
}

std::pair<int, int> AiPromptBoxText::Selection(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box)) {
        if (!line->hasSelectedText())
            return {line->cursorPosition(), line->cursorPosition()};
        const int start = line->selectionStart();
        return {start, start + line->selectionLength()};
    }
    if (const auto* pane = qobject_cast<const PlainTextPane*>(box))
        return {pane->SelectionStart(), pane->SelectionEnd()};
    return {0, 0};
}

void AiPromptBoxText::Replace(QWidget* box, int start, int end, const QString& text)
{
    const int length = int(Text(box).size());
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->setSelection(start, end - start);
        line->insert(text);
        line->setCursorPosition(start + int(text.size()));
        line->deselect();
    } else if (auto* pane = qobject_cast<PlainTextPane*>(box)) {
        QTextCursor cursor = pane->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.insertText(text);
        pane->setTextCursor(cursor);
    }
}

void AiPromptBoxText::Insert(QWidget* box, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->insert(text);
    else if (auto* pane = qobject_cast<PlainTextPane*>(box))
        pane->insertPlainText(text);
}

QMetaObject::Connection AiPromptBoxText::OnEdited(QWidget* box, QObject* context, std::function<void()> edited)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return QObject::connect(line, &QLineEdit::textEdited, context, [edited] { edited(); });
    if (auto* pane = qobject_cast<PlainTextPane*>(box))
        return QObject::connect(pane, &QTextEdit::textChanged, context, std::move(edited));
    return {};
}

} // namespace Ostrane::Windows
