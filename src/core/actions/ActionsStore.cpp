#include "core/actions/ActionsStore.h"

#include "base/logging/AppLogger.h"
#include "core/actions/ActionFileFormat.h"
#include "core/actions/ActionKeyboardBinding.h"
#include "core/cloudsync/CloudConfigTransaction.h"
#include "core/cloudsync/CloudSnapshot.h"
#include "core/settings/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

namespace Ostrane::Core {
namespace {

constexpr quint32 LeadKeyMask = 0x70000;

struct DefaultHotKey
{
    const char16_t* Id;
    quint32 Modifiers;
    quint32 Key;
};

constexpr DefaultHotKey DefaultActions[] = {
    {u"builtin.capture", 3, 0x41},        {u"builtin.pin", 0, 0x72},    {u"builtin.captureOcr", 3, 0x4F},
    {u"builtin.translateImage", 3, 0x46}, {u"builtin.record", 0, 0x78}, {u"builtin.toggleStickers", 4, 0x72},
};

std::optional<quint32> ParseNumber(const QStringList& fields, qsizetype index)
{
    if (index >= fields.size())
        return std::nullopt;
    bool ok = false;
    const qint64 value = fields.at(index).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return static_cast<quint32>(value);
}

quint32 NumberOrZero(const QStringList& fields, qsizetype index)
{
    return ParseNumber(fields, index).value_or(0);
}

bool IsBuiltinId(const QString& id)
{
    return id.size() > 7 && id.startsWith(QStringLiteral("builtin."), Qt::CaseInsensitive);
}

// Field 1 of the file format is fields[0]; the keyword is not among them.
void ReadMouseExtension(const QStringList& fields, ActionDefinition& action)
{
    const qsizetype count = fields.size();
    if (count <= 10)
        return;
    if ((count == 16 || count == 18) && fields[10] == u"0" && fields[11] == u"0")
        return;
    action.MouseModifiers = 0;
    action.MouseButton = 0;
    if (count != 16 && count != 18)
        return;
    const auto key = ParseNumber(fields, 10);
    const auto modifiers = ParseNumber(fields, 12);
    const auto button = ParseNumber(fields, 13);
    const auto scan = ParseNumber(fields, 14);
    const QString& extended = fields[15];
    if (fields[11] != u"1" || !key || !modifiers || !button || !scan || (extended != u"0" && extended != u"1"))
        return;
    if (!(*key == 3 || (*key >= 8 && *key <= 254)) || *scan > 255 || *modifiers > 15 || *button < 1 || *button > 5)
        return;
    action.MousePrefixKey = ActionMouseKey{*key, *scan, extended == u"1"};
    action.MouseModifiers = *modifiers;
    action.MouseButton = static_cast<int>(*button);
}

void ReadKeyboardExtension(const QStringList& fields, ActionDefinition& action)
{
    const qsizetype count = fields.size();
    if (count == 18 && fields[16] == u"0" && fields[17] == u"0")
        return;
    action.HotKeyModifiers = 0;
    action.HotKeyVirtualKey = 0;
    if (count != 18)
        return;
    const auto modifiers = ParseNumber(fields, 16);
    const auto key = ParseNumber(fields, 17);
    if (modifiers && key && (*modifiers & LeadKeyMask) != 0 && ActionKeyboardBinding::IsValid(*modifiers, *key)) {
        action.HotKeyModifiers = *modifiers;
        action.HotKeyVirtualKey = *key;
    }
}

std::optional<ActionDefinition> ReadRow(const QString& line, int version)
{
    const QStringList fields = line.mid(7).split(u'\t');
    if (fields.size() < 7)
        return std::nullopt;
    ActionDefinition action;
    action.Id = ActionsStore::Unescape(fields[0]);
    if (action.Id.isEmpty())
        return std::nullopt;
    action.IsBuiltin = fields[1] == u"1" || IsBuiltinId(action.Id);
    action.Name = ActionsStore::Unescape(fields[5]);
    action.Script = ActionsStore::Unescape(fields[6]);
    if (action.IsBuiltin) {
        if (const std::optional<ActionPreset> preset = ActionsStore::FindPresetById(action.Id)) {
            action.Script = preset->Script;
            if (action.Name.isEmpty())
                action.Name = preset->Name;
        }
    }
    action.Enabled = fields[2] != u"0";
    action.HotKeyModifiers = NumberOrZero(fields, 3);
    action.HotKeyVirtualKey = NumberOrZero(fields, 4);
    action.MouseModifiers = NumberOrZero(fields, 7);
    action.MouseButton = static_cast<int>(NumberOrZero(fields, 8));
    action.MouseTrigger = static_cast<int>(NumberOrZero(fields, 9));
    ReadMouseExtension(fields, action);
    if (version == 6)
        ReadKeyboardExtension(fields, action);
    return action;
}

QString RowOf(const ActionDefinition& action)
{
    const bool leadHotKey = (action.HotKeyModifiers & LeadKeyMask) != 0;
    const bool prefix = !action.MousePrefixKey.IsEmpty();
    const auto number = [](quint64 value) { return QString::number(value); };
    const auto flag = [](bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); };
    const QStringList columns{
        QStringLiteral("action"),
        ActionsStore::Escape(action.Id),
        flag(action.IsBuiltin),
        flag(action.Enabled),
        number(leadHotKey ? 0 : action.HotKeyModifiers),
        number(leadHotKey ? 0 : action.HotKeyVirtualKey),
        ActionsStore::Escape(action.Name),
        ActionsStore::Escape(action.Script),
        number(prefix ? 0 : action.MouseModifiers),
        number(prefix ? 0 : static_cast<quint32>(action.MouseButton)),
        number(static_cast<quint32>(action.MouseTrigger)),
        number(action.MousePrefixKey.VirtualKey),
        flag(prefix),
        number(action.MouseModifiers),
        number(static_cast<quint32>(action.MouseButton)),
        number(action.MousePrefixKey.ScanCode),
        flag(action.MousePrefixKey.IsExtended),
        number(leadHotKey ? action.HotKeyModifiers : 0),
        number(leadHotKey ? action.HotKeyVirtualKey : 0),
    };
    return columns.join(u'\t');
}

ActionDefinition FromPreset(const ActionPreset& preset, quint32 modifiers, quint32 key)
{
    ActionDefinition action;
    action.Id = preset.Id;
    action.Name = preset.Name;
    action.Script = preset.Script;
    action.IsBuiltin = true;
    action.Enabled = true;
    action.HotKeyModifiers = modifiers;
    action.HotKeyVirtualKey = key;
    return action;
}

QList<ActionDefinition> DefaultsFromCurrentSettings()
{
    try {
        const std::shared_ptr<AppSettings> settings = AppSettings::Current();
        return ActionsStore::CreateDefaults(settings.get());
    } catch (const std::exception&) {
        const AppSettings defaults;
        return ActionsStore::CreateDefaults(&defaults);
    }
}

// Copies the file unless a copy already stands there; never overwrites.
void CopyOnce(const QString& path, const QString& copy)
{
    if (!QFileInfo::exists(path) || QFileInfo::exists(copy))
        return;
    if (!QFile::copy(path, copy))
        throw std::runtime_error(QString(QStringLiteral("无法复制文件：") + copy).toStdString());
}

// Keeps a damaged file before the defaults replace it; false when it could
// not be kept, so the file must stay.
bool BackUpUnreadable(const QString& path)
{
    try {
        CopyOnce(path, path + QStringLiteral(".unreadable.bak"));
        return true;
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("ActionsStore: 无法备份无法读取的动作文件，原文件保持: ") +
                        QString::fromUtf8(exception.what()));
        return false;
    }
}

} // namespace

const QList<ActionPreset>& ActionsStore::Presets()
{
    static const QList<ActionPreset> presets{
        {u"builtin.capture"_qs, u"区域截图"_qs, u"Tamrix.screenShot();"_qs},
        {u"builtin.pin"_qs, u"快速贴图"_qs, u"Tamrix.pinFromClipboard();"_qs},
        {u"builtin.captureCopy"_qs, u"截图并复制"_qs, u"Tamrix.screenShot('Copy');"_qs},
        {u"builtin.captureSave"_qs, u"截图并保存"_qs, u"Tamrix.screenShot('Save');"_qs},
        {u"builtin.capturePin"_qs, u"截图并贴图"_qs, u"Tamrix.screenShot('Pin');"_qs},
        {u"builtin.captureOcr"_qs, u"截图并OCR（弹窗）"_qs, u"Tamrix.screenShot('Ocr');"_qs},
        {u"builtin.captureOcrToast"_qs, u"截图并OCR（仅提示）"_qs, u"Tamrix.screenShot('OcrToast');"_qs},
        {u"builtin.captureVision"_qs, u"截图并识图（默认）"_qs, u"Tamrix.screenShot('Vision');"_qs},
        {u"builtin.captureVisionPrompt"_qs, u"截图并直接识图（提问）"_qs, u"Tamrix.screenShot('VisionPrompt');"_qs},
        {u"builtin.captureMattingGeneral"_qs, u"截图并抠图（通用主体）"_qs, u"Tamrix.screenShot('MattingGeneral');"_qs},
        {u"builtin.captureMattingPortrait"_qs, u"截图并抠图（人像精细）"_qs,
         u"Tamrix.screenShot('MattingPortrait');"_qs},
        {u"builtin.translateImage"_qs, u"截图翻译（覆盖贴图）"_qs, u"Tamrix.translate('ImageToImage');"_qs},
        {u"builtin.translateText"_qs, u"截图翻译（文本窗口）"_qs, u"Tamrix.translate('ImageToText');"_qs},
        {u"builtin.translateSilent"_qs, u"截图翻译（静默剪贴板）"_qs, u"Tamrix.translate('Silent');"_qs},
        {u"builtin.translateDefault"_qs, u"截图翻译（默认）"_qs, u"Tamrix.translate();"_qs},
        {u"builtin.translateClipboard"_qs, u"翻译剪贴板（文本窗口）"_qs, u"Tamrix.translate('Clipboard');"_qs},
        {u"builtin.translateSticker"_qs, u"翻译贴图（焦点）"_qs, u"Tamrix.translate('Sticker');"_qs},
        {u"builtin.record"_qs, u"开始 / 取消录制"_qs, u"Tamrix.screenRecord();"_qs},
        {u"builtin.recordQuick"_qs, u"快速录制（框选即录）"_qs, u"Tamrix.screenRecord('Quick');"_qs},
        {u"builtin.toggleStickers"_qs, u"隐藏/显示所有贴图"_qs, u"Tamrix.toggleAllStickers();"_qs},
        {u"builtin.restoreLastSticker"_qs, u"恢复上次关闭的贴图"_qs, u"Tamrix.restoreLastSticker();"_qs},
        {u"builtin.destroyAllPins"_qs, u"关闭所有贴图"_qs, u"Tamrix.destroyAllPin();"_qs},
    };
    return presets;
}

const QList<ActionPresetGroup>& ActionsStore::Groups()
{
    static const QList<ActionPresetGroup> groups = [] {
        const auto group = [](const QString& name, std::initializer_list<const char16_t*> ids) {
            ActionPresetGroup result{name, {}};
            for (const char16_t* id : ids)
                result.Presets.append(*FindPresetById(QString::fromUtf16(id)));
            return result;
        };
        return QList<ActionPresetGroup>{
            group(u"截图"_qs,
                  {u"builtin.capture", u"builtin.captureCopy", u"builtin.captureSave", u"builtin.capturePin"}),
            group(u"录屏"_qs, {u"builtin.recordQuick", u"builtin.record"}),
            group(u"贴图"_qs, {u"builtin.pin", u"builtin.restoreLastSticker", u"builtin.toggleStickers",
                               u"builtin.destroyAllPins"}),
            group(u"OCR 与识图"_qs, {u"builtin.captureOcr", u"builtin.captureOcrToast", u"builtin.captureVision",
                                     u"builtin.captureVisionPrompt", u"builtin.captureMattingGeneral",
                                     u"builtin.captureMattingPortrait"}),
            group(u"翻译"_qs, {u"builtin.translateDefault", u"builtin.translateImage", u"builtin.translateText",
                               u"builtin.translateSilent", u"builtin.translateClipboard", u"builtin.translateSticker"}),
        };
    }();
    return groups;
}

std::optional<ActionPreset> ActionsStore::FindPresetById(const QString& id)
{
    for (const ActionPreset& preset : Presets()) {
        if (preset.Id == id)
            return preset;
    }
    return std::nullopt;
}

bool ActionsStore::TryGetBuiltinDefaultHotKey(const QString& id, quint32& modifiers, quint32& key)
{
    for (const DefaultHotKey& entry : DefaultActions) {
        if (id == QStringView(entry.Id)) {
            modifiers = entry.Modifiers;
            key = entry.Key;
            return true;
        }
    }
    modifiers = 0;
    key = 0;
    return false;
}

QList<ActionDefinition> ActionsStore::CreateDefaults(const AppSettings* settings)
{
    QList<ActionDefinition> actions;
    for (const DefaultHotKey& entry : DefaultActions) {
        if (const std::optional<ActionPreset> preset = FindPresetById(QString::fromUtf16(entry.Id)))
            actions.append(FromPreset(*preset, entry.Modifiers, entry.Key));
    }
    if (settings && settings->HotKeyVirtualKey != 0 && !actions.isEmpty()) {
        actions[0].HotKeyModifiers = settings->HotKeyModifiers;
        actions[0].HotKeyVirtualKey = settings->HotKeyVirtualKey;
    }
    if (settings && settings->StickerHotKeyVirtualKey != 0 && actions.size() >= 2) {
        actions[1].HotKeyModifiers = settings->StickerHotKeyModifiers;
        actions[1].HotKeyVirtualKey = settings->StickerHotKeyVirtualKey;
    }
    return actions;
}

QString ActionsStore::DefaultPath()
{
    return AppSettings::SettingsDirectory() + QStringLiteral("/actions.ini");
}

QString ActionsStore::Escape(const QString& text)
{
    if (text.isEmpty())
        return QString();
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'\t', QStringLiteral("\\t"));
    escaped.replace(u'\r', QStringLiteral("\\r"));
    escaped.replace(u'\n', QStringLiteral("\\n"));
    return escaped;
}

QString ActionsStore::Unescape(const QString& text)
{
    if (!text.contains(u'\\'))
        return text;
    QString plain;
    plain.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text.at(index);
        if (c != u'\\' || index + 1 == text.size()) {
            plain.append(c);
            continue;
        }
        const QChar next = text.at(++index);
        if (next == u'n')
            plain.append(u'\n');
        else if (next == u'r')
            plain.append(u'\r');
        else if (next == u't')
            plain.append(u'\t');
        else
            plain.append(next);
    }
    return plain;
}

void ActionsStore::EnsureUniqueIdentity(ActionDefinition& action, const QList<ActionDefinition>& list,
                                        const ActionDefinition* replaced)
{
    const auto taken = [&] {
        return std::any_of(list.begin(), list.end(), [&](const ActionDefinition& entry) {
            return &entry != &action && &entry != replaced && entry.Id == action.Id;
        });
    };
    while (taken()) {
        action.Id = ActionDefinition::NewCustomId();
        action.IsBuiltin = false;
    }
}

bool ActionsStore::NormalizeDuplicateIds(QList<ActionDefinition>& actions)
{
    QSet<QString> seen;
    bool changed = false;
    for (ActionDefinition& action : actions) {
        if (seen.contains(action.Id)) {
            do
                action.Id = ActionDefinition::NewCustomId();
            while (seen.contains(action.Id));
            action.IsBuiltin = false;
            changed = true;
        }
        seen.insert(action.Id);
    }
    return changed;
}

void ActionsStore::BackupDuplicateIds(const QString& path)
{
    CopyOnce(path, path + QStringLiteral(".duplicate-ids.bak"));
}

QList<ActionDefinition> ActionsStore::Load(const QString& path)
{
    QList<ActionDefinition> actions;
    int version = 1;
    bool exists = false;
    try {
        QFile file(path);
        exists = file.exists();
        if (exists) {
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(file.errorString().toStdString());
            QStringDecoder decoder(QStringConverter::Utf8);
            const QString text = decoder.decode(file.readAll());
            const QString header = QStringLiteral("# Tamrix actions v");
            for (const QString& rawLine : text.split(u'\n')) {
                const QString line = rawLine.trimmed();
                if (line.isEmpty())
                    continue;
                if (line.startsWith(u'#')) {
                    if (line.startsWith(header)) {
                        qsizetype end = header.size();
                        while (end < line.size() && line.at(end).isDigit() && line.at(end).unicode() < 128)
                            ++end;
                        const int value = line.mid(header.size(), end - header.size()).toInt();
                        if (value > 0)
                            version = value;
                    }
                    continue;
                }
                if (line.startsWith(QStringLiteral("action\t")) && line.size() > 6) {
                    // A newer program keeps the columns it shares with this one.
                    if (std::optional<ActionDefinition> action =
                            ReadRow(line, std::min(version, ActionFileFormat::Version)))
                        actions.append(*action);
                }
            }
        }
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("ActionsStore.Load 读取失败，使用默认动作表: ") +
                        QString::fromUtf8(exception.what()));
        // The user's file stays as it is; only this run uses the defaults.
        return DefaultsFromCurrentSettings();
    }

    if (actions.isEmpty()) {
        actions = DefaultsFromCurrentSettings();
        // A newer program's file is kept for that program.
        if (exists && version > ActionFileFormat::Version)
            return actions;
        if (exists && !BackUpUnreadable(path))
            return actions;
        Save(actions, path);
        return actions;
    }
    if (version < 3 && std::none_of(actions.begin(), actions.end(),
                                    [](const ActionDefinition& action) { return action.Id == u"builtin.record"; })) {
        ActionDefinition record = FromPreset(*FindPresetById(QStringLiteral("builtin.record")), 0, 0x78);
        actions.append(record);
        Save(actions, path);
    }
    if (NormalizeDuplicateIds(actions)) {
        try {
            BackupDuplicateIds(path);
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("ActionsStore: 重复标识备份失败，原文件保持: ") +
                            QString::fromUtf8(typeid(exception).name()));
            return actions;
        }
        Save(actions, path);
    }
    return actions;
}

bool ActionsStore::Save(const QList<ActionDefinition>& actions, const QString& path)
{
    QList<ActionDefinition> copy = actions;
    return Save(copy, path);
}

bool ActionsStore::Save(QList<ActionDefinition>& actions, const QString& path)
{
    try {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw std::runtime_error("无法创建文件夹");
        if (NormalizeDuplicateIds(actions))
            BackupDuplicateIds(path);
        QString text =
            ActionFileFormat::Header() +
            QStringLiteral(" — 动作定义（快捷键/全局鼠标/外部调用）。请勿手工编辑，结构变动由程序维护。\r\n");
        for (const ActionDefinition& action : actions)
            text += RowOf(action) + u'\n';
        QMutexLocker locker(&CloudSync::CloudSnapshot::ConfigLock());
        CloudSync::CloudConfigTransaction::AtomicWrite(path, text);
        return true;
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("ActionsStore.Save 失败: ") + QString::fromUtf8(exception.what()));
        return false;
    }
}

} // namespace Ostrane::Core
