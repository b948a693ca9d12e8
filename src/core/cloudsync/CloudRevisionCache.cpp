#include "core/cloudsync/CloudRevisionCache.h"

#include "core/cloudsync/CloudConfigTransaction.h"
#include "core/cloudsync/CloudSnapshot.h"
#include "core/settings/SecretProtector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace Ostrane::Core::CloudSync {
namespace {

std::optional<QString> ReadProtected(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const SecretProtector::OpenBytesResult opened = SecretProtector().OpenBytes(file.readAll());
    if (opened.Status != SecretProtector::OpenStatus::Opened)
        return std::nullopt;
    return QString::fromUtf8(opened.Bytes);
}

CloudRevisionCache::Parsed Parse(const QString& text)
{
    CloudRevisionCache::Parsed entry;
    entry.Text = text;
    try {
        entry.Revision = CloudRevision::Parse(text);
    } catch (...) {
        entry.Error = std::current_exception();
    }
    return entry;
}

CloudRevisionCache::Parsed ReadCopy(const QString& path)
{
    const std::optional<QString> text = ReadProtected(path);
    return text ? Parse(*text) : CloudRevisionCache::Parsed();
}

// The inputs spread over the pool's threads, the results in input order.
QCoro::Task<std::vector<CloudRevisionCache::Parsed>> MapOnPool(QStringList inputs,
                                                               CloudRevisionCache::Parsed (*work)(const QString&))
{
    if (inputs.isEmpty())
        co_return {};
    QFuture<CloudRevisionCache::Parsed> mapping = QtConcurrent::mapped(std::move(inputs), work);
    co_await mapping;
    const QList<CloudRevisionCache::Parsed> results = mapping.results();
    co_return std::vector<CloudRevisionCache::Parsed>(results.cbegin(), results.cend());
}

} // namespace

CloudRevisionCache::CloudRevisionCache(const QString& storeFolder)
    : m_folder(QDir(storeFolder).filePath(QStringLiteral("revisions")))
{}

QString CloudRevisionCache::PathOf(const QString& fileKey) const
{
    return QDir(m_folder).filePath(CloudSnapshot::Digest(fileKey) + QStringLiteral(".json"));
}

QCoro::Task<std::vector<CloudRevisionCache::Parsed>> CloudRevisionCache::ReadAsync(QStringList fileKeys) const
{
    QStringList paths;
    for (const QString& key : fileKeys)
        paths.append(PathOf(key));
    co_return co_await MapOnPool(std::move(paths), &ReadCopy);
}

QCoro::Task<std::vector<CloudRevisionCache::Parsed>> CloudRevisionCache::ParseAsync(QStringList texts)
{
    co_return co_await MapOnPool(std::move(texts), &Parse);
}

QCoro::Task<void> CloudRevisionCache::WriteAsync(QList<std::pair<QString, QString>> entries) const
{
    if (entries.isEmpty())
        co_return;
    QList<std::pair<QString, QString>> files;
    for (const auto& [key, text] : std::as_const(entries))
        files.append({PathOf(key), text});
    // A named future: GCC 12 destroys a lambda's captures twice when the
    // lambda is a temporary inside the co_await expression.
    QFuture<std::exception_ptr> writing = QtConcurrent::run([files] {
        std::exception_ptr first;
        for (const auto& [path, text] : files) {
            try {
                CloudConfigTransaction::AtomicWritePrivateBytes(path, SecretProtector().ProtectBytes(text.toUtf8()));
            } catch (...) {
                if (!first)
                    first = std::current_exception();
            }
        }
        return first;
    });
    const std::exception_ptr failure = co_await writing;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> CloudRevisionCache::KeepOnlyAsync(QStringList fileKeys) const
{
    QSet<QString> keep;
    for (const QString& key : fileKeys)
        keep.insert(PathOf(key).toLower());
    QFuture<void> pruning = QtConcurrent::run([folder = m_folder, keep] {
        for (const QFileInfo& entry : QDir(folder).entryInfoList({QStringLiteral("*.json")}, QDir::Files))
            if (!keep.contains(entry.filePath().toLower()))
                QFile::remove(entry.filePath());
    });
    co_await pruning;
}

} // namespace Ostrane::Core::CloudSync
