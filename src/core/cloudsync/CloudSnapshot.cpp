#include "core/cloudsync/CloudSnapshot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutexLocker>

namespace Ostrane::Core::CloudSync {

CloudSnapshot::CloudSnapshot(Texts sections, bool includeSecrets)
    : m_sections(std::move(sections))
    , m_includeSecrets(includeSecrets)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& section : m_sections) {
        const QByteArray bytes = section.toUtf8();
        // Each section's length first, so that no two splits of one text hash alike.
        hash.addData(QByteArray(QByteArray::number(bytes.size()) + '\n'));
        hash.addData(bytes);
    }
    m_hash = QString::fromLatin1(hash.result().toHex());
}

CloudSnapshot CloudSnapshot::Capture(const QString& settingsDirectory, bool includeSecrets)
{
    QMutexLocker locker(&ConfigLock());
    Texts sections;
    const QDir folder(settingsDirectory);
    for (int index = 0; index < SyncedFileNames().size(); ++index) {
        QFile file(folder.filePath(SyncedFileNames()[index]));
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("无法读取配置文件：" + file.fileName().toStdString());
        QByteArray bytes = file.readAll();
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        sections[size_t(index)] = QString::fromUtf8(bytes);
    }
    return CloudSnapshot(std::move(sections), includeSecrets);
}

const QStringList& CloudSnapshot::SyncedFileNames()
{
    static const QStringList names{QStringLiteral("settings.ini"), QStringLiteral("actions.ini"),
                                   QStringLiteral("shortcuts.ini"), QStringLiteral("record_presets.ini")};
    return names;
}

QRecursiveMutex& CloudSnapshot::ConfigLock()
{
    static QRecursiveMutex lock;
    return lock;
}

} // namespace Ostrane::Core::CloudSync
