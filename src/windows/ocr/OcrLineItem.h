#pragma once

#include "core/reflow/ReflowPolish.h"

#include <QChar>
#include <QCursor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace Ostrane::Windows {

class OcrWindow;

// Where a dragged card would land on the card under the pointer.
enum class LineDropState
{
    None = 0,
    Top = 1,
    Bottom = 2,
    Merge = 3,
};

// The view model of one line card (or reflow block card): its place, its
// line regions, its text as shown and as loaded, its edit, selection, hover
// and drag states. Every setter announces the names that changed through
// PropertyChanged and does nothing when the value stays. UI thread only.
class OcrLineItem final : public QObject
{
    Q_OBJECT

public:
    // Absent texts become empty; without box indices of its own the card
    // covers its own region alone.
    OcrLineItem(OcrWindow* owner, int index, const QString& currentText, const QString& original, int boxIndex,
                std::optional<QList<int>> boxIndices = std::nullopt, QObject* parent = nullptr);

    OcrWindow* Owner() const;
    int Index() const { return m_index; }
    int IndexNumber() const { return m_index + 1; }
    int BoxIndex() const { return m_boxIndex; }
    const QList<int>& BoxIndices() const { return m_boxIndices; }
    const QString& CurrentText() const { return m_currentText; }
    const QString& Original() const { return m_original; }
    bool IsEdited() const { return m_currentText != m_original; }
    bool InGlobalEdit() const { return m_inGlobalEdit; }
    bool IsSingleEditing() const { return m_isSingleEditing; }
    bool IsEditMode() const { return m_inGlobalEdit || m_isSingleEditing; }
    bool IsDisplayMode() const { return !IsEditMode(); }
    bool IsSelected() const { return m_isSelected; }
    bool IsHovered() const { return m_isHovered; }
    bool IsDragged() const { return m_isDragged; }
    LineDropState DropState() const { return m_dropState; }
    bool IsDropTop() const { return m_dropState == LineDropState::Top; }
    bool IsDropBottom() const { return m_dropState == LineDropState::Bottom; }
    bool IsDropMerge() const { return m_dropState == LineDropState::Merge; }
    double CardOpacity() const { return m_isDragged ? 0.55 : 1.0; }
    // Drag-move while dragged, the arrow while editing, the hand otherwise.
    QCursor CardCursor() const;

    // Block attributes of reflow cards.
    QChar Role = QLatin1Char('P');
    int TitleLevel = 0;
    int ListDepth = 0;
    int ListOrdinal = 0;
    bool ListOrdered = false;
    QString CodeLang;
    // The base text polish fixes apply to (null until an edit was tried
    // against the card), and the fixes in the order their edits came.
    QString Plain;
    QList<Core::ReflowEditView> Edits;

    void SetIndex(int index);
    // Tells the owner, whose status bar and image marks follow the edits.
    void SetCurrentText(const QString& text);
    void SetIsSelected(bool selected);
    void SetIsHovered(bool hovered);
    void SetIsDragged(bool dragged);
    void SetDropState(LineDropState state);
    // Always applies, and ends single-line editing.
    void SetGlobalEditMode(bool on);
    // Ignored while the window-wide edit switch is on.
    void SetSingleEdit(bool on);

signals:
    void PropertyChanged(const QString& name);

private:
    void Announce(std::initializer_list<const char*> names);
    void AnnounceEditMode();
    void RefreshVisualStyles();

    QPointer<OcrWindow> m_owner;
    int m_index = 0;
    int m_boxIndex = -1;
    QList<int> m_boxIndices;
    QString m_currentText;
    QString m_original;
    bool m_inGlobalEdit = false;
    bool m_isSingleEditing = false;
    bool m_isSelected = false;
    bool m_isHovered = false;
    bool m_isDragged = false;
    LineDropState m_dropState = LineDropState::None;
};

} // namespace Ostrane::Windows
