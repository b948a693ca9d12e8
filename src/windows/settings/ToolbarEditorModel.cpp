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

QString ToolbarEditorModel::DraggedToken(const ToolbarDragSource& drag) const
{
    if (drag.IsPoolDrag())
        return drag.PoolTool;
    if (drag.MemberIndex >= 0) {
        if (!IsCard(drag.CardIndex))
            return QString();
        return _toolbarCards[drag.CardIndex].value(drag.MemberIndex);
    }
    if (drag.BarIndex >= 0 && drag.BarIndex < _toolbarDraft.size())
        return _toolbarDraft[drag.BarIndex];
    if (IsCard(drag.CardIndex))
        return MakeToolbarGroupToken(_toolbarCards[drag.CardIndex]);
    return QString();
}

bool ToolbarEditorModel::IsGroupDrag(const ToolbarDragSource& drag) const
{
    return !drag.IsPoolDrag() && drag.MemberIndex < 0 && drag.CardIndex >= 0 &&
           ToolbarRegistry::IsGroupToken(DraggedToken(drag));
}

QString ToolbarEditorModel::CardHead(int card) const
{
    if (!IsCard(card))
        return QString();
    for (const QString& member : _toolbarCards[card]) {
        if (member != Divider)
            return member;
    }
    return QString();
}

QString ToolbarEditorModel::ToolIdOf(const QString& token) const
{
    if (token == Divider)
        return Divider;
    if (token.isEmpty() || ToolbarRegistry::IsGroupToken(token))
        return QString();
    const Core::ToolbarButtonInfo* tool = FindToolbarTool(token);
    return tool ? tool->Id : QString();
}

QString ToolbarEditorModel::ExitKeyRefusal(const QString& id) const
{
    return QStringLiteral("「") + ToolName(id) + QStringLiteral("」是出口键，不参与分组");
}

bool ToolbarEditorModel::TakeDraggedMember(const ToolbarDragSource& drag, const QString& token)
{
    if (!drag.IsMemberDrag() || !IsCard(drag.CardIndex))
        return false;
    QStringList& members = _toolbarCards[drag.CardIndex];
    if (drag.MemberIndex >= members.size() || members[drag.MemberIndex].compare(token, Qt::CaseInsensitive) != 0)
        return false;
    members.removeAt(drag.MemberIndex);
    return true;
}

ToolbarDropResult ToolbarEditorModel::DropIntoCard(const ToolbarDragSource& drag, int card, int slot)
{
    if (IsGroupDrag(drag))
        return MergeCardInto(drag.CardIndex, card);
    const QString token = DraggedToken(drag);
    if (ToolbarRegistry::IsGroupToken(token))
        return ToolbarDropResult::Refused(QStringLiteral("不能把整组放进组里"));
    const QString id = ToolIdOf(token);
    if (id.isEmpty() || !IsCard(card))
        return {};
    const qsizetype before = _toolbarCards[card].size();
    const ToolbarDropResult put = PutToolIntoCard(drag, id, card, slot);
    if (put.Error)
        return put;
    const QStringList& members = _toolbarCards[card];
    const QString head = QStringLiteral("「") + ToolName(CardHead(card)) + QStringLiteral("」组");
    if (drag.IsMemberDrag() && drag.CardIndex == card) {
        if (id == Divider)
            return ToolbarDropResult::Info(QStringLiteral("已在组里调整了分隔线位置。"));
        return ToolbarDropResult::Info(QStringLiteral("已在") + head + QStringLiteral("里改了顺序。"));
    }
    if (id == Divider) {
        if (members.size() <= before)
            return {};
        return ToolbarDropResult::Info(QStringLiteral("已将分隔线插入") + head + QStringLiteral("。"));
    }
    if (!members.contains(id, Qt::CaseInsensitive))
        return {};
    return ToolbarDropResult::Info(QStringLiteral("已把「") + ToolName(id) + QStringLiteral("」放进") + head +
                                   QStringLiteral("（") + QString::number(ToolCount(members)) +
                                   QStringLiteral(" 枚）。"));
}

ToolbarDropResult ToolbarEditorModel::PutToolIntoCard(const ToolbarDragSource& drag, const QString& token, int card,
                                                      int slot)
{
    const QString id = ToolIdOf(token);
    if (!IsCard(card) || id.isEmpty())
        return {};
    if (id == Divider) {
        if (ToolCount(_toolbarCards[card]) == 0)
            return ToolbarDropResult::Refused(QStringLiteral("空组无法直接放入分隔线，请先拖入工具作为组头。"));
        if (drag.IsMemberDrag()) {
            const bool sameCard = drag.CardIndex == card;
            if (TakeDraggedMember(drag, Divider) && sameCard && drag.MemberIndex < slot)
                --slot;
        } else if (!drag.IsPoolDrag() && drag.BarIndex >= 0 && drag.BarIndex < _toolbarDraft.size() &&
                   _toolbarDraft[drag.BarIndex] == Divider) {
            _toolbarDraft.removeAt(drag.BarIndex);
        }
        QStringList& members = _toolbarCards[card];
        // Never before the group's head.
        members.insert(std::max<qsizetype>(1, std::min<qsizetype>(slot, members.size())), Divider);
        NormalizeCardMembers(card);
        return {};
    }
    if (!Definition().CanGroup(id))
        return ToolbarDropResult::Refused(ExitKeyRefusal(id));
    const qsizetype position = CardIndexOfTool(id) == card ? _toolbarCards[card].indexOf(id) : -1;
    if (position >= 0) {
        _toolbarCards[card].removeAt(position);
        if (position < slot)
            --slot;
    } else {
        DetachToolFromHome(id);
    }
    QStringList& members = _toolbarCards[card];
    members.insert(std::clamp<qsizetype>(slot, 0, members.size()), id);
    NormalizeCardMembers(card);
    return {};
}

ToolbarDropResult ToolbarEditorModel::MergeCardInto(int from, int into)
{
    if (from == into)
        return ToolbarDropResult::Refused(QStringLiteral("不能把组合并进自己"));
    if (!IsCard(from) || !IsCard(into))
        return {};
    // Found before the merge: afterwards the bar cell's tools live in both cards.
    const int fromBar = BarIndexOfCard(from);
    const QString fromHead = ToolName(CardHead(from));
    _toolbarCards[into] = CleanToolbarGroup(_toolbarCards[into] + _toolbarCards[from]);
    if (fromBar >= 0)
        _toolbarDraft.removeAt(fromBar);
    _toolbarCards.removeAt(from);
    const int merged = from < into ? into - 1 : into;
    return ToolbarDropResult::Info(QStringLiteral("已把「") + fromHead + QStringLiteral("」并进「") +
                                   ToolName(CardHead(merged)) + QStringLiteral("」（") +
                                   QString::number(ToolCount(_toolbarCards[merged])) + QStringLiteral(" 枚）。"));
}

ToolbarDropResult ToolbarEditorModel::DropIntoGroupBlank(const ToolbarDragSource& drag)
{
    const QString token = DraggedToken(drag);
    if (token.isEmpty() || ToolbarRegistry::IsGroupToken(token))
        return {};
    if (token == Divider)
        return ToolbarDropResult::Refused(QStringLiteral("分隔线不能作为组头，请先拖入工具创建组。"));
    const QString id = ToolIdOf(token);
    if (id.isEmpty())
        return {};
    if (!Definition().CanGroup(id))
        return ToolbarDropResult::Refused(ExitKeyRefusal(id));
    const bool fromBar = !drag.IsPoolDrag() && drag.MemberIndex < 0 && drag.BarIndex >= 0 &&
                         drag.BarIndex < _toolbarDraft.size() &&
                         _toolbarDraft[drag.BarIndex].compare(id, Qt::CaseInsensitive) == 0;
    if (fromBar)
        _toolbarDraft.removeAt(drag.BarIndex);
    else if (!TakeDraggedMember(drag, id))
        DetachToolFromHome(id);
    // A group in the making: it is stored once a second tool joins.
    _toolbarCards.append(QStringList{id});
    return ToolbarDropResult::Info(QStringLiteral("已在组区域空白处自动创建新组，并放入「") + ToolName(id) +
                                   QStringLiteral("」工具。"));
}

ToolbarDropResult ToolbarEditorModel::DropIntoBar(const ToolbarDragSource& drag, int index)
{
    const auto length = [this] { return static_cast<int>(_toolbarDraft.size()); };
    index = std::clamp(index, 0, length());
    const QString token = DraggedToken(drag);
    if (drag.IsPoolDrag()) {
        const QString id = ToolIdOf(token);
        if (id.isEmpty())
            return {};
        if (id != Divider)
            DetachToolFromHome(id);
        _toolbarDraft.insert(std::min(index, length()), id);
        if (id == Divider)
            return ToolbarDropResult::Info(QStringLiteral("分隔线已插到一级栏该位置。"));
        return ToolbarDropResult::Info(QStringLiteral("「") + ToolName(id) + QStringLiteral("」已在一级单独占一格。"));
    }
    if (!drag.IsMemberDrag()) {
        if (IsCard(drag.CardIndex) && !CardOnBar(drag.CardIndex)) {
            const QStringList& members = _toolbarCards[drag.CardIndex];
            if (OnBarCardCount() >= MaxBarGroups)
                return ToolbarDropResult::Refused(QStringLiteral("一条工具栏最多 ") + QString::number(MaxBarGroups) +
                                                  QStringLiteral(" 组"));
            if (members.size() < MinGroupSize)
                return ToolbarDropResult::Refused(QStringLiteral("组至少 ") + QString::number(MinGroupSize) +
                                                  QStringLiteral(" 枚才能上栏"));
            _toolbarDraft.insert(std::min(index, length()), MakeToolbarGroupToken(members));
            return ToolbarDropResult::Info(QStringLiteral("「") + ToolName(members.constFirst()) +
                                           QStringLiteral("」已上栏，在一级里占一格。"));
        }
        if (drag.BarIndex < 0 || drag.BarIndex >= length())
            return {};
        const QString moved = _toolbarDraft.takeAt(drag.BarIndex);
        if (drag.BarIndex < index)
            --index;
        _toolbarDraft.insert(std::clamp(index, 0, length()), moved);
        return {};
    }
    if (token == Divider) {
        TakeDraggedMember(drag, Divider);
        _toolbarDraft.insert(std::min(index, length()), Divider);
        return ToolbarDropResult::Info(QStringLiteral("分隔线已移出本组，在一级工具栏占位。"));
    }
    const QString id = ToolIdOf(token);
    if (id.isEmpty())
        return {};
    if (!Definition().CanGroup(id))
        return ToolbarDropResult::Refused(ExitKeyRefusal(id));
    DetachToolFromHome(id);
    _toolbarDraft.insert(std::min(index, length()), id);
    return ToolbarDropResult::Info(QStringLiteral("「") + ToolName(id) +
                                   QStringLiteral("」已移出本组，在一级单独占一格。"));
}

ToolbarDropResult ToolbarEditorModel::DropOutOfBar(const ToolbarDragSource& drag, bool overPool)
{
    if (drag.IsPoolDrag())
        return {};
    const QString hideRefused = QStringLiteral("此项为必要入口，不能隐藏。");
    if (drag.MemberIndex < 0 && IsCard(drag.CardIndex)) {
        const int card = drag.CardIndex;
        const QStringList members = _toolbarCards[card];
        const QString name = ToolName(members.value(0));
        const int barIndex = BarIndexOfCard(card);
        if (barIndex >= 0 && !Definition().CanHide(MakeToolbarGroupToken(members), _toolbarDraft))
            return ToolbarDropResult::Refused(QStringLiteral("组内包含最后一个必要操作，请先将它移到一级栏。"));
        if (members.isEmpty()) {
            if (!overPool)
                return ToolbarDropResult::Info(
                    QStringLiteral("未拖入工具池，空组卡已保留（拖入下方工具池即可删除）。"));
            _toolbarCards.removeAt(card);
            return ToolbarDropResult::Info(QStringLiteral("已删除新建的空组卡。"));
        }
        if (overPool) {
            if (barIndex >= 0)
                _toolbarDraft.removeAt(barIndex);
            _toolbarCards.removeAt(card);
            return ToolbarDropResult::Info(QStringLiteral("已解散「") + name + QStringLiteral("」组，共 ") +
                                           QString::number(members.size()) + QStringLiteral(" 枚工具已退回工具池。"));
        }
        if (drag.WholeCard || barIndex < 0)
            return ToolbarDropResult::Info(
                QStringLiteral("未拖入工具池，已取消操作；拖到下方工具池可解散并删除此组。"));
        _toolbarDraft.removeAt(barIndex);
        return ToolbarDropResult::Info(QStringLiteral("「") + name +
                                       QStringLiteral("」那一格已从工具栏撤下，组保留在下方备用。"));
    }
    const QString token = DraggedToken(drag);
    const QString name = token == Divider ? QStringLiteral("分隔线") : ToolName(token);
    if (drag.MemberIndex < 0) {
        if (drag.BarIndex < 0 || drag.BarIndex >= _toolbarDraft.size())
            return {};
        if (!overPool) {
            if (token == Divider)
                return ToolbarDropResult::Info(QStringLiteral("未拖入工具池，分隔线已保留；拖入下方工具池即可删除。"));
            return ToolbarDropResult::Info(QStringLiteral("未拖入工具池，已保留在工具栏；拖入下方工具池可退还「") +
                                           name + QStringLiteral("」。"));
        }
        if (!Definition().CanHide(token, _toolbarDraft))
            return ToolbarDropResult::Refused(hideRefused);
        _toolbarDraft.removeAt(drag.BarIndex);
        if (token == Divider)
            return ToolbarDropResult::Info(QStringLiteral("分隔线已从工具栏移除。"));
        return ToolbarDropResult::Info(QStringLiteral("「") + name + QStringLiteral("」已退回工具池。"));
    }
    if (token.isEmpty())
        return {};
    if (!overPool) {
        if (token == Divider)
            return ToolbarDropResult::Info(QStringLiteral("未拖入工具池，分隔线已在组内保留。"));
        return ToolbarDropResult::Info(QStringLiteral("未拖入工具池，组内「") + name +
                                       QStringLiteral("」已保留；拖入下方工具池可退还。"));
    }
    if (token == Divider) {
        TakeDraggedMember(drag, Divider);
        return ToolbarDropResult::Info(QStringLiteral("分隔线已从组内移除。"));
    }
    const QString id = ToolIdOf(token);
    if (id.isEmpty() || !Definition().CanHide(id, _toolbarDraft))
        return ToolbarDropResult::Refused(hideRefused);
    DetachToolFromHome(id);
    return ToolbarDropResult::Info(QStringLiteral("「") + name + QStringLiteral("」已退回工具池。"));
}

ToolbarDropResult ToolbarEditorModel::ClickPoolItem(const QString& tool)
{
    if (tool == Divider) {
        if (_toolbarDraft.size() < 2)
            return ToolbarDropResult::Refused(QStringLiteral("至少要有两个工具，分隔线才有地方夹。"));
        _toolbarDraft.insert(_toolbarDraft.size() - 1, Divider);
        NormalizeToolbarDraft();
        return ToolbarDropResult::Info(QStringLiteral("分隔线已插到最后一个工具之前，拖到你想让它隔开的位置。"));
    }
    const QString id = ToolIdOf(tool);
    if (id.isEmpty())
        return {};
    DetachToolFromHome(id);
    _toolbarDraft.append(id);
    NormalizeToolbarDraft();
    return ToolbarDropResult::Info(QStringLiteral("「") + ToolName(id) + QStringLiteral("」已加到工具栏末尾。"));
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
