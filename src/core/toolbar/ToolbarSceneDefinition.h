#pragma once

#include "core/toolbar/ToolbarButtonInfo.h"
#include "core/toolbar/ToolbarScene.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Ostrane::Core {

// One toolbar scene: its default layout, the tools it knows and the rules
// that keep a layout usable; applies the layout grammar with those rules.
class ToolbarSceneDefinition
{
public:
    ToolbarSceneDefinition(ToolbarScene scene, QString title, QString defaultLayout, QStringList requiredIds,
                           QStringList oneOfIds);

    ToolbarScene Scene() const { return m_scene; }
    const QString& Title() const { return m_title; }
    const QString& DefaultLayout() const { return m_defaultLayout; }
    const QStringList& RequiredIds() const { return m_requiredIds; }
    const QStringList& OneOfIds() const { return m_oneOfIds; }
    const QList<ToolbarButtonInfo>& Tools() const { return m_tools; }

    // The scene's own tool for an id, ignoring case; no aliases.
    const ToolbarButtonInfo* Find(const QString& id) const;
    bool CanGroup(const QString& id) const;
    QStringList GroupMembers(const QString& token) const;
    QString MakeGroupToken(const QStringList& members) const;
    // Groups expanded, dividers left out.
    QStringList ToolIds(const QStringList& tokens) const;
    // Whether the editor may take a token (an id or a group) off the bar:
    // never a required tool, nor the bar's last one-of tool.
    bool CanHide(const QString& token, const QStringList& bar) const;

    QStringList Parse(const QString& layout) const;
    QString Normalize(const QString& layout) const;
    // The scene's group library; with a bar, no group repeats a tool on it.
    QStringList ParseLibrary(const QString& library, const QStringList* bar = nullptr) const;

private:
    QStringList ParseOther(const QString& layout) const;

    ToolbarScene m_scene;
    QString m_title;
    QString m_defaultLayout;
    QStringList m_requiredIds;
    QStringList m_oneOfIds;
    QList<ToolbarButtonInfo> m_tools;
    // Names these tables (copies share it) for the parse memo.
    quint64 m_serial;
};

} // namespace Ostrane::Core
