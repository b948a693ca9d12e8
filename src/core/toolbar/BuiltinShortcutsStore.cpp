#include "core/toolbar/BuiltinShortcutsStore.h"

#include "base/logging/AppLogger.h"
#include "core/actions/ActionKeyboardBinding.h"
#include "core/cloudsync/CloudConfigTransaction.h"
#include "core/cloudsync/CloudSnapshot.h"
#include "core/settings/AppSettings.h"
#include "platform/input/KeyboardLayout.h"
#include "platform/input/VirtualKeys.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QMutexLocker>
#include <QStringDecoder>

#include <stdexcept>
#include <utility>

namespace Ostrane::Core {
namespace {

using Shortcut = BuiltinShortcutsStore::BuiltinShortcut;
using Key = BuiltinShortcutsStore::Key;
using Modifier = BuiltinShortcutsStore::Modifier;

struct DefaultRow
{
    const char16_t* Id;
    const char16_t* Group;
    const char16_t* Name;
    int Modifiers;
    int Key;
};

constexpr DefaultRow Defaults[] = {
    {u"capture.arrow", u"capture", u"箭头工具", 4, 44},
    {u"capture.brush", u"capture", u"画笔工具", 4, 45},
    {u"capture.shape", u"capture", u"形状工具", 4, 61},
    {u"capture.text", u"capture", u"文字工具", 4, 63},
    {u"capture.mosaic", u"capture", u"马赛克 / 模糊", 4, 56},
    {u"capture.spotlight", u"capture", u"聚光灯", 4, 62},
    {u"capture.counter", u"capture", u"序号工具", 4, 46},
    {u"capture.eraser", u"capture", u"橡皮擦", 4, 48},
    {u"capture.colorpicker", u"capture", u"取色器", 0, 46},
    {u"capture.undo", u"capture", u"撤销", 2, 69},
    {u"capture.redo", u"capture", u"重做", 2, 68},
    {u"capture.translate", u"capture", u"翻译选区", 2, 60},
    {u"capture.matting", u"capture", u"智能抠图", 4, 54},
    {u"capture.saveas", u"capture", u"另存为", 2, 62},
    {u"capture.quicksave", u"capture", u"快速保存", 6, 62},
    {u"capture.delete", u"capture", u"删除选中图元", 0, 32},
    {u"capture.confirm", u"capture", u"完成截图", 0, 6},
    {u"capture.cancel", u"capture", u"取消截图", 0, 13},
    {u"capture.restore", u"capture", u"恢复上一次截图框", 0, 61},
    {u"capture.longscroll", u"capture", u"长截图", 4, 55},
    {u"capture.ocr", u"capture", u"文字识别", 4, 58},
    {u"capture.record", u"capture", u"录屏", 4, 49},
    {u"capture.sticker", u"capture", u"贴为贴图", 4, 59},
    {u"capture.aivision", u"capture", u"AI 识图", 4, 52},
    {u"capture.watermark", u"capture", u"水印开关", 4, 66},
    {u"sticker.lock", u"sticker", u"锁定 / 解锁", 2, 55},
    {u"sticker.canvas", u"sticker", u"进出画布模式", 2, 67},
    {u"sticker.penetrate", u"sticker", u"鼠标穿透", 2, 59},
    {u"sticker.thumbnail", u"sticker", u"缩略图模式", 4, 61},
    {u"sticker.shadow", u"sticker", u"贴图阴影", 4, 68},
    {u"sticker.pickhold", u"sticker", u"取色器唤出键", 4, 0},
    {u"sticker.finezoom", u"sticker", u"精细缩放修饰键", 1, 0},
    {u"sticker.copy", u"sticker", u"复制贴图", 2, 46},
    {u"sticker.save", u"sticker", u"保存贴图", 2, 62},
    {u"sticker.translate", u"sticker", u"贴图翻译", 2, 60},
    {u"sticker.undo", u"sticker", u"撤销标注", 2, 69},
    {u"sticker.redo", u"sticker", u"重做标注", 2, 68},
    {u"sticker.delete", u"sticker", u"删除选中标注", 0, 32},
    {u"sticker.close", u"sticker", u"关闭贴图", 0, 13},
    {u"sticker.pickcopy", u"sticker", u"取色器·复制颜色", 4, 46},
    {u"sticker.pickformat", u"sticker", u"取色器·切换格式", 4, 67},
    {u"sticker.annotate", u"sticker", u"进出标注模式", 0, 18},
    {u"record.toggle", u"record", u"快速启停录屏", 0, 0},
    {u"record.pause", u"record", u"暂停 / 继续录制", 0, 99},
    {u"record.stop", u"record", u"完成录制（进预览）", 0, 100},
    {u"record.restart", u"record", u"重新录制（本段作废）", 0, 97},
    {u"record.complete", u"record", u"完成录制（兜底键）", 2, 32},
    {u"record.cancel", u"record", u"取消录制 / 倒计时", 0, 13},
};

const QString PickHoldId = QStringLiteral("sticker.pickhold");
const QString FineZoomId = QStringLiteral("sticker.finezoom");
const QString PickCopyId = QStringLiteral("sticker.pickcopy");
const QString PickFormatId = QStringLiteral("sticker.pickformat");
const QString RecordToggleId = QStringLiteral("record.toggle");

const QString Header =
    QStringLiteral("# Tamrix shortcuts v1 — 内置快捷键绑定（截图/贴图窗口内生效，录屏那组在录制会话期内生效）。"
                   "仅保存与默认不同的项，请勿手工编辑（锁死项写了也不认）。");

constexpr quint32 LeadKeyMask = 0x70000;
constexpr quint32 BackspaceVirtualKey = 8;
constexpr quint32 DeleteVirtualKey = 46;

// The shifted symbols of the US layout and the keys that give them.
constexpr std::pair<Qt::Key, Qt::Key> UsShiftedSymbols[] = {
    {Qt::Key_Plus, Qt::Key_Equal},
    {Qt::Key_Exclam, Qt::Key_1},
    {Qt::Key_At, Qt::Key_2},
    {Qt::Key_NumberSign, Qt::Key_3},
    {Qt::Key_Dollar, Qt::Key_4},
    {Qt::Key_Percent, Qt::Key_5},
    {Qt::Key_AsciiCircum, Qt::Key_6},
    {Qt::Key_Ampersand, Qt::Key_7},
    {Qt::Key_Asterisk, Qt::Key_8},
    {Qt::Key_ParenLeft, Qt::Key_9},
    {Qt::Key_ParenRight, Qt::Key_0},
    {Qt::Key_Underscore, Qt::Key_Minus},
    {Qt::Key_BraceLeft, Qt::Key_BracketLeft},
    {Qt::Key_BraceRight, Qt::Key_BracketRight},
    {Qt::Key_Bar, Qt::Key_Backslash},
    {Qt::Key_Colon, Qt::Key_Semicolon},
    {Qt::Key_QuoteDbl, Qt::Key_Apostrophe},
    {Qt::Key_Less, Qt::Key_Comma},
    {Qt::Key_Greater, Qt::Key_Period},
    {Qt::Key_Question, Qt::Key_Slash},
    {Qt::Key_AsciiTilde, Qt::Key_QuoteLeft},
};

Qt::Key UsUnshiftedKey(Qt::Key key)
{
    for (const auto& [shifted, unshifted] : UsShiftedSymbols) {
        if (shifted == key)
            return unshifted;
    }
    return key;
}

bool IsLocked(const QString& id)
{
    return id == u"record.cancel" || id == u"record.complete";
}

bool IsPicker(const Shortcut& shortcut)
{
    return shortcut.Id == PickCopyId || shortcut.Id == PickFormatId;
}

bool IsDeleteKey(int key)
{
    return key == Key::Back || key == Key::Delete;
}

bool IsCustomised(const Shortcut& shortcut)
{
    return shortcut.Modifiers != shortcut.DefaultModifiers || shortcut.Key != shortcut.DefaultKey;
}

Shortcut FromRow(const DefaultRow& row)
{
    Shortcut shortcut;
    shortcut.Id = QString::fromUtf16(row.Id);
    shortcut.Name = QString::fromUtf16(row.Name);
    shortcut.Group = QString::fromUtf16(row.Group);
    shortcut.Modifiers = shortcut.DefaultModifiers = row.Modifiers;
    shortcut.Key = shortcut.DefaultKey = row.Key;
    shortcut.Locked = IsLocked(shortcut.Id);
    return shortcut;
}

QList<Shortcut> DefaultList()
{
    QList<Shortcut> list;
    list.reserve(std::size(Defaults));
    for (const DefaultRow& row : Defaults)
        list.append(FromRow(row));
    return list;
}

std::optional<int> ParseInteger(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

void ApplyFile(QList<Shortcut>& list, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        throw std::runtime_error("shortcuts.ini is not valid UTF-8");

    QHash<QString, qsizetype> byId;
    for (qsizetype i = 0; i < list.size(); ++i)
        byId.insert(list.at(i).Id, i);

    const QString prefix = QStringLiteral("shortcut\t");
    for (const QString& rawLine : text.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || !line.startsWith(prefix))
            continue;
        const QStringList parts = line.mid(prefix.size()).split(u'\t');
        if (parts.size() < 3)
            continue;
        const auto found = byId.constFind(parts.at(0));
        if (found == byId.cend())
            continue;
        Shortcut& entry = list[*found];
        if (entry.Locked)
            continue;
        const std::optional<int> modifiers = ParseInteger(parts.at(1));
        const std::optional<int> key = ParseInteger(parts.at(2));
        if (!modifiers || !key)
            continue;
        if (entry.ModifierOnly() && (*key != 0 || !BuiltinShortcutsStore::IsAllowedModifier(entry, *modifiers)))
            continue;
        entry.Modifiers = *modifiers;
        entry.Key = *key;
    }
}

// Names the shortcut file's key enumeration gives differently from the
// platform table's names.
QString ToolkitKeyName(int key)
{
    switch (key) {
    case 14:
        return QStringLiteral("ImeConvert");
    case 15:
        return QStringLiteral("ImeNonConvert");
    case 16:
        return QStringLiteral("ImeAccept");
    case 17:
        return QStringLiteral("ImeModeChange");
    case Key::LeftShift:
        return QStringLiteral("LeftShift");
    case Key::RightShift:
        return QStringLiteral("RightShift");
    case Key::LeftCtrl:
        return QStringLiteral("LeftCtrl");
    case Key::RightCtrl:
        return QStringLiteral("RightCtrl");
    case Key::LeftAlt:
        return QStringLiteral("LeftAlt");
    case Key::RightAlt:
        return QStringLiteral("RightAlt");
    case 155:
        return QStringLiteral("ImeProcessed");
    default:
        return {};
    }
}

} // namespace

std::atomic<quint32> BuiltinShortcutsStore::s_changeVersion{0};

bool BuiltinShortcutsStore::BuiltinShortcut::ModifierOnly() const
{
    return Id == PickHoldId || Id == FineZoomId;
}

QString BuiltinShortcutsStore::ShortcutsPath()
{
    return QDir(AppSettings::SettingsDirectory()).filePath(QStringLiteral("shortcuts.ini"));
}

quint32 BuiltinShortcutsStore::ChangeVersion()
{
    return s_changeVersion.load();
}

QList<Shortcut> BuiltinShortcutsStore::Load()
{
    QList<Shortcut> list = DefaultList();
    const QString path = ShortcutsPath();
    if (!QFile::exists(path))
        return list;
    try {
        QList<Shortcut> read = list;
        ApplyFile(read, path);
        list = std::move(read);
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("BuiltinShortcutsStore.Load 读取失败，使用默认绑定: ") +
                        QString::fromUtf8(exception.what()));
        list = DefaultList();
    }
    RefreshModifierDefaults(list);
    return list;
}

QMap<QString, Shortcut> BuiltinShortcutsStore::LoadGroupMap(const QString& group)
{
    QMap<QString, Shortcut> map;
    for (const Shortcut& shortcut : Load()) {
        if (shortcut.Group == group)
            map.insert(shortcut.Id, shortcut);
    }
    return map;
}

bool BuiltinShortcutsStore::Save(const QList<Shortcut>& shortcuts)
{
    try {
        QString text = Header + QStringLiteral("\r\n");
        for (const Shortcut& shortcut : shortcuts) {
            if (shortcut.ModifierOnly() && (shortcut.Key != 0 || !IsAllowedModifier(shortcut, shortcut.Modifiers)))
                continue;
            if (!IsCustomised(shortcut))
                continue;
            text += QStringLiteral("shortcut\t") + shortcut.Id + u'\t' + QString::number(shortcut.Modifiers) + u'\t' +
                    QString::number(shortcut.Key) + u'\n';
        }
        QMutexLocker locker(&CloudSync::CloudSnapshot::ConfigLock());
        CloudSync::CloudConfigTransaction::AtomicWrite(ShortcutsPath(), text);
        locker.unlock();
        s_changeVersion.fetch_add(1);
        return true;
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("BuiltinShortcutsStore.Save 失败: ") + QString::fromUtf8(exception.what()));
        return false;
    }
}

bool BuiltinShortcutsStore::Matches(const Shortcut& shortcut, int key, int modifiers)
{
    const bool sameKey = key == shortcut.Key || (IsDeleteKey(key) && IsDeleteKey(shortcut.Key));
    if (!sameKey)
        return false;
    if (shortcut.Modifiers & Modifier::Alt)
        return modifiers == shortcut.Modifiers;
    return (modifiers & ~Modifier::Alt) == shortcut.Modifiers;
}

bool BuiltinShortcutsStore::Matches(const Shortcut& shortcut, const QKeyEvent& event)
{
    return Matches(shortcut, KeyOfEvent(event), ModifiersOfEvent(event));
}

bool BuiltinShortcutsStore::Conflicts(const Shortcut& a, const Shortcut& b)
{
    if (a.ModifierOnly() || b.ModifierOnly() || a.Key == 0 || b.Key == 0)
        return false;
    if (a.Group != b.Group) {
        const bool toggleWithCapture =
            (a.Id == RecordToggleId && b.Group == u"capture") || (b.Id == RecordToggleId && a.Group == u"capture");
        if (!toggleWithCapture)
            return false;
    }
    if (IsPicker(a) != IsPicker(b))
        return false;
    return Matches(a, b.Key, b.Modifiers) || Matches(b, a.Key, a.Modifiers);
}

QString BuiltinShortcutsStore::ConflictKey(const Shortcut& shortcut)
{
    const int key = shortcut.Key == Key::Back ? Key::Delete : shortcut.Key;
    return shortcut.Group + u'|' + (IsPicker(shortcut) ? u"picker" : u"key") + u'|' +
           QString::number(shortcut.Modifiers) + u'|' + QString::number(key);
}

std::optional<QString> BuiltinShortcutsStore::FindConflict(const Shortcut& shortcut, const QList<Shortcut>& shortcuts,
                                                           const QList<ActionDefinition>& actions)
{
    for (const Shortcut& other : shortcuts) {
        if (other.Id != shortcut.Id && Conflicts(shortcut, other))
            return QStringLiteral("「") + other.Name + QStringLiteral("」");
    }
    if (!shortcut.ModifierOnly() && shortcut.Key != 0) {
        for (const ActionDefinition& action : actions) {
            if (action.Enabled && action.HotKeyVirtualKey != 0 &&
                ConflictsWithAction(shortcut, action.HotKeyModifiers, action.HotKeyVirtualKey))
                return QStringLiteral("全局动作「") + action.Name + QStringLiteral("」");
        }
    }
    return std::nullopt;
}

std::optional<QString> BuiltinShortcutsStore::FindActionConflict(quint32 modifiers, quint32 virtualKey,
                                                                 const QList<ActionDefinition>& actions,
                                                                 const ActionDefinition* editedAction,
                                                                 const QList<Shortcut>& shortcuts)
{
    if (virtualKey == 0)
        return std::nullopt;
    for (const ActionDefinition& action : actions) {
        if (&action == editedAction || !action.Enabled || action.HotKeyVirtualKey == 0)
            continue;
        const bool collides =
            (action.HotKeyModifiers == modifiers && action.HotKeyVirtualKey == virtualKey) ||
            ActionKeyboardBinding::PrefixConflict(modifiers, virtualKey, action.HotKeyModifiers) ||
            ActionKeyboardBinding::PrefixConflict(action.HotKeyModifiers, action.HotKeyVirtualKey, modifiers);
        if (collides)
            return QStringLiteral("全局动作「") + action.Name + QStringLiteral("」");
    }
    for (const Shortcut& shortcut : shortcuts) {
        if (shortcut.ModifierOnly() || shortcut.Key == 0)
            continue;
        if (ConflictsWithAction(shortcut, modifiers, virtualKey)) {
            const QString group = shortcut.Group == u"capture"   ? QStringLiteral("截图")
                                  : shortcut.Group == u"sticker" ? QStringLiteral("贴图")
                                                                 : QStringLiteral("录屏");
            return group + QStringLiteral("快捷键「") + shortcut.Name + QStringLiteral("」");
        }
    }
    return std::nullopt;
}

bool BuiltinShortcutsStore::ConflictsWithAction(const Shortcut& shortcut, quint32 modifiers, quint32 virtualKey)
{
    if (modifiers & LeadKeyMask)
        return false;
    const quint32 own = ConflictVirtualKeyOf(shortcut.Key);
    if (own == 0)
        return false;
    const quint32 theirs = virtualKey == BackspaceVirtualKey ? DeleteVirtualKey : virtualKey;
    if (theirs != own)
        return false;
    return Matches(shortcut, shortcut.Key, static_cast<int>(modifiers & 0xF));
}

quint32 BuiltinShortcutsStore::ConflictVirtualKeyOf(int key)
{
    if (key == Key::Back)
        key = Key::Delete;
    if (const quint32 registrable = VirtualKeyOf(key))
        return registrable;
    // The sided modifier keys are never a hotkey's main key.
    if (key <= 0 || (key >= Key::LeftShift && key <= Key::RightAlt))
        return 0;
    return Platform::VirtualKeys::VirtualKeyOfToolkitKey(static_cast<quint32>(key));
}

void BuiltinShortcutsStore::RefreshModifierDefaults(QList<Shortcut>& shortcuts)
{
    int pickModifier = Modifier::Shift;
    for (const Shortcut& shortcut : shortcuts) {
        if (shortcut.Id == PickHoldId)
            pickModifier = shortcut.Modifiers;
    }
    for (Shortcut& shortcut : shortcuts) {
        if (!IsPicker(shortcut))
            continue;
        const bool customised = IsCustomised(shortcut);
        shortcut.DefaultModifiers = pickModifier;
        if (!customised)
            shortcut.Modifiers = pickModifier;
    }
}

void BuiltinShortcutsStore::ResetToDefault(Shortcut& shortcut)
{
    for (const DefaultRow& row : Defaults) {
        if (shortcut.Id == QStringView(row.Id)) {
            shortcut.Modifiers = shortcut.DefaultModifiers = row.Modifiers;
            shortcut.Key = shortcut.DefaultKey = row.Key;
            return;
        }
    }
}

int BuiltinShortcutsStore::ModifierOfKey(int key)
{
    switch (key) {
    case Key::LeftShift:
    case Key::RightShift:
        return Modifier::Shift;
    case Key::LeftCtrl:
    case Key::RightCtrl:
        return Modifier::Control;
    case Key::LeftAlt:
    case Key::RightAlt:
        return Modifier::Alt;
    default:
        return 0;
    }
}

bool BuiltinShortcutsStore::IsAllowedModifier(const Shortcut& shortcut, int modifiers)
{
    if (modifiers == Modifier::Alt || modifiers == Modifier::Shift)
        return true;
    return modifiers == Modifier::Control && shortcut.Id == PickHoldId;
}

QString BuiltinShortcutsStore::Format(int modifiers, int key)
{
    QString text;
    if (modifiers & Modifier::Control)
        text += QStringLiteral("Ctrl+");
    if (modifiers & Modifier::Alt)
        text += QStringLiteral("Alt+");
    if (modifiers & Modifier::Shift)
        text += QStringLiteral("Shift+");
    if (modifiers & Modifier::Meta)
        text += QStringLiteral("Win+");
    return text + FriendlyKeyName(key);
}

QString BuiltinShortcutsStore::Format(const Shortcut& shortcut)
{
    if (shortcut.Id == RecordToggleId && shortcut.Key == 0)
        return QStringLiteral("未设置");
    if (shortcut.ModifierOnly()) {
        switch (shortcut.Modifiers) {
        case Modifier::Alt:
            return QStringLiteral("Alt");
        case Modifier::Control:
            return QStringLiteral("Ctrl");
        case Modifier::Shift:
            return QStringLiteral("Shift");
        default:
            return QStringLiteral("未绑定");
        }
    }
    return Format(shortcut.Modifiers, shortcut.Key);
}

QString BuiltinShortcutsStore::FriendlyKeyName(int key)
{
    switch (key) {
    case 0:
        return QStringLiteral("None");
    case Key::Back:
        return QStringLiteral("Backspace");
    case Key::Tab:
        return QStringLiteral("Tab");
    case Key::Enter:
        return QStringLiteral("Enter");
    case Key::Escape:
        return QStringLiteral("Esc");
    case Key::Space:
        return QStringLiteral("Space");
    case Key::Delete:
        return QStringLiteral("Del");
    case 140:
        return QStringLiteral(";");
    case 141:
        return QStringLiteral("=");
    case 142:
        return QStringLiteral(",");
    case 143:
        return QStringLiteral("-");
    case 144:
        return QStringLiteral(".");
    case 145:
        return QStringLiteral("/");
    case 146:
        return QStringLiteral("`");
    case 149:
        return QStringLiteral("[");
    case 150:
    case 154:
        return QStringLiteral("\\");
    case 151:
        return QStringLiteral("]");
    case 152:
        return QStringLiteral("'");
    default:
        break;
    }
    if (key >= Key::D0 && key < Key::D0 + 10)
        return QString::number(key - Key::D0);
    if (key >= Key::NumPad0 && key < Key::NumPad0 + 10)
        return QStringLiteral("Num") + QString::number(key - Key::NumPad0);
    if (const QString own = ToolkitKeyName(key); !own.isEmpty())
        return own;
    if (key > 0) {
        const QString name =
            Platform::VirtualKeys::NameOf(Platform::VirtualKeys::VirtualKeyOfToolkitKey(static_cast<quint32>(key)));
        if (!name.isEmpty())
            return name;
    }
    return QString::number(key);
}

quint32 BuiltinShortcutsStore::VirtualKeyOf(int key)
{
    const bool registrable = key == Key::Back || key == Key::Tab || key == Key::Enter ||
                             (key >= Key::Space && key <= 26) || key == 31 || key == Key::Delete ||
                             (key >= Key::D0 && key <= 69) || (key >= Key::F1 && key <= 113) ||
                             (key >= 140 && key <= 146) || (key >= 149 && key <= 152);
    // Space to Down runs on into Select and Print, which are not registrable.
    if (!registrable)
        return 0;
    return Platform::VirtualKeys::VirtualKeyOfToolkitKey(static_cast<quint32>(key));
}

quint32 BuiltinShortcutsStore::WinModifiersOf(int modifiers)
{
    return static_cast<quint32>(modifiers) & 0xF;
}

int BuiltinShortcutsStore::KeyOfEvent(const QKeyEvent& event)
{
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    // The keypad's first column follows NumLock off: its Qt key tells better.
    if (!keypad) {
        const auto fromKeycode =
            Platform::VirtualKeys::ByKeysym(Platform::KeyboardLayout::BaseKeysymOf(event.nativeScanCode()));
        if (fromKeycode && fromKeycode->ToolkitKey != 0)
            return static_cast<int>(fromKeycode->ToolkitKey);
    }
    auto qtKey = static_cast<Qt::Key>(event.key());
    if (!keypad) {
        const bool shift = event.modifiers().testFlag(Qt::ShiftModifier);
        // "<" is a key of its own on ISO keyboards; with Shift it is the comma.
        const Qt::Key unshifted = UsUnshiftedKey(qtKey);
        if (unshifted != qtKey && (shift || !Platform::VirtualKeys::ByQtKey(qtKey)))
            qtKey = unshifted;
    }
    auto info = Platform::VirtualKeys::ByQtKey(qtKey, keypad);
    // Qt names Shift, Ctrl and Alt without their side: the keysym has it.
    if ((!info || info->ToolkitKey == 0) && event.nativeVirtualKey() != 0)
        info = Platform::VirtualKeys::ByKeysym(event.nativeVirtualKey());
    return info ? static_cast<int>(info->ToolkitKey) : 0;
}

int BuiltinShortcutsStore::ModifiersOfEvent(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    int set = 0;
    if (modifiers & Qt::AltModifier)
        set |= Modifier::Alt;
    if (modifiers & Qt::ControlModifier)
        set |= Modifier::Control;
    if (modifiers & Qt::ShiftModifier)
        set |= Modifier::Shift;
    if (modifiers & Qt::MetaModifier)
        set |= Modifier::Meta;
    return set;
}

} // namespace Ostrane::Core
