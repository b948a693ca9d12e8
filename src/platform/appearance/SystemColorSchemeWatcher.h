#pragma once

#include <QObject>
#include <QString>

namespace Ostrane::Platform {

// Tells when the desktop changes its light or dark preference: the desktop
// portal's SettingChanged signal for org.freedesktop.appearance
// color-scheme. Without a session bus or portal it simply never fires.
class SystemColorSchemeWatcher final : public QObject
{
    Q_OBJECT

public:
    explicit SystemColorSchemeWatcher(QObject* parent = nullptr);

    bool Connected() const { return m_connected; }

public slots:
    // The new value is read again where it is needed.
    void OnSettingChanged(const QString& nameSpace, const QString& key);

signals:
    void Changed();

private:
    bool m_connected = false;
};

} // namespace Ostrane::Platform
