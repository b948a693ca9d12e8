#pragma once

#include <QObject>

namespace Ostrane::Core {

// The recording presets of record_presets.ini. Reload drops what was read
// so that the next read takes the file again, and tells the subscribers.
// UI thread.
class RecordPresets final : public QObject
{
    Q_OBJECT

public:
    static RecordPresets& Instance();

    // After a configuration apply replaced record_presets.ini.
    static void Reload();

    int Revision() const { return m_revision; }

signals:
    void Changed();

private:
    RecordPresets() = default;

    int m_revision = 0;
};

} // namespace Ostrane::Core
