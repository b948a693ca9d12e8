#pragma once

#include <QString>

#include <utility>

namespace Ostrane::Windows {

// What a press on an editor cell would drag: a bar cell, a card or one of
// its members, or a pool tool ("|" for the divider item).
struct ToolbarDragSource
{
    int BarIndex = -1;
    int CardIndex = -1;
    int MemberIndex = -1;
    QString PoolTool;
    bool WholeCard = false;

    bool IsPoolDrag() const { return !PoolTool.isEmpty(); }
    bool IsMemberDrag() const { return !IsPoolDrag() && MemberIndex >= 0; }

    friend bool operator==(const ToolbarDragSource&, const ToolbarDragSource&) = default;
};

// What a drop or a pool click says in the status bar; an empty text says nothing.
struct ToolbarDropResult
{
    QString Message;
    bool Error = false;

    static ToolbarDropResult Info(QString text) { return {std::move(text), false}; }
    static ToolbarDropResult Refused(QString text) { return {std::move(text), true}; }
};

} // namespace Ostrane::Windows
