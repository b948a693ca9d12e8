#include "support/ComponentStaging.h"

#include "core/deps/DependencyCatalog.h"
#include "core/deps/DependencyManager.h"
#include "support/OcrModels.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace Tamrix::Test {

using Ostrane::Core::DependencyCatalog;
using Ostrane::Core::DependencyManager;
using Ostrane::Core::DepManifest;
using Ostrane::Core::DepPackageDef;

namespace {

QJsonObject PackageJson(const DepPackageDef& package)
{
    QJsonArray files;
    for (const auto& file : package.Files) {
        files.append(QJsonObject{{u"name"_qs, file.Name},
                                 {u"archive_entry"_qs, file.ArchiveEntry},
                                 {u"sha256"_qs, file.Sha256},
                                 {u"size"_qs, file.Size}});
    }
    return QJsonObject{{u"id"_qs, package.Id},         {u"version"_qs, package.Version}, {u"file"_qs, package.File},
                       {u"sha256"_qs, package.Sha256}, {u"size"_qs, package.Size},       {u"files"_qs, files}};
}

// The ONNX Runtime library the setup installed (TAMRIX_COMPONENTS_DIR).
QString SetupOnnxRuntime()
{
    return qEnvironmentVariable("TAMRIX_COMPONENTS_DIR") +
           QStringLiteral("/node_modules/onnxruntime-node/bin/napi-v6/linux/x64/libonnxruntime.so.1");
}

// The packages that run models carry the engine's library, as the real ones do.
void AddOnnxRuntime(const QString& id)
{
    if (id != u"ocr" && id != u"matting")
        return;
    const QDir folder(StagedPackageDir(id));
    const QString library = folder.filePath(QStringLiteral("libonnxruntime.so.1"));
    if (folder.isEmpty(QDir::Files | QDir::NoDotAndDotDot) || QFileInfo::exists(library))
        return;
    QFile::link(SetupOnnxRuntime(), library);
}

// The package as the staged folder holds it; no files when it is empty.
DepPackageDef StagedPackage(const QString& id)
{
    DepPackageDef package;
    package.Id = id;
    package.Version = StagedVersion();
    package.File = id + u"-" + StagedVersion() + u".zip";
    package.Sha256 =
        QString::fromLatin1(QCryptographicHash::hash(package.File.toUtf8(), QCryptographicHash::Sha256).toHex());
    const QDir folder(StagedPackageDir(id));
    for (const QFileInfo& info : folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        Ostrane::Core::DepFileDef file;
        file.Name = info.fileName();
        file.ArchiveEntry = file.Name;
        file.Sha256 = DependencyCatalog::Sha256File(info.filePath());
        file.Size = info.size();
        package.Files.append(file);
    }
    return package;
}

} // namespace

QString StagedVersion()
{
    return QStringLiteral("staged");
}

QString StagedPackageDir(const QString& id)
{
    return QDir(DependencyCatalog::ComponentsRoot()).filePath(id + u'/' + StagedVersion());
}

bool StageComponent(const QString& id)
{
    AddOnnxRuntime(id);
    const DepPackageDef package = StagedPackage(id);
    QJsonArray deps;
    if (const auto cached = DependencyCatalog::LoadCachedManifest()) {
        for (const DepPackageDef& other : cached->Packages) {
            if (other.Id.compare(id, Qt::CaseInsensitive) != 0)
                deps.append(PackageJson(other));
        }
    }
    if (!package.Files.isEmpty())
        deps.append(PackageJson(package));
    try {
        if (deps.isEmpty()) {
            QFile::remove(DependencyCatalog::ManifestCachePath());
        } else {
            const QJsonObject root{{u"schema"_qs, 1}, {u"generated"_qs, u"staged"_qs}, {u"deps"_qs, deps}};
            DependencyCatalog::SaveManifestCache(QJsonDocument(root).toJson());
        }
        if (package.Files.isEmpty())
            DependencyCatalog::RemoveLock(id);
        else
            DependencyCatalog::WriteLock(id, package, QStringLiteral("import"));
    } catch (const std::exception&) {
        return false;
    }
    DependencyManager::ResetForTesting();
    return true;
}

bool StageComponentFile(const QString& id, const QString& name, const QString& source, bool link)
{
    const QDir folder(StagedPackageDir(id));
    if (!QDir().mkpath(folder.path()))
        return false;
    const QString target = folder.filePath(name);
    QFile::remove(target);
    const bool placed = link ? QFile::link(QFileInfo(source).absoluteFilePath(), target) : QFile::copy(source, target);
    return placed && StageComponent(id);
}

bool StageOcrModels()
{
    const std::pair<QString, QString> links[] = {
        {QStringLiteral("PP-OCRv6_small_det_infer.onnx"), QStringLiteral("ch_PP-OCRv4_det_infer.onnx")},
        {QStringLiteral("PP-OCRv6_small_rec_infer.onnx"), QStringLiteral("ch_PP-OCRv4_rec_infer.onnx")},
        {QStringLiteral("ppocr_keys_v6.txt"), QStringLiteral("ppocr_keys_v1.txt")},
    };
    const QDir folder(StagedPackageDir(QStringLiteral("ocr")));
    if (!QDir().mkpath(folder.path()))
        return false;
    const QDir source(OcrModelSource());
    for (const auto& [name, original] : links) {
        const QString target = source.filePath(original);
        if (!QFileInfo(target).isFile())
            return false;
        QFile::remove(folder.filePath(name));
        if (!QFile::link(target, folder.filePath(name)))
            return false;
    }
    return StageComponent(QStringLiteral("ocr"));
}

} // namespace Tamrix::Test
