#pragma once

#include "core/toolbar/ToolbarButtonInfo.h"
#include "core/toolbar/ToolbarScene.h"
#include "core/toolbar/ToolbarSceneDefinition.h"

#include <QList>
#include <QString>

namespace Ostrane::Core {

class AppSettings;

// The six scene definitions and where each scene's layout and group library
// live in the settings.
class ToolbarScenes
{
public:
    ToolbarScenes() = delete;

    static const QList<ToolbarSceneDefinition>& Definitions();
    static const ToolbarSceneDefinition& Definition(ToolbarScene scene);

    // The capture catalogue's entry, else the buttons only the other scenes use.
    static const ToolbarButtonInfo* Find(const QString& id);

    static QString SettingKey(ToolbarScene scene);
    static QString GroupsKey(ToolbarScene scene);

    // As stored, not normalised.
    static QString Read(const AppSettings& settings, ToolbarScene scene);
    static QString ReadGroups(const AppSettings& settings, ToolbarScene scene);

    // Stores the scene's normalised layout; writing the long-scroll scene
    // also sets LongScrollStickerMigrated. Returns the stored text.
    static QString Write(AppSettings& settings, ToolbarScene scene, const QString& layout);
    // Stores the scene's parsed library, optionally without the tools already on its bar.
    static QString WriteGroups(AppSettings& settings, ToolbarScene scene, const QString& library, bool excludeBarTools);
};

} // namespace Ostrane::Core
