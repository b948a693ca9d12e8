#pragma once

#include <QString>

#include <functional>

namespace Ostrane::Core {

// Splits streamed answer text at "<think>" and "</think>" (any letter case)
// into answer text and reasoning text. The start of a tag that has arrived
// only in part waits for the next piece. Not thread-safe: one feeder.
class StreamingThinkingFilter
{
public:
    using Sink = std::function<void(const QString&)>;

    explicit StreamingThinkingFilter(Sink contentSink = {}, Sink thinkingSink = {});

    // The sinks run inside the call; they never get a tag or an empty text.
    void Feed(const QString& piece);
    // Hands what is still held to the current sink, once the answer has ended.
    void Flush();

private:
    void ProcessBuffer();
    static qsizetype GetPossibleTagPrefixLength(QStringView text, QStringView tag);

    Sink m_content;
    Sink m_thinking;
    QString m_buffer;
    bool m_insideThinking = false;
};

} // namespace Ostrane::Core
