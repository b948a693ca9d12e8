#pragma once

#include "core/cloudsync/CloudSyncResult.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QJsonObject;

namespace Ostrane::Core::CloudSync {

// The one-file configuration backup: settings.ini without this device's own
// settings (and, unless asked for, without secrets) and the three other
// configuration files, each as Base64 inside one JSON text. Builds it,
// restores it here, and moves it to and from a local file. Secrets are plain
// inside the envelope and protected again in every settings.ini it writes.
// Builds and restores hold the configuration lock; UI thread.
class CloudConfigHelper
{
public:
    static constexpr QStringView AppName = u"Tamrix";
    static constexpr int EnvelopeVersion = 2;

    // The settings folder and the recording presets reload; tests replace them.
    explicit CloudConfigHelper(QString settingsDirectory = {}, std::function<void()> reloadRecordPresets = {});

    QString BuildEnvelope(bool includeSecrets) const;
    CloudSyncResult ImportFromJson(const QString& json) const;
    // With secrets; the file is owner-only.
    CloudSyncResult ExportToFile(const QString& path) const;
    CloudSyncResult ImportFromFile(const QString& path) const;

    static const QStringList& DeviceLocalKeys();
    static const QStringList& SecretKeys();

    // ---- the text operations on settings.ini lines
    static QStringList SplitLines(const QString& text);
    static int SkipLeadingWhitespace(const QString& line);
    static bool IsIniLineKey(const QString& line, const QString& key);
    static QString LineValue(const QString& line);
    static bool ContainsIniKey(const QString& text, const QString& key);
    static bool ContainsIniLineWithValuePrefix(const QString& text, const QString& key, const QString& prefix);
    static QString StripIniLinesWhere(const QString& text, const std::function<bool(const QString&)>& test);
    static QString StripIniLines(const QString& text, const QStringList& keys);
    static QString StripIniLineIfValueStartsWith(const QString& text, const QString& key, const QString& prefix);
    static bool IsSecretIniLine(const QString& line);

    struct AiProfile
    {
        int Number = 0;
        QString Id;
        QString ApiKey;
        bool HasApiKey = false;
    };
    // In the order the numbers first appear.
    static QList<AiProfile> ParseAiProfiles(const QString& text);

private:
    QString SettingsPath() const;
    // settings.ini with its protected values opened where this user's key opens them.
    QString ReadLocalSettings() const;
    std::optional<QString> ReadLocalIniValue(const QString& localText, const QString& key) const;
    QString BackfillMissingSecrets(const QString& incoming, const QString& localText) const;
    QString BuildProfileKeyBackfill(const QString& incoming, const QString& localText) const;
    bool TryRestoreSidecar(const QJsonObject& envelope, const QString& member, const QString& fileName,
                           const QString& header) const;
    CloudSyncResult ImportFromJsonLocked(const QString& json) const;

    QString m_directory;
    std::function<void()> m_reloadRecordPresets;
};

} // namespace Ostrane::Core::CloudSync
