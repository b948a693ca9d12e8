#include "core/toolbar/ToolbarSceneDefinition.h"

#include "core/toolbar/ToolbarRegistry.h"
#include "core/toolbar/ToolbarScenes.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace Ostrane::Core {
namespace {

const QString SceneDivider = QStringLiteral("|");

int SceneIdCount(const QStringList& members)
{
    return static_cast<int>(
        std::count_if(members.begin(), members.end(), [](const QString& m) { return m != SceneDivider; }));
}

quint64 NextSerial()
{
    static std::atomic<quint64> serial{0};
    return ++serial;
}

} // namespace

ToolbarSceneDefinition::ToolbarSceneDefinition(ToolbarScene scene, QString title, QString defaultLayout,
                                               QStringList requiredIds, QStringList oneOfIds)
    : m_scene(scene)
    , m_title(std::move(title))
    , m_defaultLayout(std::move(defaultLayout))
    , m_requiredIds(std::move(requiredIds))
    , m_oneOfIds(std::move(oneOfIds))
    , m_serial(NextSerial())
{
    QStringList seen;
    for (const QString& id : m_defaultLayout.split(u',')) {
        if (id == SceneDivider || seen.contains(id))
            continue;
        seen.append(id);
        if (m_scene == ToolbarScene::RecordControl && id == QLatin1String("finish")) {
            m_tools.append({id, QStringLiteral("结束录制")});
        } else if (const ToolbarButtonInfo* button = ToolbarScenes::Find(id)) {
            m_tools.append(*button);
        }
    }
}

const ToolbarButtonInfo* ToolbarSceneDefinition::Find(const QString& id) const
{
    for (const ToolbarButtonInfo& tool : m_tools) {
        if (tool.Id.compare(id, Qt::CaseInsensitive) == 0)
            return &tool;
    }
    return nullptr;
}

bool ToolbarSceneDefinition::CanGroup(const QString& id) const
{
    if (m_scene == ToolbarScene::Capture)
        return !ToolbarRegistry::IsNoGroupId(id);
    return !m_requiredIds.contains(id);
}

QStringList ToolbarSceneDefinition::GroupMembers(const QString& token) const
{
    return ToolbarRegistry::GroupMembers(token, [this](const QString& id) { return Find(id); });
}

QString ToolbarSceneDefinition::MakeGroupToken(const QStringList& members) const
{
    return ToolbarRegistry::MakeGroupToken(members, [this](const QString& id) { return Find(id); });
}

QStringList ToolbarSceneDefinition::ToolIds(const QStringList& tokens) const
{
    QStringList ids;
    for (const QString& token : tokens) {
        if (ToolbarRegistry::IsGroupToken(token)) {
            for (const QString& member : GroupMembers(token)) {
                if (member != SceneDivider)
                    ids.append(member);
            }
        } else if (token != SceneDivider) {
            ids.append(token);
        }
    }
    return ids;
}

bool ToolbarSceneDefinition::CanHide(const QString& token, const QStringList& bar) const
{
    const QStringList own = ToolIds({token});
    if (std::any_of(own.begin(), own.end(), [this](const QString& id) { return m_requiredIds.contains(id); }))
        return false;
    if (std::none_of(own.begin(), own.end(), [this](const QString& id) { return m_oneOfIds.contains(id); }))
        return true;
    // The bar must keep another one-of tool once this token is gone.
    const QStringList rest = ToolIds(bar);
    return std::any_of(rest.begin(), rest.end(),
                       [&](const QString& id) { return m_oneOfIds.contains(id) && !own.contains(id); });
}

QStringList ToolbarSceneDefinition::Parse(const QString& layout) const
{
    // A save reads every scene's stored layout a few times over; the tables
    // never change, so the last answer per scene stands.
    struct LastParse
    {
        quint64 Owner = 0;
        QString Layout;
        QStringList Parsed;
    };
    thread_local LastParse last[8];
    LastParse& memo = last[static_cast<size_t>(m_scene) % std::size(last)];
    if (memo.Owner == m_serial && memo.Layout == layout)
        return memo.Parsed;
    QStringList parsed = m_scene == ToolbarScene::Capture ? ToolbarRegistry::Parse(layout) : ParseOther(layout);
    memo = {m_serial, layout, parsed};
    return parsed;
}

QStringList ToolbarSceneDefinition::ParseOther(const QString& layout) const
{
    const ToolbarRegistry::Resolver resolver = [this](const QString& id) { return Find(id); };
    const QString source = layout.trimmed().isEmpty() ? m_defaultLayout : layout;
    QStringList result;
    QStringList used;
    int groups = 0;
    const auto isUsed = [&](const QString& id) { return used.contains(id, Qt::CaseInsensitive); };

    for (const QString& rawPiece : source.split(u',')) {
        const QString piece = rawPiece.trimmed();
        if (piece == SceneDivider) {
            if (!result.isEmpty() && result.constLast() != SceneDivider)
                result.append(SceneDivider);
            continue;
        }
        if (ToolbarRegistry::IsGroupToken(piece)) {
            QStringList group;
            QStringList movedOut;
            for (const QString& member : GroupMembers(piece)) {
                if (member == SceneDivider) {
                    group.append(member);
                } else if (!isUsed(member)) {
                    used.append(member);
                    (CanGroup(member) ? group : movedOut).append(member);
                }
            }
            group = ToolbarRegistry::CleanGroup(group, resolver);
            if (SceneIdCount(group) >= 2 && groups < 3) {
                result.append(MakeGroupToken(group));
                ++groups;
            } else {
                result.append(group);
            }
            result.append(movedOut);
            continue;
        }
        if (piece.startsWith(u'[') || piece.endsWith(u']'))
            return ParseOther(m_defaultLayout);
        const ToolbarButtonInfo* tool = Find(piece);
        if (tool != nullptr && !isUsed(tool->Id)) {
            result.append(tool->Id);
            used.append(tool->Id);
        }
    }

    if (SceneIdCount(result) == 0)
        return ParseOther(m_defaultLayout);
    if (!result.isEmpty() && result.constLast() == SceneDivider)
        result.removeLast();
    for (const QString& required : m_requiredIds) {
        if (!isUsed(required)) {
            result.append(required);
            used.append(required);
        }
    }
    if (!m_oneOfIds.isEmpty()) {
        const QStringList shown = ToolIds(result);
        const bool anyShown = std::any_of(m_oneOfIds.begin(), m_oneOfIds.end(),
                                          [&](const QString& id) { return shown.contains(id, Qt::CaseInsensitive); });
        if (!anyShown)
            result.prepend(m_oneOfIds.constFirst());
    }
    for (qsizetype i = result.size() - 1; i >= 0; --i) {
        if (result[i] != SceneDivider)
            continue;
        if (i == 0 || i == result.size() - 1 || result[i - 1] == SceneDivider)
            result.removeAt(i);
    }
    return result;
}

QString ToolbarSceneDefinition::Normalize(const QString& layout) const
{
    return Parse(layout).join(u',');
}

QStringList ToolbarSceneDefinition::ParseLibrary(const QString& library, const QStringList* bar) const
{
    if (m_scene == ToolbarScene::Capture)
        return ToolbarRegistry::ParseLibrary(library);
    const ToolbarRegistry::Resolver resolver = [this](const QString& id) { return Find(id); };
    QStringList used = bar != nullptr ? ToolIds(*bar) : QStringList();
    QStringList result;
    for (const QString& rawPiece : library.split(u',')) {
        const QString piece = rawPiece.trimmed();
        if (!ToolbarRegistry::IsGroupToken(piece))
            continue;
        QStringList group;
        for (const QString& member : GroupMembers(piece)) {
            if (member == SceneDivider) {
                group.append(member);
            } else if (CanGroup(member) && !used.contains(member, Qt::CaseInsensitive)) {
                used.append(member);
                group.append(member);
            }
        }
        group = ToolbarRegistry::CleanGroup(group, resolver);
        if (SceneIdCount(group) >= 2)
            result.append(MakeGroupToken(group));
    }
    return result;
}

} // namespace Ostrane::Core
