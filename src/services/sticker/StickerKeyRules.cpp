#include "services/sticker/StickerKeyRules.h"

#include "platform/input/VirtualKeys.h"

namespace Ostrane::Services {

namespace {

int KeyOf(quint32 virtualKey)
{
    return static_cast<int>(Platform::VirtualKeys::ToolkitKeyOf(virtualKey));
}

constexpr quint32 VkEnd = 0x23, VkHome = 0x24, VkLeft = 0x25, VkUp = 0x26, VkRight = 0x27, VkDown = 0x28;
constexpr quint32 VkA = 0x41, VkAdd = 0x6B, VkSubtract = 0x6D, VkOemPlus = 0xBB, VkOemMinus = 0xBD;

} // namespace

bool StickerKeyRules::IsArrowKey(int key)
{
    return key != 0 && (key == KeyOf(VkLeft) || key == KeyOf(VkUp) || key == KeyOf(VkRight) || key == KeyOf(VkDown));
}

QPoint StickerKeyRules::ArrowStep(int key)
{
    if (key == 0)
        return {};
    return QPoint(key == KeyOf(VkLeft)    ? -1
                  : key == KeyOf(VkRight) ? 1
                                          : 0,
                  key == KeyOf(VkUp)     ? -1
                  : key == KeyOf(VkDown) ? 1
                                         : 0);
}

int StickerKeyRules::CounterStep(int key, int modifiers)
{
    if (modifiers != 0 || key == 0)
        return 0;
    if (key == KeyOf(VkAdd) || key == KeyOf(VkOemPlus))
        return 1;
    if (key == KeyOf(VkSubtract) || key == KeyOf(VkOemMinus))
        return -1;
    return 0;
}

bool StickerKeyRules::MovesTextSelection(int key)
{
    return key != 0 && (IsArrowKey(key) || key == KeyOf(VkEnd) || key == KeyOf(VkHome) || key == KeyOf(VkA));
}

} // namespace Ostrane::Services
