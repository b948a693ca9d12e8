#include "core/capture/DirectSaveName.h"

#include "core/settings/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>

#include <stdexcept>

namespace Ostrane::Core {
namespace {

const QString TimePlaceholder = QStringLiteral("{yyyyMMdd_HHmmss}");

QString Expand(const QString& fileNameTemplate, const QDateTime& localTime)
{
    QString name = fileNameTemplate;
    name.replace(TimePlaceholder, localTime.toString(QStringLiteral("yyyyMMdd_HHmmss")));
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('\\'));
    // Removing one ".." can join two dots into a new one ("...." or ".\.").
    while (name.contains(QStringLiteral("..")))
        name.remove(QStringLiteral(".."));
    return name.trimmed();
}

} // namespace

QString DirectSaveName::FileName(const QString& fileNameTemplate, const QDateTime& localTime)
{
    QString stem = fileNameTemplate.trimmed().isEmpty() ? QString() : Expand(fileNameTemplate, localTime);
    if (stem.isEmpty())
        stem = Expand(AppSettings().FileNameTemplate, localTime);
    return FitName(stem, QStringLiteral(".png"), NumberRoomBytes);
}

QString DirectSaveName::FitName(const QString& stem, const QString& tail, int reservedBytes)
{
    const qsizetype budget = MaxNameBytes - reservedBytes - tail.toUtf8().size();
    if (stem.toUtf8().size() <= budget)
        return stem + tail;
    // Whole characters only: a cut never splits a surrogate pair or leaves
    // an accent without its letter.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, stem);
    qsizetype fits = 0;
    qsizetype bytes = 0;
    for (qsizetype at = boundaries.toNextBoundary(); at > 0; at = boundaries.toNextBoundary()) {
        bytes += QStringView(stem).mid(fits, at - fits).toUtf8().size();
        if (bytes > budget)
            break;
        fits = at;
    }
    return stem.left(fits) + tail;
}

QString DirectSaveName::Folder(const QString& saveDirectory)
{
    return saveDirectory.trimmed().isEmpty() ? AppSettings().SaveDirectory : saveDirectory;
}

QString DirectSaveName::UniquePath(const QString& folder, const QString& fileName)
{
    const QDir directory(folder);
    QString candidate = directory.filePath(fileName);
    if (!QFileInfo::exists(candidate))
        return candidate;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    for (int suffix = 1;; ++suffix) {
        candidate = directory.filePath(FitName(stem, QLatin1Char('_') + QString::number(suffix) + extension));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString DirectSaveName::ClaimUniquePath(const QString& folder, const QString& fileName)
{
    const QDir directory(folder);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    for (int suffix = 0;; ++suffix) {
        const QString candidate =
            suffix == 0 ? directory.filePath(fileName)
                        : directory.filePath(FitName(stem, QLatin1Char('_') + QString::number(suffix) + extension));
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return candidate;
        // Another writer holds this name; anything else will not pass on retry.
        if (!QFileInfo::exists(candidate))
            throw std::runtime_error(
                QString(QStringLiteral("无法创建文件：") + candidate + QStringLiteral("，") + file.errorString())
                    .toStdString());
    }
}

} // namespace Ostrane::Core
