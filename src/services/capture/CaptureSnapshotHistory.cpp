#include "services/capture/CaptureSnapshotHistory.h"

#include "core/capture/annotations/AnnotationDocument.h"
#include "services/annotation/TextAnnotationController.h"
#include "services/capture/CaptureOverlay.h"

namespace Ostrane::Services {

CaptureSession::CaptureSnapshotHistory::CaptureSnapshotHistory(Document& document, CaptureOverlay* window, int capacity)
    : m_document(document)
    , m_window(window)
    , m_capacity(capacity < 2 ? 1 : capacity)
{}

CaptureSession::CaptureSnapshot CaptureSession::CaptureSnapshotHistory::CreateSnapshot() const
{
    CaptureSnapshot snapshot;
    snapshot.Shapes = m_document.CreateSnapshot();
    if (TextAnnotationController* text = m_window ? m_window->Text() : nullptr)
        snapshot.Texts = text->CreateTextSnapshot();
    return snapshot;
}

void CaptureSession::CaptureSnapshotHistory::RestoreSnapshot(const CaptureSnapshot& snapshot)
{
    m_document.ReplaceAll(snapshot.Shapes);
    if (TextAnnotationController* text = m_window ? m_window->Text() : nullptr) {
        text->RestoreTextSnapshot(&snapshot.Texts);
        // Rebuilt layers lost their clips: erasers on text are drawn again.
        text->ApplyErasureMasks(&m_document);
    }
}

void CaptureSession::CaptureSnapshotHistory::PushUndo(CaptureSnapshot snapshot)
{
    m_undo.append(std::move(snapshot));
    while (m_undo.size() > m_capacity)
        m_undo.removeFirst();
}

void CaptureSession::CaptureSnapshotHistory::CommitSnapshot()
{
    PushUndo(CreateSnapshot());
    m_savedRedo = std::move(m_redo);
    m_redo.clear();
    RefreshUndoButton();
}

namespace {

QList<TextLayerSnapshot> WrittenTexts(const QList<TextLayerSnapshot>& texts)
{
    QList<TextLayerSnapshot> written;
    for (const TextLayerSnapshot& text : texts) {
        if (!text.Text.isEmpty())
            written.append(text);
    }
    return written;
}

bool SameContent(const CaptureSession::CaptureSnapshot& a, const CaptureSession::CaptureSnapshot& b)
{
    if (a.Shapes.size() != b.Shapes.size())
        return false;
    for (qsizetype i = 0; i < a.Shapes.size(); ++i) {
        if (a.Shapes[i]->Id() != b.Shapes[i]->Id())
            return false;
    }
    return WrittenTexts(a.Texts) == WrittenTexts(b.Texts);
}

} // namespace

void CaptureSession::CaptureSnapshotHistory::CommitTextSnapshot()
{
    // A new, still blank layer was recorded by the press that added it.
    CaptureSnapshot now = CreateSnapshot();
    if (!m_undo.isEmpty() && SameContent(m_undo.last(), now))
        return;
    PushUndo(std::move(now));
    m_savedRedo = std::move(m_redo);
    m_redo.clear();
    RefreshUndoButton();
}

void CaptureSession::CaptureSnapshotHistory::DiscardLatestSnapshot()
{
    if (!m_undo.isEmpty())
        m_undo.removeLast();
    if (m_savedRedo) {
        m_redo = std::move(*m_savedRedo);
        m_savedRedo.reset();
    }
    RefreshUndoButton();
}

bool CaptureSession::CaptureSnapshotHistory::Undo()
{
    if (m_undo.isEmpty())
        return false;
    m_savedRedo.reset();
    m_redo.append(CreateSnapshot());
    const CaptureSnapshot previous = m_undo.takeLast();
    RestoreSnapshot(previous);
    RefreshUndoButton();
    return true;
}

bool CaptureSession::CaptureSnapshotHistory::Redo()
{
    if (m_redo.isEmpty())
        return false;
    m_savedRedo.reset();
    // Straight onto the stack: a redo never costs the oldest undo step.
    m_undo.append(CreateSnapshot());
    const CaptureSnapshot next = m_redo.takeLast();
    RestoreSnapshot(next);
    RefreshUndoButton();
    return true;
}

void CaptureSession::CaptureSnapshotHistory::Clear()
{
    m_undo.clear();
    m_redo.clear();
    m_savedRedo.reset();
    RefreshUndoButton();
}

void CaptureSession::CaptureSnapshotHistory::RefreshUndoButton()
{
    if (m_window)
        m_window->SetUndoEnabled(!m_undo.isEmpty());
}

} // namespace Ostrane::Services
