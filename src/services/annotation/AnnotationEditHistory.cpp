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

bool AnnotationEditHistory::SameTexts(const QList<TextLayerSnapshot>& a, const QList<TextLayerSnapshot>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        TextLayerSnapshot left = a[i];
        TextLayerSnapshot right = b[i];
        left.MeasuredWidth = right.MeasuredWidth = 0;
        left.MeasuredHeight = right.MeasuredHeight = 0;
        left.LineHeight = right.LineHeight = 0;
        if (!(left == right))
            return false;
    }
    return true;
}

bool AnnotationEditHistory::RecordLiveTexts()
{
    if (!m_liveTexts)
        return false;
    std::optional<QList<TextLayerSnapshot>> live = m_liveTexts();
    if (!live)
        return false;
    m_texts = *live;
    if (SameTexts(*live, m_current.Texts))
        return false;
    Record({m_current.Shapes, std::move(*live)});
    return true;
}

void AnnotationEditHistory::Commit()
{
    RecordLiveTexts();
    CommitCaptured();
}

void AnnotationEditHistory::CommitCaptured()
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
    if (m_liveTexts) {
        // A text change: recorded once, as its own step, when it changed anything.
        RecordLiveTexts();
        return;
    }
    Record(Capture());
}

void AnnotationEditHistory::ClearAnnotations()
{
    RecordLiveTexts();
    if (m_document.Shapes().isEmpty() && m_texts.isEmpty())
        return;
    m_document.Clear();
    m_texts.clear();
    CommitCaptured();
}

bool AnnotationEditHistory::MoveHistory(Stack source)
{
    // Typing since the current entry is a step of its own: undo takes it
    // back first; before a redo it is a new change, which drops the redo steps.
    RecordLiveTexts();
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
