#include "app/tray/TrayMenuModel.h"

#include "platform/input/VirtualKeys.h"

#include <array>
#include <utility>

namespace Ostrane::App {

namespace {

const QString CodePath =
    QStringLiteral("M9.4 16.6L4.8 12l4.6-4.6L8 6l-6 6 6 6 1.4-1.4zm5.2 0l4.6-4.6-4.6-4.6L16 6l6 6-6 "
                   "6-1.4-1.4z");
const QString SquarePath = QStringLiteral("M18 4H6c-1.1 0-2 .9-2 2v12c0 1.1.9 2 2 2h12c1.1 0 2-.9 2-2V6c0-1.1-.9-2-2-"
                                          "2zm0 14H6V6h12v12z");
const QString EyePath = QStringLiteral("M12 4.5C7 4.5 2.73 7.61 1 12c1.73 4.39 6 7.5 11 7.5s9.27-3.11 11-7.5C21.27 "
                                       "7.61 17 4.5 12 4.5zM12 17c-2.76 0-5-2.24-5-5s2.24-5 5-5 5 2.24 5 5-2.24 5-5 "
                                       "5zm0-8c-1.66 0-3 1.34-3 3s1.34 3 3 3 3-1.34 3-3-1.34-3-3-3z");
const QString CrossedEyePath = QStringLiteral(
    "M12 7c2.76 0 5 2.24 5 5 0 .65-.13 1.26-.36 1.83l2.92 2.92c1.51-1.26 2.7-2.89 3.43-4.75-1.73-4.39-6-7.5-11-7.5-"
    "1.4 0-2.74.25-3.98.7l2.16 2.16C10.74 7.13 11.35 7 12 7zM2 4.27l2.28 2.28.46.46C3.08 8.3 1.78 10.02 1 12c1.73 "
    "4.39 6 7.5 11 7.5 1.55 0 3.03-.3 4.38-.84l.42.42L19.73 22 21 20.73 3.27 3 2 4.27zM7.53 9.8l1.55 1.55c-.05.21-"
    ".08.43-.08.65 0 1.66 1.34 3 3 3 .22 0 .44-.03.65-.08l1.55 1.55c-.67.33-1.41.53-2.2.53-2.76 0-5-2.24-5-5 0-.79.2-"
    "1.53.53-2.2z");
const QString HistoryPath = QStringLiteral(
    "M13 3c-4.97 0-9 4.03-9 9H1l3.89 3.89L9 12H6c0-3.87 3.13-7 7-7s7 3.13 7 7-3.13 7-7 7c-1.93 0-3.68-.79-4.94-"
    "2.06l-1.42 1.42C8.27 19.99 10.51 21 13 21c4.97 0 9-4.03 9-9s-4.03-9-9-9zm-1 5v5l4.25 2.52.77-1.28-3.52-2.09V8z");
const QString FolderPath = QStringLiteral("M20 6h-8l-2-2H4c-1.1 0-2 .9-2 2v12c0 1.1.9 2 2 2h16c1.1 0 2-.9 2-2V8c0-1.1-"
                                          ".9-2-2-2zm0 12H4V8h16v10z");
const QString BarsPath = QStringLiteral("M5 9.2h3V19H5zM10.6 5h2.8v14h-2.8zm5.6 8H19v6h-2.8z");
const QString PalettePath = QStringLiteral(
    "M12 3a9 9 0 0 0 0 18c.83 0 1.5-.67 1.5-1.5 0-.39-.15-.74-.39-1.01-.23-.26-.38-.61-.38-.99 0-.83.67-1.5 1.5-"
    "1.5H16c2.76 0 5-2.24 5-5 0-4.42-4.03-8-9-8zm-5.5 9a1.5 1.5 0 1 1 0-3 1.5 1.5 0 0 1 0 3zm3-4a1.5 1.5 0 1 1 0-3 "
    "1.5 1.5 0 0 1 0 3zm5 0a1.5 1.5 0 1 1 0-3 1.5 1.5 0 0 1 0 3zm3 4a1.5 1.5 0 1 1 0-3 1.5 1.5 0 0 1 0 3z");
const QString GearPath = QStringLiteral(
    "M19.4 13a7.5 7.5 0 0 0 0-2l2.1-1.6-2-3.5-2.5 1a7.3 7.3 0 0 0-1.7-1L15 3.3h-4l-.4 2.6a7.3 7.3 0 0 0-1.7 1l-2.5-1-"
    "2 3.5L4.6 11a7.5 7.5 0 0 0 0 2l-2.1 1.6 2 3.5 2.5-1a7.3 7.3 0 0 0 1.7 1l.4 2.6h4l.4-2.6a7.3 7.3 0 0 0 1.7-1l2.5 "
    "1 2-3.5L19.4 13zM12 15.5a3.5 3.5 0 1 1 0-7 3.5 3.5 0 0 1 0 7z");
const QString PagePath = QStringLiteral("M19 3H5c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h14c1.1 0 2-.9 2-2V5c0-1.1-.9-2-2-"
                                        "2zm-5 14H7v-2h7v2zm3-4H7v-2h10v2zm0-4H7V7h10v2z");
const QString ShieldPath = QStringLiteral("M12 2 4 5v6c0 5.25 3.4 10.16 8 11 4.6-.84 8-5.75 8-11V5l-8-3zm-1 2.4V11H6V6."
                                          "4l5-2zm2 0 5 2V11h-5V4.4zM6.1 13H11v6.6C8.5 18.5 6.6 16 6.1 13zm6.9 0h4.9c-"
                                          ".5 3-2.4 5.5-4.9 6.6V13z");
const QString RefreshPath = QStringLiteral("M17.65 6.35A7.96 7.96 0 0 0 12 4a8 8 0 1 0 7.73 10h-2.08A6 6 0 1 1 12 6c1."
                                           "66 0 3.14.69 4.22 1.78L13 11h7V4l-2.35 2.35z");
const QString DoorPath =
    QStringLiteral("M10.09 15.59 11.5 17l5-5-5-5-1.41 1.41L12.67 11H3v2h9.67l-2.58 2.59zM19 3H5a2 "
                   "2 0 0 0-2 2v4h2V5h14v14H5v-4H3v4a2 2 0 0 0 2 2h14a2 2 0 0 0 2-2V5a2 2 0 0 0-2-2z");

const QString HistoryHeader = QStringLiteral("截图历史");
const QString CaptureHeader = QStringLiteral("截图");
const QString ShowStickersHeader = QStringLiteral("显示贴图");
const QString StickerHeader = QStringLiteral("贴图");
const QString AdminHeader = QStringLiteral("管理员模式");
const QString ExitHeader = QStringLiteral("退出");

} // namespace

const QList<TrayMenuModel::Entry>& TrayMenuModel::Entries()
{
    static const QList<Entry> entries = {
        {false, Command::Capture, CaptureHeader},
        {false, Command::Sticker, StickerHeader},
        {true, Command::Capture, {}},
        {false, Command::ToggleStickersVisibility, ShowStickersHeader},
        {false, Command::CaptureHistory, HistoryHeader},
        {true, Command::Capture, {}},
        {false, Command::OpenSaveDir, QStringLiteral("保存目录")},
        {false, Command::UsageStats, QStringLiteral("使用统计")},
        {false, Command::ToggleTheme, QStringLiteral("主题颜色")},
        {false, Command::Settings, QStringLiteral("设置...")},
        {false, Command::Log, QStringLiteral("运行日志...")},
        {false, Command::AdminMode, AdminHeader},
        {false, Command::Restart, QStringLiteral("重新启动程序")},
        {true, Command::Capture, {}},
        {false, Command::Exit, ExitHeader},
    };
    return entries;
}

std::optional<QString> TrayMenuModel::TrayGeometryFor(const QString& header, bool stickersHidden)
{
    // Checked in this order: "截图历史" before "截图", "显示贴图" before "贴图".
    const std::array<std::pair<QString, const QString*>, 12> shapes = {{
        {HistoryHeader, &HistoryPath},
        {CaptureHeader, &CodePath},
        {ShowStickersHeader, stickersHidden ? &CrossedEyePath : &EyePath},
        {StickerHeader, &SquarePath},
        {QStringLiteral("保存目录"), &FolderPath},
        {QStringLiteral("使用统计"), &BarsPath},
        {QStringLiteral("主题颜色"), &PalettePath},
        {QStringLiteral("设置"), &GearPath},
        {QStringLiteral("运行日志"), &PagePath},
        {AdminHeader, &ShieldPath},
        {QStringLiteral("重新启动程序"), &RefreshPath},
        {ExitHeader, &DoorPath},
    }};
    for (const auto& [prefix, path] : shapes) {
        if (header.startsWith(prefix))
            return *path;
    }
    return std::nullopt;
}

QString TrayMenuModel::BrushKeyFor(const QString& header, bool stickersHidden, bool elevated)
{
    if (header.startsWith(ExitHeader))
        return DangerBrushKey;
    if ((header.startsWith(ShowStickersHeader) && !stickersHidden) || (header.startsWith(AdminHeader) && elevated))
        return AccentBrushKey;
    return MenuIconBrushKey;
}

QString TrayMenuModel::AdminModeToolTip(bool elevated)
{
    return elevated ? QStringLiteral("当前为管理员模式（已开启，点击可降权为普通权限并重启软件）")
                    : QStringLiteral("当前为普通模式（未开启管理员模式，点击可提权并重启软件）");
}

QString TrayMenuModel::ToolTipFor(bool recording, bool elevated)
{
    if (recording)
        return RecordingToolTip;
    return elevated ? ElevatedToolTip : AppName;
}

std::optional<QKeySequence> TrayMenuModel::BuildTrayGesture(int modifiers, int virtualKey)
{
    if (modifiers & LeadKeyBits)
        return std::nullopt;
    const std::optional<Qt::Key> key = VirtualKeyToKey(virtualKey);
    if (!key)
        return std::nullopt;
    Qt::KeyboardModifiers qtModifiers;
    if (modifiers & AltBit)
        qtModifiers |= Qt::AltModifier;
    if (modifiers & CtrlBit)
        qtModifiers |= Qt::ControlModifier;
    if (modifiers & ShiftBit)
        qtModifiers |= Qt::ShiftModifier;
    if (modifiers & WinBit)
        qtModifiers |= Qt::MetaModifier;
    return QKeySequence(QKeyCombination(qtModifiers, *key));
}

std::optional<Qt::Key> TrayMenuModel::VirtualKeyToKey(int virtualKey)
{
    // The keys a menu gesture may show; the platform table names them.
    const bool shown = (virtualKey >= 65 && virtualKey <= 90) || (virtualKey >= 48 && virtualKey <= 57) ||
                       (virtualKey >= 112 && virtualKey <= 123) || (virtualKey >= 32 && virtualKey <= 40) ||
                       (virtualKey >= 186 && virtualKey <= 192) || (virtualKey >= 219 && virtualKey <= 222) ||
                       virtualKey == 8 || virtualKey == 9 || virtualKey == 13 || virtualKey == 45 || virtualKey == 46;
    if (!shown)
        return std::nullopt;
    const Qt::Key key = Platform::VirtualKeys::QtKeyOf(static_cast<quint32>(virtualKey));
    if (key == Qt::Key_unknown)
        return std::nullopt;
    return key;
}

QString TrayMenuModel::FormatGesture(const std::optional<QKeySequence>& gesture)
{
    return gesture ? gesture->toString(QKeySequence::PortableText) : QString();
}

std::optional<QKeySequence> TrayMenuModel::GestureFor(const QString& header, const std::optional<QKeySequence>& capture,
                                                      const std::optional<QKeySequence>& pin)
{
    if (header.startsWith(HistoryHeader))
        return std::nullopt;
    if (header.startsWith(CaptureHeader))
        return capture;
    if (header.startsWith(StickerHeader))
        return pin;
    return std::nullopt;
}

QString TrayMenuModel::ItemText(const QString& header, const std::optional<QKeySequence>& gesture)
{
    const QString shown = FormatGesture(gesture);
    return shown.isEmpty() ? header : header + u'\t' + shown;
}

TrayMenuModel::ItemLook TrayMenuModel::LookOf(const Entry& entry) const
{
    ItemLook look;
    look.Text = ItemText(entry.Header, GestureFor(entry.Header, CaptureGesture, PinGesture));
    look.IconPath = TrayGeometryFor(entry.Header, StickersHidden).value_or(QString());
    look.BrushKey = BrushKeyFor(entry.Header, StickersHidden, Elevated);
    if (entry.Action == Command::AdminMode)
        look.ToolTip = AdminModeToolTip(Elevated);
    return look;
}

} // namespace Ostrane::App
