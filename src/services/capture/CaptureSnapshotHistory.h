#pragma once

#include "core/capture/annotations/AnnotationShape.h"
#include "services/annotation/TextLayerSnapshot.h"
#include "services/capture/CaptureSession.h"

#include <QList>

#include <optional>

namespace Ostrane::Services {

class CaptureOverlay;

// One undo step of the overlay: the shapes and the text layers as they were.
struct CaptureSession::CaptureSnapshot
{
    QList<Core::Capture::Annotations::AnnotationShapePtr> Shapes;
    QList<TextLayerSnapshot> Texts;
};

// The overlay's undo and redo. Every step is a whole snapshot of the
// document and of the window's text layers, so one undo reverts any kind of
// edit. The handlers commit before each change; a change that then did not
// happen is taken back with DiscardLatestSnapshot. UI thread.
class CaptureSession::CaptureSnapshotHistory
{
public:
    static constexpr int OverlayCapacity = 100;

    // Capacities below 2 give 1. The window may be null (no text layers,
    // no undo button); the document must outlive the history.
    CaptureSnapshotHistory(Document& document, CaptureOverlay* window, int capacity);

    void CommitSnapshot();
    // The text controller's step before a text change; nothing when the
    // newest step already holds this state, blank text layers aside.
    void CommitTextSnapshot();
    void DiscardLatestSnapshot();
    // False, changing nothing, when there is no step.
    bool Undo();
    bool Redo();
    void Clear();

    bool CanUndo() const { return !m_undo.isEmpty(); }
    bool CanRedo() const { return !m_redo.isEmpty(); }
    int Capacity() const { return m_capacity; }
    // Oldest first; the last entry is the top.
    const QList<CaptureSnapshot>& UndoStack() const { return m_undo; }
    const QList<CaptureSnapshot>& RedoStack() const { return m_redo; }

private:
    CaptureSnapshot CreateSnapshot() const;
    void RestoreSnapshot(const CaptureSnapshot& snapshot);
    void PushUndo(CaptureSnapshot snapshot);
    void RefreshUndoButton();

    Document& m_document;
    CaptureOverlay* m_window;
    int m_capacity;
    QList<CaptureSnapshot> m_undo;
    QList<CaptureSnapshot> m_redo;
    // The redo steps the last commit cleared, until the next operation.
    std::optional<QList<CaptureSnapshot>> m_savedRedo;
};

} // namespace Ostrane::Services
