#pragma once

#include <QPoint>

namespace Ostrane::Services {

// Which keys a sticker treats alike beyond its bindings, in the numbering of
// the built-in shortcut file.
class StickerKeyRules
{
public:
    StickerKeyRules() = delete;

    static bool IsArrowKey(int key);
    // (-1, 0, +1) per axis for Left, Up, Right, Down; (0, 0) for other keys.
    static QPoint ArrowStep(int key);
    // The counter step of a key without modifiers: +1 for the keypad's Add
    // and the main keyboard's plus key, -1 for Subtract and the minus key;
    // 0 for any other key or when a modifier is held.
    static int CounterStep(int key, int modifiers);
    // Keys after which a keyboard selection may have moved: End, Home, the
    // arrows and A.
    static bool MovesTextSelection(int key);
};

} // namespace Ostrane::Services
