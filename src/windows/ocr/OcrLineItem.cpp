#include "windows/ocr/OcrLineItem.h"

#include "windows/ocr/OcrWindow.h"

namespace Ostrane::Windows {

OcrLineItem::OcrLineItem(OcrWindow* owner, int index, const QString& currentText, const QString& original, int boxIndex,
                         std::optional<QList<int>> boxIndices, QObject* parent)
    : QObject(parent)
    , m_owner(owner)
    , m_index(index)
    , m_boxIndex(boxIndex)
    , m_boxIndices(boxIndices.value_or(QList<int>{boxIndex}))
    , m_currentText(currentText.isNull() ? QString(u""_qs) : currentText)
    , m_original(original.isNull() ? QString(u""_qs) : original)
{}

OcrWindow* OcrLineItem::Owner() const
{
    return m_owner.data();
}

QCursor OcrLineItem::CardCursor() const
{
    // Qt shares the standard cursors' handles, so every card uses the same ones.
    if (m_isDragged)
        return QCursor(Qt::DragMoveCursor);
    if (IsEditMode())
        return QCursor(Qt::ArrowCursor);
    return QCursor(Qt::PointingHandCursor);
}

void OcrLineItem::SetIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    Announce({"Index", "IndexNumber"});
}

void OcrLineItem::SetCurrentText(const QString& text)
{
    const QString value = text.isNull() ? QString(u""_qs) : text;
    if (value == m_currentText)
        return;
    m_currentText = value;
    Announce({"CurrentText", "IsEdited"});
    RefreshVisualStyles();
    if (m_owner) {
        m_owner->NoteLineTextChanged(this);
        m_owner->RefreshStatusBar();
        m_owner->SyncEditedIndicesToOverlay();
    }
}

void OcrLineItem::SetIsSelected(bool selected)
{
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    Announce({"IsSelected"});
    RefreshVisualStyles();
}

void OcrLineItem::SetIsHovered(bool hovered)
{
    if (hovered == m_isHovered)
        return;
    m_isHovered = hovered;
    Announce({"IsHovered"});
    RefreshVisualStyles();
}

void OcrLineItem::SetIsDragged(bool dragged)
{
    if (dragged == m_isDragged)
        return;
    m_isDragged = dragged;
    Announce({"IsDragged", "CardOpacity", "CardCursor"});
    RefreshVisualStyles();
}

void OcrLineItem::SetDropState(LineDropState state)
{
    if (state == m_dropState)
        return;
    m_dropState = state;
    Announce({"DropState", "IsDropTop", "IsDropBottom", "IsDropMerge"});
    RefreshVisualStyles();
}

void OcrLineItem::SetGlobalEditMode(bool on)
{
    m_inGlobalEdit = on;
    m_isSingleEditing = false;
    AnnounceEditMode();
}

void OcrLineItem::SetSingleEdit(bool on)
{
    if (m_inGlobalEdit || on == m_isSingleEditing)
        return;
    m_isSingleEditing = on;
    AnnounceEditMode();
}

void OcrLineItem::Announce(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        emit PropertyChanged(QString::fromLatin1(name));
}

void OcrLineItem::AnnounceEditMode()
{
    Announce({"IsEditMode", "IsDisplayMode", "IsSingleEditing", "CardCursor"});
    RefreshVisualStyles();
}

void OcrLineItem::RefreshVisualStyles()
{
    Announce({"IsSelected", "IsHovered", "IsEdited", "IsDragged", "IsDropMerge", "CardCursor", "CardOpacity"});
}

} // namespace Ostrane::Windows
