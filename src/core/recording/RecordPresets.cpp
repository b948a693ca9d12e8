#include "core/recording/RecordPresets.h"

#include "base/logging/AppLogger.h"
#include "base/util/AtomicFile.h"
#include "core/cloudsync/CloudConfigTransaction.h"
#include "core/cloudsync/CloudSnapshot.h"
#include "core/settings/AppSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMutexLocker>

#include <algorithm>
#include <stdexcept>

namespace Ostrane::Core {

namespace {

const QString Header = QStringLiteral("# Tamrix record presets v1");
const QString Comment =
    QStringLiteral("; 录屏画质预设（设置 → 交互与行为 → 录屏 → 画质预设）。内置四档只记与出厂不同的项。");

int ParseInvariantInt(const QString& text)
{
    bool ok = false;
    const int value = QLocale::c().toInt(text.trimmed(), &ok);
    return ok ? value : 0;
}

} // namespace

RecordPresets& RecordPresets::Instance()
{
    static RecordPresets presets;
    return presets;
}

QString RecordPresets::FilePath()
{
    return AppSettings::SettingsDirectory() + QStringLiteral("/record_presets.ini");
}

bool RecordPresets::IsBuiltInId(const QString& id)
{
    return FactoryDefault(id).has_value();
}

QList<RecordPreset> RecordPresets::FactoryList()
{
    return {
        {QStringLiteral("Saver"), QStringLiteral("省流"), 15, 720, 2000, true},
        {QStringLiteral("Standard"), QStringLiteral("标准"), 24, 1080, 6000, true},
        {QStringLiteral("HighFps"), QStringLiteral("高帧"), 50, 1080, 12000, true},
        {QStringLiteral("Native"), QStringLiteral("原画"), 30, 0, 20000, true},
    };
}

std::optional<RecordPreset> RecordPresets::FactoryDefault(const QString& id)
{
    for (const RecordPreset& preset : FactoryList()) {
        if (preset.Id == id)
            return preset;
    }
    return std::nullopt;
}

const QList<int>& RecordPresets::AllowedHeights()
{
    static const QList<int> heights{480, 720, 1080, 1440, 2160, 0};
    return heights;
}

bool RecordPresets::IsFactoryDefault(const RecordPreset& preset)
{
    const std::optional<RecordPreset> factory = FactoryDefault(preset.Id);
    return factory && preset.Name == factory->Name && preset.Fps == factory->Fps &&
           preset.MaxHeight == factory->MaxHeight && preset.BitrateKbps == factory->BitrateKbps;
}

RecordPreset RecordPresets::Normalize(const RecordPreset& preset)
{
    RecordPreset result = preset.Clone();
    result.Fps = std::clamp(result.Fps, 5, 60);
    result.BitrateKbps = std::clamp(result.BitrateKbps, 500, 50000);
    const QList<int>& heights = AllowedHeights();
    if (!heights.contains(result.MaxHeight)) {
        const auto above = std::find_if(heights.begin(), heights.end(),
                                        [&](int height) { return height > 0 && height >= result.MaxHeight; });
        result.MaxHeight = above == heights.end() ? 0 : *above;
    }
    result.Name = result.Name.trimmed().left(8);
    if (result.Name.isEmpty()) {
        const std::optional<RecordPreset> factory = FactoryDefault(result.Id);
        result.Name = factory ? factory->Name : QStringLiteral("自定义");
    }
    return result;
}

QList<RecordPreset> RecordPresets::ReadFromDisk()
{
    QList<RecordPreset> list = FactoryList();
    QFile file(FilePath());
    try {
        QByteArray bytes;
        {
            // A writer replaces the file under this lock: read a whole one.
            const QMutexLocker fileLocker(&CloudSync::CloudSnapshot::ConfigLock());
            if (!file.exists())
                return list;
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(file.errorString().toStdString());
            bytes = file.readAll();
            if (file.error() != QFileDevice::NoError)
                throw std::runtime_error(file.errorString().toStdString());
        }
        const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
        RecordPreset* selected = nullptr;
        const auto userCount = [&list] {
            return std::count_if(list.begin(), list.end(), [](const RecordPreset& p) { return !IsBuiltInId(p.Id); });
        };
        for (QString line : lines) {
            line = line.trimmed();
            if (line.startsWith(u'\uFEFF'))
                line = line.mid(1).trimmed();
            if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
                continue;
            if (line.startsWith(u'[') && line.endsWith(u']')) {
                const QString id = line.mid(1, line.size() - 2).trimmed();
                selected = nullptr;
                if (id.isEmpty())
                    continue;
                for (RecordPreset& preset : list) {
                    if (preset.Id == id)
                        selected = &preset;
                }
                if (!selected && !IsBuiltInId(id) && userCount() < MaxUserPresets) {
                    RecordPreset added;
                    added.Id = id;
                    added.Name = QStringLiteral("自定义");
                    list.append(added);
                    selected = &list.last();
                }
                continue;
            }
            const qsizetype equals = line.indexOf(u'=');
            if (!selected || equals <= 0)
                continue;
            const QString key = line.left(equals).trimmed();
            const QString value = line.mid(equals + 1).trimmed();
            if (key == u"Name")
                selected->Name = value;
            else if (key == u"Fps")
                selected->Fps = ParseInvariantInt(value);
            else if (key == u"MaxHeight")
                selected->MaxHeight = ParseInvariantInt(value);
            else if (key == u"BitrateKbps")
                selected->BitrateKbps = ParseInvariantInt(value);
            else if (key == u"Visible")
                selected->Visible = value != u"0";
        }
        for (RecordPreset& preset : list)
            preset = Normalize(preset);
        return list;
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("RecordPresets: 读取 record_presets.ini 失败，按出厂值：") +
                        QString::fromUtf8(error.what()));
        return FactoryList();
    }
}

QList<RecordPreset> RecordPresets::Load()
{
    RecordPresets& presets = Instance();
    while (true) {
        quint64 generation = 0;
        {
            const QMutexLocker locker(&presets.m_lock);
            if (presets.m_cache)
                return *presets.m_cache;
            generation = presets.m_generation;
        }
        // Read without the store lock: the file lock is taken before it.
        QList<RecordPreset> read = ReadFromDisk();
        const QMutexLocker locker(&presets.m_lock);
        if (presets.m_cache)
            return *presets.m_cache;
        // A save or reload since the read makes it stale: read again.
        if (generation == presets.m_generation) {
            presets.m_cache = read;
            return read;
        }
    }
}

RecordPreset RecordPresets::Resolve(const QString& id)
{
    const QList<RecordPreset> list = Load();
    for (const RecordPreset& preset : list) {
        if (preset.Id == id)
            return preset;
    }
    for (const RecordPreset& preset : list) {
        if (preset.Id == u"Standard")
            return preset;
    }
    return *FactoryDefault(QStringLiteral("Standard"));
}

QList<RecordPreset> RecordPresets::VisibleList()
{
    QList<RecordPreset> visible;
    for (const RecordPreset& preset : Load()) {
        if (preset.Visible)
            visible.append(preset);
    }
    if (visible.isEmpty())
        visible.append(Resolve(QStringLiteral("Standard")));
    return visible;
}

QString RecordPresets::NewUserId()
{
    return u'u' + QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyyMMddHHmmsszzz"));
}

QString RecordPresets::FileText(const QList<RecordPreset>& presets)
{
    QStringList lines{Header, Comment};
    for (const RecordPreset& preset : presets) {
        if (IsFactoryDefault(preset) && preset.Visible)
            continue;
        lines << u'[' + preset.Id + u']' << QStringLiteral("Name=") + preset.Name
              << QStringLiteral("Fps=") + QString::number(preset.Fps)
              << QStringLiteral("MaxHeight=") + QString::number(preset.MaxHeight)
              << QStringLiteral("BitrateKbps=") + QString::number(preset.BitrateKbps)
              << QStringLiteral("Visible=") + (preset.Visible ? u'1' : u'0');
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void RecordPresets::Save(const QList<RecordPreset>& presets)
{
    RecordPresets& store = Instance();
    try {
        QList<RecordPreset> list;
        for (const RecordPreset& factory : FactoryList()) {
            const auto given =
                std::find_if(presets.begin(), presets.end(), [&](const RecordPreset& p) { return p.Id == factory.Id; });
            list.append(Normalize(given == presets.end() ? factory : *given));
        }
        int users = 0;
        for (const RecordPreset& preset : presets) {
            if (users == MaxUserPresets)
                break;
            if (preset.Id.trimmed().isEmpty() || IsBuiltInId(preset.Id))
                continue;
            list.append(Normalize(preset));
            ++users;
        }
        // The file lock first, as every writer of the configuration files
        // takes it: the cache and the file then change in the same order.
        const QMutexLocker fileLocker(&CloudSync::CloudSnapshot::ConfigLock());
        {
            const QMutexLocker locker(&store.m_lock);
            store.m_cache = list;
            ++store.m_generation;
        }
        const QString path = FilePath();
        if (!QDir().mkpath(AppSettings::SettingsDirectory()))
            throw std::runtime_error(
                QString(QStringLiteral("无法创建文件夹：") + AppSettings::SettingsDirectory()).toStdString());
        const QString temporary = path + QStringLiteral(".tmp");
        AtomicFile::WriteDurably(temporary, FileText(list).toUtf8(), 0600);
        try {
            CloudSync::CloudConfigTransaction::ReplaceFile(temporary, path);
        } catch (...) {
            QFile::remove(temporary);
            throw;
        }
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("RecordPresets.Save 失败：") + QString::fromUtf8(error.what()));
    }
    RaiseChanged();
}

void RecordPresets::Reload()
{
    RecordPresets& presets = Instance();
    {
        const QMutexLocker locker(&presets.m_lock);
        presets.m_cache.reset();
        ++presets.m_generation;
    }
    RaiseChanged();
}

void RecordPresets::RaiseChanged()
{
    RecordPresets& presets = Instance();
    ++presets.m_revision;
    try {
        emit presets.Changed();
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("RecordPresets.Changed 回调异常：") + QString::fromUtf8(error.what()));
    }
}

} // namespace Ostrane::Core
