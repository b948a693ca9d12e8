#include "windows/ai/AiAnswerBuffers.h"

namespace Ostrane::Windows {

void AiAnswerBuffers::Begin(quint64 question)
{
    QMutexLocker lock(&m_lock);
    m_question = question;
    m_answer.clear();
    m_thinking.clear();
    m_dirty = false;
}

void AiAnswerBuffers::Detach()
{
    QMutexLocker lock(&m_lock);
    m_question = 0;
}

void AiAnswerBuffers::AppendAnswer(quint64 question, const std::stop_token& stop, const QString& piece)
{
    Append(m_answer, question, stop, piece);
}

void AiAnswerBuffers::AppendThinking(quint64 question, const std::stop_token& stop, const QString& piece)
{
    Append(m_thinking, question, stop, piece);
}

void AiAnswerBuffers::Append(QString& target, quint64 question, const std::stop_token& stop, const QString& piece)
{
    QMutexLocker lock(&m_lock);
    if (question == 0 || question != m_question || stop.stop_requested())
        return;
    target.append(piece);
    m_dirty = true;
}

std::optional<AiAnswerBuffers::Texts> AiAnswerBuffers::Take(bool force)
{
    QMutexLocker lock(&m_lock);
    if (!m_dirty && !force)
        return std::nullopt;
    m_dirty = false;
    return Texts{m_thinking, m_answer};
}

AiAnswerBuffers::Texts AiAnswerBuffers::Snapshot() const
{
    QMutexLocker lock(&m_lock);
    return Texts{m_thinking, m_answer};
}

void AiAnswerBuffers::AppendAnswerText(const QString& text)
{
    QMutexLocker lock(&m_lock);
    m_answer.append(text);
}

QString AiAnswerBuffers::Answer() const
{
    QMutexLocker lock(&m_lock);
    return m_answer;
}

bool AiAnswerBuffers::IsEmpty() const
{
    QMutexLocker lock(&m_lock);
    return m_answer.isEmpty() && m_thinking.isEmpty();
}

} // namespace Ostrane::Windows
