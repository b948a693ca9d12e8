#include "core/ai/StreamingThinkingFilter.h"

#include <algorithm>
#include <utility>

namespace Ostrane::Core {

namespace {

constexpr QStringView kOpenTag = u"<think>";
constexpr QStringView kCloseTag = u"</think>";

} // namespace

StreamingThinkingFilter::StreamingThinkingFilter(Sink contentSink, Sink thinkingSink)
    : m_content(contentSink ? std::move(contentSink) : Sink([](const QString&) {}))
    , m_thinking(thinkingSink ? std::move(thinkingSink) : Sink([](const QString&) {}))
{
    m_buffer.reserve(16);
}

void StreamingThinkingFilter::Feed(const QString& piece)
{
    if (piece.isEmpty())
        return;
    m_buffer.append(piece);
    ProcessBuffer();
}

void StreamingThinkingFilter::Flush()
{
    if (m_buffer.isEmpty())
        return;
    const QString text = std::exchange(m_buffer, QString());
    (m_insideThinking ? m_thinking : m_content)(text);
}

void StreamingThinkingFilter::ProcessBuffer()
{
    while (!m_buffer.isEmpty()) {
        const QStringView tag = m_insideThinking ? kCloseTag : kOpenTag;
        const Sink& sink = m_insideThinking ? m_thinking : m_content;
        const qsizetype found = m_buffer.indexOf(tag, 0, Qt::CaseInsensitive);
        if (found >= 0) {
            const QString before = m_buffer.left(found);
            m_buffer.remove(0, found + tag.size());
            m_insideThinking = !m_insideThinking;
            if (!before.isEmpty())
                sink(before);
            continue;
        }
        const qsizetype held = GetPossibleTagPrefixLength(m_buffer, tag);
        if (held == 0) {
            sink(std::exchange(m_buffer, QString()));
            return;
        }
        const QString ready = m_buffer.left(m_buffer.size() - held);
        m_buffer.remove(0, ready.size());
        if (!ready.isEmpty())
            sink(ready);
        return;
    }
}

qsizetype StreamingThinkingFilter::GetPossibleTagPrefixLength(QStringView text, QStringView tag)
{
    for (qsizetype m = std::min(tag.size() - 1, text.size()); m >= 1; --m) {
        if (text.right(m).compare(tag.left(m), Qt::CaseInsensitive) == 0)
            return m;
    }
    return 0;
}

} // namespace Ostrane::Core
