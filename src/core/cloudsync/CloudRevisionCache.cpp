#include "core/cloudsync/CloudRevisionCache.h"

#include "core/cloudsync/CloudConfigTransaction.h"
#include "core/cloudsync/CloudSnapshot.h"
#include "core/settings/SecretProtector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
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

void Parse(CloudRevisionCache::Parsed& entry)
{
    try {
        entry.Revision = CloudRevision::Parse(*entry.Text);
    } catch (...) {
        entry.Error = std::current_exception();
    }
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
    // A named future: GCC 12 destroys a lambda's captures twice when the
    // lambda is a temporary inside the co_await expression.
    QFuture<std::vector<Parsed>> reading = QtConcurrent::run([paths] {
        std::vector<Parsed> entries(size_t(paths.size()));
        for (qsizetype index = 0; index < paths.size(); ++index) {
            Parsed& entry = entries[size_t(index)];
            entry.Text = ReadProtected(paths[index]);
            if (entry.Text)
                Parse(entry);
        }
        return entries;
    });
    co_return co_await reading;
}

QCoro::Task<std::vector<CloudRevisionCache::Parsed>> CloudRevisionCache::ParseAsync(QStringList texts)
{
    QFuture<std::vector<Parsed>> parsing = QtConcurrent::run([texts] {
        std::vector<Parsed> entries(size_t(texts.size()));
        for (qsizetype index = 0; index < texts.size(); ++index) {
            entries[size_t(index)].Text = texts[index];
            Parse(entries[size_t(index)]);
        }
        return entries;
    });
    co_return co_await parsing;
}

QCoro::Task<void> CloudRevisionCache::WriteAsync(QList<std::pair<QString, QString>> entries) const
{
    if (entries.isEmpty())
        co_return;
    QList<std::pair<QString, QString>> files;
    for (const auto& [key, text] : std::as_const(entries))
        files.append({PathOf(key), text});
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
