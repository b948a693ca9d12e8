#pragma once

#include "core/ai/AiApiConfig.h"
#include "core/ai/AiPromptPreset.h"
#include "core/settings/SettingsLineWriter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Ostrane::Core {

// The program's one settings object and the reader and writer of
// settings.ini. Fields of Current are read and changed on the UI thread
// only; other threads work on a Load() copy.
class AppSettings : public std::enable_shared_from_this<AppSettings>
{
public:
    // Every default.
    AppSettings();
    AppSettings(const AppSettings&) = default;
    AppSettings& operator=(const AppSettings&) = default;

    // The shared instance, loaded on first use.
    static std::shared_ptr<AppSettings> Current();
    // $XDG_CONFIG_HOME/Tamrix; not created by asking.
    static QString SettingsDirectory();
    static QString SettingsPath();

    // A fresh, independent instance read from the file.
    static std::shared_ptr<AppSettings> Load();
    // Writes this instance to the file and makes its values Current's.
    // False (and an ERROR line) when it could not be written.
    bool Save();
    // Load, then the loaded instance becomes Current.
    static std::shared_ptr<AppSettings> Reload();
    // Load, then Current takes the loaded values in place.
    static std::shared_ptr<AppSettings> ReloadInPlace();

    // Sets RunAsAdmin on Current when it exists; does not save.
    static void SyncRunAsAdmin(bool value);

    void CopyFrom(const AppSettings* other);
    // One line of the file; unknown keys are ignored.
    void Apply(const QString& key, const QString& value);

    static QString EncodeMultiline(const QString& text);
    static QString DecodeMultiline(const QString& text);

    // Forgets the shared instance, so a test starts from the file again.
    static void ResetCurrentForTesting();

    // Capture and output.
    int JpegQuality = 92;

    // Start-up.
    bool RunAsAdmin = false;

    // Translation.
    bool TranslateProviderDefaultApplied = false;
    QString BaiduSecretKey;
    QString YoudaoSecretKey;
    // Legacy shared credentials of earlier versions; always written empty.
    QString LegacyTranslateAppId;
    QString LegacyTranslateSecretKey;

    // AI.
    QString AiActiveConfigId;
    QList<AiApiConfig> AiConfigs;
    QString AiApiKey;
    QList<AiPromptPreset> AiPromptPresets;

    // Cloud sync.
    QString WebDavPassword;
    QString GoogleDriveClientSecret;
    QString GoogleDriveRefreshToken;
    QString GoogleDriveAccessToken;

private:
    friend class SettingsKeyTable;

    void ApplyListKey(const QString& key, const QString& value, bool profile);
    QString OpenSecret(const QString& key, const QString& value);
    QStringList BuildLines(StoredSecrets& written) const;
    void PublishToCurrent();

    // Protected texts last read or written, by key.
    StoredSecrets m_storedSecrets;
    // A protected value of the loaded file could not be opened.
    bool m_metUnreadableSecret = false;
    bool m_warnedKeyUnavailable = false;
};

} // namespace Ostrane::Core
