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
    // Never throws; false when it failed (logged), and the previous file stays.
    // Renumbers duplicate ids in the list it is given.
    static bool Save(QList<ActionDefinition>& actions, const QString& path);
    static bool Save(const QList<ActionDefinition>& actions, const QString& path);

    // The six starting actions; settings (may be null) override the first
    // two hotkeys.
    static QList<ActionDefinition> CreateDefaults(const AppSettings* settings);

    static const QList<ActionPreset>& Presets();
    // The presets in the editor's five groups.
    static const QList<ActionPresetGroup>& Groups();
    static std::optional<ActionPreset> FindPresetById(const QString& id);
    static bool TryGetBuiltinDefaultHotKey(const QString& id, quint32& modifiers, quint32& key);

    // Gives the action a new custom id while another entry of the list,
    // other than itself and the one it replaces, holds its id.
    static void EnsureUniqueIdentity(ActionDefinition& action, const QList<ActionDefinition>& list,
                                     const ActionDefinition* replaced);
    // Renumbers later holders of an id seen before; whether any changed.
    static bool NormalizeDuplicateIds(QList<ActionDefinition>& actions);
    // Copies the file to path + ".duplicate-ids.bak" unless that copy exists.
    // Throws when the copy fails.
    static void BackupDuplicateIds(const QString& path);

    // <settings folder>/actions.ini
    static QString DefaultPath();

    static QString Escape(const QString& text);
    static QString Unescape(const QString& text);
};

} // namespace Ostrane::Core
