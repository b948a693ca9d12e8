#include "support/DepPackageFixtures.h"

#include "core/deps/DependencyCatalog.h"
#include "support/TestSupport.h"
#include "support/ZipFixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace Tamrix::Test {

using Ostrane::Core::DependencyCatalog;
using Reply = LoopbackHttpServer::Reply;

QString Sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString DepTestPackage::Folder() const
{
    return QDir(DependencyCatalog::ComponentsRoot()).filePath(Id + u'/' + Version);
}

QString DepTestPackage::ZipPath() const
{
    return QDir(DependencyCatalog::DownloadDir()).filePath(File());
}

qint64 DepTestPackage::Installed() const
{
    qint64 sum = 0;
    for (const auto& file : Files)
        sum += file.second.size();
    return sum;
}

QJsonObject DepTestPackage::Json(const QString& missingEntry) const
{
    QJsonArray files;
    for (const auto& [name, content] : Files) {
        files.append(
            QJsonObject{{QStringLiteral("name"), name},
                        {QStringLiteral("archive_entry"),
                         QString((name == missingEntry ? QStringLiteral("nowhere/") : QStringLiteral("pkg/")) + name)},
                        {QStringLiteral("sha256"), Sha256Hex(content)},
                        {QStringLiteral("size"), qint64(content.size())}});
    }
    return QJsonObject{{QStringLiteral("id"), Id},
                       {QStringLiteral("version"), Version},
                       {QStringLiteral("file"), File()},
                       {QStringLiteral("sha256"), Sha256Hex(Zip).toUpper()},
                       {QStringLiteral("size"), qint64(Zip.size())},
                       {QStringLiteral("files"), files}};
}

DepTestPackage MakeDepPackage(const QString& id, const QString& version,
                              const QList<std::pair<QString, QByteArray>>& files)
{
    DepTestPackage package{id, version, {}, files};
    QList<ZipEntrySpec> entries;
    for (const auto& [name, content] : files)
        entries.append({QStringLiteral("pkg/") + name, content, {}, 0644u});
    const QString path = ScratchPath(QStringLiteral("build-") + id + QStringLiteral(".zip"));
    if (!WriteZip(path, entries))
        qFatal("could not write the test ZIP");
    QFile zip(path);
    if (!zip.open(QIODevice::ReadOnly))
        qFatal("could not read the test ZIP");
    package.Zip = zip.readAll();
    return package;
}

QByteArray DepManifestJson(const QList<QJsonObject>& packages)
{
    QJsonArray deps;
    for (const QJsonObject& package : packages)
        deps.append(package);
    return QJsonDocument(QJsonObject{{QStringLiteral("schema"), 1},
                                     {QStringLiteral("generated"), QStringLiteral("g1")},
                                     {QStringLiteral("deps"), deps}})
        .toJson();
}

Reply ServeWithRanges(const QByteArray& bytes, const LoopbackHttpServer::Request& request)
{
    const QByteArray range = request.Header("Range");
    if (range.startsWith("bytes=") && range.endsWith('-')) {
        const qint64 from = range.mid(6, range.size() - 7).toLongLong();
        if (from >= bytes.size()) {
            Reply refused = Reply::Body(416, {}, "application/zip");
            refused.ReplyHeaders.append(
                {QByteArrayLiteral("Content-Range"), "bytes */" + QByteArray::number(bytes.size())});
            return refused;
        }
        Reply partial = Reply::Body(206, bytes.mid(from), "application/zip");
        partial.ReplyHeaders.append({QByteArrayLiteral("Content-Range"), "bytes " + QByteArray::number(from) + '-' +
                                                                             QByteArray::number(bytes.size() - 1) +
                                                                             '/' + QByteArray::number(bytes.size())});
        return partial;
    }
    return Reply::Body(200, bytes, "application/zip");
}

} // namespace Tamrix::Test
