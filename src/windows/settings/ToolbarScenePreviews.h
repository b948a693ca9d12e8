#pragma once

#include "core/toolbar/ToolbarScene.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>

namespace Ostrane::Controls {
class ContinuousBorder;
}

namespace Ostrane::Windows {

// The toolbar editor's real tool controls of the five scenes other than the
// capture bar: each scene's table is taken once out of that bar's own
// window, built hidden and deleted unshown, and kept until the settings
// window goes. UI thread.
class ToolbarScenePreviews
{
public:
    // Tool id to its control; "|" holds the scene's divider template.
    using Table = QHash<QString, QPointer<QWidget>>;
    static constexpr const char* DividerKey = "|";

    ToolbarScenePreviews();
    ~ToolbarScenePreviews();
    ToolbarScenePreviews(const ToolbarScenePreviews&) = delete;
    ToolbarScenePreviews& operator=(const ToolbarScenePreviews&) = delete;

    const Table& CreateScenePreviews(Core::ToolbarScene scene);
    // The one live control of a tool, out of its previous place, visible
    // and deaf to the pointer; null for an id the scene has no control for.
    QWidget* TakeScenePreview(Core::ToolbarScene scene, const QString& id);
    // A new divider shaped like the scene's template.
    std::unique_ptr<Controls::ContinuousBorder> CreateSceneDivider(Core::ToolbarScene scene);
    // A size by size icon, none for the tools the pool shows by name only.
    std::unique_ptr<QWidget> CreateScenePoolIcon(Core::ToolbarScene scene, const QString& id, int size);

    // Takes the cached controls under area back before area's children go.
    void Shelve(QWidget* area);
    int TablesBuilt() const { return m_tablesBuilt; }

private:
    // Holds the controls no editor cell shows; never shown itself.
    std::unique_ptr<QWidget> m_shelf;
    std::map<Core::ToolbarScene, Table> m_tables;
    int m_tablesBuilt = 0;
};

} // namespace Ostrane::Windows
