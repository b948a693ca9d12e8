#pragma once

#include "core/ai/AiPromptPreset.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QListWidget;
class QWidget;

namespace Ostrane::Windows {

// The "@" preset list of an AI prompt box: typing "@" and a part of a
// preset's name offers the matching presets; picking one replaces the "@"
// text with the preset's content. The box is a one-line or a wrapping
// prompt box (AiPromptBoxText). UI thread.
class AiPresetMentionPopup final : public QObject
{
    Q_OBJECT

public:
    static constexpr int PanelMinWidth = 240;
    static constexpr int PanelHeight = 180;
    static constexpr int PanelGap = 6;

    AiPresetMentionPopup(QWidget* owner, QWidget* box);

    // True when the list is open and took the key: Tab or Enter picks,
    // Escape closes, Up and Down move the highlight.
    bool HandleKeyDown(QKeyEvent* event);
    // Reloads the presets from the settings; an open list follows.
    void RefreshPresets();
    void Hide();

    bool IsOpen() const;
    QWidget* Panel() const { return m_panel; }
    QStringList MatchNames() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnTextEdited();
    // Above the box inside the owner, or as a window of its own when the
    // owner has no room there.
    void PlacePanel();
    // The position of the "@" the caret's word starts with.
    std::optional<qsizetype> MentionStart() const;
    void ShowMatches(const QString& query);
    void Pick(int row);

    QWidget* m_owner;
    QPointer<QWidget> m_box;
    QWidget* m_panel = nullptr;
    QListWidget* m_list = nullptr;
    QList<Core::AiPromptPreset> m_presets;
    QList<Core::AiPromptPreset> m_matches;
    QString m_query;
};

} // namespace Ostrane::Windows
