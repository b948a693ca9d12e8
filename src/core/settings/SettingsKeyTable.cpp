#include "core/settings/SettingsKeyTable.h"

#include "core/settings/AppSettings.h"
#include "core/settings/SettingsValueFormat.h"

#include <QHash>

#include <algorithm>

namespace Ostrane::Core {
namespace {

using Format = SettingsValueFormat;
using IntMap = std::function<int(int)>;

QString OrEmpty(const QString& text)
{
    return text.isNull() ? QLatin1String("") : text;
}

IntMap Clamp(int low, int high)
{
    return [low, high](int value) { return std::clamp(value, low, high); };
}

SettingsKey Flag(const QString& name, bool AppSettings::*field)
{
    return {name, false,
            [field](AppSettings& s, const QString& v) {
                if (const auto flag = Format::ParseFlag(v))
                    s.*field = *flag;
            },
            [name, field](const AppSettings& s, SettingsLineWriter& w) { w.Add(name, Format::FormatFlag(s.*field)); },
            [field](AppSettings& to, const AppSettings& from) { to.*field = from.*field; }};
}

// Colours are integers too. readMap applies to a parsed value, writeMap to
// the written one, copyMap in CopyFrom.
SettingsKey Int(const QString& name, int AppSettings::*field, IntMap readMap = {}, IntMap writeMap = {},
                IntMap copyMap = {})
{
    return {name, false,
            [field, readMap](AppSettings& s, const QString& v) {
                if (const auto number = Format::ParseInt(v))
                    s.*field = readMap ? readMap(*number) : *number;
            },
            [name, field, writeMap](const AppSettings& s, SettingsLineWriter& w) {
                w.Add(name, QString::number(writeMap ? writeMap(s.*field) : s.*field));
            },
            [field, copyMap](AppSettings& to, const AppSettings& from) {
                to.*field = copyMap ? copyMap(from.*field) : from.*field;
            }};
}

SettingsKey Secret(const QString& name, QString AppSettings::*field)
{
    return {name, true, [field](AppSettings& s, const QString& v) { s.*field = v; },
            [name, field](const AppSettings& s, SettingsLineWriter& w) { w.AddSecret(name, OrEmpty(s.*field)); },
            [field](AppSettings& to, const AppSettings& from) { to.*field = from.*field; }};
}

// A key that is written with the number of list entries and then the
// entries' own numbered keys.
SettingsKey AiConfigsKey()
{
    const QString name = QStringLiteral("AiConfigsCount");
    return {name,
            false,
            {},
            [name](const AppSettings& s, SettingsLineWriter& w) {
                w.Add(name, QString::number(s.AiConfigs.size()));
                for (qsizetype i = 0; i < s.AiConfigs.size(); ++i) {
                    const AiApiConfig& c = s.AiConfigs[i];
                    const QString p = QStringLiteral("AiProfile_") + QString::number(i) + u'_';
                    w.Add(p + QLatin1String("Id"), OrEmpty(c.Id));
                    w.Add(p + QLatin1String("Name"), OrEmpty(c.Name));
                    w.Add(p + QLatin1String("IsEnabled"), Format::FormatFlag(c.IsEnabled));
                    w.Add(p + QLatin1String("Protocol"), c.Protocol.isNull() ? QStringLiteral("OpenAI") : c.Protocol);
                    w.Add(p + QLatin1String("BaseUrl"), OrEmpty(c.BaseUrl));
                    w.AddSecret(p + QLatin1String("ApiKey"), OrEmpty(c.ApiKey));
                    w.Add(p + QLatin1String("DefaultModel"), OrEmpty(c.DefaultModel));
                    w.Add(p + QLatin1String("CustomModels"), c.CustomModels.join(u','));
                    w.Add(p + QLatin1String("CachedModels"), c.CachedModels.join(u','));
                }
            },
            [](AppSettings& to, const AppSettings& from) {
                to.AiConfigs.clear();
                for (const AiApiConfig& c : from.AiConfigs)
                    to.AiConfigs.append(c.Clone());
            }};
}

SettingsKey AiPromptPresetsKey()
{
    const QString name = QStringLiteral("AiPromptPresetsCount");
    return {name,
            false,
            {},
            [name](const AppSettings& s, SettingsLineWriter& w) {
                w.Add(name, QString::number(s.AiPromptPresets.size()));
                for (qsizetype i = 0; i < s.AiPromptPresets.size(); ++i) {
                    const AiPromptPreset& p = s.AiPromptPresets[i];
                    const QString prefix = QStringLiteral("AiPrompt_") + QString::number(i) + u'_';
                    w.Add(prefix + QLatin1String("Id"), OrEmpty(p.Id));
                    w.Add(prefix + QLatin1String("Name"), OrEmpty(p.Name));
                    w.Add(prefix + QLatin1String("Content"), Format::EncodeMultiline(OrEmpty(p.Content)));
                    w.Add(prefix + QLatin1String("IsDefault"), Format::FormatFlag(p.IsDefault));
                }
            },
            [](AppSettings& to, const AppSettings& from) {
                to.AiPromptPresets.clear();
                for (const AiPromptPreset& p : from.AiPromptPresets)
                    to.AiPromptPresets.append(p.Clone());
            }};
}

QList<SettingsKey> BuildKeys()
{
    QList<SettingsKey> keys;

    keys.append(Int(QStringLiteral("JpegQuality"), &AppSettings::JpegQuality, Clamp(1, 100)));
    keys.append(Flag(QStringLiteral("RunAsAdmin"), &AppSettings::RunAsAdmin));

    // Translation.
    keys.append({QStringLiteral("TranslateProviderDefaultVersion"), false,
                 [](AppSettings& s, const QString& v) {
                     const auto version = Format::ParseInt(v);
                     s.TranslateProviderDefaultApplied = version && *version > 0;
                 },
                 [](const AppSettings&, SettingsLineWriter& w) {
                     w.Add(QStringLiteral("TranslateProviderDefaultVersion"), QStringLiteral("1"));
                 },
                 [](AppSettings& to, const AppSettings& from) {
                     to.TranslateProviderDefaultApplied = from.TranslateProviderDefaultApplied;
                 }});
    keys.append({QStringLiteral("TranslateAppId"), false,
                 [](AppSettings& s, const QString& v) { s.LegacyTranslateAppId = v; },
                 [](const AppSettings&, SettingsLineWriter& w) { w.Add(QStringLiteral("TranslateAppId"), QString()); },
                 [](AppSettings& to, const AppSettings&) { to.LegacyTranslateAppId = QLatin1String(""); }});
    keys.append(
        {QStringLiteral("TranslateSecretKey"), true,
         [](AppSettings& s, const QString& v) { s.LegacyTranslateSecretKey = v; },
         [](const AppSettings&, SettingsLineWriter& w) { w.Add(QStringLiteral("TranslateSecretKey"), QString()); },
         [](AppSettings& to, const AppSettings&) { to.LegacyTranslateSecretKey = QLatin1String(""); }});
    keys.append(Secret(QStringLiteral("BaiduSecretKey"), &AppSettings::BaiduSecretKey));
    keys.append(Secret(QStringLiteral("YoudaoSecretKey"), &AppSettings::YoudaoSecretKey));

    // AI.
    keys.append({QStringLiteral("AiActiveConfigId"), false,
                 [](AppSettings& s, const QString& v) { s.AiActiveConfigId = v; },
                 [](const AppSettings& s, SettingsLineWriter& w) {
                     w.Add(QStringLiteral("AiActiveConfigId"), OrEmpty(s.AiActiveConfigId));
                 },
                 [](AppSettings& to, const AppSettings& from) { to.AiActiveConfigId = from.AiActiveConfigId; }});
    keys.append(AiConfigsKey());
    keys.append(Secret(QStringLiteral("AiApiKey"), &AppSettings::AiApiKey));
    keys.append(AiPromptPresetsKey());

    // Cloud sync.
    keys.append(Secret(QStringLiteral("WebDavPassword"), &AppSettings::WebDavPassword));
    keys.append(Secret(QStringLiteral("GoogleDriveClientSecret"), &AppSettings::GoogleDriveClientSecret));
    keys.append(Secret(QStringLiteral("GoogleDriveRefreshToken"), &AppSettings::GoogleDriveRefreshToken));
    keys.append(Secret(QStringLiteral("GoogleDriveAccessToken"), &AppSettings::GoogleDriveAccessToken));
    return keys;
}

} // namespace

const QList<SettingsKey>& SettingsKeyTable::Keys()
{
    static const QList<SettingsKey> keys = BuildKeys();
    return keys;
}

const SettingsKey* SettingsKeyTable::Find(const QString& name)
{
    static const QHash<QString, qsizetype> index = [] {
        QHash<QString, qsizetype> byName;
        const QList<SettingsKey>& keys = Keys();
        for (qsizetype i = 0; i < keys.size(); ++i)
            byName.insert(keys[i].Name.toCaseFolded(), i);
        return byName;
    }();
    const auto found = index.constFind(name.toCaseFolded());
    return found == index.constEnd() ? nullptr : &Keys()[*found];
}

const QStringList& SettingsKeyTable::ProfileFields()
{
    static const QStringList fields{
        QStringLiteral("Id"),           QStringLiteral("Name"),         QStringLiteral("IsEnabled"),
        QStringLiteral("Protocol"),     QStringLiteral("BaseUrl"),      QStringLiteral("ApiKey"),
        QStringLiteral("DefaultModel"), QStringLiteral("CustomModels"), QStringLiteral("CachedModels")};
    return fields;
}

const QStringList& SettingsKeyTable::PromptFields()
{
    static const QStringList fields{QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Content"),
                                    QStringLiteral("IsDefault")};
    return fields;
}

} // namespace Ostrane::Core
