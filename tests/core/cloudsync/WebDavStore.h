#pragma once

#include "core/cloudsync/WebDavRevisionTransport.h"
#include "support/WebDavTestServer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <memory>

namespace Tamrix::Test::CloudSync {

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A folder on a lighttpd WebDAV server of its own, and a transport for it.
struct Store
{
    explicit Store(const QString& folder = QStringLiteral("sync"), const QString& legacyName = QString())
        : Folder(QDir(Server.DocumentRoot()).filePath(folder))
    {
        if (!Server.IsRunning())
            return;
        QDir().mkpath(Folder);
        Transport = Connect(legacyName);
    }

    // Another transport for the same folder, as the next sync run makes it.
    std::unique_ptr<Ostrane::Core::CloudSync::WebDavRevisionTransport> Connect(const QString& legacyName,
                                                                               const QString& password = {}) const
    {
        const QString folder = QDir(Server.DocumentRoot()).relativeFilePath(Folder);
        return std::make_unique<Ostrane::Core::CloudSync::WebDavRevisionTransport>(
            Server.Url(QStringLiteral("/") + folder).toString(), Server.User(),
            password.isEmpty() ? Server.Password() : password, legacyName);
    }

    QString PathOf(const QString& name) const { return QDir(Folder).filePath(name); }
    QStringList Files() const { return QDir(Folder).entryList(QDir::Files, QDir::Name); }

    WebDavTestServer Server;
    QString Folder;
    std::unique_ptr<Ostrane::Core::CloudSync::WebDavRevisionTransport> Transport;
};

} // namespace Tamrix::Test::CloudSync

#define REQUIRE_STORE(store) QVERIFY2((store).Server.IsRunning(), qPrintable((store).Server.ErrorText()))
