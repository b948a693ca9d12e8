#pragma once

#include "core/ai/AiPromptPreset.h"
#include "themes/BoxShadow.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

class QKeyEvent;
class QScrollArea;
class QWidget;

namespace Ostrane::Controls {
class ContinuousBorder;
class StyledButton;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

// The "@" preset list of an AI prompt box: typing "@" and a part of a
// preset's name offers the matching presets; picking one replaces the "@"
// text with the preset's content. The box is a one-line or a wrapping
// prompt box (AiPromptBoxText). UI thread.
class AiPresetMentionPopup final : public QObject
{
    Q_OBJECT

public:
    static constexpr int PanelMinWidth = 360;
    static constexpr int PanelMaxWidth = 480;
    static constexpr int PanelGap = 4;
    static constexpr int ItemHeight = 46;
    static constexpr int ItemSpacing = 2;
    static constexpr int ListMaxHeight = 260;
    // The heading and the frame's padding above and below the list.
    static constexpr int HeadingHeight = 26;
    static constexpr int FramePadding = 6;
    static constexpr int PreviewChars = 42;

    // Throws std::invalid_argument naming "owner" or "input" when absent.
    AiPresetMentionPopup(QWidget* owner, QWidget* input);

    // True when the list is open and took the key: Tab or Enter picks,
    // Escape closes, Up and Down move the highlight.
    bool HandleKeyDown(QKeyEvent* event);
    // Reloads the presets from the settings; an open list follows.
    void RefreshPresets();
    void Hide();

    bool IsOpen() const;
    // The list's parts, made when first needed: an owner that never lists
    // presets shows, polishes and lays out none of them.
    QWidget* Panel() const { return Built().Panel; }
    Controls::ContinuousBorder* Frame() const { return Built().Frame; }
    QScrollArea* ScrollViewer() const { return Built().Scroll; }
    QStringList MatchNames() const;
    const QList<Controls::StyledButton*>& ItemButtons() const { return m_buttons; }
    int HighlightIndex() const { return m_highlight; }
    int MinimumHeight() const;
    bool IsWorkspaceLook() const { return m_workspaceLook; }

    // 46 per item and 2 between them, at most ListMaxHeight.
    static int ListHeight(int items);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Parts
    {
        QWidget* Panel = nullptr;
        Controls::ContinuousBorder* Frame = nullptr;
        QScrollArea* Scroll = nullptr;
        QWidget* Items = nullptr;
        // The frame's shadow where the panel shows it.
        Controls::BoxShadows Shadow;
    };
    const Parts& Built() const;
    Parts Build() const;

    void Update();
    void Show(const QList<Core::AiPromptPreset>& matches);
    void ClearButtons();
    Controls::StyledButton* BuildItem(const Core::AiPromptPreset& preset);
    void MoveHighlight(int delta);
    void ApplyPicked(const Core::AiPromptPreset& preset);
    void BringHighlightIntoView();
    void LogPopupMetrics();
    // Above the box inside the owner, or as a window of its own when the
    // owner has no room there.
    void PlacePanel();

    QWidget* m_owner;
    QPointer<QWidget> m_input;
    // Children of the owner once made.
    mutable std::optional<Parts> m_parts;
    bool m_workspaceLook = false;
    // The panel was made a window of its own and has not been shown as one.
    bool m_panelNeverMapped = false;
    QList<Core::AiPromptPreset> m_presets;
    QList<Core::AiPromptPreset> m_shown;
    QList<Controls::StyledButton*> m_buttons;
    int m_highlight = 0;
    qsizetype m_mentionStart = -1;
};

} // namespace Ostrane::Windows
