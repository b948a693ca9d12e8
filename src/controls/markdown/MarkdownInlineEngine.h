#pragma once

#include <QString>

namespace Ostrane::Controls {

// Markdown's inline syntax, shared by the Markdown control and the copy
// actions of the AI answers.
class MarkdownInlineEngine
{
public:
    MarkdownInlineEngine() = delete;

    // Plain text for the clipboard: fenced code keeps its content; heading,
    // emphasis, code-tick, list and quote marks go; a link keeps its text;
    // at most one blank line in a row; trimmed. A blank text gives "".
    static QString StripMarkdown(const QString& markdown);
};

} // namespace Ostrane::Controls
