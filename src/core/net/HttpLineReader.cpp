#include "core/net/HttpLineReader.h"
#include "core/net/HttpClient.h"

#include <QCoroFuture>

namespace Ostrane::Core::Net {

namespace {

// The longest byte-order mark (UTF-32).
constexpr qsizetype kLongestMark = 4;
// Consumed text is dropped once this much has piled up in front.
constexpr qsizetype kCompactAfter = 4096;

} // namespace

void TextLineSplitter::Append(QStringView text)
{
    if (m_position >= kCompactAfter && m_position * 2 >= m_text.size()) {
        m_text.remove(0, m_position);
        m_position = 0;
    }
    m_text.append(text);
}

std::optional<QString> TextLineSplitter::TakeLine()
{
    if (m_pendingCarriageReturn && m_position < m_text.size()) {
        m_pendingCarriageReturn = false;
        if (m_text.at(m_position) == u'\n')
            ++m_position;
    }
    for (qsizetype i = m_position; i < m_text.size(); ++i) {
        const QChar c = m_text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        QString line = m_text.mid(m_position, i - m_position);
        m_position = i + 1;
        if (c == u'\r') {
            if (m_position < m_text.size()) {
                if (m_text.at(m_position) == u'\n')
                    ++m_position;
            } else {
                m_pendingCarriageReturn = true;
            }
        }
        return line;
    }
    return std::nullopt;
}

std::optional<QString> TextLineSplitter::TakeRest()
{
    if (m_position >= m_text.size())
        return std::nullopt;
    QString rest = m_text.mid(m_position);
    m_text.clear();
    m_position = 0;
    return rest;
}

HttpLineReader::HttpLineReader(std::shared_ptr<HttpStream> stream)
    : m_stream(std::move(stream))
{}

QCoro::Task<std::optional<QString>> HttpLineReader::ReadLineAsync()
{
    while (true) {
        if (std::optional<QString> line = m_lines.TakeLine())
            co_return line;
        if (m_bodyEnded)
            co_return m_lines.TakeRest();
        std::optional<QByteArray> piece = co_await m_stream->ReadAsync();
        if (piece) {
            Decode(*piece);
        } else {
            m_bodyEnded = true;
            DecodeUndecided();
        }
    }
}

void HttpLineReader::Decode(const QByteArray& bytes)
{
    if (!m_decoder) {
        m_undecided.append(bytes);
        if (m_undecided.size() < kLongestMark)
            return;
        DecodeUndecided();
        return;
    }
    m_lines.Append(QString((*m_decoder)(bytes)));
}

void HttpLineReader::DecodeUndecided()
{
    if (!m_decoder) {
        const auto marked = QStringConverter::encodingForData(m_undecided);
        m_decoder.emplace(marked.value_or(QStringConverter::Utf8));
    }
    if (!m_undecided.isEmpty())
        m_lines.Append(QString((*m_decoder)(m_undecided)));
    m_undecided.clear();
}

} // namespace Ostrane::Core::Net
