#pragma once

#include "core/actions/ActionDefinition.h"

#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <optional>

class QKeyEvent;

namespace Ostrane::Core {

// The keys that act inside the program's own windows (capture overlay,
// stickers, a running recording), their defaults and the user's rebindings in
// shortcuts.ini. Only bindings that differ from their default are stored.
//
// Key codes are the numbers shortcuts.ini stores (the platform key table's
// toolkit column); modifier sets are Alt 1, Control 2, Shift 4, Meta 8, the
// same bits as action hotkeys.
class BuiltinShortcutsStore
{
public:
    BuiltinShortcutsStore() = delete;

    struct Key
    {
        static constexpr int None = 0;
        static constexpr int Back = 2;
        static constexpr int Tab = 3;
        static constexpr int Enter = 6;
        static constexpr int Escape = 13;
        static constexpr int Space = 18;
        static constexpr int Delete = 32;
        static constexpr int D0 = 34;
        static constexpr int A = 44;
        static constexpr int NumPad0 = 74;
        static constexpr int F1 = 90;
        static constexpr int LeftShift = 116;
        static constexpr int RightShift = 117;
        static constexpr int LeftCtrl = 118;
        static constexpr int RightCtrl = 119;
        static constexpr int LeftAlt = 120;
        static constexpr int RightAlt = 121;
        static constexpr int OemPlus = 141;
    };

    struct Modifier
    {
        static constexpr int Alt = 1;
        static constexpr int Control = 2;
        static constexpr int Shift = 4;
        static constexpr int Meta = 8;
    };

    // One binding; a plain value owned by whichever list holds it.
    struct BuiltinShortcut
    {
        QString Id;
        QString Name;
        QString Group;
        int Modifiers = 0;
        int Key = 0;
        int DefaultModifiers = 0;
        int DefaultKey = 0;
        bool Locked = false;

        // A single modifier held alone: Key is 0.
        bool ModifierOnly() const;
        BuiltinShortcut Clone() const { return *this; }
    };

    // The defaults overlaid with shortcuts.ini: one entry per default row, in
    // table order. Any thread; reads the file anew each call.
    static QList<BuiltinShortcut> Load();
    static QMap<QString, BuiltinShortcut> LoadGroupMap(const QString& group);
    // Writes the entries that differ from their defaults; never throws.
    // False (logged) when the file could not be written.
    static bool Save(const QList<BuiltinShortcut>& shortcuts);
    // Moves after every successful save; windows that cache a map reload then.
    static quint32 ChangeVersion();
    static QString ShortcutsPath();

    static bool Matches(const BuiltinShortcut& shortcut, int key, int modifiers);
    static bool Matches(const BuiltinShortcut& shortcut, const QKeyEvent& event);
    static bool Conflicts(const BuiltinShortcut& a, const BuiltinShortcut& b);
    static QString ConflictKey(const BuiltinShortcut& shortcut);
    static std::optional<QString> FindConflict(const BuiltinShortcut& shortcut, const QList<BuiltinShortcut>& shortcuts,
                                               const QList<ActionDefinition>& actions);
    static std::optional<QString> FindActionConflict(quint32 modifiers, quint32 virtualKey,
                                                     const QList<ActionDefinition>& actions,
                                                     const ActionDefinition* editedAction,
                                                     const QList<BuiltinShortcut>& shortcuts);
    static bool ConflictsWithAction(const BuiltinShortcut& shortcut, quint32 modifiers, quint32 virtualKey);
    static quint32 ConflictVirtualKeyOf(int key);
    static void RefreshModifierDefaults(QList<BuiltinShortcut>& shortcuts);
    static void ResetToDefault(BuiltinShortcut& shortcut);
    static int ModifierOfKey(int key);
    static bool IsAllowedModifier(const BuiltinShortcut& shortcut, int modifiers);
    static QString Format(int modifiers, int key);
    static QString Format(const BuiltinShortcut& shortcut);
    static QString FriendlyKeyName(int key);
    // The keys that may be registered as system hotkeys; 0 for any other.
    static quint32 VirtualKeyOf(int key);
    static quint32 WinModifiersOf(int modifiers);

    // A key event in the file's numbering: the key (0 when the table has no
    // such key) and the modifier set without the keypad flag. The key is the
    // one the event's keycode gives without Shift (Shift+1 is the 1 key);
    // without a keymap to ask, shifted symbols are read as on a US layout.
    static int KeyOfEvent(const QKeyEvent& event);
    static int ModifiersOfEvent(const QKeyEvent& event);

private:
    static std::atomic<quint32> s_changeVersion;
};

} // namespace Ostrane::Core
