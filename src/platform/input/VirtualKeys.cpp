#include "platform/input/VirtualKeys.h"

#include <QHash>

#include <utility>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace Ostrane::Platform {
namespace {

struct Row
{
    quint32 VirtualKey;
    quint32 Keysym;
    Qt::Key QtKey;
    bool Keypad;
    const char16_t* Name;
};

// Ordered by virtual-key code. Where two rows share a keysym or a Qt::Key the
// lookup tables below decide which one a lookup gives.
constexpr Row FixedRows[] = {
    {0x03, XK_Break, Qt::Key_Cancel, false, u"Cancel"},
    {0x08, XK_BackSpace, Qt::Key_Backspace, false, u"Back"},
    {0x09, XK_Tab, Qt::Key_Tab, false, u"Tab"},
    {0x0C, XK_Clear, Qt::Key_Clear, false, u"Clear"},
    {0x0D, XK_Return, Qt::Key_Return, false, u"Enter"},
    {0x10, XK_Shift_L, Qt::Key_Shift, false, u"ShiftKey"},
    {0x11, XK_Control_L, Qt::Key_Control, false, u"ControlKey"},
    {0x12, XK_Alt_L, Qt::Key_Alt, false, u"Menu"},
    {0x13, XK_Pause, Qt::Key_Pause, false, u"Pause"},
    {0x14, XK_Caps_Lock, Qt::Key_CapsLock, false, u"Capital"},
    {0x15, XK_Hangul, Qt::Key_Hangul, false, u"HangulMode"},
    {0x17, XK_Hangul_Jeonja, Qt::Key_Hangul_Jeonja, false, u"JunjaMode"},
    {0x18, XK_Hangul_End, Qt::Key_Hangul_End, false, u"FinalMode"},
    {0x19, XK_Hangul_Hanja, Qt::Key_Hangul_Hanja, false, u"HanjaMode"},
    {0x1B, XK_Escape, Qt::Key_Escape, false, u"Escape"},
    {0x1C, XK_Henkan, Qt::Key_Henkan, false, u"IMEConvert"},
    {0x1D, XK_Muhenkan, Qt::Key_Muhenkan, false, u"IMENonconvert"},
    {0x1F, XK_Mode_switch, Qt::Key_Mode_switch, false, u"IMEModeChange"},
    {0x20, XK_space, Qt::Key_Space, false, u"Space"},
    {0x21, XK_Prior, Qt::Key_PageUp, false, u"PageUp"},
    {0x22, XK_Next, Qt::Key_PageDown, false, u"PageDown"},
    {0x23, XK_End, Qt::Key_End, false, u"End"},
    {0x24, XK_Home, Qt::Key_Home, false, u"Home"},
    {0x25, XK_Left, Qt::Key_Left, false, u"Left"},
    {0x26, XK_Up, Qt::Key_Up, false, u"Up"},
    {0x27, XK_Right, Qt::Key_Right, false, u"Right"},
    {0x28, XK_Down, Qt::Key_Down, false, u"Down"},
    {0x29, XK_Select, Qt::Key_Select, false, u"Select"},
    {0x2A, 0, Qt::Key_Printer, false, u"Print"},
    {0x2B, XK_Execute, Qt::Key_Execute, false, u"Execute"},
    {0x2C, XK_Print, Qt::Key_Print, false, u"PrintScreen"},
    {0x2D, XK_Insert, Qt::Key_Insert, false, u"Insert"},
    {0x2E, XK_Delete, Qt::Key_Delete, false, u"Delete"},
    {0x2F, XK_Help, Qt::Key_Help, false, u"Help"},
    // 0x30..0x39 digits and 0x41..0x5A letters are added in code.
    {0x5B, XK_Super_L, Qt::Key_Super_L, false, u"LWin"},
    {0x5C, XK_Super_R, Qt::Key_Super_R, false, u"RWin"},
    {0x5D, XK_Menu, Qt::Key_Menu, false, u"Apps"},
    {0x5F, XF86XK_Sleep, Qt::Key_Sleep, false, u"Sleep"},
    // 0x60..0x69 keypad digits are added in code.
    {0x6A, XK_KP_Multiply, Qt::Key_Asterisk, true, u"Multiply"},
    {0x6B, XK_KP_Add, Qt::Key_Plus, true, u"Add"},
    {0x6C, XK_KP_Separator, Qt::Key_Comma, true, u"Separator"},
    {0x6D, XK_KP_Subtract, Qt::Key_Minus, true, u"Subtract"},
    {0x6E, XK_KP_Decimal, Qt::Key_Period, true, u"Decimal"},
    {0x6F, XK_KP_Divide, Qt::Key_Slash, true, u"Divide"},
    // 0x70..0x87 F1 to F24 are added in code.
    {0x90, XK_Num_Lock, Qt::Key_NumLock, false, u"NumLock"},
    {0x91, XK_Scroll_Lock, Qt::Key_ScrollLock, false, u"Scroll"},
    {0xA0, XK_Shift_L, Qt::Key_Shift, false, u"LShiftKey"},
    {0xA1, XK_Shift_R, Qt::Key_Shift, false, u"RShiftKey"},
    {0xA2, XK_Control_L, Qt::Key_Control, false, u"LControlKey"},
    {0xA3, XK_Control_R, Qt::Key_Control, false, u"RControlKey"},
    {0xA4, XK_Alt_L, Qt::Key_Alt, false, u"LMenu"},
    {0xA5, XK_Alt_R, Qt::Key_Alt, false, u"RMenu"},
    {0xA6, XF86XK_Back, Qt::Key_Back, false, u"BrowserBack"},
    {0xA7, XF86XK_Forward, Qt::Key_Forward, false, u"BrowserForward"},
    {0xA8, XF86XK_Refresh, Qt::Key_Refresh, false, u"BrowserRefresh"},
    {0xA9, XF86XK_Stop, Qt::Key_Stop, false, u"BrowserStop"},
    {0xAA, XF86XK_Search, Qt::Key_Search, false, u"BrowserSearch"},
    {0xAB, XF86XK_Favorites, Qt::Key_Favorites, false, u"BrowserFavorites"},
    {0xAC, XF86XK_HomePage, Qt::Key_HomePage, false, u"BrowserHome"},
    {0xAD, XF86XK_AudioMute, Qt::Key_VolumeMute, false, u"VolumeMute"},
    {0xAE, XF86XK_AudioLowerVolume, Qt::Key_VolumeDown, false, u"VolumeDown"},
    {0xAF, XF86XK_AudioRaiseVolume, Qt::Key_VolumeUp, false, u"VolumeUp"},
    {0xB0, XF86XK_AudioNext, Qt::Key_MediaNext, false, u"MediaNextTrack"},
    {0xB1, XF86XK_AudioPrev, Qt::Key_MediaPrevious, false, u"MediaPreviousTrack"},
    {0xB2, XF86XK_AudioStop, Qt::Key_MediaStop, false, u"MediaStop"},
    {0xB3, XF86XK_AudioPlay, Qt::Key_MediaPlay, false, u"MediaPlayPause"},
    {0xB4, XF86XK_Mail, Qt::Key_LaunchMail, false, u"LaunchMail"},
    {0xB5, XF86XK_AudioMedia, Qt::Key_LaunchMedia, false, u"SelectMedia"},
    {0xB6, XF86XK_MyComputer, Qt::Key_Launch0, false, u"LaunchApplication1"},
    {0xB7, XF86XK_Calculator, Qt::Key_Launch1, false, u"LaunchApplication2"},
    {0xBA, XK_semicolon, Qt::Key_Semicolon, false, u"OemSemicolon"},
    {0xBB, XK_equal, Qt::Key_Equal, false, u"OemPlus"},
    {0xBC, XK_comma, Qt::Key_Comma, false, u"OemComma"},
    {0xBD, XK_minus, Qt::Key_Minus, false, u"OemMinus"},
    {0xBE, XK_period, Qt::Key_Period, false, u"OemPeriod"},
    {0xBF, XK_slash, Qt::Key_Slash, false, u"OemQuestion"},
    {0xC0, XK_grave, Qt::Key_QuoteLeft, false, u"OemTilde"},
    {0xDB, XK_bracketleft, Qt::Key_BracketLeft, false, u"OemOpenBrackets"},
    {0xDC, XK_backslash, Qt::Key_Backslash, false, u"OemPipe"},
    {0xDD, XK_bracketright, Qt::Key_BracketRight, false, u"OemCloseBrackets"},
    {0xDE, XK_apostrophe, Qt::Key_Apostrophe, false, u"OemQuotes"},
    // The extra key between left Shift and Z on ISO keyboards.
    {0xE2, XK_less, Qt::Key_Less, false, u"OemBackslash"},
    {0xFA, 0, Qt::Key_Play, false, u"Play"},
    {0xFB, 0, Qt::Key_Zoom, false, u"Zoom"},
};

// Keysyms a key event may carry besides a row's own.
struct Alias
{
    quint32 Keysym;
    quint32 VirtualKey;
};

constexpr Alias KeysymAliases[] = {
    {XK_ISO_Left_Tab, 0x09},   {XK_KP_Enter, 0x0D}, {XK_ISO_Level3_Shift, 0xA5}, {XK_Meta_L, 0xA4},
    {XK_Meta_R, 0xA5},         {XK_KP_Home, 0x24},  {XK_KP_Left, 0x25},          {XK_KP_Up, 0x26},
    {XK_KP_Right, 0x27},       {XK_KP_Down, 0x28},  {XK_KP_Prior, 0x21},         {XK_KP_Next, 0x22},
    {XK_KP_End, 0x23},         {XK_KP_Begin, 0x0C}, {XK_KP_Insert, 0x2D},        {XK_KP_Delete, 0x2E},
    {XF86XK_AudioPause, 0xB3},
};

constexpr std::pair<Qt::Key, quint32> QtKeyAliases[] = {
    {Qt::Key_Meta, 0x5B},       {Qt::Key_AltGr, 0xA5},      {Qt::Key_MediaTogglePlayPause, 0xB3},
    {Qt::Key_MediaPause, 0xB3}, {Qt::Key_Calculator, 0xB7}, {Qt::Key_Explorer, 0xB6},
};

// Runs of shortcut-file key codes that follow runs of virtual keys one for one.
struct ToolkitRun
{
    quint32 ToolkitKey;
    quint32 VirtualKey;
    quint32 Count;
};

constexpr ToolkitRun ToolkitRuns[] = {
    {1, 0x03, 1},    // Cancel
    {2, 0x08, 2},    // Back, Tab
    {5, 0x0C, 2},    // Clear, Enter
    {7, 0x13, 3},    // Pause, CapsLock, KanaMode
    {10, 0x17, 3},   // JunjaMode, FinalMode, HanjaMode
    {13, 0x1B, 5},   // Escape, ImeConvert, ImeNonConvert, ImeAccept, ImeModeChange
    {18, 0x20, 16},  // Space, PageUp .. Down, Select, Print, Execute, Snapshot, Insert, Delete, Help
    {34, 0x30, 10},  // D0 .. D9
    {44, 0x41, 26},  // A .. Z
    {70, 0x5B, 3},   // LWin, RWin, Apps
    {73, 0x5F, 1},   // Sleep
    {74, 0x60, 16},  // NumPad0 .. NumPad9, Multiply, Add, Separator, Subtract, Decimal, Divide
    {90, 0x70, 24},  // F1 .. F24
    {114, 0x90, 2},  // NumLock, Scroll
    {116, 0xA0, 6},  // LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt
    {122, 0xA6, 18}, // BrowserBack .. LaunchApplication2
    {140, 0xBA, 7},  // OemSemicolon .. OemTilde
    {147, 0xC1, 2},  // AbntC1, AbntC2
    {149, 0xDB, 4},  // OemOpenBrackets, OemPipe, OemCloseBrackets, OemQuotes
    {153, 0xDF, 1},  // Oem8
    {154, 0xE2, 1},  // OemBackslash
    {155, 0xE5, 1},  // ImeProcessed
    {163, 0xF6, 9},  // Attn, CrSel, ExSel, EraseEof, Play, Zoom, NoName, Pa1, OemClear
};

bool IsGenericModifier(quint32 virtualKey)
{
    return virtualKey == VirtualKeys::Shift || virtualKey == VirtualKeys::Control || virtualKey == VirtualKeys::Menu;
}

QList<VirtualKeyInfo> BuildRows()
{
    QList<VirtualKeyInfo> rows;
    const auto add = [&rows](quint32 virtualKey, quint32 keysym, Qt::Key qtKey, bool keypad, QString name) {
        rows.append(
            VirtualKeyInfo{virtualKey, keysym, qtKey, keypad, VirtualKeys::ToolkitKeyOf(virtualKey), std::move(name)});
    };
    for (const Row& row : FixedRows) {
        if (row.VirtualKey == 0x5B) {
            for (quint32 digit = 0; digit < 10; ++digit)
                add(0x30 + digit, XK_0 + digit, static_cast<Qt::Key>(Qt::Key_0 + digit), false,
                    u'D' + QString::number(digit));
            for (quint32 letter = 0; letter < 26; ++letter)
                add(0x41 + letter, XK_a + letter, static_cast<Qt::Key>(Qt::Key_A + letter), false,
                    QString(QChar(u'A' + letter)));
        }
        if (row.VirtualKey == 0x6A) {
            for (quint32 digit = 0; digit < 10; ++digit)
                add(0x60 + digit, XK_KP_0 + digit, static_cast<Qt::Key>(Qt::Key_0 + digit), true,
                    u"NumPad" + QString::number(digit));
        }
        if (row.VirtualKey == 0x90) {
            for (quint32 function = 0; function < 24; ++function)
                add(0x70 + function, XK_F1 + function, static_cast<Qt::Key>(Qt::Key_F1 + function), false,
                    u'F' + QString::number(function + 1));
        }
        add(row.VirtualKey, row.Keysym, row.QtKey, row.Keypad, QString::fromUtf16(row.Name));
    }
    return rows;
}

struct Index
{
    QList<VirtualKeyInfo> Rows;
    QHash<quint32, qsizetype> ByVirtualKey;
    QHash<quint32, qsizetype> ByKeysym;
    QHash<quint64, qsizetype> ByQtKey;

    static quint64 QtKeyId(Qt::Key key, bool keypad) { return (quint64(keypad) << 32) | quint32(key); }

    Index()
        : Rows(BuildRows())
    {
        for (qsizetype i = 0; i < Rows.size(); ++i) {
            const VirtualKeyInfo& row = Rows.at(i);
            ByVirtualKey.insert(row.VirtualKey, i);
            // The first row wins: the generic modifiers come before the sided ones.
            if (row.QtKey != Qt::Key_unknown && !ByQtKey.contains(QtKeyId(row.QtKey, row.Keypad)))
                ByQtKey.insert(QtKeyId(row.QtKey, row.Keypad), i);
            if (row.Keysym != 0 && !IsGenericModifier(row.VirtualKey) && !ByKeysym.contains(row.Keysym))
                ByKeysym.insert(row.Keysym, i);
        }
        for (quint32 letter = 0; letter < 26; ++letter)
            ByKeysym.insert(XK_A + letter, ByVirtualKey.value(0x41 + letter));
        for (const Alias& alias : KeysymAliases)
            ByKeysym.insert(alias.Keysym, ByVirtualKey.value(alias.VirtualKey));
        // Qt names the keypad's Enter apart and reports Shift+Tab as Backtab.
        for (const bool keypad : {false, true})
            ByQtKey.insert(QtKeyId(Qt::Key_Enter, keypad), ByVirtualKey.value(0x0D));
        ByQtKey.insert(QtKeyId(Qt::Key_Backtab, false), ByVirtualKey.value(0x09));
        // Other names Qt gives keys of the table.
        for (const auto& [qtKey, virtualKey] : QtKeyAliases)
            ByQtKey.insert(QtKeyId(qtKey, false), ByVirtualKey.value(virtualKey));
    }

    std::optional<VirtualKeyInfo> At(std::optional<qsizetype> position) const
    {
        if (!position)
            return std::nullopt;
        return Rows.at(*position);
    }

    template<class Key> static std::optional<qsizetype> Find(const QHash<Key, qsizetype>& hash, Key key)
    {
        const auto found = hash.constFind(key);
        return found == hash.cend() ? std::nullopt : std::optional<qsizetype>(*found);
    }
};

const Index& TheIndex()
{
    static const Index index;
    return index;
}

} // namespace

const QList<VirtualKeyInfo>& VirtualKeys::All()
{
    return TheIndex().Rows;
}

std::optional<VirtualKeyInfo> VirtualKeys::ByVirtualKey(quint32 virtualKey)
{
    const Index& index = TheIndex();
    return index.At(Index::Find(index.ByVirtualKey, virtualKey));
}

std::optional<VirtualKeyInfo> VirtualKeys::ByKeysym(quint32 keysym)
{
    const Index& index = TheIndex();
    return index.At(Index::Find(index.ByKeysym, keysym));
}

std::optional<VirtualKeyInfo> VirtualKeys::ByQtKey(Qt::Key key, bool keypad)
{
    const Index& index = TheIndex();
    return index.At(Index::Find(index.ByQtKey, Index::QtKeyId(key, keypad)));
}

quint32 VirtualKeys::KeysymOf(quint32 virtualKey)
{
    const auto info = ByVirtualKey(virtualKey);
    return info ? info->Keysym : 0;
}

quint32 VirtualKeys::VirtualKeyOfKeysym(quint32 keysym)
{
    const auto info = ByKeysym(keysym);
    return info ? info->VirtualKey : 0;
}

quint32 VirtualKeys::VirtualKeyOfQtKey(Qt::Key key, bool keypad)
{
    const auto info = ByQtKey(key, keypad);
    return info ? info->VirtualKey : 0;
}

Qt::Key VirtualKeys::QtKeyOf(quint32 virtualKey)
{
    const auto info = ByVirtualKey(virtualKey);
    return info ? info->QtKey : Qt::Key_unknown;
}

quint32 VirtualKeys::ToolkitKeyOf(quint32 virtualKey)
{
    for (const ToolkitRun& run : ToolkitRuns) {
        if (virtualKey >= run.VirtualKey && virtualKey < run.VirtualKey + run.Count)
            return run.ToolkitKey + (virtualKey - run.VirtualKey);
    }
    return 0;
}

quint32 VirtualKeys::VirtualKeyOfToolkitKey(quint32 toolkitKey)
{
    for (const ToolkitRun& run : ToolkitRuns) {
        if (toolkitKey >= run.ToolkitKey && toolkitKey < run.ToolkitKey + run.Count)
            return run.VirtualKey + (toolkitKey - run.ToolkitKey);
    }
    return 0;
}

QString VirtualKeys::NameOf(quint32 virtualKey)
{
    const auto info = ByVirtualKey(virtualKey);
    return info ? info->Name : QString();
}

} // namespace Ostrane::Platform
