#include "windows/settings/ToolbarEditorModel.h"

#include "core/toolbar/ToolbarRegistry.h"
#include "core/toolbar/ToolbarScenes.h"

#include <QLocale>
#include <QSet>

#include <algorithm>

namespace Ostrane::Windows {
namespace {

using Core::ToolbarRegistry;
using Core::ToolbarScenes;

const QString Divider = QStringLiteral("|");

QSet<QString> FoldedIds(const QStringList& ids)
{
    QSet<QString> set;
    for (const QString& id : ids) {
        if (id != Divider)
            set.insert(id.toCaseFolded());
    }
    return set;
}

} // namespace

const Core::ToolbarSceneDefinition& ToolbarEditorModel::Definition() const
{
    return ToolbarScenes::Definition(_toolbarScene);
}

void ToolbarEditorModel::LoadScene(const Core::AppSettings& settings, Core::ToolbarScene scene)
{
    _toolbarScene = scene;
    _toolbarDraft = Definition().Parse(ToolbarScenes::Read(settings, scene));
    RebuildGroupCards(settings);
}

const Core::ToolbarButtonInfo* ToolbarEditorModel::FindToolbarTool(const QString& id) const
{
    return IsCaptureScene() ? ToolbarRegistry::Find(id) : Definition().Find(id);
}

QStringList ToolbarEditorModel::ToolbarGroupMembers(const QString& token) const
{
    return IsCaptureScene() ? ToolbarRegistry::GroupMembers(token) : Definition().GroupMembers(token);
}

QString ToolbarEditorModel::MakeToolbarGroupToken(const QStringList& members) const
{
    return IsCaptureScene() ? ToolbarRegistry::MakeGroupToken(members) : Definition().MakeGroupToken(members);
}

QStringList ToolbarEditorModel::CleanToolbarGroup(const QStringList& members) const
{
    return ToolbarRegistry::CleanGroup(members, [this](const QString& id) { return FindToolbarTool(id); });
}

QString ToolbarEditorModel::ToolName(const QString& token) const
{
    if (ToolbarRegistry::IsGroupToken(token)) {
        const QStringList members = ToolbarGroupMembers(token);
        return ToolName(members.isEmpty() ? QString() : members.constFirst()) + QStringLiteral("工具组");
    }
    const Core::ToolbarButtonInfo* tool = FindToolbarTool(token);
    return tool ? tool->Label : token;
}

int ToolbarEditorModel::CardOwningToken(const QStringList& members) const
{
    const QSet<QString> wanted = FoldedIds(members);
    int best = -1;
    int bestCount = 0;
    for (int card = 0; card < _toolbarCards.size(); ++card) {
        int count = 0;
        for (const QString& member : _toolbarCards[card]) {
            if (member != Divider && wanted.contains(member.toCaseFolded()))
                ++count;
        }
        // Strictly more: ties stay with the earlier card.
        if (count > bestCount) {
            best = card;
            bestCount = count;
        }
    }
    return best;
}

int ToolbarEditorModel::BarIndexOfCard(int card) const
{
    if (card < 0 || card >= _toolbarCards.size())
        return -1;
    for (int index = 0; index < _toolbarDraft.size(); ++index) {
        const QString& token = _toolbarDraft[index];
        if (ToolbarRegistry::IsGroupToken(token) && CardOwningToken(ToolbarGroupMembers(token)) == card)
            return index;
    }
    return -1;
}

int ToolbarEditorModel::OnBarCardCount() const
{
    int count = 0;
    for (int card = 0; card < _toolbarCards.size(); ++card)
        count += CardOnBar(card) ? 1 : 0;
    return count;
}

int ToolbarEditorModel::CardIndexOfTool(const QString& id) const
{
    for (int card = 0; card < _toolbarCards.size(); ++card) {
        if (_toolbarCards[card].contains(id, Qt::CaseInsensitive))
            return card;
    }
    return -1;
}

bool ToolbarEditorModel::IsToolUsed(const QString& id) const
{
    return Definition().ToolIds(_toolbarDraft).contains(id, Qt::CaseInsensitive) || CardIndexOfTool(id) >= 0;
}

int ToolbarEditorModel::ToolCount(const QStringList& members)
{
    return static_cast<int>(members.size() - members.count(Divider));
}

void ToolbarEditorModel::DetachToolFromHome(const QString& id)
{
    for (int index = 0; index < _toolbarDraft.size(); ++index) {
        const QString& token = _toolbarDraft[index];
        if (token == Divider || ToolbarRegistry::IsGroupToken(token))
            continue;
        const Core::ToolbarButtonInfo* tool = FindToolbarTool(token);
        if (tool && tool->Id.compare(id, Qt::CaseInsensitive) == 0) {
            _toolbarDraft.removeAt(index);
            return;
        }
    }
    for (QStringList& card : _toolbarCards) {
        if (card.removeOne(id))
            return;
    }
}

void ToolbarEditorModel::NormalizeCardMembers(int card)
{
    if (card < 0 || card >= _toolbarCards.size())
        return;
    QStringList& members = _toolbarCards[card];
    while (!members.isEmpty() && members.constFirst() == Divider)
        members.removeFirst();
    for (qsizetype index = members.size() - 1; index >= 1; --index) {
        if (members[index] == Divider && members[index - 1] == Divider)
            members.removeAt(index);
    }
}

void ToolbarEditorModel::SyncCardsIntoDraft()
{
    for (qsizetype index = _toolbarDraft.size() - 1; index >= 0; --index) {
        if (!ToolbarRegistry::IsGroupToken(_toolbarDraft[index]))
            continue;
        const int card = CardOwningToken(ToolbarGroupMembers(_toolbarDraft[index]));
        if (card < 0)
            continue;
        _toolbarDraft.removeAt(index);
        const QStringList members = _toolbarCards[card];
        if (ToolCount(members) > 1) {
            _toolbarDraft.insert(index, MakeToolbarGroupToken(members));
            continue;
        }
        // Down to one tool (or none): the plain tool takes the group's place.
        qsizetype at = index;
        for (const QString& member : members) {
            if (member != Divider)
                _toolbarDraft.insert(at++, member);
        }
        _toolbarCards.removeAt(card);
    }
}

void ToolbarEditorModel::RebuildGroupCards(const Core::AppSettings& settings)
{
    _toolbarCards.clear();
    for (const QString& token : std::as_const(_toolbarDraft)) {
        if (ToolbarRegistry::IsGroupToken(token))
            _toolbarCards.append(ToolbarGroupMembers(token));
    }
    const QStringList library =
        Definition().ParseLibrary(ToolbarScenes::ReadGroups(settings, _toolbarScene), &_toolbarDraft);
    for (const QString& group : library) {
        const QStringList members = ToolbarGroupMembers(group);
        if (CardOwningToken(members) < 0)
            _toolbarCards.append(members);
    }
}

void ToolbarEditorModel::NormalizeToolbarDraft()
{
    _toolbarDraft = Definition().Parse(_toolbarDraft.join(u','));
    if (IsCaptureScene())
        return;
    // A tool on the bar cannot also wait in the library.
    const QSet<QString> onBar = FoldedIds(Definition().ToolIds(_toolbarDraft));
    for (int card = 0; card < _toolbarCards.size(); ++card) {
        if (CardOnBar(card))
            continue;
        QStringList members = _toolbarCards[card];
        members.removeIf(
            [&](const QString& member) { return member != Divider && onBar.contains(member.toCaseFolded()); });
        _toolbarCards[card] = CleanToolbarGroup(members);
    }
}

bool ToolbarEditorModel::MoveToolbarCell(int from, int to)
{
    if (from < 0 || from >= _toolbarDraft.size())
        return false;
    const QString token = _toolbarDraft.takeAt(from);
    _toolbarDraft.insert(std::clamp<qsizetype>(to, 0, _toolbarDraft.size()), token);
    return true;
}

bool ToolbarEditorModel::CanHideToolbarCell(int index) const
{
    return index >= 0 && index < _toolbarDraft.size() && Definition().CanHide(_toolbarDraft[index], _toolbarDraft);
}

bool ToolbarEditorModel::HideToolbarCell(int index)
{
    if (!CanHideToolbarCell(index))
        return false;
    _toolbarDraft.removeAt(index);
    return true;
}

void ToolbarEditorModel::ResetToDefault()
{
    _toolbarDraft = Definition().Parse(QString());
    _toolbarCards.clear();
}

void ToolbarEditorModel::WriteTo(Core::AppSettings& settings)
{
    SyncCardsIntoDraft();
    QStringList library;
    for (int card = 0; card < _toolbarCards.size(); ++card) {
        if (!CardOnBar(card) && ToolCount(_toolbarCards[card]) > 1)
            library.append(MakeToolbarGroupToken(_toolbarCards[card]));
    }
    ToolbarScenes::Write(settings, _toolbarScene, _toolbarDraft.join(u','));
    ToolbarScenes::WriteGroups(settings, _toolbarScene, library.join(u','), true);
}

QString ToolbarEditorModel::GroupCardCountWords(int total, int offBar)
{
    if (offBar == 0)
        return QString::number(total) + QStringLiteral(" 个组");
    if (offBar == total)
        return QString::number(total) + QStringLiteral(" 个组（都还没上栏）");
    return QString::number(total) + QStringLiteral(" 个组（其中 ") + QString::number(offBar) +
           QStringLiteral(" 个还没上栏）");
}

QString ToolbarEditorModel::ResetConfirmBody() const
{
    const int total = static_cast<int>(_toolbarCards.size());
    const int offBar = total - OnBarCardCount();
    return Definition().Title() + QStringLiteral("一级栏会回到默认的 ") +
           QString::number(ToolbarRegistry::SlotCount(Definition().Parse(QString()))) + QStringLiteral(" 格，") +
           QStringLiteral("并删掉 ") + GroupCardCountWords(total, offBar) + QStringLiteral("，无法撤销。");
}

QString ToolbarEditorModel::ResetDoneMessage() const
{
    if (IsCaptureScene())
        return QStringLiteral("已恢复默认工具栏布局，所有组已清空（工具本体一个没删）。");
    return QStringLiteral("已恢复") + Definition().Title() + QStringLiteral("工具栏默认布局。");
}

QString ToolbarEditorModel::NewGroupMessage() const
{
    return QStringLiteral("已新建一张空组卡：从工具池往它里面拖，至少 ") + QString::number(MinGroupSize) +
           QStringLiteral(" 枚才算一组。");
}

QString ToolbarEditorModel::CaptureUsageText() const
{
    const int cells = ToolbarRegistry::SlotCount(_toolbarDraft);
    const int groups =
        static_cast<int>(std::count_if(_toolbarDraft.begin(), _toolbarDraft.end(), &ToolbarRegistry::IsGroupToken));
    const int dividers = static_cast<int>(_toolbarDraft.count(Divider));
    const int defaults = ToolbarRegistry::SlotCount(ToolbarRegistry::Parse(QString()));
    // 36 a plain cell, 50 a group cell, 9 a divider, 18 the bar's ends.
    const int width = 36 * (cells - groups) + 50 * groups + 9 * dividers + 18;
    return QStringLiteral("一级 %1 格 · %2 组 · 约 %3 DIP（默认 %4 格）")
        .arg(cells)
        .arg(groups)
        .arg(width)
        .arg(defaults);
}

QString ToolbarEditorModel::SceneUsageText(double measuredWidth) const
{
    const int cells = static_cast<int>(_toolbarDraft.size() - _toolbarDraft.count(Divider));
    return QStringLiteral("一级 %1 格 · %2 组 · %3 DIP · 右键调整顺序／显示")
        .arg(cells)
        .arg(OnBarCardCount())
        .arg(QLocale::c().toString(measuredWidth, 'f', 0));
}

QString ToolbarEditorModel::CardUsageText() const
{
    return QStringLiteral("共 %1 张 · %2 张已上栏（上限 %3）")
        .arg(_toolbarCards.size())
        .arg(OnBarCardCount())
        .arg(MaxBarGroups);
}

int ToolbarEditorModel::GroupColumnsFor(int width, int current)
{
    if (width <= 0)
        return current;
    // A card is 200 wide plus 10 of right margin; the last column needs none.
    return std::max(1, (width + CardGap) / CardPitch);
}

} // namespace Ostrane::Windows
