#pragma once

#include "CloudSyncTestSupport.h"
#include "core/cloudsync/CloudConfigTransaction.h"
#include "core/cloudsync/CloudSyncEngine.h"
#include "core/cloudsync/CloudSyncErrors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace Tamrix::Test::CloudSync {

using namespace Ostrane::Core::CloudSync;

inline QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

// One device: its own settings folder and engine, syncing with one store.
struct Device
{
    explicit Device(const QString& settings, bool secrets = true)
        : Secrets(secrets)
    {
        WriteSettings(settings);
        Engine = std::make_unique<CloudSyncEngine>(Folder.path(), QStringLiteral("host"));
    }

    void WriteSettings(const QString& text) const
    {
        CloudConfigTransaction::AtomicWrite(QDir(Folder.path()).filePath(QStringLiteral("settings.ini")), text);
    }
    QString Settings() const { return ReadText(QDir(Folder.path()).filePath(QStringLiteral("settings.ini"))); }
    CloudSnapshot Capture() const { return CloudSnapshot::Capture(Folder.path(), Secrets); }

    // The shell's apply, or a refusal while the device is busy.
    QCoro::Task<bool> Apply(CloudSnapshot snapshot, QString expectedLocalHash, bool userChosen)
    {
        Applies.append(userChosen);
        if (Refuse)
            co_return false;
        if (Capture().Hash() != expectedLocalHash)
            throw CloudIoError("本机配置已变化，云端配置尚未应用。");
        CloudConfigTransaction::Apply(Folder.path(), snapshot,
                                      CloudSnapshot::Capture(Folder.path(), snapshot.IncludeSecrets()).Hash());
        co_return true;
    }

    Tamrix::Test::CloudSync::TaskOutcome<CloudSyncReport> Sync(ICloudRevisionTransport& transport,
                                                               std::optional<CloudSyncChoice> choice = std::nullopt)
    {
        return Run(Engine->RunAsync(
            transport, [this] { return Capture(); },
            [this](CloudSnapshot s, QString h, bool u) { return Apply(std::move(s), std::move(h), u); },
            [this] { return Valid; }, {}, choice));
    }

    QString StorePath(const ICloudRevisionTransport& transport) const { return Engine->StorePath(transport); }

    QTemporaryDir Folder;
    bool Secrets;
    bool Refuse = false;
    bool Valid = true;
    QList<bool> Applies;
    std::unique_ptr<CloudSyncEngine> Engine;
};

} // namespace Tamrix::Test::CloudSync
