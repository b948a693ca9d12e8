#include "themes/MenuGestureConverter.h"

#include "core/toolbar/BuiltinShortcutsStore.h"
#include "platform/input/VirtualKeys.h"

#include <QKeySequence>

namespace Ostrane::Themes {

namespace {

int ModifiersOf(Qt::KeyboardModifiers modifiers)
{
    using Modifier = Core::BuiltinShortcutsStore::Modifier;
    int bits = 0;
    if (modifiers & Qt::AltModifier)
        bits |= Modifier::Alt;
    if (modifiers & Qt::ControlModifier)
        bits |= Modifier::Control;
    if (modifiers & Qt::ShiftModifier)
        bits |= Modifier::Shift;
    if (modifiers & Qt::MetaModifier)
        bits |= Modifier::Meta;
    return bits;
}

} // namespace

QString MenuGestureConverter::Convert(const QVariant& value)
{
    if (value.typeId() != QMetaType::QKeySequence)
        return {};
    const QKeySequence sequence = value.value<QKeySequence>();
    if (sequence.isEmpty())
        return {};
    const QKeyCombination chord = sequence[0];
    const bool keypad = chord.keyboardModifiers().testFlag(Qt::KeypadModifier);
    const std::optional<Platform::VirtualKeyInfo> key = Platform::VirtualKeys::ByQtKey(chord.key(), keypad);
    return Core::BuiltinShortcutsStore::Format(ModifiersOf(chord.keyboardModifiers()),
                                               key ? static_cast<int>(key->ToolkitKey) : 0);
}

QVariant MenuGestureConverter::Binding()
{
    return QVariant::fromValue(MenuGestureBinding{});
}

bool MenuGestureConverter::IsBinding(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<MenuGestureBinding>();
}

} // namespace Ostrane::Themes
