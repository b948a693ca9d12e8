#include "services/annotation/AnnotationEditHistory.h"

namespace Ostrane::Services {

AnnotationEditHistory::AnnotationEditHistory(ChangeCallback onChanged)
    : m_onChanged(std::move(onChanged))
{}

AnnotationEditHistory::Snapshot AnnotationEditHistory::Capture() const
{
    // The document never changes a shape in place, so its pointers can be kept.
    return {m_document.Shapes(), m_texts};
}

void AnnotationEditHistory::Restore(const Snapshot& snapshot)
{
    m_document.ReplaceAll(snapshot.Shapes);
    m_texts = snapshot.Texts;
}

void AnnotationEditHistory::Push(QList<Snapshot>& stack, Snapshot snapshot)
{
    stack.append(std::move(snapshot));
    if (stack.size() > MaxSteps)
        stack.removeFirst();
}

void AnnotationEditHistory::Record(Snapshot next)
{
    Push(m_undo, std::move(m_current));
    m_redo.clear();
    m_current = std::move(next);
}

void AnnotationEditHistory::Commit()
{
    Snapshot next = Capture();
    if (m_onChanged) {
        try {
            m_onChanged();
        } catch (...) {
            Restore(m_current);
            throw;
        }
    }
    Record(std::move(next));
}

void AnnotationEditHistory::CommitHistoryOnly()
{
    Record(Capture());
}

void AnnotationEditHistory::ClearAnnotations()
{
    if (m_document.Shapes().isEmpty() && m_texts.isEmpty())
        return;
    m_document.Clear();
    m_texts.clear();
    Commit();
}

bool AnnotationEditHistory::MoveHistory(Stack source)
{
    QList<Snapshot>& from = source == Stack::Undo ? m_undo : m_redo;
    QList<Snapshot>& to = source == Stack::Undo ? m_redo : m_undo;
    if (from.isEmpty())
        return false;
    try {
        Restore(from.last());
        if (m_onChanged)
            m_onChanged();
    } catch (...) {
        Restore(m_current);
        throw;
    }
    Snapshot reached = from.takeLast();
    Push(to, std::move(m_current));
    m_current = std::move(reached);
    return true;
}

} // namespace Ostrane::Services
