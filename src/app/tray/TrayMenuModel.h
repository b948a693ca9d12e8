#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <optional>

namespace Ostrane::App {

// What the tray menu shows, without any widget: the items in their order,
// each item's text with its gesture after a tab, its icon shape, the theme
// brush of the icon and its tooltip, and the tray's tooltip texts.
class TrayMenuModel
{
public:
    enum class Command
    {
        Capture,
        Sticker,
        ToggleStickersVisibility,
        CaptureHistory,
        OpenSaveDir,
        UsageStats,
        ToggleTheme,
        Settings,
        Log,
        AdminMode,
        Restart,
        Exit,
    };

    // One row: a separator, or an item with its header.
    struct Entry
    {
        bool Separator = false;
        Command Action = Command::Capture;
        QString Header;
    };

    // How an item looks now.
    struct ItemLook
    {
        QString Text;
        QString IconPath;
        QString BrushKey;
        QString ToolTip;
    };

    static inline const QString AppName = QStringLiteral("Tamrix");
    static inline const QString ElevatedToolTip = QStringLiteral("Tamrix（管理员模式）");
    static inline const QString RecordingToolTip = QStringLiteral("Tamrix · 录制中");
    static inline const QString MenuIconBrushKey = QStringLiteral("OztMenuIconBrush");
    static inline const QString AccentBrushKey = QStringLiteral("OztAccentBrush");
    static inline const QString DangerBrushKey = QStringLiteral("OztDangerBrush");
    // Modifier bits of stored key bindings.
    static constexpr int AltBit = 1;
    static constexpr int CtrlBit = 2;
    static constexpr int ShiftBit = 4;
    static constexpr int WinBit = 8;
    static constexpr int LeadKeyBits = 0x70000;

    static const QList<Entry>& Entries();

    // The icon shape of a header by its leading text, or none.
    static std::optional<QString> TrayGeometryFor(const QString& header, bool stickersHidden = false);
    static QString BrushKeyFor(const QString& header, bool stickersHidden, bool elevated);
    static QString AdminModeToolTip(bool elevated);
    static QString ToolTipFor(bool recording, bool elevated);

    // None for a lead-key binding or a key without an equivalent.
    static std::optional<QKeySequence> BuildTrayGesture(int modifiers, int virtualKey);
    static std::optional<Qt::Key> VirtualKeyToKey(int virtualKey);
    // The shown text of a gesture; the empty text for none.
    static QString FormatGesture(const std::optional<QKeySequence>& gesture);

    // The gesture an item's header shows: capture for "截图…", pin for
    // "贴图…", none for the others ("截图历史" and "显示贴图" included).
    static std::optional<QKeySequence> GestureFor(const QString& header, const std::optional<QKeySequence>& capture,
                                                  const std::optional<QKeySequence>& pin);
    // The header, then a tab and the gesture's text when there is one. The
    // menu only shows the text; it grabs no key.
    static QString ItemText(const QString& header, const std::optional<QKeySequence>& gesture);

    bool StickersHidden = false;
    bool Elevated = false;
    std::optional<QKeySequence> CaptureGesture = QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A);
    std::optional<QKeySequence> PinGesture = QKeySequence(Qt::Key_F3);

    ItemLook LookOf(const Entry& entry) const;
};

} // namespace Ostrane::App
