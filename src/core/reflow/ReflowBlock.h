#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace Ostrane::Core {

// One item of a converted list: its input lines, its text and its depth.
struct ReflowListItem
{
    QList<int> Lines;
    QString Text = QStringLiteral("");
    int Depth = 0;
};

// One block of the reflowed document, over input line numbers.
struct ReflowBlock
{
    enum Kind
    {
        Title = 0,
        Paragraph = 1,
        List = 2,
        Line = 3,
        Code = 4,
        Quote = 5,
    };

    ReflowBlock(int kind, QList<int> lines, const QString& text = {}, bool isLarge = false,
                std::optional<QList<ReflowListItem>> items = std::nullopt);

    int Kind = Paragraph;
    QList<int> Lines;
    QString Text;
    // Code blocks only.
    QString Lang;
    // List blocks only.
    std::optional<QList<ReflowListItem>> Items;
    // The title level as the model gave it (0: none).
    int Level = 0;
    // The depth of the first list block of a merged list.
    int Depth = 0;
    // Titles only: the first line is notably taller than the median line.
    bool IsLarge = false;
    bool Ordered = false;
};

// The converted decision: its blocks in document order.
struct ReflowResult
{
    QList<ReflowBlock> Blocks;
};

} // namespace Ostrane::Core
