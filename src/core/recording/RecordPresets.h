#pragma once

#include "core/recording/RecordPreset.h"

#include <QList>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <optional>

namespace Ostrane::Core {

// The recording presets of record_presets.ini: the four built-ins (which
// the file may adjust or hide) and the user's own. Load reads the file once
// and hands out copies; Save replaces them and the file; Reload drops what
// was read so that the next read takes the file again. Both tell the
// subscribers on the calling thread. Any thread may call any of them.
class RecordPresets final : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxUserPresets = 8;

    static RecordPresets& Instance();

    static QString FilePath();
    static bool IsBuiltInId(const QString& id);
    static std::optional<RecordPreset> FactoryDefault(const QString& id);
    static QList<RecordPreset> FactoryList();
    // Whether a built-in preset's name, rate, height and bit rate are the
    // factory values (its visibility aside); false for a user preset.
    static bool IsFactoryDefault(const RecordPreset& preset);
    static RecordPreset Normalize(const RecordPreset& preset);
    // The allowed height limits in the order the editor offers them; 0 is native.
    static const QList<int>& AllowedHeights();

    static QList<RecordPreset> Load();
    // The preset of that id, else "Standard".
    static RecordPreset Resolve(const QString& id);
    // The visible presets; "Standard" alone when every preset is hidden.
    static QList<RecordPreset> VisibleList();
    // "u" and the local time to the millisecond: 17 digits.
    static QString NewUserId();

    // The built-ins (the factory ones where none is given), then at most
    // eight user presets, normalised, become the list and the file. A
    // failure is logged; the subscribers hear of it either way.
    static void Save(const QList<RecordPreset>& presets);
    // After a configuration apply replaced record_presets.ini.
    static void Reload();

    // The file's text for a saved list: only changed or hidden built-ins.
    static QString FileText(const QList<RecordPreset>& presets);

    int Revision() const { return m_revision.load(); }

signals:
    void Changed();

private:
    RecordPresets() = default;

    static QList<RecordPreset> ReadFromDisk();
    static void RaiseChanged();

    std::atomic_int m_revision{0};
    QMutex m_lock;
    std::optional<QList<RecordPreset>> m_cache;
    // Counts the replacements of the cache, so a slow read never caches an
    // older file over them.
    quint64 m_generation = 0;
};

} // namespace Ostrane::Core
