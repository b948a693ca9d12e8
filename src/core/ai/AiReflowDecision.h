#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace Ostrane::Core {

// The kind of a logical block; the answer names it by the word in the comment.
enum class AiReflowBlockType
{
    // "title"
    Title = 0,
    // "para"
    Para = 1,
    // "list"
    List = 2,
    // "line": dialogue, signature, header or footer, anything undecided.
    Line = 3,
    // "code"
    Code = 4,
    // "quote"
    Quote = 5,
};

// A run of consecutive input lines that form one logical block.
struct AiReflowBlock
{
    AiReflowBlockType Type = AiReflowBlockType::Para;
    // 0-based input line numbers, in answer order.
    QList<qint32> Lines;
    // Title level 1 (document), 2 (chapter) or 3 (section); 0 when not given.
    int Level = 0;
    // Numbered rather than bulleted list.
    bool Ordered = false;
    // List nesting depth 0 to 2.
    int Depth = 0;
    // A code block's language tag, 1 to 24 characters.
    std::optional<QString> Lang;
};

// The punctuation style of the whole text; each one of its listed words or absent.
struct AiReflowStyleDecision
{
    // "straight", "curly" or "corner".
    std::optional<QString> QuoteStyle;
    // "english" or "chinese".
    std::optional<QString> ParenStyle;
    // "chinese" or "english".
    std::optional<QString> PunctStyle;
};

// One proofreading correction inside a block's joined lines.
struct AiReflowEdit
{
    // Index into the decision's blocks; may point past them.
    qint32 Block = 0;
    // Never empty.
    QString Orig;
    // Never empty.
    QString Fix;
    QString Why = QStringLiteral("");
};

// The model's restructuring of the lines, as read from its answer.
struct AiReflowDecision
{
    QList<AiReflowBlock> Blocks;
    // Only when at least one style was read.
    std::optional<AiReflowStyleDecision> Styles;
    QList<AiReflowEdit> Edits;
};

} // namespace Ostrane::Core
