#pragma once

#include "core/toolbar/ToolbarButtonInfo.h"
#include "core/toolbar/ToolbarScene.h"
#include "core/toolbar/ToolbarSceneDefinition.h"
#include "windows/settings/ToolbarDragSource.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace Ostrane::Core {
class AppSettings;
}

namespace Ostrane::Windows {

// The toolbar editor's state without widgets: the bar being edited, the
// group cards beside it and the scene they belong to, with the operations
// over them and the step that stores them in a settings copy. The cards
// hold the truth about a group's members; the bar's group tokens are
// rebuilt from them before every render and save. UI thread only.
class ToolbarEditorModel
{
public:
    static constexpr int MinGroupSize = 2;
    static constexpr int MaxBarGroups = 3;
    static constexpr int CardPitch = 210;
    static constexpr int CardGap = 10;

    const QStringList& ToolbarDraft() const { return _toolbarDraft; }
    void SetToolbarDraft(QStringList draft) { _toolbarDraft = std::move(draft); }
    const QList<QStringList>& ToolbarCards() const { return _toolbarCards; }
    void SetToolbarCards(QList<QStringList> cards) { _toolbarCards = std::move(cards); }
    Core::ToolbarScene Scene() const { return _toolbarScene; }
    bool IsCaptureScene() const { return _toolbarScene == Core::ToolbarScene::Capture; }
    const Core::ToolbarSceneDefinition& Definition() const;

    // The bar of scene as the settings copy stores it, and its cards.
    void LoadScene(const Core::AppSettings& settings, Core::ToolbarScene scene);

    // Scene dispatch: the capture grammar or the scene's own resolver.
    const Core::ToolbarButtonInfo* FindToolbarTool(const QString& id) const;
    QStringList ToolbarGroupMembers(const QString& token) const;
    QString MakeToolbarGroupToken(const QStringList& members) const;
    QStringList CleanToolbarGroup(const QStringList& members) const;

    // Queries; ids compare ignoring case.
    QString ToolName(const QString& token) const;
    int CardOwningToken(const QStringList& members) const;
    int BarIndexOfCard(int card) const;
    bool CardOnBar(int card) const { return BarIndexOfCard(card) >= 0; }
    int OnBarCardCount() const;
    int CardIndexOfTool(const QString& id) const;
    bool IsToolUsed(const QString& id) const;
    // Tools of a card, dividers not counted.
    static int ToolCount(const QStringList& members);

    // Changes.
    void DetachToolFromHome(const QString& id);
    void NormalizeCardMembers(int card);
    void SyncCardsIntoDraft();
    void RebuildGroupCards(const Core::AppSettings& settings);
    void NormalizeToolbarDraft();
    // False when from is outside the bar.
    bool MoveToolbarCell(int from, int to);
    bool CanHideToolbarCell(int index) const;
    // False when the index is outside the bar or the scene refuses it.
    bool HideToolbarCell(int index);
    void AddEmptyCard() { _toolbarCards.append(QStringList()); }
    // The scene's default bar and no cards.
    void ResetToDefault();

    // Drags and drops. A drag is what its press recorded; indexes that no
    // longer fit the lists make a step do nothing. A refusal changes nothing.
    QString DraggedToken(const ToolbarDragSource& drag) const;
    // A card or its bar cell whose token is a group (an empty card's is not).
    bool IsGroupDrag(const ToolbarDragSource& drag) const;
    // The first tool of a card, dividers skipped; empty when it has none.
    QString CardHead(int card) const;
    // A drop on card at slot of its member row (the placeholder's place).
    ToolbarDropResult DropIntoCard(const ToolbarDragSource& drag, int card, int slot);
    // Inserts a tool id or the divider into card at slot, taking it from
    // where the drag found it; says only what it refuses.
    ToolbarDropResult PutToolIntoCard(const ToolbarDragSource& drag, const QString& token, int card, int slot);
    ToolbarDropResult MergeCardInto(int from, int into);
    // A drop on the card area outside every card: a card of its own.
    ToolbarDropResult DropIntoGroupBlank(const ToolbarDragSource& drag);
    // A drop on the bar before the cell at index.
    ToolbarDropResult DropIntoBar(const ToolbarDragSource& drag, int index);
    // A drop anywhere else; only over the pool does it take things away.
    ToolbarDropResult DropOutOfBar(const ToolbarDragSource& drag, bool overPool);
    // A click on a pool item: the tool at the bar's end, the divider before its last cell.
    ToolbarDropResult ClickPoolItem(const QString& tool);

    // The saving step: the bar and the off-bar cards of two or more tools
    // into the settings copy, for this scene only.
    void WriteTo(Core::AppSettings& settings);

    // Texts of the page.
    static QString GroupCardCountWords(int total, int offBar);
    QString ResetConfirmBody() const;
    QString ResetDoneMessage() const;
    QString NewGroupMessage() const;
    QString CaptureUsageText() const;
    QString SceneUsageText(double measuredWidth) const;
    QString CardUsageText() const;
    // Columns of the card grid at width; 0 or less keeps current.
    static int GroupColumnsFor(int width, int current);

private:
    bool IsCard(int card) const { return card >= 0 && card < _toolbarCards.size(); }
    // The id a token names, "|" for the divider, empty for anything else.
    QString ToolIdOf(const QString& token) const;
    QString ExitKeyRefusal(const QString& id) const;
    // Takes the member the drag recorded out of its card when it is still there.
    bool TakeDraggedMember(const ToolbarDragSource& drag, const QString& token);

    QStringList _toolbarDraft;
    QList<QStringList> _toolbarCards;
    Core::ToolbarScene _toolbarScene = Core::ToolbarScene::Capture;
};

} // namespace Ostrane::Windows
