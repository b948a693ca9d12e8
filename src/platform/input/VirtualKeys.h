#pragma once

#include <QList>
#include <QString>
#include <Qt>

#include <optional>

namespace Ostrane::Platform {

// One key in the numberings the program meets: the virtual-key code that
// stored files keep (actions; they sync between machines, so the number is
// fixed), the key code of the built-in shortcut file, the X keysym the server
// maps to a keycode, and the Qt::Key that widgets report.
struct VirtualKeyInfo
{
    quint32 VirtualKey = 0;
    // The keysym of the key without Shift (lower-case letters); 0 when X has
    // no keysym for it.
    quint32 Keysym = 0;
    // Qt::Key_unknown when Qt has no key for it.
    Qt::Key QtKey = Qt::Key_unknown;
    // Qt reports keypad keys with KeypadModifier and the main block's Qt::Key.
    bool Keypad = false;
    // The number the built-in shortcut file stores for the key; 0 when it has
    // none (the generic modifiers).
    quint32 ToolkitKey = 0;
    // The member name of the key enumeration ("Back", "D0", "NumPad0",
    // "OemMinus"), a stable English name; windows show their own texts.
    QString Name;
};

// The one table between virtual keys, X keysyms and Qt::Key. It covers what
// keyboards have: letters, digits, function keys F1 to F24, navigation and
// editing keys, the keypad, the OEM punctuation keys of US and ISO layouts,
// the modifier keys (generic and left/right), locks, the Asian-layout
// conversion keys and the browser, volume, media and launch keys. Mouse
// buttons have no row.
//
// Lookups by keysym accept the forms a key event carries besides the
// canonical one: upper-case letters, the right-hand and AltGr modifier
// keysyms, ISO_Left_Tab and the keypad's navigation keysyms with NumLock off
// (these give the navigation keys, as the keyboard does then).
class VirtualKeys
{
public:
    VirtualKeys() = delete;

    // Generic Shift, Ctrl and Alt (16, 17, 18) share their keysym and Qt::Key
    // with the left-hand key: ByKeysym gives the sided code, ByQtKey the
    // generic one.
    static constexpr quint32 Shift = 0x10;
    static constexpr quint32 Control = 0x11;
    static constexpr quint32 Menu = 0x12;

    static const QList<VirtualKeyInfo>& All();
    static std::optional<VirtualKeyInfo> ByVirtualKey(quint32 virtualKey);
    static std::optional<VirtualKeyInfo> ByKeysym(quint32 keysym);
    static std::optional<VirtualKeyInfo> ByQtKey(Qt::Key key, bool keypad = false);

    // 0 when the table has no such key.
    static quint32 KeysymOf(quint32 virtualKey);
    static quint32 VirtualKeyOfKeysym(quint32 keysym);
    static quint32 VirtualKeyOfQtKey(Qt::Key key, bool keypad = false);
    static Qt::Key QtKeyOf(quint32 virtualKey);
    // Between virtual keys and the shortcut file's key codes. The mapping is
    // arithmetic over the whole code space, so keys the table has no row for
    // still convert; 0 when the other numbering has no such key.
    static quint32 ToolkitKeyOf(quint32 virtualKey);
    static quint32 VirtualKeyOfToolkitKey(quint32 toolkitKey);
    // The empty text for a code without a row.
    static QString NameOf(quint32 virtualKey);
};

} // namespace Ostrane::Platform
