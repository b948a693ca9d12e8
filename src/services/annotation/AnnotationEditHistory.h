#pragma once

#include "core/capture/annotations/AnnotationDocument.h"
#include "services/annotation/TextLayerSnapshot.h"

#include <QList>

#include <functional>
#include <optional>

namespace Ostrane::Services {

// The undo and redo history of one annotated surface (a sticker, the
// recording overlay). It owns the surface's document and its text layers and
// records a whole snapshot of both after every change, so an undo steps back
// to the state after the previous change. Snapshots share the immutable
// shapes instead of copying them. UI thread.
class AnnotationEditHistory
{
public:
    static constexpr int MaxSteps = 100;

    using ChangeCallback = std::function<void()>;
    // The text layers as they are on screen now; none once their owner is gone.
    using LiveTexts = std::function<std::optional<QList<TextLayerSnapshot>>()>;

    struct Snapshot
    {
        QList<Core::Capture::Annotations::AnnotationShapePtr> Shapes; // drawing order
        QList<TextLayerSnapshot> Texts;
    };

    enum class Stack
    {
        Undo,
        Redo,
    };

    // The callback runs on every commit and every undo or redo step (a
    // sticker rebuilds its image there); it may throw.
    explicit AnnotationEditHistory(ChangeCallback onChanged = {});
    AnnotationEditHistory(const AnnotationEditHistory&) = delete;
    AnnotationEditHistory& operator=(const AnnotationEditHistory&) = delete;

    Core::Capture::Annotations::AnnotationDocument& Document() { return m_document; }
    const Core::Capture::Annotations::AnnotationDocument& Document() const { return m_document; }
    // The text layers the next snapshot records.
    const QList<TextLayerSnapshot>& Texts() const { return m_texts; }
    void SetTexts(QList<TextLayerSnapshot> texts) { m_texts = std::move(texts); }

    // Newest last, at most MaxSteps each.
    const QList<Snapshot>& UndoStack() const { return m_undo; }
    const QList<Snapshot>& RedoStack() const { return m_redo; }
    const Snapshot& Current() const { return m_current; }

    // With a source of live text layers, every entry records them, and a
    // text state that differs from the current entry (text typed since) is
    // first recorded as a step of its own over the current entry's shapes,
    // before the next entry and before an undo or redo step. So typing is
    // never lost to a later shape entry. Without a source, the history
    // records Texts as it was set.
    void SetLiveTexts(LiveTexts source) { m_liveTexts = std::move(source); }
    // Records a differing live text state as its own step (see
    // SetLiveTexts); true when a step was written. Without a source nothing.
    bool RecordLiveTexts();
    // Whether two text lists hold the same layers with the same content and
    // place; their measured sizes do not count.
    static bool SameTexts(const QList<TextLayerSnapshot>& a, const QList<TextLayerSnapshot>& b);

    // Records the live document and texts as the new current state. When the
    // callback throws, the live state goes back to Current, nothing is
    // recorded and the exception propagates.
    void Commit();
    // The same without the callback: text-layer changes need no rebuild.
    void CommitHistoryOnly();
    // Empties document and texts as one undoable step; nothing when both
    // are empty already. With a live text source, the layers must still be
    // on screen: a differing text state is recorded first, and the caller
    // clears the layers afterwards.
    void ClearAnnotations();
    // One step from source to the other stack (Undo: an undo); false when
    // source is empty. A throwing callback leaves the stacks as they were,
    // the live state at Current, and propagates.
    bool MoveHistory(Stack source);

private:
    Snapshot Capture() const;
    void Restore(const Snapshot& snapshot);
    static void Push(QList<Snapshot>& stack, Snapshot snapshot);
    void Record(Snapshot next);
    void CommitCaptured();

    ChangeCallback m_onChanged;
    LiveTexts m_liveTexts;
    Core::Capture::Annotations::AnnotationDocument m_document;
    QList<TextLayerSnapshot> m_texts;
    QList<Snapshot> m_undo;
    QList<Snapshot> m_redo;
    Snapshot m_current;
};

} // namespace Ostrane::Services
