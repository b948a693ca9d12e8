#pragma once

#include "core/actions/ActionDefinition.h"
#include "core/actions/ActionPreset.h"

#include <QList>
#include <QString>

#include <optional>

namespace Ostrane::Core {

class AppSettings;

// The user's action list in actions.ini (UTF-8, one TAB-separated row per
// action under a versioned header) and the built-in presets.
class ActionsStore
{
public:
    ActionsStore() = delete;

    // Never throws. A missing file, or one without a usable row, gives the
    // default actions, which are saved to the path at once.
    static QList<ActionDefinition> Load(const QString& path);
    // Never throws; failures are logged and the previous file stays.
    static void Save(const QList<ActionDefinition>& actions, const QString& path);

    // The six starting actions; settings (may be null) override the first
    // two hotkeys.
    static QList<ActionDefinition> CreateDefaults(const AppSettings* settings);

    static const QList<ActionPreset>& Presets();
    static std::optional<ActionPreset> FindPresetById(const QString& id);
    static bool TryGetBuiltinDefaultHotKey(const QString& id, quint32& modifiers, quint32& key);

    // <settings folder>/actions.ini
    static QString DefaultPath();

    static QString Escape(const QString& text);
    static QString Unescape(const QString& text);
};

} // namespace Ostrane::Core
