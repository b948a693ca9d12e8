#pragma once

#include "support/LoopbackHttpServer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <utility>

namespace Tamrix::Test {

// One component package a test offers: its ZIP (entries under "pkg/") and its
// manifest entry.
struct DepTestPackage
{
    QString Id;
    QString Version;
    QByteArray Zip;
    QList<std::pair<QString, QByteArray>> Files;

    QString File() const { return Id + u'-' + Version + QStringLiteral(".zip"); }
    // deps/<id>/<version> under the settings folder.
    QString Folder() const;
    QString ZipPath() const;
    QString PartPath() const { return ZipPath() + QStringLiteral(".part"); }
    qint64 Installed() const;
    // The file listed as missingEntry points at an entry the ZIP lacks.
    QJsonObject Json(const QString& missingEntry = {}) const;
};

// Builds the package's ZIP in the scratch folder.
DepTestPackage MakeDepPackage(const QString& id, const QString& version,
                              const QList<std::pair<QString, QByteArray>>& files);

// deps.json listing these entries.
QByteArray DepManifestJson(const QList<QJsonObject>& packages);

// A file served as a real server does: Range from an offset honoured.
LoopbackHttpServer::Reply ServeWithRanges(const QByteArray& bytes, const LoopbackHttpServer::Request& request);

// Lowercase SHA-256 of the bytes.
QString Sha256Hex(const QByteArray& bytes);

} // namespace Tamrix::Test
