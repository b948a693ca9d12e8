#pragma once

#include <QMutex>
#include <QString>

#include <optional>
#include <stop_token>

namespace Ostrane::Windows {

// The answer and reasoning text of the running question, written by the
// stream's thread and taken by the UI's flush. Pieces of a question that is
// no longer the current one, or that was stopped, are dropped.
class AiAnswerBuffers
{
public:
    struct Texts
    {
        QString Thinking;
        QString Answer;
    };

    // Empties both buffers; only pieces for question are taken from now on.
    void Begin(quint64 question);
    // No question takes pieces any more (superseded or closed).
    void Detach();

    // Any thread.
    void AppendAnswer(quint64 question, const std::stop_token& stop, const QString& piece);
    void AppendThinking(quint64 question, const std::stop_token& stop, const QString& piece);

    // The texts when something arrived since the last take, or always with
    // force; clears the dirty mark.
    std::optional<Texts> Take(bool force);
    // The texts, leaving the dirty mark alone.
    Texts Snapshot() const;
    // UI-side additions to the answer (hints, stop and error lines).
    void AppendAnswerText(const QString& text);
    QString Answer() const;
    bool IsEmpty() const;

private:
    void Append(QString& target, quint64 question, const std::stop_token& stop, const QString& piece);

    mutable QMutex m_lock;
    quint64 m_question = 0;
    QString m_answer;
    QString m_thinking;
    bool m_dirty = false;
};

} // namespace Ostrane::Windows
